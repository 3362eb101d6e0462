// The cats codex: every cat of the catalogue with what the player knows about
// it (silhouettes with hints and lures, bios, friendship, outfits, seasons),
// the player's own cats, the picks that decide who is in the room, and one
// card per season. Cards are rebuilt from the save on every re-render.
import { formatNumber, translate } from '../core/i18n';
import {
  outfitById,
  parseOutfitKey,
  seasonById,
  seasonCardSummary,
  seasonEntryStatus,
  type CatDef,
  type SeasonCard,
  type SeasonEntry,
} from '../game/content';
import { contentText } from '../core/i18n/port';
import type { SaveData } from '../game/save';
import { createDoneButton } from './modalStack';
import { codexFrame, fitScroller, replaceStyle } from './codexFrame';
import { focusQuietly, make, makeButton } from './dom';

export type CodexFilter = 'all' | 'resident' | 'seen' | 'unknown' | 'season';
type Status = 'resident' | 'seen' | 'unknown';

export interface CodexPicks {
  featured: () => readonly string[];
  away: () => readonly string[];
  present: () => readonly string[];
  cap: () => number;
  invite: (catId: string) => void;
  uninvite: (catId: string) => void;
  auto: () => void;
  dressUp?: (catId: string) => void;
  watch?: (onChange: () => void) => () => void;
}

export interface CodexOptions {
  host: HTMLElement;
  save: () => SaveData;
  content: { cats: readonly CatDef[] };
  portrait: (catId: string) => string;
  lureTags?: () => readonly string[];
  errandOf?: (catId: string) => string | null;
  souvenirs?: { count: () => { found: number; total: number }; open: () => void };
  seasons?: { cards: () => SeasonCard[]; icon: (entry: SeasonEntry) => string };
  picks?: CodexPicks;
  regular?: { id: () => string | null; line: (catId: string) => string | null; choose: (catId: string) => void };
  own?: {
    list: () => readonly { id: string; name: string; coat: string }[];
    canAdd: () => boolean;
    add: () => void;
    edit: (catId: string) => void;
  };
  onClose: () => void;
}

const GRID_MAX = 300;

