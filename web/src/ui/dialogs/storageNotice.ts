// The note shown when this browser can keep nothing: it names the way to a
// copy of the café as the player finds it in the menus.
import { translate } from '../../core/i18n';
import type { SaveOutcome } from '../../game/persistence/protection';
import { el, ensureStyle, make, makeButton } from '../dom';

const NOTICE_STYLE_ID = 'sv-store-note-style';
const NOTICE_CSS = `
.sv-store-note{position:fixed;top:8px;left:0;right:0;margin:0 auto;z-index:70;box-sizing:border-box;display:flex;align-items:center;gap:8px;width:max-content;max-width:min(560px,calc(100vw - 16px));padding:2px 4px 2px 10px;border:2px solid var(--outline,#2a2024);border-radius:8px;background:var(--surface,#fbf1d3);color:var(--on-surface,#2a2024);font:600 12px/1.3 var(--font-body,sans-serif)}
.sv-store-note-dot{flex:none;width:10px;height:10px;border-radius:50%;background:var(--warning,#e6b450)}
.sv-store-note button{flex:none;min-width:28px;min-height:28px;border:0;background:transparent;color:inherit;font-size:16px;cursor:pointer}
`;

/**
 * The notice's words, naming the way to a copy of the café as the player finds
 * it: More › Move your café › Copy my café code. A page without that menu (the
 * phone overlay) names no way.
 */
export function storageNoticeText(withPath = true): string {
  if (!withPath) return translate('storageNotice.short');
  const path = [translate('buildMenu.tab.more'), translate('settings.moveCafe'), translate('settings.moveCopy')].join(' › ');
  return translate('storageNotice.text', { path });
}

export function showStorageNotice(parent: HTMLElement = document.body, withPath = true): { el: HTMLElement; close(): void } {
  const doc = parent.ownerDocument;
  doc.querySelectorAll('.sv-store-note').forEach((n) => n.remove());
  ensureStyle(doc, NOTICE_STYLE_ID, NOTICE_CSS);
  const note = el(doc, 'div', { className: 'sv-store-note', attrs: { 'data-hit-solid': '', role: 'status' } });
  const x = makeButton(doc, '', '×');
  x.setAttribute('aria-label', translate('storageNotice.dismiss'));
  const close = (): void => note.remove();
  x.addEventListener('click', close);
  note.append(make(doc, 'span', 'sv-store-note-dot'), make(doc, 'span', undefined, storageNoticeText(withPath)), x);
  parent.append(note);
  return { el: note, close };
}

export interface StorageNoticeWatch {
  /** The save's back end; "host" and "memory" are the kinds that matter here. */
  backend: { readonly kind: string };
  /** The save scheduler, which reports each write. */
  scheduler: { onOutcome(listener: (outcome: SaveOutcome) => void): () => void };
  parent: HTMLElement;
  /** A hosted copy keeps the café even when the browser cannot. */
  hosted: boolean;
  /** Whether the page has the menu the notice names (the phone overlay has not). */
  withPath?: boolean;
}

/**
 * Shows the notice whenever this browser cannot keep the café: at once on the
 * memory back end without a hosted copy, and when the browser's storage
 * refuses a write later on (a full quota). The desktop host's own files never
 * show it. A dismissed notice comes back only with the next refused write.
 */
export function watchStorageNotice(o: StorageNoticeWatch): () => void {
  if (o.backend.kind === 'host') return () => {};
  let shown: HTMLElement | null = null;
  const show = (): void => {
    if (!shown?.isConnected) shown = showStorageNotice(o.parent, o.withPath ?? true).el;
  };
  if (o.backend.kind === 'memory' && !o.hosted) show();
  return o.scheduler.onOutcome((outcome) => {
    if (!outcome.ok) show();
  });
}
