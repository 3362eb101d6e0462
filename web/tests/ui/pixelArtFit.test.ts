// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { fitPixelArt } from '../../src/ui/pixelArtFit';
import { pixelSvg } from '../../src/ui/pixelText';

/** A 5 × 7 piece at two page pixels a pixel, inside a box zoomed by `zoom`. */
function piece(zoom: number): SVGSVGElement {
  const box = document.createElement('div');
  box.style.setProperty('zoom', String(zoom));
  document.body.append(box);
  const svg = pixelSvg(document, 5, 7, [[0, 0, 5, 7]], 'art', 2);
  box.append(svg);
  return svg;
}

function setRatio(dpr: number): void {
  Object.defineProperty(window, 'devicePixelRatio', { value: dpr, configurable: true });
}

describe('pixel art fitting', () => {
  afterEach(() => {
    document.body.innerHTML = '';
    setRatio(1);
  });

  it.each([
    // zoom, device pixel ratio, device pixels per font pixel
    [1, 1, 2],
    [1.15, 1, 2],
    [1, 2, 4],
    [1.15, 2, 5],
    [1.5, 1, 3],
  ])('at zoom %s and pixel ratio %s a font pixel takes %s whole device pixels', (zoom, dpr, device) => {
    setRatio(dpr);
    const svg = piece(zoom);
    fitPixelArt(svg);
    const drawn = Number(svg.getAttribute('width')) * (Number(svg.style.getPropertyValue('zoom')) || 1) * zoom * dpr;
    // Within the hair the size is rounded up by, so no column is lost.
    expect(drawn / 5).toBeGreaterThanOrEqual(device);
    expect(drawn / 5).toBeLessThan(device + 0.01);
  });

  it("keeps the snap the piece's owner made, and drops only its own zoom once the zoom is gone", () => {
    const svg = piece(1);
    svg.style.setProperty('translate', '0.250px 0.500px');
    fitPixelArt(svg);
    expect(svg.style.getPropertyValue('translate')).toBe('0.250px 0.500px');

    const zoomed = piece(1.15);
    fitPixelArt(zoomed);
    expect(zoomed.style.getPropertyValue('zoom')).not.toBe('');
    zoomed.parentElement!.style.removeProperty('zoom');
    fitPixelArt(zoomed);
    expect(zoomed.style.getPropertyValue('zoom')).toBe('');
    expect(zoomed.getAttribute('width')).toBe('10');
  });

  it('lands on the device grid where its card comes to rest, fitted while the card still rises in a moved, zoomed panel', () => {
    const svg = piece(1.15);
    const panel = svg.parentElement!;
    // The zoomed panel sits where its own translation puts it: that one is not scaled by its zoom.
    panel.style.setProperty('translate', '9px 323px');
    const card = document.createElement('div');
    panel.append(card);
    card.append(svg);
    // The card is still 4 page pixels below its rest, 4.6 on the screen at 1.15: at rest the corner sits at (50.3, 200.3).
    card.style.setProperty('translate', '0px 4px');
    svg.getBoundingClientRect = () => DOMRect.fromRect({ x: 50.3 + 9, y: 200.3 + 323 + 4 * 1.15, width: 10, height: 14 });
    fitPixelArt(svg);
    const [dx = '', dy = ''] = svg.style.getPropertyValue('translate').split(' ');
    expect([parseFloat(dx), parseFloat(dy)]).toEqual([-0.3, -0.3]);
  });
});
