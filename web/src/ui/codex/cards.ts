// The codex's cat cards: a catalogue cat (met or not), one of the player's
// own cats, and the card that adds one, each with the buttons that pick who
// comes in, dress up or crown the regular.
import { translate } from '../../core/i18n';
import { contentText } from '../../core/i18n/port';
import { outfitById, parseOutfitKey, seasonById, type CatDef } from '../../game/content';
import type { ReadonlySave } from '../../game/save';
import type { CodexOptions } from '../codex';
import { make, makeButton } from '../dom';
import { statusOf, unknownHint, type Status } from './texts';

/** What every card builder needs: the page, the codex's options and its press. */
export interface CardKit {
  doc: Document;
  o: CodexOptions;
  /** The lure tags the café has on show. */
  lures: ReadonlySet<string>;
  /** Runs a card button's action and re-renders with focus back on that button. */
  press(b: HTMLButtonElement, act: () => void): void;
}

const nameOf = (k: CardKit, def: CatDef): string => k.o.save().cats[def.id]?.name || def.name;

function button(k: CardKit, text: string, action: string, catId: string, aria?: string): HTMLButtonElement {
  const { doc } = k;
  const b = makeButton(doc, 'sv-codex__btn', text);
  b.dataset.action = action;
  b.dataset.cat = catId;
  if (aria) b.setAttribute('aria-label', aria);
  return b;
}

function actionsFor(k: CardKit, def: { id: string }, status: Status, name: string): HTMLElement | null {
  const { doc, o } = k;
  const picks = o.picks;
  if (!picks || status === 'unknown') return null;
  const box = make(doc, 'div', 'sv-codex__actions');
  const errand = o.errandOf?.(def.id) ?? null;
  if (errand) {
    const b = button(k, translate('codex.errand'), 'invite', def.id, translate('codex.errandAria', { name }));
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
    const b = button(k, translate(text), 'invite', def.id, translate('codex.toggleAria', { name, action: translate(action) }));
    b.setAttribute('aria-pressed', String(pressed));
    b.addEventListener('click', () => k.press(b, () => (pressed ? picks.uninvite(def.id) : picks.invite(def.id))));
    box.appendChild(b);
  }
  if (status === 'resident' && picks.dressUp) {
    const b = button(k, translate('codex.dressUp'), 'dress', def.id, translate('codex.dressUpAria', { name }));
    b.addEventListener('click', () => picks.dressUp?.(def.id));
    box.appendChild(b);
  }
  if (status === 'resident' && o.regular) {
    const regular = o.regular;
    const isRegular = regular.id() === def.id;
    const b = isRegular
      ? button(k, translate('codex.regular.is'), 'regular', def.id, translate('codex.regular.isAria', { name }))
      : button(k, translate('codex.regular.make'), 'regular', def.id, translate('codex.regular.makeAria', { name }));
    b.title = translate('codex.regularTip');
    b.setAttribute('aria-pressed', String(isRegular));
    if (!isRegular) b.addEventListener('click', () => k.press(b, () => regular.choose(def.id)));
    box.appendChild(b);
  }
  return box;
}

function residentLines(
  k: CardKit,
  card: HTMLElement,
  id: string,
  save: ReadonlySave,
  withVisits: boolean,
  label: string[],
): void {
  const { doc, o } = k;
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

function portraitEl(k: CardKit, id: string, locked: boolean): HTMLElement {
  const { doc, o } = k;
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

export function catCard(k: CardKit, def: CatDef, save: ReadonlySave): HTMLElement {
  const { doc, o } = k;
  const status = statusOf(save, def.id);
  const locked = status === 'unknown';
  const card = make(doc, 'li', 'sv-codex__card');
  card.tabIndex = 0;
  card.dataset.cat = def.id;
  card.classList.toggle('is-locked', locked);
  card.classList.toggle('is-rare', def.rarity === 'rare');
  card.classList.toggle('is-founder', def.founder === true);
  const name = locked ? '???' : nameOf(k, def);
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
  top.append(portraitEl(k, def.id, locked), titles);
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
  if (status === 'resident') residentLines(k, card, def.id, save, true, label);
  card.appendChild(make(doc, 'p', 'sv-codex__text', text));
  if (!locked && def.designedBy?.trim()) {
    const credit = translate('codex.designedBy', { who: def.designedBy.trim() });
    card.appendChild(make(doc, 'div', 'sv-codex__line', credit));
    label.push(credit);
  }
  if (locked && o.lureTags && !def.founder && def.lures.length > 0) card.appendChild(lureChips(k, def));
  const actions = actionsFor(k, def, status, nameOf(k, def));
  if (actions) card.appendChild(actions);
  card.setAttribute('aria-label', label.join('. '));
  return card;
}

function lureChips(k: CardKit, def: CatDef): HTMLElement {
  const { doc } = k;
  const row = make(doc, 'div', 'sv-codex__chips');
  const missing: string[] = [];
  for (const tag of def.lures) {
    const word = translate('codex.tag', { tag });
    const have = k.lures.has(tag);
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

export function ownCard(k: CardKit, cat: { id: string; name: string; coat: string }, save: ReadonlySave): HTMLElement {
  const { doc, o } = k;
  const card = make(doc, 'li', 'sv-codex__card is-own');
  card.tabIndex = 0;
  card.dataset.cat = cat.id;
  const label = [translate('codex.own.aria', { name: cat.name })];
  const top = make(doc, 'div', 'sv-codex__top');
  top.append(portraitEl(k, cat.id, false), make(doc, 'h3', 'sv-codex__name', cat.name));
  card.append(top, make(doc, 'span', 'sv-codex__ribbon sv-codex__ribbon--own', translate('codex.own.ribbon')));
  residentLines(k, card, cat.id, save, false, label);
  card.appendChild(make(doc, 'p', 'sv-codex__text', translate('codex.ownCatText', { coat: cat.coat })));
  const actions = actionsFor(k, { id: cat.id }, 'resident', cat.name) ?? make(doc, 'div', 'sv-codex__actions');
  const change = button(k, translate('codex.changeLook'), 'look', cat.id, translate('codex.changeLookAria', { name: cat.name }));
  change.addEventListener('click', () => o.own?.edit(cat.id));
  actions.appendChild(change);
  card.appendChild(actions);
  card.setAttribute('aria-label', label.join('. '));
  return card;
}

export function addCard(k: CardKit): HTMLElement {
  const { doc, o } = k;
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
