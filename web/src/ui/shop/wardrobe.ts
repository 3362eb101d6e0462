// The wardrobe tab: pick a resident cat, browse one slot's outfits, try them
// on a live preview, buy, wear or take them off, and choose a colour. Owning
// an outfit is shared by all cats; what a cat wears, and in which colour, is
// its own.
import { formatNumber, translate } from '../../core/i18n';
import { localizeContent } from '../../core/i18n/messages';
import { outfitSlots, outfitVariantOrDefault, type OutfitDef, type OutfitSlotName } from '../../game/content/outfits';
import { focusQuietly, make, makeButton, noHover, setAttr, setClass, setHidden, setText } from '../dom';
import { beanMark, setPixelNumbers, setPixelText } from '../pixelText';
import type { PreviewHandle } from './catPreview';
import { growForWords } from '../wordRoom';
import type { WornRecord } from '../../game/content/outfitKeys';

export interface WardrobeOptions {
  outfits: readonly OutfitDef[];
  cats: () => ReadonlyArray<{ id: string; name: string }>;
  initialCat?: () => string | null | undefined;
  owned: (outfitId: string) => boolean;
  current: (catId: string) => Readonly<WornRecord>;
  beans: () => number;
  buy: (outfitId: string) => boolean;
  equip: (catId: string, slot: OutfitSlotName, outfitId: string | null) => boolean;
  color?: (catId: string, outfitId: string) => string | undefined;
  setColor?: (catId: string, outfitId: string, variantId: string) => boolean;
  thumbnail: (outfitId: string, variantId: string | undefined) => string;
  makePreview: (el: HTMLElement, catId: string) => PreviewHandle | null;
}

export interface WardrobeHandle {
  el: HTMLElement;
  refresh(): void;
  destroy(): void;
}

type ActionState = 'takeOffNone' | 'pickBelow' | 'worn' | 'equip' | 'buy' | 'cantAfford';

/** The action button's state for the shown pick of a slot. */
export function wardrobeAction(o: {
  pick: OutfitDef | null;
  worn: string | undefined;
  had: boolean;
  beans: number;
}): ActionState {
  if (!o.pick) return o.worn ? 'takeOffNone' : 'pickBelow';
  if (o.pick.id === o.worn) return 'worn';
  if (o.had) return 'equip';
  return o.beans >= o.pick.price ? 'buy' : 'cantAfford';
}

const outfitName = (d: OutfitDef) => localizeContent(`outfit.${d.id}.name`, d.name);
const outfitBlurb = (d: OutfitDef) => (d.blurb ? localizeContent(`outfit.${d.id}.blurb`, d.blurb) : '');
const variantName = (d: OutfitDef, v: { id: string; name: string }) => localizeContent(`outfit.${d.id}.variant.${v.id}`, v.name);

/** What changes while the wardrobe is shown. */
interface WardrobeState {
  slot: OutfitSlotName;
  catId: string;
  /** Picks made on the grid and not yet worn, per slot (null: nothing). */
  pending: Partial<Record<OutfitSlotName, string | null>>;
  /** The card under the mouse, tried on the preview; undefined when none. */
  hoverPick: string | null | undefined;
  /** Colours chosen for outfits not yet owned. */
  localColour: Map<string, string>;
  preview: PreviewHandle | null;
  previewCat: string;
  catSig: string;
  /** What the outfit grid and the swatches were last built from: they are rebuilt only when it changes. */
  gridSig: string;
  swatchSig: string;
  statusTimer: number;
  destroyed: boolean;
}

/** The shown wardrobe: what it was given, its elements and its state. */
interface Wardrobe {
  readonly doc: Document;
  readonly win: Window & typeof globalThis;
  readonly o: WardrobeOptions;
  readonly hover: boolean;
  readonly slots: readonly OutfitSlotName[];
  readonly ui: ReturnType<typeof buildWardrobeSkeleton>;
  readonly s: WardrobeState;
}

