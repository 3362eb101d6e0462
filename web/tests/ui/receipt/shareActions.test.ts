import { describe, expect, it } from 'vitest';
import { shareActions, type ShareProbe } from '../../../src/ui/receipt/shareActions';
import { pictureSize } from '../../../src/ui/receipt/shareDialog';

const probe = (o: Partial<ShareProbe>): ShareProbe => ({
  canCopy: false,
  canDownload: false,
  canShareFiles: false,
  coarse: false,
  ...o,
});
const saver = async () => 'x.png';

describe('share actions', () => {
  it.each([
    ['desktop browser', ['copy', 'save'], {}, probe({ canCopy: true, canDownload: true })],
    ['desktop browser with system share', ['copy', 'save'], {}, probe({ canCopy: true, canDownload: true, canShareFiles: true })],
    [
      'phone browser with share',
      ['share', 'copy', 'save'],
      {},
      probe({ canCopy: true, canDownload: true, canShareFiles: true, coarse: true }),
    ],
    [
      'phone host',
      ['share', 'copy'],
      { inApp: true, phoneShare: () => true },
      probe({ canCopy: true, canDownload: true, coarse: true }),
    ],
    ['desktop shell without downloads', ['copy', 'save'], { savePicture: saver }, probe({ canCopy: true })],
    ['no clipboard, no downloads', [], {}, probe({})],
    ['only the system share on a fine pointer', ['share'], {}, probe({ canShareFiles: true })],
  ])('%s offers %j', (_name, want, hooks, p) => {
    expect(shareActions(hooks, p)).toEqual(want);
  });
});

describe('share picture size', () => {
  it.each([
    ['a roomy window at ratio 1', { innerWidth: 1200, innerHeight: 1200, devicePixelRatio: 1 }, true, { w: 540, h: 676 }],
    ['the strip at ratio 2', { innerWidth: 612, innerHeight: 868, devicePixelRatio: 2 }, true, { w: 540, h: 676 }],
    [
      'a short window: whole device pixels still',
      { innerWidth: 612, innerHeight: 600, devicePixelRatio: 2 },
      true,
      { w: 270, h: 338 },
    ],
    [
      'too small for one pixel each: a fraction',
      { innerWidth: 364, innerHeight: 400, devicePixelRatio: 1 },
      true,
      { w: 167, h: 209 },
    ],
  ])('%s', (_name, win, actions, want) => {
    expect(pictureSize({ w: 270, h: 338 }, win, actions)).toEqual(want);
  });
});
