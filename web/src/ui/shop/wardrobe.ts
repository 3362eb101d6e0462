// The wardrobe tab: pick a resident cat, browse one slot's outfits, try them
// on a live preview, buy, wear or take them off, and choose a colour. Owning
// an outfit is shared by all cats; what a cat wears, and in which colour, is
// its own.
import { formatNumber, translate } from '../../core/i18n';
import { localizeContent } from '../../core/i18n/messages';
import { outfitSlots, outfitVariantOrDefault, type OutfitDef, type OutfitSlotName } from '../../game/content/outfits';
import { focusQuietly, make, makeButton, noHover, setAttr, setClass, setHidden, setText } from '../dom';
import type { PreviewHandle } from './catPreview';
import type { WornRecord } from './outfitKeys';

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

export function createWardrobe(doc: Document, o: WardrobeOptions): WardrobeHandle {
  const hover = !noHover(doc.defaultView);
  const slots = outfitSlots.filter((s) => o.outfits.some((d) => d.slot === s));
  let slot: OutfitSlotName = slots[0] ?? 'head';
  let catId = o.initialCat?.() ?? '';
  let pending: Partial<Record<OutfitSlotName, string | null>> = {};
  let hoverPick: string | null | undefined;
  const localColour = new Map<string, string>();
  let preview: PreviewHandle | null = null;
  let previewCat = '';
  let catSig = '';
  let statusTimer = 0;
  let destroyed = false;
  const win = doc.defaultView!;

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
    b.addEventListener('click', () => selectSlot(s));
    tabs.appendChild(b);
    slotButtons.set(s, b);
  }
  tabs.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
    e.preventDefault();
    const i = slots.indexOf(slot);
    const next = slots[(i + (e.key === 'ArrowRight' ? 1 : -1) + slots.length) % slots.length]!;
    selectSlot(next);
    focusQuietly(slotButtons.get(next));
  });
  catSelect.addEventListener('change', () => {
    catId = catSelect.value;
    pending = {};
    hoverPick = undefined;
    render();
  });

  const byId = (id: string | null | undefined) => (id ? o.outfits.find((d) => d.id === id) : undefined);
  const had = (d: OutfitDef) => d.price === 0 || o.owned(d.id);
  const worn = (): Readonly<WornRecord> => (catId ? o.current(catId) : {});
  const shownPickId = (s: OutfitSlotName): string | null => (s in pending ? (pending[s] ?? null) : (worn()[s] ?? null));
  function shownColour(d: OutfitDef): string | undefined {
    const own = had(d) && catId ? o.color?.(catId, d.id) : undefined;
    return outfitVariantOrDefault(d, own ?? localColour.get(d.id));
  }

  function say(text: string): void {
    setText(status, text);
    win.clearTimeout(statusTimer);
    statusTimer = win.setTimeout(() => setText(status, ''), 3000);
  }

  function selectSlot(s: OutfitSlotName): void {
    slot = s;
    hoverPick = undefined;
    render();
    grid.scrollTop = 0;
  }

  function updatePreview(): void {
    if (!preview) return;
    const look: WornRecord = { ...worn() };
    for (const s of outfitSlots) {
      if (!(s in pending)) continue;
      const id = pending[s];
      if (id) look[s] = id;
      else delete look[s];
    }
    if (hoverPick !== undefined) {
      if (hoverPick) look[slot] = hoverPick;
      else delete look[slot];
    }
    const colours: Record<string, string> = {};
    for (const id of Object.values(look)) {
      const d = byId(id);
      const c = d && shownColour(d);
      if (d && c) colours[d.id] = c;
    }
    preview.setOutfit(look, colours);
  }

  function press(state: ActionState, pick: OutfitDef | null): void {
    if (state === 'cantAfford' || state === 'pickBelow') {
      if (pick) say(translate('wardrobe.notEnough'));
      return;
    }
    if (state === 'takeOffNone') {
      if (o.equip(catId, slot, null)) say(translate('wardrobe.outfitOff'));
    } else if (state === 'worn' && pick) {
      if (o.equip(catId, slot, null)) {
        pending[slot] = pick.id;
        say(translate('wardrobe.off', { name: outfitName(pick) }));
      }
    } else if (state === 'equip' && pick) {
      if (o.equip(catId, slot, pick.id)) say(translate('wardrobe.on', { name: outfitName(pick) }));
    } else if (state === 'buy' && pick) {
      if (!o.buy(pick.id)) say(translate('wardrobe.notEnough'));
      else {
        const local = localColour.get(pick.id);
        if (local && local !== pick.variants[0]?.id) o.setColor?.(catId, pick.id, local);
        localColour.delete(pick.id);
        o.equip(catId, slot, pick.id);
        say(translate('wardrobe.bought', { name: outfitName(pick) }));
      }
    }
    render();
  }

  function renderDetail(): void {
    const pick = byId(shownPickId(slot)) ?? null;
    const state = wardrobeAction({ pick, worn: worn()[slot], had: pick ? had(pick) : false, beans: o.beans() });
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
    renderSwatches(pick);
    const label: Record<ActionState, string> = {
      takeOffNone: translate('wardrobe.takeOff'),
      pickBelow: translate('wardrobe.pickBelow'),
      worn: translate('wardrobe.takeOff'),
      equip: translate('wardrobe.wear'),
      buy: translate('wardrobe.buy', { price: formatNumber(pick?.price ?? 0) }),
      cantAfford: translate('wardrobe.buy', { price: formatNumber(pick?.price ?? 0) }),
    };
    setText(action, label[state]);
    const disabled = state === 'pickBelow' || state === 'cantAfford';
    action.disabled = disabled;
    setClass(action, 'is-primary', state === 'equip' || state === 'buy' || state === 'cantAfford');
    setAttr(action, 'title', disabled && pick ? translate('wardrobe.notEnough') : null);
    action.onclick = () => press(state, pick);
  }

  function renderSwatches(pick: OutfitDef | null): void {
    swatches.replaceChildren();
    const variants = pick?.variants ?? [];
    setHidden(swatches, !pick || variants.length < 2);
    if (!pick || variants.length < 2) return;
    swatches.setAttribute('aria-label', translate('wardrobe.colourAria', { name: outfitName(pick) }));
    const current = shownColour(pick);
    for (const v of variants) {
      const s = makeButton(doc, 'sv-wd__swatch');
      s.setAttribute('role', 'radio');
      s.setAttribute('aria-checked', String(v.id === current));
      s.dataset.key = `swatch:${pick.id}:${v.id}`;
      s.style.background = v.swatch;
      const name = variantName(pick, v);
      s.title = name;
      s.setAttribute('aria-label', name);
      s.addEventListener('click', () => {
        if (had(pick) && catId && o.setColor) {
          if (o.setColor(catId, pick.id, v.id)) say(translate('wardrobe.colourSet', { name: outfitName(pick), colour: name }));
        } else localColour.set(pick.id, v.id);
        render();
      });
      swatches.appendChild(s);
    }
  }

  function renderGrid(): void {
    grid.replaceChildren();
    grid.setAttribute('aria-label', translate(`wardrobe.slot.${slot}`));
    const wornId = worn()[slot];
    const shown = shownPickId(slot);
    const card = (d: OutfitDef | null) => {
      const b = makeButton(doc, 'sv-wd__card');
      b.dataset.key = `card:${d?.id ?? ''}`;
      const isWorn = d ? d.id === wornId : !wornId;
      b.setAttribute('aria-pressed', String(d ? d.id === shown : shown === null));
      if (isWorn) b.dataset.worn = '';
      const pic = make(doc, 'span', 'sv-wd__thumb');
      const src = d ? o.thumbnail(d.id, shownColour(d)) : '';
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
      const owned = d ? had(d) : true;
      const tag = make(
        doc,
        'span',
        'sv-wd__cardTag',
        isWorn ? translate('wardrobe.tag.worn') : owned ? translate('wardrobe.tag.owned') : `${formatNumber(d!.price)}`,
      );
      if (!isWorn && !owned) {
        tag.classList.add('is-price');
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
        pending[slot] = d?.id ?? null;
        hoverPick = undefined;
        render();
      });
      if (hover) {
        b.addEventListener('pointerenter', () => {
          hoverPick = d?.id ?? null;
          updatePreview();
        });
        b.addEventListener('pointerleave', () => {
          hoverPick = undefined;
          updatePreview();
        });
      }
      grid.appendChild(b);
    };
    card(null);
    for (const d of o.outfits) if (d.slot === slot) card(d);
  }

  function render(): void {
    if (destroyed) return;
    const cats = o.cats();
    if (!cats.some((c) => c.id === catId)) catId = cats[0]?.id ?? '';
    const sig = cats.map((c) => `${c.id}\u0000${c.name}`).join('\u0001');
    if (sig !== catSig) {
      catSig = sig;
      catSelect.replaceChildren(...cats.map((c) => Object.assign(make(doc, 'option', undefined, c.name), { value: c.id })));
    }
    catSelect.value = catId;
    catSelect.disabled = cats.length === 0;
    for (const [s, b] of slotButtons) {
      setAttr(b, 'aria-selected', String(s === slot));
      b.tabIndex = s === slot ? 0 : -1;
    }
    if (catId !== previewCat) {
      preview?.destroy();
      previewBox.replaceChildren();
      previewCat = catId;
      preview = catId ? o.makePreview(previewBox, catId) : null;
      const name = cats.find((c) => c.id === catId)?.name ?? translate('wardrobe.cat');
      previewBox.setAttribute('aria-label', translate('wardrobe.previewAria', { name }));
      previewBox.setAttribute('role', 'img');
    }
    if (!catId) {
      setHidden(detail, true);
      grid.replaceChildren(empty);
      return;
    }
    setHidden(detail, false);
    const focusKey = (doc.activeElement as HTMLElement | null)?.dataset?.key;
    renderDetail();
    renderGrid();
    if (focusKey) focusQuietly(el.querySelector<HTMLElement>(`[data-key="${CSS.escape(focusKey)}"]`));
    updatePreview();
  }

  render();
  return {
    el,
    refresh: render,
    destroy() {
      destroyed = true;
      win.clearTimeout(statusTimer);
      preview?.destroy();
      preview = null;
      el.remove();
    },
  };
}