export function createWardrobe(doc: Document, o: WardrobeOptions): WardrobeHandle {
  const slots = outfitSlots.filter((s) => o.outfits.some((d) => d.slot === s));
  const w: Wardrobe = {
    doc,
    win: doc.defaultView!,
    o,
    hover: !noHover(doc.defaultView),
    slots,
    ui: buildWardrobeSkeleton(doc, slots),
    s: {
      slot: slots[0] ?? 'head',
      catId: o.initialCat?.() ?? '',
      pending: {},
      hoverPick: undefined,
      localColour: new Map(),
      preview: null,
      previewCat: '',
      catSig: '',
      gridSig: '',
      swatchSig: '',
      statusTimer: 0,
      destroyed: false,
    },
  };
  wireWardrobe(w);
  render(w);
  return {
    el: w.ui.el,
    refresh: () => render(w),
    destroy() {
      w.s.destroyed = true;
      w.win.clearTimeout(w.s.statusTimer);
      w.s.preview?.destroy();
      w.s.preview = null;
      w.ui.el.remove();
    },
  };
}

function buildWardrobeSkeleton(doc: Document, slots: readonly OutfitSlotName[]) {
  const el = make(doc, 'div', 'sv-wd');
  const top = make(doc, 'div', 'sv-wd__top');
  const previewBox = make(doc, 'div', 'sv-wd__preview');
  const detail = make(doc, 'div', 'sv-wd__detail');
  const catSelect = make(doc, 'select', 'sv-wd__cat');
  catSelect.setAttribute('aria-label', translate('wardrobe.cat'));
  const pickRow = make(doc, 'div', 'sv-wd__pickRow');
  const pickName = make(doc, 'span', 'sv-wd__pickName');
  const pickTag = make(doc, 'span', 'sv-wd__tag');
  pickRow.append(pickName, pickTag);
  const blurb = make(doc, 'p', 'sv-wd__blurb');
  const swatches = make(doc, 'div', 'sv-wd__swatches');
  swatches.setAttribute('role', 'radiogroup');
  const action = makeButton(doc, 'sv-wd__action');
  detail.append(catSelect, pickRow, blurb, swatches, action);
  top.append(previewBox, detail);
  const bar = make(doc, 'div', 'sv-wd__bar');
  const tabs = make(doc, 'div', 'sv-wd__slots');
  tabs.setAttribute('role', 'tablist');
  tabs.setAttribute('aria-label', translate('wardrobe.slotAria'));
  const status = make(doc, 'span', 'sv-wd__status');
  status.setAttribute('aria-live', 'polite');
  bar.append(tabs, status);
  const grid = make(doc, 'div', 'sv-wd__grid');
  grid.setAttribute('role', 'group');
  const empty = make(doc, 'p', 'sv-wd__empty', translate('wardrobe.empty'));
  el.append(top, bar, grid);
  const slotButtons = new Map<OutfitSlotName, HTMLButtonElement>();
  for (const s of slots) {
    const b = makeButton(doc, 'sv-wd__slot', translate(`wardrobe.slot.${s}`));
    b.setAttribute('role', 'tab');
    tabs.appendChild(b);
    slotButtons.set(s, b);
  }
  return {
    el,
    previewBox,
    detail,
    catSelect,
    pickName,
    pickTag,
    blurb,
    swatches,
    action,
    tabs,
    status,
    grid,
    empty,
    slotButtons,
  };
}

function wireWardrobe(w: Wardrobe): void {
  const { s, slots } = w;
  const { tabs, slotButtons, catSelect } = w.ui;
  for (const [slot, b] of slotButtons) b.addEventListener('click', () => selectSlot(w, slot));
  tabs.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
    e.preventDefault();
    const i = slots.indexOf(s.slot);
    const next = slots[(i + (e.key === 'ArrowRight' ? 1 : -1) + slots.length) % slots.length]!;
    selectSlot(w, next);
    focusQuietly(slotButtons.get(next));
  });
  // Only another cat drops the try-on: closing the picker on the same cat keeps it.
  catSelect.addEventListener('change', () => {
    if (catSelect.value === s.catId) return;
    s.catId = catSelect.value;
    s.pending = {};
    s.hoverPick = undefined;
    render(w);
  });
}

const byId = (w: Wardrobe, id: string | null | undefined) => (id ? w.o.outfits.find((d) => d.id === id) : undefined);
const had = (w: Wardrobe, d: OutfitDef) => d.price === 0 || w.o.owned(d.id);
const worn = (w: Wardrobe): Readonly<WornRecord> => (w.s.catId ? w.o.current(w.s.catId) : {});
const shownPickId = (w: Wardrobe, s: OutfitSlotName): string | null =>
  s in w.s.pending ? (w.s.pending[s] ?? null) : (worn(w)[s] ?? null);