const CODEX_CSS = `
.sv-codex__spots { display: flex; align-items: center; gap: 6px; }
.sv-codex__mode { margin-left: auto; color: var(--on-surface-muted); }
.sv-codex__note { margin: 0; font-size: 11px; color: var(--on-surface-muted); }
.sv-codex__filters { display: flex; gap: 2px; flex-wrap: wrap; }
.sv-codex__filter { height: 22px; padding: 0 6px; border: 2px solid var(--outline); background: var(--surface); color: var(--on-surface); font: 500 12px/1 var(--font-pixel); cursor: pointer; }
.sv-codex__filter[aria-pressed="true"] { background: var(--surface-sunk); box-shadow: inset 0 -2px 0 var(--primary); }
@media (pointer: coarse) { .sv-codex__filter { height: auto; min-height: 44px; } }
.sv-codex__grid { list-style: none; margin: 0; padding: 0; display: grid; grid-template-columns: 1fr 1fr; gap: 4px; overflow-y: auto; max-height: ${GRID_MAX}px;
  overscroll-behavior: contain; scrollbar-width: thin; }
.sv-codex__card { position: relative; display: flex; flex-direction: column; gap: 3px; padding: 4px; border: 2px solid var(--surface-sunk); background: var(--surface-alt); min-width: 0; }
.sv-codex__card:focus-visible { outline: 2px solid var(--focus-ring); }
.sv-codex__card.is-rare { background: linear-gradient(160deg, #fff3d6, var(--surface-alt) 60%); }
.sv-codex__card.is-founder { background: linear-gradient(160deg, #fde3e6, var(--surface-alt) 60%); box-shadow: inset 0 0 0 2px #d98c9a; }
.sv-codex__card.is-own { background: linear-gradient(160deg, #ecd9c4, var(--surface-alt) 70%); box-shadow: inset 0 0 0 2px var(--outline); }
.sv-codex__card--wide { grid-column: 1 / -1; }
.sv-codex__top { display: flex; gap: 4px; align-items: flex-start; }
.sv-codex__portrait { flex: none; width: 48px; height: 48px; image-rendering: pixelated; background: var(--surface-sunk); }
.sv-codex__card.is-locked .sv-codex__portrait { background: var(--outline); opacity: 0.55; -webkit-mask-size: 48px 48px; mask-size: 48px 48px; }
.sv-codex__name { margin: 0; font: 600 14px/1.1 var(--font-pixel); overflow-wrap: anywhere; }
.sv-codex__badge { font: 500 10px/1 var(--font-pixel); text-transform: uppercase; color: var(--on-surface-muted); }
.sv-codex__card.is-rare:not(.is-locked) .sv-codex__badge { animation: sv-codex-glow 2.4s steps(6) infinite; }
@keyframes sv-codex-glow { 0%, 100% { color: var(--on-surface-muted); } 50% { color: var(--accent); } }
@media (prefers-reduced-motion: reduce) { .sv-codex__badge { animation: none !important; } }
:root.sv-calm .sv-codex__badge { animation: none !important; }
.sv-codex__ribbon { align-self: flex-start; padding: 0 4px; font: 500 10px/1.4 var(--font-pixel); background: #d98c9a; color: #fff; }
.sv-codex__ribbon--own { background: #8a5a3b; }
.sv-codex__text { margin: 0; font-size: 11px; }
.sv-codex__line { font-size: 11px; color: var(--on-surface-muted); }
.sv-codex__line.is-regular { color: var(--on-surface); font-weight: 700; }
.sv-codex__errand { font-size: 11px; border: 2px dashed var(--outline); padding: 1px 4px; }
.sv-codex__chips { display: flex; flex-wrap: wrap; gap: 2px; }
.sv-codex__chip { padding: 0 4px; font-size: 10px; border: 1px dashed var(--outline); }
.sv-codex__chip.is-have { border-style: solid; background: var(--surface-sunk); }
.sv-codex__actions { display: flex; flex-direction: column; gap: 2px; margin-top: auto; }
.sv-codex__actions .sv-codex__btn { width: 100%; min-height: 44px; }
.sv-codex__btn[aria-pressed="true"] { background: var(--surface-sunk); }
.sv-codex__add { display: grid; grid-template-columns: 36px 1fr; gap: 2px 6px; align-items: center; border-style: dashed; }
.sv-codex__add .sv-codex__plus { grid-row: span 2; }
.sv-codex__add .sv-codex__btn { grid-column: 1 / -1; }
.sv-codex__plus { width: 32px; height: 32px; border: 2px dashed var(--outline); display: grid; place-items: center; font: 600 20px/1 var(--font-pixel); }
.sv-codex__season.is-on { box-shadow: inset 0 0 0 2px #6a9fd4; background: linear-gradient(160deg, #dcebf8, var(--surface-alt) 70%); }
.sv-codex__entries { list-style: none; margin: 0; padding: 0; display: grid; grid-template-columns: 1fr 1fr; gap: 2px 6px; }
@media (max-width: 380px) { .sv-codex__entries { grid-template-columns: 1fr; } }
.sv-codex__entry { display: flex; gap: 4px; align-items: center; font-size: 11px; }
.sv-codex__entryIcon { flex: none; width: 24px; height: 24px; image-rendering: pixelated; }
.sv-codex__entryIcon.is-blank { box-sizing: border-box; border: 1px dashed var(--outline); }
.sv-codex__empty { grid-column: 1 / -1; color: var(--on-surface-muted); padding: 6px 0; }
`;

const FILTERS: readonly CodexFilter[] = ['all', 'resident', 'seen', 'unknown', 'season'];
const STATUS_ORDER: Record<Status, number> = { resident: 0, seen: 1, unknown: 2 };

