// One shop card: thumbnail with storage badge, name, state row with price,
// meta row with placed count and lure chips, and the Sell button.
import { formatNumber, translate } from '../../core/i18n';
import type { FurnitureDef } from '../../game/content/catalog';
import { make, makeButton } from '../dom';
import { setPixelNumbers, setPixelText } from '../pixelText';
import { canSell, cardState, furnitureName, lureName, shortfall, type CardState, type PieceCounts } from './rules';

export interface CardInput {
  def: FurnitureDef;
  counts: PieceCounts;
  beans: number;
  thumbnail: string | null;
  lureTitles: readonly string[];
}

export interface CardParts {
  el: HTMLElement;
  pick: HTMLButtonElement;
  sell: HTMLButtonElement | null;
  state: CardState;
}

function thumb(doc: Document, name: string, src: string | null, stored: number): HTMLElement {
  const box = make(doc, 'span', 'sv-store__thumb');
  if (src) {
    const img = make(doc, 'img');
    img.src = src;
    img.alt = '';
    img.draggable = false;
    box.appendChild(img);
  } else {
    box.appendChild(make(doc, 'span', 'sv-store__letter', [...name][0] ?? '?'));
  }
  if (stored > 0) {
    const badge = make(doc, 'span', 'sv-store__badge', formatNumber(stored));
    badge.title = translate('buildMenu.card.inStorage', { n: formatNumber(stored) });
    box.appendChild(badge);
  }
  return box;
}

export function buildCard(doc: Document, input: CardInput): CardParts {
  const { def, counts, beans } = input;
  const name = furnitureName(def);
  const state = cardState(counts.stored, counts.affordable);
  const short = shortfall(def.price, beans);
  const el = make(doc, 'div', 'sv-store__card');
  el.dataset.state = state;
  el.dataset.id = def.id;
  const pick = makeButton(doc, 'sv-store__pick');
  pick.tabIndex = -1;
  pick.appendChild(thumb(doc, name, input.thumbnail, counts.stored));
  const text = make(doc, 'span', 'sv-store__text');
  text.appendChild(make(doc, 'span', 'sv-store__name', name));

  const row = make(doc, 'span', 'sv-store__state');
  if (state === 'place') row.appendChild(make(doc, 'span', 'sv-store__act', translate('buildMenu.card.place')));
  else if (state === 'buy') row.appendChild(make(doc, 'span', 'sv-store__act', translate('buildMenu.card.buy')));
  else {
    const toGo = make(doc, 'span', 'sv-store__act sv-store__act--short');
    setPixelNumbers(toGo, translate('buildMenu.card.toGo', { n: formatNumber(short) }), 1);
    toGo.title = translate('buildMenu.short', { n: short });
    row.appendChild(toGo);
  }
  if (state !== 'place') {
    // Small digits of the text face blur into letters (5 as S); the app's own pixel digits stay crisp,
    // drawn two screen pixels to a dot so a phone can read them.
    const price = make(doc, 'span', 'sv-store__price');
    setPixelText(price, def.price === 0 ? translate('buildMenu.price.free') : formatNumber(def.price), 2);
    row.appendChild(price);
  }
  text.appendChild(row);

  const meta = make(doc, 'span', 'sv-store__meta');
  if (counts.placed > 0)
    meta.appendChild(
      make(doc, 'span', 'sv-store__placed', translate('buildMenu.card.placed', { n: formatNumber(counts.placed) })),
    );
  def.lureTags.forEach((tag, i) => {
    const chip = make(doc, 'span', 'sv-store__lure', lureName(tag));
    chip.title = input.lureTitles[i] ?? '';
    meta.appendChild(chip);
  });
  if (meta.childElementCount) text.appendChild(meta);
  pick.appendChild(text);

  pick.title = [name, ...input.lureTitles].join('\n');
  const aria = [
    name,
    def.price === 0
      ? translate('buildMenu.card.ariaFree')
      : translate('buildMenu.card.ariaPrice', { n: formatNumber(def.price) }),
    state === 'place'
      ? translate('buildMenu.card.ariaPlace')
      : state === 'buy'
        ? translate('buildMenu.card.ariaBuy')
        : translate('buildMenu.card.ariaToGo', { n: formatNumber(short) }),
  ];
  if (counts.stored > 0) aria.push(translate('buildMenu.card.inStorage', { n: formatNumber(counts.stored) }));
  if (counts.placed > 0) aria.push(translate('buildMenu.card.placed', { n: formatNumber(counts.placed) }));
  if (def.lureTags.length) aria.push(translate('buildMenu.card.ariaLures', { list: def.lureTags.map(lureName).join(', ') }));
  pick.setAttribute('aria-label', aria.join(', '));
  el.appendChild(pick);

  let sell: HTMLButtonElement | null = null;
  if (canSell(state, def.price, counts.sellable)) {
    const price = formatNumber(def.price);
    sell = makeButton(doc, 'sv-store__sell', translate('buildMenu.sell'));
    sell.title = translate('buildMenu.sellTitle', { n: price });
    sell.setAttribute('aria-label', translate('buildMenu.sellAria', { name, n: price }));
    el.classList.add('is-sellable');
    el.appendChild(sell);
  }
  return { el, pick, sell, state };
}