function shownColour(w: Wardrobe, d: OutfitDef): string | undefined {
  const own = had(w, d) && w.s.catId ? w.o.color?.(w.s.catId, d.id) : undefined;
  return outfitVariantOrDefault(d, own ?? w.s.localColour.get(d.id));
}

function say(w: Wardrobe, text: string): void {
  setText(w.ui.status, text);
  w.win.clearTimeout(w.s.statusTimer);
  w.s.statusTimer = w.win.setTimeout(() => setText(w.ui.status, ''), 3000);
}

function selectSlot(w: Wardrobe, slot: OutfitSlotName): void {
  w.s.slot = slot;
  w.s.hoverPick = undefined;
  render(w);
  w.ui.grid.scrollTop = 0;
}

/** The cat's look with the pending picks and the hovered card on. */
function updatePreview(w: Wardrobe): void {
  const { s } = w;
  if (!s.preview) return;
  const look: WornRecord = { ...worn(w) };
  for (const slot of outfitSlots) {
    if (!(slot in s.pending)) continue;
    const id = s.pending[slot];
    if (id) look[slot] = id;
    else delete look[slot];
  }
  if (s.hoverPick !== undefined) {
    if (s.hoverPick) look[s.slot] = s.hoverPick;
    else delete look[s.slot];
  }
  const colours: Record<string, string> = {};
  for (const id of Object.values(look)) {
    const d = byId(w, id);
    const c = d && shownColour(w, d);
    if (d && c) colours[d.id] = c;
  }
  s.preview.setOutfit(look, colours);
}

function press(w: Wardrobe, state: ActionState, pick: OutfitDef | null): void {
  const { o, s } = w;
  const { catId, slot } = s;
  if (state === 'cantAfford' || state === 'pickBelow') {
    if (pick) say(w, translate('wardrobe.notEnough'));
    return;
  }
  if (state === 'takeOffNone') {
    if (o.equip(catId, slot, null)) say(w, translate('wardrobe.outfitOff'));
  } else if (state === 'worn' && pick) {
    if (o.equip(catId, slot, null)) {
      s.pending[slot] = pick.id;
      say(w, translate('wardrobe.off', { name: outfitName(pick) }));
    }
  } else if (state === 'equip' && pick) {
    if (o.equip(catId, slot, pick.id)) say(w, translate('wardrobe.on', { name: outfitName(pick) }));
  } else if (state === 'buy' && pick) {
    if (!o.buy(pick.id)) say(w, translate('wardrobe.notEnough'));
    else {
      const local = s.localColour.get(pick.id);
      if (local && local !== pick.variants[0]?.id) o.setColor?.(catId, pick.id, local);
      s.localColour.delete(pick.id);
      o.equip(catId, slot, pick.id);
      say(w, translate('wardrobe.bought', { name: outfitName(pick) }));
    }
  }
  render(w);
}

function renderDetail(w: Wardrobe): void {
  const { pickName, pickTag, blurb, action } = w.ui;
  const pick = byId(w, shownPickId(w, w.s.slot)) ?? null;
  const state = wardrobeAction({ pick, worn: worn(w)[w.s.slot], had: pick ? had(w, pick) : false, beans: w.o.beans() });
  setText(pickName, pick ? outfitName(pick) : translate('wardrobe.nothing'));
  const tag = !pick
    ? ''
    : state === 'worn'
      ? translate('wardrobe.tag.worn')
      : state === 'equip'
        ? translate(pick.price === 0 && pick.blurb ? 'wardrobe.tag.gift' : 'wardrobe.tag.owned')
        : translate('wardrobe.tag.price', { price: pick.price });
  setText(pickTag, tag);
  pickTag.dataset.kind = state === 'worn' || state === 'equip' ? 'owned' : state === 'cantAfford' ? 'short' : 'price';
  const b = pick ? outfitBlurb(pick) : '';
  setText(blurb, b);
  setHidden(blurb, !b);
  renderSwatches(w, pick);
  const label: Record<ActionState, string> = {
    takeOffNone: translate('wardrobe.takeOff'),
    pickBelow: translate('wardrobe.pickBelow'),
    worn: translate('wardrobe.takeOff'),
    equip: translate('wardrobe.wear'),
    buy: translate('wardrobe.buy', { price: formatNumber(pick?.price ?? 0) }),
    cantAfford: translate('wardrobe.buy', { price: formatNumber(pick?.price ?? 0) }),
  };
  // The pixel face's 5 is its S: the price is in the app's own pixel digits.
  setPixelNumbers(action, label[state], 2);
  // Marked, not disabled: a disabled button swallows the press that should say why nothing happens.
  const disabled = state === 'pickBelow' || state === 'cantAfford';
  setAttr(action, 'aria-disabled', disabled ? 'true' : null);
  setClass(action, 'is-primary', state === 'equip' || state === 'buy' || state === 'cantAfford');
  setAttr(action, 'title', disabled && pick ? translate('wardrobe.notEnough') : null);
  action.onclick = () => press(w, state, pick);
}

