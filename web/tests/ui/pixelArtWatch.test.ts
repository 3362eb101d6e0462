// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { watchPixelArt } from '../../src/ui/pixelArtFit';
import { setPixelText } from '../../src/ui/pixelText';

/** Lets the page's observers report and runs `n` animation frames. */
async function frames(n: number): Promise<void> {
  for (let i = 0; i < n; i++) {
    await vi.advanceTimersByTimeAsync(0);
    vi.advanceTimersToNextFrame();
  }
  await vi.advanceTimersByTimeAsync(0);
}

// Each fit writes the piece's size: a size written over by hand shows
// whether the watcher fitted the piece again.
describe('watching the pixel art of a page', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.body.innerHTML = '';
    watchPixelArt(document);
  });
  afterEach(() => vi.useRealTimers());

  it('leaves alone a piece that was fitted as it was drawn into the page', async () => {
    const chip = document.createElement('span');
    document.body.append(chip);
    await frames(1);
    setPixelText(chip, '120', 2);
    const art = chip.querySelector('svg')!;
    expect(art.getAttribute('width')).toBe('34');
    art.setAttribute('width', 'mark');
    await frames(4);
    expect(art.getAttribute('width')).toBe('mark');
  });

  it('fits a piece built apart once, on the frame after it joins the page', async () => {
    const chip = document.createElement('span');
    setPixelText(chip, '120', 2);
    const art = chip.querySelector('svg')!;
    art.setAttribute('width', 'mark');
    document.body.append(chip);
    await frames(1);
    expect(art.getAttribute('width')).toBe('34');
    art.setAttribute('width', 'mark');
    await frames(3);
    expect(art.getAttribute('width')).toBe('mark');
  });
});
