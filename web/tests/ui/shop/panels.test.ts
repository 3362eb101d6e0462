// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../../../src/core/i18n';
import { outfitSpriteKeys } from '../../../src/game/content/outfitKeys';
import { outfitCatalog } from '../../../src/game/content/outfits';
import type { CafeStyle } from '../../../src/game/save';
import { createStylePanel, createWardrobe, type WardrobeOptions } from '../../../src/ui/shop';
import { styleFooter } from '../../../src/ui/shop/stylePanel';
import { previewWalkBounds, previewWorldY } from '../../../src/ui/shop/catPreview';
import { OWN_FLOOR } from '../../../src/stage/catActor';

beforeEach(() => {
  document.head.innerHTML = '';
  document.body.innerHTML = '<div id="host"></div>';
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('outfitSpriteKeys', () => {
  it.each([
    [{ head: 'rose_hat' }, {}, { head: 'rose_hat' }],
    [{ head: 'rose_hat' }, { rose_hat: 'rose' }, { head: 'rose_hat' }],
    [
      { head: 'rose_hat', neck: 'bandana' },
      { rose_hat: 'gold', bandana: 'teal' },
      { head: 'rose_hat:gold', neck: 'bandana' },
    ],
    [{ face: 'no_such' }, { no_such: 'x' }, { face: 'no_such' }],
  ])('%o in %o → %o', (worn, colours, want) => {
    expect(outfitSpriteKeys(worn, colours)).toEqual(want);
  });
});

describe('wardrobe preview walk', () => {
  it.each([32, 20, 42, 48])('a %i px wide cell stays wholly inside the 42 px stage wherever it walks', (cell) => {
    const { minX, maxX } = previewWalkBounds(cell);
    expect(minX).toBeLessThanOrEqual(21);
    expect(maxX).toBeGreaterThanOrEqual(21);
    if (cell <= 42) {
      expect(minX - cell / 2).toBeGreaterThanOrEqual(0);
      expect(maxX + cell / 2).toBeLessThanOrEqual(42);
    } else expect([minX, maxX]).toEqual([21, 21]);
  });
});

describe('wardrobe preview floor', () => {
  // The stage's world is placed in device pixels of its canvas, the cat within it in base pixels.
  it.each([1, 2, 3, 4, 6])('at stage scale %i the cat stands on the floor, six base pixels above the box edge', (scale) => {
    const feet = (previewWorldY(scale) + OWN_FLOOR * scale) / scale;
    expect(feet).toBe(36);
  });
});

describe('wardrobe', () => {
  const setup = (o: Partial<WardrobeOptions> = {}) => {
    const wornBy: Record<string, Record<string, string>> = { mochi: {} };
    const colours: Record<string, Record<string, string>> = { mochi: {} };
    const previews: Array<{ worn: unknown; colours: unknown }> = [];
    const opts: WardrobeOptions = {
      outfits: outfitCatalog.filter((d) => ['rose_hat', 'beret', 'bandana'].includes(d.id)),
      cats: () => [{ id: 'mochi', name: 'Mochi' }],
      owned: () => false,
      current: (id) => wornBy[id] ?? {},
      beans: () => 50,
      buy: vi.fn(() => false),
      equip: vi.fn(() => true),
      color: (cat, id) => colours[cat]?.[id],
      setColor: vi.fn(() => true),
      thumbnail: () => '',
      makePreview: () => ({ setOutfit: (worn, c) => previews.push({ worn, colours: c }), destroy: () => {} }),
      ...o,
    };
    const w = createWardrobe(document, opts);
    document.body.appendChild(w.el);
    return { w, opts, previews, colours };
  };
  const action = () => document.querySelector<HTMLButtonElement>('.sv-wd__action')!;

  it('asks for a pick when nothing is worn on the head', () => {
    setup();
    expect(action().textContent).toBe('Pick an outfit below');
    expect(action().getAttribute('aria-disabled')).toBe('true');
  });

  it('tries an unbought outfit in another colour on the preview only', () => {
    const { previews, opts, colours } = setup();
    document.querySelector<HTMLButtonElement>('[data-key="card:beret"]')!.click();
    expect(action().textContent).toBe('Buy ·\u00a0160');
    // The price in the app's own pixel digits: the outline face's 5 reads as an S.
    expect(action().querySelectorAll('.sv-pxt-num svg').length).toBe(1);
    expect(action().getAttribute('aria-disabled')).toBe('true');
    document.querySelector<HTMLButtonElement>('[data-key="swatch:beret:sky"]')!.click();
    expect(previews.at(-1)).toEqual({ worn: { head: 'beret' }, colours: { beret: 'sky' } });
    expect(opts.setColor).not.toHaveBeenCalled();
    expect(opts.equip).not.toHaveBeenCalled();
    expect(colours.mochi).toEqual({});
  });

  it('says why a Buy the player cannot afford does nothing, and marks grid prices with a bean', () => {
    const { opts } = setup();
    document.querySelector<HTMLButtonElement>('[data-key="card:beret"]')!.click();
    expect(action().title).toBe(translate('wardrobe.notEnough'));
    action().click();
    expect(document.querySelector('.sv-wd__status')!.textContent).toBe(translate('wardrobe.notEnough'));
    expect(opts.buy).not.toHaveBeenCalled();
    expect(action().getAttribute('aria-disabled')).toBe('true');
    const price = document.querySelector('[data-key="card:beret"] .sv-wd__cardTag')!;
    expect([price.textContent, price.querySelectorAll('svg.sv-bean-mark').length]).toEqual(['160', 1]);
  });

  it('keeps the try-on while the cat picker opens and closes on the same cat; another cat drops it', () => {
    const { w, previews } = setup({
      cats: () => [
        { id: 'mochi', name: 'Mochi' },
        { id: 'biscuit', name: 'Biscuit' },
      ],
    });
    document.querySelector<HTMLButtonElement>('[data-key="card:beret"]')!.click();
    const picker = document.querySelector<HTMLSelectElement>('.sv-wd__cat')!;
    picker.focus();
    picker.click();
    w.refresh();
    picker.dispatchEvent(new Event('change'));
    expect(action().textContent).toBe('Buy ·\u00a0160');
    expect(previews.at(-1)?.worn).toEqual({ head: 'beret' });
    picker.value = 'biscuit';
    picker.dispatchEvent(new Event('change'));
    expect(action().textContent).toBe('Pick an outfit below');
    expect(previews.at(-1)?.worn).toEqual({});
  });

  it('shows only the empty text with no residents', () => {
    setup({ cats: () => [] });
    expect(document.querySelector('.sv-wd__grid')!.textContent).toBe('No cats to dress yet. Cats who move in show up here.');
    expect(document.querySelector<HTMLSelectElement>('.sv-wd__cat')!.disabled).toBe(true);
  });
});

describe('café style panel', () => {
  const applied: CafeStyle = { wallColor: 'cream', wallpaper: 'plain', floor: 'planks', trim: 'walnut' };
  const open = () => {
    const preview = vi.fn();
    const onClose = vi.fn();
    const panel = createStylePanel({
      host: document.getElementById('host')!,
      theme: () => applied,
      beans: () => 100,
      owns: (id) =>
        id.endsWith(':plain') ||
        id.endsWith(':cream') ||
        id.endsWith(':planks') ||
        id.endsWith(':walnut') ||
        id === 'paper:stripes',
      buy: vi.fn(() => false),
      apply: vi.fn(() => true),
      preview,
      onClose,
    });
    return { panel, preview, onClose };
  };

  it('hands the applied look to the room once when closed untouched', () => {
    const { panel, preview, onClose } = open();
    panel.close();
    panel.close();
    expect(preview).toHaveBeenCalledTimes(1);
    expect(preview).toHaveBeenCalledWith(applied);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('repaints for a hovered unowned wallpaper, restores on leaving the grid, and drops a try-on on close', () => {
    const { panel, preview } = open();
    document.querySelectorAll<HTMLButtonElement>('.sv-style__tab')[1]!.click();
    const brick = document.querySelector<HTMLButtonElement>('.sv-style__chip[data-key="brick"]')!;
    brick.dispatchEvent(new PointerEvent('pointerenter', { pointerType: 'mouse' }));
    expect(preview).toHaveBeenLastCalledWith({ ...applied, wallpaper: 'brick' });
    document.querySelector('.sv-style__grid')!.dispatchEvent(new PointerEvent('pointerleave'));
    expect(preview).toHaveBeenLastCalledWith(applied);
    brick.click();
    expect(document.querySelector('.sv-style__action')!.textContent).toBe('Need 100 more beans');
    panel.close();
    expect(preview).toHaveBeenLastCalledWith(applied);
  });

  it.each([
    ['owned change in two slots', { wallpaper: 'stripes', wallColor: 'blush' }, 'wallpaper', 'Apply all', false],
    ['owned change in one slot', { wallpaper: 'stripes' }, 'wallpaper', 'Apply', false],
    ['no change', {}, 'floor', 'In use', true],
  ] as const)('footer: %s', (_label, trialPatch, slot, button, disabled) => {
    const owns = (id: string) => !id.includes('brick');
    const f = styleFooter(applied, { ...applied, ...trialPatch }, slot, 0, owns, (x) => x.join(', '));
    expect(f.button).toBe(button);
    expect(f.disabled).toBe(disabled);
  });
});
