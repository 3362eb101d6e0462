import { describe, expect, it } from 'vitest';
import { shareActions, type ShareProbe } from '../../../src/ui/receipt/shareActions';

const probe = (o: Partial<ShareProbe>): ShareProbe => ({ canCopy: false, canDownload: false, canShareFiles: false, coarse: false, ...o });
const saver = async () => 'x.png';

describe('share actions', () => {
  it.each([
    ['desktop browser', ['copy', 'save'], {}, probe({ canCopy: true, canDownload: true })],
    ['desktop browser with system share', ['copy', 'save'], {}, probe({ canCopy: true, canDownload: true, canShareFiles: true })],
    ['phone browser with share', ['share', 'copy', 'save'], {}, probe({ canCopy: true, canDownload: true, canShareFiles: true, coarse: true })],
    ['phone host', ['share', 'copy'], { inApp: true, phoneShare: () => true }, probe({ canCopy: true, canDownload: true, coarse: true })],
    ['desktop shell without downloads', ['copy', 'save'], { savePicture: saver }, probe({ canCopy: true })],
    ['no clipboard, no downloads', [], {}, probe({})],
    ['only the system share on a fine pointer', ['share'], {}, probe({ canShareFiles: true })],
  ])('%s offers %j', (_name, want, hooks, p) => {
    expect(shareActions(hooks, p)).toEqual(want);
  });
});
