// The codex's season card: the season's summary and each of its pieces and
// guests with whether the café has it yet.
import { translate } from '../../core/i18n';
import { contentText } from '../../core/i18n/port';
import { seasonById, seasonCardSummary, seasonEntryStatus, type SeasonCard } from '../../game/content';
import type { CodexOptions } from '../codex';
import { make } from '../dom';

export function seasonCard(doc: Document, o: CodexOptions, card: SeasonCard): HTMLElement {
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