/** A list of one is the item; of more, "a, b and c" in the current language. */
export function listText(items: readonly string[]): string {
  if (items.length <= 1) return items[0] ?? '';
  return translate('codex.listAnd', {
    head: items.slice(0, -1).join(translate('codex.listSep')),
    last: items[items.length - 1]!,
  });
}

/** Focus minutes as "n min" or "h h" (at most one decimal); nothing for none. */
export function focusTimeText(minutes: number): string {
  if (!(minutes > 0)) return '';
  if (minutes < 60) return translate('codex.focusMin', { n: minutes });
  return translate('codex.focusHours', { h: formatNumber(Math.round((minutes / 60) * 10) / 10) });
}

/** The hint of a cat not met yet. */
export function unknownHint(def: CatDef): string {
  const hint = contentText(`cat.${def.id}.hint`, def.hint);
  const time = focusTimeText(def.minFocusMinutes);
  const after = time ? translate('codex.afterFocus', { time }) : '';
  if (def.founder) return after ? `${hint} · ${after}` : hint;
  const parts: string[] = [];
  if (def.lures.length > 0)
    parts.push(translate('codex.likes', { things: listText(def.lures.map((tag) => translate('codex.lure', { tag }))) }));
  if (after) parts.push(after);
  return parts.length > 0 ? parts.join(' · ') : hint;
}

const statusOf = (save: SaveData, id: string): Status => {
  const s = Object.hasOwn(save.cats, id) ? save.cats[id]!.status : undefined;
  return s === 'resident' || s === 'seen' ? s : 'unknown';
};

/** The catalogue cats the codex lists: seasonal guests only once met. */
export function shownCats(save: SaveData, cats: readonly CatDef[]): CatDef[] {
  return cats.filter((c) => !c.season || statusOf(save, c.id) !== 'unknown');
}