function renderSwatches(w: Wardrobe, pick: OutfitDef | null): void {
  const { o, s } = w;
  const { swatches } = w.ui;
  const variants = pick?.variants ?? [];
  setHidden(swatches, !pick || variants.length < 2);
  const current = pick ? shownColour(w, pick) : undefined;
  const sig = pick && variants.length >= 2 ? `${pick.id}\u0000${current}` : '';
  if (sig === s.swatchSig) return;
  s.swatchSig = sig;
  swatches.replaceChildren();
  if (!pick || !sig) return;
  swatches.setAttribute('aria-label', translate('wardrobe.colourAria', { name: outfitName(pick) }));
  for (const v of variants) {
    const sw = makeButton(w.doc, 'sv-wd__swatch');
    sw.setAttribute('role', 'radio');
    sw.setAttribute('aria-checked', String(v.id === current));
    sw.dataset.key = `swatch:${pick.id}:${v.id}`;
    sw.style.background = v.swatch;
    const name = variantName(pick, v);
    sw.title = name;
    sw.setAttribute('aria-label', name);
    sw.addEventListener('click', () => {
      if (had(w, pick) && s.catId && o.setColor) {
        if (o.setColor(s.catId, pick.id, v.id)) say(w, translate('wardrobe.colourSet', { name: outfitName(pick), colour: name }));
      } else s.localColour.set(pick.id, v.id);
      render(w);
    });
    swatches.appendChild(sw);
  }
}

function renderGrid(w: Wardrobe): void {
  const { grid } = w.ui;
  const { slot } = w.s;
  const shown = { worn: worn(w)[slot], pick: shownPickId(w, slot) };
  const outfits = w.o.outfits.filter((d) => d.slot === slot);
  const beans = w.o.beans();
  const sig = [
    slot,
    shown.worn,
    shown.pick,
    ...outfits.map((d) => `${d.id}:${had(w, d)}:${shownColour(w, d)}:${beans < d.price}`),
  ].join('\u0000');
  if (sig === w.s.gridSig) return;
  w.s.gridSig = sig;
  grid.replaceChildren();
  grid.setAttribute('aria-label', translate(`wardrobe.slot.${slot}`));
  grid.appendChild(outfitCard(w, null, shown));
  for (const d of outfits) grid.appendChild(outfitCard(w, d, shown));
  // Another slot's names (a neck slot's longer words): the columns grow for them now, not at the drawer's next layout.
  if (grid.isConnected) growForWords(grid, '.sv-wd__cardName', '.sv-wd__card', '--sv-word-col');
}

