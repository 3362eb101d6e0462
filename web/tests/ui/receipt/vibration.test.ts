import { describe, expect, it } from 'vitest';
import { canVibrate } from '../../../src/ui/receipt/vibration';

describe('canVibrate', () => {
  const buzz = () => true;
  it.each([
    ['no navigator', null, false],
    ['no vibration', { userActivation: { hasBeenActive: true } }, false],
    ['vibration, page used', { vibrate: buzz, userActivation: { hasBeenActive: true } }, true],
    ['vibration, page not used yet', { vibrate: buzz, userActivation: { hasBeenActive: false } }, false],
    ['vibration, the page cannot tell', { vibrate: buzz }, true],
  ])('%s → %s', (_name, nav, want) => {
    expect(canVibrate(nav)).toBe(want);
  });
});