export function createCodex(o: CodexOptions): () => void {
  const doc = o.host.ownerDocument;
  replaceStyle(doc, 'sv-codex-style', CODEX_CSS);
  const { wrap, panel, head } = codexFrame(doc, {
    kind: 'codex',
    title: translate('codex.title'),
    aria: translate('codex.aria'),
  });
  const count = make(doc, 'span', 'sv-codex__count');
  head.appendChild(count);
  if (o.souvenirs) {
    const { found, total } = o.souvenirs.count();
    const b = makeButton(doc, 'sv-codex__btn sv-codex__souvenirs', translate('codex.souvenirs', { found, total }));
    b.setAttribute('aria-label', translate('codex.souvenirsAria', { found, total }));
    b.addEventListener('click', () => o.souvenirs?.open());
    head.appendChild(b);
  }
  const done = createDoneButton(translate('common.done'), translate('codex.closeAria'));
  head.appendChild(done);

  const spots = make(doc, 'div', 'sv-codex__spots');
  const spotsCount = make(doc, 'span', 'sv-codex__spotsCount');
  spotsCount.setAttribute('aria-live', 'polite');
  const mode = make(doc, 'span', 'sv-codex__mode');
  const autoBtn = makeButton(doc, 'sv-codex__btn sv-codex__auto', translate('codex.auto'));
  autoBtn.title = translate('codex.autoTitle');
  autoBtn.setAttribute('aria-label', translate('codex.autoAria'));
  autoBtn.addEventListener('click', () => {
    o.picks?.auto();
    render();
  });
  spots.append(spotsCount, mode, autoBtn);
  const note = make(doc, 'p', 'sv-codex__note');
  note.setAttribute('role', 'status');
  if (o.picks) panel.append(spots, note);

  const filters = make(doc, 'div', 'sv-codex__filters');
  filters.setAttribute('role', 'group');
  filters.setAttribute('aria-label', translate('codex.filterAria'));
  panel.appendChild(filters);
  const grid = make(doc, 'ul', 'sv-codex__grid');
  panel.appendChild(grid);

  let filter: CodexFilter = 'all';
  const lures = new Set(o.lureTags?.() ?? []);
  const seasonsOn = (): boolean => o.seasons !== undefined && o.seasons.cards().length > 0;
  const nameOf = (def: CatDef): string => o.save().cats[def.id]?.name || def.name;

  for (const f of FILTERS) {
    if (f === 'season' && !seasonsOn()) continue;
    const b = makeButton(doc, 'sv-codex__filter', translate(`codex.filter.${f}`));
    b.dataset.filter = f;
    b.addEventListener('click', () => {
      filter = f;
      render();
    });
    filters.appendChild(b);
  }

  const button = (text: string, action: string, catId: string, aria?: string): HTMLButtonElement => {
    const b = makeButton(doc, 'sv-codex__btn', text);
    b.dataset.action = action;
    b.dataset.cat = catId;
    if (aria) b.setAttribute('aria-label', aria);
    return b;
  };

  function actionsFor(def: { id: string }, status: Status, name: string): HTMLElement | null {
    const picks = o.picks;
    if (!picks || status === 'unknown') return null;
    const box = make(doc, 'div', 'sv-codex__actions');
    const errand = o.errandOf?.(def.id) ?? null;
    if (errand) {
      const b = button(translate('codex.errand'), 'invite', def.id, translate('codex.errandAria', { name }));
      b.disabled = true;
      box.appendChild(b);
    } else {
      const present = picks.present().includes(def.id);
      const featured = picks.featured().includes(def.id);
      const [text, action, pressed] = present
        ? ['codex.toggle.here', 'codex.toggle.hereAria', true]
        : featured
          ? ['codex.toggle.waiting', 'codex.toggle.waitingAria', true]
          : ['codex.toggle.invite', 'codex.toggle.inviteAria', false];
      const b = button(translate(text), 'invite', def.id, translate('codex.toggleAria', { name, action: translate(action) }));
      b.setAttribute('aria-pressed', String(pressed));
      b.addEventListener('click', () => press(b, () => (pressed ? picks.uninvite(def.id) : picks.invite(def.id))));
      box.appendChild(b);
    }
    if (status === 'resident' && picks.dressUp) {
      const b = button(translate('codex.dressUp'), 'dress', def.id, translate('codex.dressUpAria', { name }));
      b.addEventListener('click', () => picks.dressUp?.(def.id));
      box.appendChild(b);
    }
    if (status === 'resident' && o.regular) {
      const regular = o.regular;
      const isRegular = regular.id() === def.id;
      const b = isRegular
        ? button(translate('codex.regular.is'), 'regular', def.id, translate('codex.regular.isAria', { name }))
        : button(translate('codex.regular.make'), 'regular', def.id, translate('codex.regular.makeAria', { name }));
      b.title = translate('codex.regularTip');
      b.setAttribute('aria-pressed', String(isRegular));
      if (!isRegular) b.addEventListener('click', () => press(b, () => regular.choose(def.id)));
      box.appendChild(b);
    }
    return box;
  }

  function residentLines(card: HTMLElement, id: string, save: SaveData, withVisits: boolean, label: string[]): void {
    const cat = save.cats[id];
    const bond = cat?.bond ?? 0;
    const visits = cat?.visits ?? 0;
    const friendship = make(
      doc,
      'div',
      'sv-codex__line',
      withVisits ? translate('codex.friendshipVisits', { bond, visits }) : translate('codex.friendship', { bond }),
    );
    friendship.title = translate('codex.friendshipTitle');
    card.appendChild(friendship);
    const line = o.regular?.line(id) ?? null;
    if (line) {
      const el = make(doc, 'div', 'sv-codex__line', line);
      el.title = translate('codex.regularTip');
      if (o.regular?.id() === id) el.classList.add('is-regular');
      card.appendChild(el);
      label.push(line);
    }
    const worn = Object.values(cat?.outfit ?? {})
      .filter((v): v is string => typeof v === 'string' && v !== '')
      .map((key) => {
        const def = outfitById(parseOutfitKey(key).id);
        return def ? contentText(`outfit.${def.id}.name`, def.name) : key;
      });
    if (worn.length > 0)
      card.appendChild(
        make(doc, 'div', 'sv-codex__line', translate('codex.wearing', { items: worn.join(translate('codex.listSep')) })),
      );
    const errand = o.errandOf?.(id) ?? null;
    if (errand) {
      card.appendChild(make(doc, 'div', 'sv-codex__errand', errand));
      label.push(errand);
    }
  }

  function portraitEl(id: string, locked: boolean): HTMLElement {
    const url = o.portrait(id);
    if (locked) {
      const el = make(doc, 'span', 'sv-codex__portrait');
      if (url) {
        el.style.setProperty('mask-image', `url("${url}")`);
        el.style.setProperty('-webkit-mask-image', `url("${url}")`);
      }
      return el;
    }
    const img = make(doc, 'img', 'sv-codex__portrait');
    img.alt = '';
    if (url) img.src = url;
    return img;
  }

  function catCard(def: CatDef, save: SaveData): HTMLElement {
    const status = statusOf(save, def.id);
    const locked = status === 'unknown';
    const card = make(doc, 'li', 'sv-codex__card');
    card.tabIndex = 0;
    card.dataset.cat = def.id;
    card.classList.toggle('is-locked', locked);
    card.classList.toggle('is-rare', def.rarity === 'rare');
    card.classList.toggle('is-founder', def.founder === true);
    const name = locked ? '???' : nameOf(def);
    const rarity = translate('codex.rarity', { rarity: def.rarity });
    const kind = translate('codex.kind', { founder: def.founder ? 'yes' : 'no', rarity });
    const bio = contentText(`cat.${def.id}.bio`, def.bio);
    const text = locked ? unknownHint(def) : status === 'resident' ? translate('codex.livesHere', { bio }) : bio;
    const label = [
      locked ? translate('codex.card.lockedAria', { kind, text }) : translate('codex.card.aria', { name, kind, status }),
    ];

    const top = make(doc, 'div', 'sv-codex__top');
    const titles = make(doc, 'div');
    titles.append(make(doc, 'h3', 'sv-codex__name', name), make(doc, 'div', 'sv-codex__badge', rarity.toLocaleUpperCase()));
    top.append(portraitEl(def.id, locked), titles);
    card.appendChild(top);
    if (def.founder) {
      card.appendChild(make(doc, 'span', 'sv-codex__ribbon', translate('codex.founderRibbon')));
      label.push(translate('codex.founderRibbon'));
    }
    if (def.season) {
      const season = seasonById(def.season);
      const ribbon = translate('codex.seasonGuest', {
        season: season ? contentText(`season.${season.id}.name`, season.name) : def.season,
      });
      card.appendChild(make(doc, 'span', 'sv-codex__ribbon', ribbon));
      label.push(ribbon);
    }
    if (status === 'resident') residentLines(card, def.id, save, true, label);
    card.appendChild(make(doc, 'p', 'sv-codex__text', text));
    if (!locked && def.designedBy?.trim()) {
      const credit = translate('codex.designedBy', { who: def.designedBy.trim() });
      card.appendChild(make(doc, 'div', 'sv-codex__line', credit));
      label.push(credit);
    }
    if (locked && o.lureTags && !def.founder && def.lures.length > 0) card.appendChild(lureChips(def));
    const actions = actionsFor(def, status, nameOf(def));
    if (actions) card.appendChild(actions);
    card.setAttribute('aria-label', label.join('. '));
    return card;
  }

  function lureChips(def: CatDef): HTMLElement {
    const row = make(doc, 'div', 'sv-codex__chips');
    const missing: string[] = [];
    for (const tag of def.lures) {
      const word = translate('codex.tag', { tag });
      const have = lures.has(tag);
      if (!have) missing.push(word);
      const chip = make(doc, 'span', 'sv-codex__chip', have ? `✓ ${word}` : word);
      chip.classList.toggle('is-have', have);
      row.appendChild(chip);
    }
    row.setAttribute(
      'aria-label',
      missing.length === 0 ? translate('codex.lure.allAria') : translate('codex.lure.missingAria', { tags: missing.join(', ') }),
    );
    if (missing.length === 0) row.appendChild(make(doc, 'span', 'sv-codex__line', translate('codex.lure.ready')));
    return row;
  }

  function ownCard(cat: { id: string; name: string; coat: string }, save: SaveData): HTMLElement {
    const card = make(doc, 'li', 'sv-codex__card is-own');
    card.tabIndex = 0;
    card.dataset.cat = cat.id;
    const label = [translate('codex.own.aria', { name: cat.name })];
    const top = make(doc, 'div', 'sv-codex__top');
    top.append(portraitEl(cat.id, false), make(doc, 'h3', 'sv-codex__name', cat.name));
    card.append(top, make(doc, 'span', 'sv-codex__ribbon sv-codex__ribbon--own', translate('codex.own.ribbon')));
    residentLines(card, cat.id, save, false, label);
    card.appendChild(make(doc, 'p', 'sv-codex__text', translate('codex.ownCatText', { coat: cat.coat })));
    const actions = actionsFor({ id: cat.id }, 'resident', cat.name) ?? make(doc, 'div', 'sv-codex__actions');
    const change = button(translate('codex.changeLook'), 'look', cat.id, translate('codex.changeLookAria', { name: cat.name }));
    change.addEventListener('click', () => o.own?.edit(cat.id));
    actions.appendChild(change);
    card.appendChild(actions);
    card.setAttribute('aria-label', label.join('. '));
    return card;
  }

  function addCard(): HTMLElement {
    const card = make(doc, 'li', 'sv-codex__card sv-codex__card--wide sv-codex__add');
    const b = makeButton(doc, 'sv-codex__btn sv-codex__btn--primary', translate('codex.add.button'));
    b.dataset.action = 'add';
    b.addEventListener('click', () => o.own?.add());
    card.append(
      make(doc, 'span', 'sv-codex__plus', '+'),
      make(doc, 'h3', 'sv-codex__name', translate('codex.add.title')),
      make(doc, 'p', 'sv-codex__text', translate('codex.add.text')),
      b,
    );
    return card;
  }

  function seasonCard(card: SeasonCard): HTMLElement {
    const el = make(doc, 'li', 'sv-codex__card sv-codex__card--wide sv-codex__season');
    el.tabIndex = 0;
    el.dataset.season = card.id;
    el.classList.toggle('is-on', card.on);
    const season = seasonById(card.id);
    const adjective = season ? contentText(`season.${season.id}.adjective`, season.adjective) : card.name.toLocaleLowerCase();
    const summary = seasonCardSummary(card);
    const top = make(doc, 'div', 'sv-codex__top');
    top.appendChild(make(doc, 'h3', 'sv-codex__name', card.name));
    if (card.on) top.appendChild(make(doc, 'span', 'sv-codex__badge', translate('codex.season.badge')));
    el.append(top, make(doc, 'p', 'sv-codex__text', summary));
    const list = make(doc, 'ul', 'sv-codex__entries');
    const label = [translate('codex.season.aria', { on: card.on ? 'yes' : 'no', name: card.name, summary })];
    for (const entry of card.entries) {
      const item = make(doc, 'li', 'sv-codex__entry');
      const url = o.seasons?.icon(entry) ?? '';
      const icon = url ? make(doc, 'img', 'sv-codex__entryIcon') : make(doc, 'span', 'sv-codex__entryIcon is-blank');
      if (icon instanceof HTMLImageElement) {
        icon.alt = '';
        icon.src = url;
      }
      const status = seasonEntryStatus(entry, card.on, adjective);
      const text = make(doc, 'span');
      text.append(
        make(doc, 'strong', undefined, `${entry.have ? '✓ ' : ''}${entry.name}`),
        doc.createElement('br'),
        doc.createTextNode(status),
      );
      item.append(icon, text);
      list.appendChild(item);
      label.push(`${entry.name}: ${status}`);
    }
    el.appendChild(list);
    let aria = `${label.join('. ')}.`;
    if (card.light) aria += ` ${translate('codex.season.light', { adjective })}`;
    el.setAttribute('aria-label', aria);
    return el;
  }

  function renderSpots(save: SaveData): void {
    const picks = o.picks;
    if (!picks) return;
    const cap = picks.cap();
    const present = picks.present();
    const knownFeatured = picks.featured().filter((id) => statusOf(save, id) !== 'unknown');
    const away = picks.away();
    spotsCount.textContent = translate('codex.spots', { n: Math.min(present.length, cap), cap });
    const picked = knownFeatured.length > 0 || away.length > 0;
    mode.textContent = translate(picked ? 'codex.mode.picks' : 'codex.mode.auto');
    autoBtn.disabled = !picked;
    autoBtn.setAttribute('aria-pressed', String(!picked));
    const waiting = knownFeatured.some((id) => !present.includes(id));
    note.hidden = !waiting;
    note.textContent = waiting ? translate('codex.picksNote', { cap }) : '';
  }

  function cards(save: SaveData): HTMLElement[] {
    if (filter === 'season') {
      const list = o.seasons?.cards() ?? [];
      return list.length > 0 ? list.map(seasonCard) : [make(doc, 'li', 'sv-codex__empty', translate('codex.empty.season'))];
    }
    const out: HTMLElement[] = [];
    if (o.own && (filter === 'all' || filter === 'resident')) for (const cat of o.own.list()) out.push(ownCard(cat, save));
    if (o.own && filter === 'all' && o.own.canAdd()) out.push(addCard());
    let cats = shownCats(save, o.content.cats);
    if (filter === 'all')
      cats = [...cats].sort((a, b) => STATUS_ORDER[statusOf(save, a.id)] - STATUS_ORDER[statusOf(save, b.id)]);
    else cats = cats.filter((c) => statusOf(save, c.id) === filter);
    for (const def of cats) out.push(catCard(def, save));
    if (out.length === 0) out.push(make(doc, 'li', 'sv-codex__empty', translate(`codex.empty.${filter}`)));
    return out;
  }

  let pressedSelector: string | null = null;
  function press(b: HTMLButtonElement, act: () => void): void {
    pressedSelector = `[data-action="${b.dataset.action}"][data-cat="${b.dataset.cat}"]`;
    act();
    render();
  }

  function render(): void {
    const save = o.save();
    const shown = shownCats(save, o.content.cats);
    const found = shown.filter((c) => statusOf(save, c.id) !== 'unknown').length;
    count.textContent = `${found}/${shown.length}`;
    count.setAttribute('aria-label', translate('codex.countAria', { found, total: shown.length }));
    for (const b of Array.from(filters.children) as HTMLElement[])
      b.setAttribute('aria-pressed', String(b.dataset.filter === filter));
    const active = doc.activeElement as HTMLElement | null;
    const focusSel =
      pressedSelector ??
      (active?.dataset?.action && grid.contains(active)
        ? `[data-action="${active.dataset.action}"][data-cat="${active.dataset.cat}"]`
        : null);
    pressedSelector = null;
    const scroll = grid.scrollTop;
    renderSpots(save);
    grid.replaceChildren(...cards(save));
    grid.scrollTop = scroll;
    fit.refit();
    if (focusSel) focusQuietly(grid.querySelector<HTMLElement>(focusSel));
  }

  o.host.appendChild(wrap);
  const fit = fitScroller(panel, grid, GRID_MAX, 120);
  const unwatch = o.picks?.watch?.(() => render()) ?? (() => {});
  render();
  focusQuietly(done);

  let closed = false;
  const close = (): void => {
    if (closed) return;
    closed = true;
    unwatch();
    fit.stop();
    wrap.remove();
  };
  done.addEventListener('click', () => {
    close();
    o.onClose();
  });
  return close;
}
