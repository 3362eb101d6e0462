// The card that says what happened to a stored café the game could not use:
// it is kept untouched while the player plays on unsaved, and "Start fresh"
// first has the back end keep it aside, then turns saving back on. It also
// tells the player, once, that a damaged save was kept aside at load.
import { listenAsync } from '../core/errorBoundary';
import { translate } from '../core/i18n';
import type { KeptAside, ProtectingBackend, ProtectReason, SaveOutcome } from '../game/persistence/protection';
import type { SaveLoadStatus } from '../game/save';
import { ensureStyle, make, makeButton } from './dom';

const STYLE_ID = 'sv-savenote-style';
const CSS = `
.sv-savenote{position:fixed;top:8px;left:8px;z-index:60;box-sizing:border-box;width:calc(100vw - 16px);max-width:300px;padding:10px 12px;border:2px solid var(--outline,#2a2024);border-radius:10px;background:var(--surface,#fbf1d3);color:var(--on-surface,#2a2024);font:600 12px/1.35 var(--font-body,sans-serif);box-shadow:2px 2px 0 rgb(42 32 36 / 40%)}
.sv-savenote-head{display:flex;align-items:center;gap:6px;margin:0 0 4px;font-family:var(--font-pixel,monospace);font-size:14px}
.sv-savenote-dot{flex:none;width:8px;height:8px;border-radius:50%;background:var(--accent,#f2a3b8)}
.sv-savenote.is-alert .sv-savenote-dot{background:var(--danger,#d9534f)}
.sv-savenote p{margin:0 0 6px}
.sv-savenote-detail{opacity:.75;font-size:11px;overflow-wrap:anywhere}
.sv-savenote-status:empty{display:none}
.sv-savenote-status.is-error{color:var(--danger,#b3261e)}
.sv-savenote-row{display:flex;justify-content:flex-end;gap:6px}
.sv-savenote button{min-height:30px;padding:4px 10px;border:2px solid var(--outline,#2a2024);border-radius:6px;background:var(--surface-alt,#f3e2b3);color:inherit;font:inherit;cursor:pointer}
.sv-savenote button.sv-primary{background:var(--primary,#e07a7a)}
`;

const TITLES: Readonly<Record<ProtectReason, string>> = {
  unreadable: 'saveNotice.unreadableTitle',
  rejected: 'saveNotice.rejectedTitle',
  newer: 'saveNotice.newerTitle',
};
const BODIES: Readonly<Record<ProtectReason, string>> = {
  unreadable: 'saveNotice.unreadableBody',
  rejected: 'saveNotice.rejectedBody',
  newer: 'saveNotice.newerBody',
};

export interface SaveNoticeOptions {
  parent: HTMLElement;
  /**
   * All the card may do to the storage back end after its load: read what the
   * load found, and keep the stored café aside on "Start fresh". Null for a
   * back end that keeps no café of its own (memory).
   */
  backend: ProtectingBackend | null;
  loadStatus: SaveLoadStatus;
  /** Writes the running café at once; called after the old one was kept aside. */
  saveNow: () => Promise<void> | void;
  /** The card appeared, changed or went: the strip's hit mask must follow. */
  onChange?: () => void;
}

export interface SaveNotice {
  el: HTMLElement;
  remove(): void;
}

/** "It's kept as … in …" (a file) or "… in this browser under …" (a storage key). */
export function keptWhereText(kept: KeptAside): string {
  return kept.folder === undefined
    ? translate('saveNotice.keptBrowser', { file: kept.keptAs })
    : translate('saveNotice.keptWhere', { file: kept.keptAs, folder: kept.folder });
}