/** One card of the grid: an outfit of the slot, or (null) wearing none there. */
function outfitCard(w: Wardrobe, d: OutfitDef | null, shown: { worn: string | undefined; pick: string | null }): HTMLElement {
  const { doc, o, s } = w;
  const b = makeButton(doc, 'sv-wd__card');
  b.dataset.key = `card:${d?.id ?? ''}`;
  const isWorn = d ? d.id === shown.worn : !shown.worn;
  b.setAttribute('aria-pressed', String(d ? d.id === shown.pick : shown.pick === null));
  if (isWorn) b.dataset.worn = '';
  const pic = make(doc, 'span', 'sv-wd__thumb');
  const src = d ? o.thumbnail(d.id, shownColour(w, d)) : '';
  if (src) {
    const img = make(doc, 'img');
    img.alt = '';
    img.src = src;
    img.addEventListener('load', () => {
      img.style.width = `${img.naturalWidth * 2}px`;
      img.style.height = `${img.naturalHeight * 2}px`;
    });
    pic.appendChild(img);
  } else pic.textContent = d ? ([...outfitName(d)][0] ?? '?') : '∅';
  const name = d ? outfitName(d) : translate('wardrobe.none');
  const owned = d ? had(w, d) : true;
  const tag = make(
    doc,
    'span',
    'sv-wd__cardTag',
    isWorn ? translate('wardrobe.tag.worn') : owned ? translate('wardrobe.tag.owned') : `${formatNumber(d!.price)}`,
  );
  if (!isWorn && !owned) {
    tag.classList.add('is-price');
    // At this size the outline pixel face's 5 reads as an S: prices are in the app's own pixel digits.
    setPixelText(tag, formatNumber(d!.price), 1);
    tag.prepend(beanMark(doc, 'sv-bean-mark'));
    setClass(tag, 'is-dim', o.beans() < d!.price);
  }
  b.append(pic, make(doc, 'span', 'sv-wd__cardName', name), tag);
  const stateWord = isWorn ? 'worn' : owned && d ? 'owned' : d ? 'price' : 'other';
  b.setAttribute(
    'aria-label',
    translate('wardrobe.cardAria', {
      state: stateWord,
      name: d ? name : translate('wardrobe.noOutfit'),
      price: d ? formatNumber(d.price) : '',
    }),
  );
  b.addEventListener('click', () => {
    s.pending[s.slot] = d?.id ?? null;
    s.hoverPick = undefined;
    render(w);
  });
  if (w.hover) {
    b.addEventListener('pointerenter', () => {
      s.hoverPick = d?.id ?? null;
      updatePreview(w);
    });
    b.addEventListener('pointerleave', () => {
      s.hoverPick = undefined;
      updatePreview(w);
    });
  }
  return b;
}

/** The cat picker and the preview follow the resident cats; a cat leaving picks the first one. */
function renderCats(w: Wardrobe): void {
  const { o, s, doc } = w;
  const { catSelect, previewBox } = w.ui;
  const cats = o.cats();
  if (!cats.some((c) => c.id === s.catId)) s.catId = cats[0]?.id ?? '';
  const sig = cats.map((c) => `${c.id}\u0000${c.name}`).join('\u0001');
  if (sig !== s.catSig) {
    s.catSig = sig;
    catSelect.replaceChildren(...cats.map((c) => Object.assign(make(doc, 'option', undefined, c.name), { value: c.id })));
  }
  catSelect.value = s.catId;
  catSelect.disabled = cats.length === 0;
  if (s.catId !== s.previewCat) {
    s.preview?.destroy();
    previewBox.replaceChildren();
    s.previewCat = s.catId;
    s.preview = s.catId ? o.makePreview(previewBox, s.catId) : null;
    const name = cats.find((c) => c.id === s.catId)?.name ?? translate('wardrobe.cat');
    previewBox.setAttribute('aria-label', translate('wardrobe.previewAria', { name }));
    previewBox.setAttribute('role', 'img');
  }
}

function render(w: Wardrobe): void {
  const { s } = w;
  const { el, detail, grid, empty, slotButtons } = w.ui;
  if (s.destroyed) return;
  renderCats(w);
  for (const [slot, b] of slotButtons) {
    setAttr(b, 'aria-selected', String(slot === s.slot));
    b.tabIndex = slot === s.slot ? 0 : -1;
  }
  if (!s.catId) {
    setHidden(detail, true);
    s.gridSig = '';
    if (grid.firstChild !== empty || grid.childNodes.length !== 1) grid.replaceChildren(empty);
    return;
  }
  setHidden(detail, false);
  const focusKey = (w.doc.activeElement as HTMLElement | null)?.dataset?.key;
  renderDetail(w);
  renderGrid(w);
  if (focusKey) focusQuietly(el.querySelector<HTMLElement>(`[data-key="${CSS.escape(focusKey)}"]`));
  updatePreview(w);
}