/** Shows the card the back end's load calls for, or nothing (null). */
export function showSaveNotice(opts: SaveNoticeOptions): SaveNotice | null {
  const backend = opts.backend;
  if (!backend) return null;
  const doc = opts.parent.ownerDocument;
  ensureStyle(doc, STYLE_ID, CSS);
  const card = make(doc, 'div', 'sv-savenote');
  card.setAttribute('data-hit-solid', '');
  const notice: SaveNotice = {
    el: card,
    remove() {
      card.remove();
      opts.onChange?.();
    },
  };

  const fill = (title: string, ...lines: HTMLElement[]): void => {
    const head = make(doc, 'div', 'sv-savenote-head');
    head.append(make(doc, 'span', 'sv-savenote-dot'), make(doc, 'span', undefined, title));
    card.replaceChildren(head, ...lines);
    opts.onChange?.();
  };
  const okRow = (): HTMLElement => {
    const ok = makeButton(doc, 'sv-primary', translate('saveNotice.dismiss'));
    ok.addEventListener('click', () => notice.remove());
    const row = make(doc, 'div', 'sv-savenote-row');
    row.append(ok);
    return row;
  };

  const protection = backend.protection;
  if (protection) {
    card.classList.add('is-alert');
    card.setAttribute('role', 'alert');
    // The loader's or the host's own words, cut short: a badly damaged save can list dozens of problems.
    const error = protection.error ?? '';
    const detail = make(doc, 'p', 'sv-savenote-detail', error.length > 160 ? `${error.slice(0, 159)}…` : error);
    const status = make(doc, 'p', 'sv-savenote-status');
    const later = makeButton(doc, '', translate('saveNotice.later'));
    const fresh = makeButton(doc, 'sv-primary', translate('saveNotice.startFresh'));
    const row = make(doc, 'div', 'sv-savenote-row');
    row.append(later, fresh);
    later.addEventListener('click', () => notice.remove());
    listenAsync(fresh, 'click', async () => {
      later.disabled = true;
      fresh.disabled = true;
      status.classList.remove('is-error');
      status.textContent = translate('saveNotice.starting');
      try {
        const kept = await backend.startFresh();
        await opts.saveNow();
        card.classList.remove('is-alert');
        card.setAttribute('role', 'status');
        const lines = [make(doc, 'p', undefined, translate('saveNotice.freshBody'))];
        if (kept) lines.push(make(doc, 'p', undefined, keptWhereText(kept)));
        fill(translate('saveNotice.freshTitle'), ...lines, okRow());
      } catch (err) {
        console.error('[persistence] start fresh failed', err);
        later.disabled = false;
        fresh.disabled = false;
        status.classList.add('is-error');
        status.textContent = translate('saveNotice.failed');
        opts.onChange?.();
      }
    });
    const lines = [
      make(doc, 'p', undefined, translate(BODIES[protection.reason])),
      make(doc, 'p', undefined, translate('saveNotice.freshHint')),
    ];
    if (protection.error) lines.push(detail);
    fill(translate(TITLES[protection.reason]), ...lines, status, row);
  } else if (backend.keptAside) {
    card.setAttribute('role', 'status');
    const newer = backend.keptAside.newer === true;
    const body = newer
      ? translate('saveNotice.keptNewerBackup')
      : translate(opts.loadStatus === 'fresh' ? 'saveNotice.keptFresh' : 'saveNotice.keptBackup');
    fill(
      translate(newer ? 'saveNotice.keptNewerTitle' : 'saveNotice.keptTitle'),
      make(doc, 'p', undefined, body),
      make(doc, 'p', undefined, keptWhereText(backend.keptAside)),
      okRow(),
    );
  } else {
    return null;
  }
  opts.parent.append(card);
  opts.onChange?.();
  return notice;
}

export interface SaveFailureOptions {
  parent: HTMLElement;
  /** The save scheduler, which reports how each write ended. */
  saves: { onOutcome(listener: (outcome: SaveOutcome) => void): () => void };
  /** The card appeared or went: the strip's hit mask must follow. */
  onChange?: () => void;
}

/** The failure's own words: the host's text, an error's message. */
function failureText(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  return text.length > 160 ? `${text.slice(0, 159)}…` : text;
}

/**
 * Tells the player when saves fail: once per run of failures, with the
 * system's reason, while the scheduler keeps trying. The card goes by itself
 * once a save works again; a later failure shows it anew. Returns a function
 * that stops watching and removes the card.
 */
export function watchSaveFailures(opts: SaveFailureOptions): () => void {
  const doc = opts.parent.ownerDocument;
  let card: HTMLElement | null = null;
  let failing = false;
  const remove = (): void => {
    if (!card) return;
    card.remove();
    card = null;
    opts.onChange?.();
  };
  const show = (error: unknown): void => {
    ensureStyle(doc, STYLE_ID, CSS);
    const el = make(doc, 'div', 'sv-savenote is-alert sv-savefail');
    el.setAttribute('data-hit-solid', '');
    el.setAttribute('role', 'alert');
    const head = make(doc, 'div', 'sv-savenote-head');
    head.append(make(doc, 'span', 'sv-savenote-dot'), make(doc, 'span', undefined, translate('saveNotice.failingTitle')));
    const ok = makeButton(doc, 'sv-primary', translate('saveNotice.dismiss'));
    ok.addEventListener('click', remove);
    const row = make(doc, 'div', 'sv-savenote-row');
    row.append(ok);
    el.append(
      head,
      make(doc, 'p', undefined, translate('saveNotice.failingBody')),
      make(doc, 'p', 'sv-savenote-detail', failureText(error)),
      row,
    );
    opts.parent.append(el);
    card = el;
    opts.onChange?.();
  };
  const stop = opts.saves.onOutcome((outcome) => {
    if (outcome.ok) {
      failing = false;
      remove();
    } else if (!failing) {
      failing = true;
      show(outcome.error);
    }
  });
  return () => {
    stop();
    remove();
  };
}
