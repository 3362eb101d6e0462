// The client side of the updater. The host checks, downloads and installs;
// this module shows what is going on and lets the player act: the "ready"
// card on the strip, the Updates block of the settings panel, the one-time
// heads-up question and its switch, and the notification texts handed to the
// host (or to the phone host, which raises its own app-update notification).
import { listenAsync } from '../core/errorBoundary';
import { keepAboveBottomPanels } from '../core/bottomPanels';
import { translate } from '../core/i18n';
import { ensureStyle, make, makeButton, setAttr, setHidden, setText } from '../ui/dom';
import { createSwitch } from '../ui/settings';
import { androidBridge } from './external';
import { inDesktopShell, invokeHost, listenHost, updaterEvents } from './hostBridge';

/** What the host reports; "unavailable" comes only from builds updated by Steam. */
export interface UpdateStatus {
  state: string;
  current?: string;
  version?: string;
  progress?: number;
  reason?: string;
}

export type UpdateAction = 'check' | 'restart';

export interface UpdateStatusView {
  text: string;
  button: { label: string; action: UpdateAction; disabled: boolean } | null;
}

export type NotifyChannel = 'desktop' | 'phone' | null;

/** The notification setting as the caller keeps it (the save's `updateNotify`). */
export interface NotifySetting {
  get: () => boolean | undefined;
  set: (on: boolean) => void;
}

/** A status from the host, or null when the payload is not one. */
export function readUpdateStatus(value: unknown): UpdateStatus | null {
  if (value === null || typeof value !== 'object') return null;
  const v = value as Record<string, unknown>;
  if (typeof v.state !== 'string') return null;
  const status: UpdateStatus = { state: v.state };
  if (typeof v.current === 'string') status.current = v.current;
  if (typeof v.version === 'string') status.version = v.version;
  if (typeof v.progress === 'number' && Number.isFinite(v.progress)) status.progress = v.progress;
  if (typeof v.reason === 'string') status.reason = v.reason;
  return status;
}

const FAILED_TEXT: Record<string, string> = {
  offline: 'update.offline',
  install: 'update.installFailed',
  readonly: 'update.readOnly',
};

/** The settings row's status line and button for a status. */
export function updateStatusView(status: UpdateStatus): UpdateStatusView {
  const version = status.version ?? '';
  const check = (disabled = false) => ({ label: translate('update.check'), action: 'check' as const, disabled });
  switch (status.state) {
    case 'checking':
      return { text: translate('update.checking'), button: check(true) };
    case 'upToDate':
      return { text: translate('update.upToDate'), button: check() };
    case 'downloading':
      return {
        text:
          status.progress === undefined
            ? translate('update.downloading', { version })
            : translate('update.downloadingPct', { version, n: status.progress }),
        button: check(true),
      };
    case 'ready':
      return {
        text: translate('update.readyTitle', { version }),
        button: { label: translate('update.restart'), action: 'restart', disabled: false },
      };
    case 'failed':
      return {
        text: translate(FAILED_TEXT[status.reason ?? ''] ?? 'update.failed', { version }),
        button: { label: translate('update.retry'), action: 'check', disabled: false },
      };
    case 'unavailable':
      return { text: status.reason === 'steam' ? translate('update.steam') : '', button: null };
    default:
      return { text: '', button: check() };
  }
}

// ---- host calls ----

async function fetchStatus(): Promise<UpdateStatus | null> {
  return readUpdateStatus(await invokeHost<unknown>('update_status', undefined, null));
}

async function checkForUpdate(): Promise<UpdateStatus | null> {
  return readUpdateStatus(await invokeHost<unknown>('check_update', undefined, null));
}

/** True when installing started. */
async function applyUpdate(): Promise<boolean> {
  return (await invokeHost<unknown>('apply_update', undefined, false)) === true;
}

function onStatus(handler: (status: UpdateStatus) => void): Promise<() => void> {
  return listenHost<unknown>(updaterEvents.status, (payload) => {
    const status = readUpdateStatus(payload);
    if (status) handler(status);
  });
}

// ---- the notification channel ----

let channel: Promise<NotifyChannel> | null = null;

/** Where a heads-up goes; worked out once per page. */
export function notifyChannel(): Promise<NotifyChannel> {
  channel ??= (async (): Promise<NotifyChannel> => {
    const bridge = androidBridge();
    // Inside the phone host only its own bridge can notify, even in a desktop shell.
    if (bridge) return typeof bridge.setUpdateNotify === 'function' ? 'phone' : null;
    if (!inDesktopShell()) return null;
    const status = await fetchStatus();
    return status && status.state !== 'unavailable' ? 'desktop' : null;
  })();
  return channel;
}

/** A bridge call that may be missing or throw: anything but true is "no". */
function bridgeSays(call: (() => unknown) | undefined): boolean {
  try {
    return call?.() === true;
  } catch {
    return false;
  }
}

/** Hands the setting to whoever raises the notification; `ask` lets the phone ask for permission. */
export async function pushUpdateNotify(value: boolean | undefined, ask: boolean): Promise<void> {
  const where = await notifyChannel();
  if (!where) return;
  const on = value === true;
  if (where === 'desktop') {
    // The host fills in "{version}" itself when it raises the notification.
    await invokeHost('set_update_notify', {
      enabled: on,
      title: translate('update.notifyWinTitle', { version: '{version}' }),
      body: translate('update.notifyWinBody'),
    });
    return;
  }
  const bridge = androidBridge();
  bridgeSays(() =>
    bridge?.setUpdateNotify?.(
      on,
      on && ask,
      translate('update.notifyApkTitle'),
      translate('update.notifyApkBody', { version: '{version}' }),
    ),
  );
}

function answerNotify(setting: NotifySetting, on: boolean): void {
  setting.set(on);
  void pushUpdateNotify(on, true);
}

/** The heads-up question; a click answers it, says so and calls `onAnswered`. */
function headsUpBlock(doc: Document, setting: NotifySetting, onAnswered: () => void): HTMLElement {
  const block = make(doc, 'div', 'sv-update-ask');
  const no = makeButton(doc, '', translate('update.notifyNo'));
  const yes = makeButton(doc, 'is-go', translate('update.notifyYes'));
  const row = make(doc, 'div', 'sv-update-row');
  row.append(no, yes);
  block.append(make(doc, 'p', '', translate('update.notifyAsk')), row);
  const answer = (on: boolean) => {
    answerNotify(setting, on);
    const done = make(doc, 'p', '', translate('update.notifyAnswered'));
    done.setAttribute('role', 'status');
    block.replaceChildren(done);
    onAnswered();
  };
  no.addEventListener('click', () => answer(false));
  yes.addEventListener('click', () => answer(true));
  return block;
}

const askable = async (setting: NotifySetting) => (await notifyChannel()) !== null && setting.get() === undefined;

// ---- the notification switch ----

/** The "Tell me when an update is ready" row; hidden until the channel is known, for good without one. */
export function updateNotifyToggle(setting: NotifySetting, doc: Document = document): { el: HTMLElement; refresh: () => void } {
  const row = make(doc, 'div', 'sv-set__notify');
  row.hidden = true;
  const toggle = createSwitch(doc, translate('update.notifyToggle'));
  const blocked = make(doc, 'p', 'sv-set__note', translate('update.notifyBlocked'));
  blocked.setAttribute('role', 'status');
  blocked.hidden = true;
  row.append(toggle, blocked);
  let where: NotifyChannel | undefined;
  const refresh = () => {
    const on = setting.get() === true;
    setAttr(toggle, 'aria-checked', String(on));
    const bridge = where === 'phone' ? androidBridge() : null;
    setHidden(blocked, !(on && bridge !== null && bridgeSays(() => bridge.notificationsBlocked?.())));
  };
  toggle.addEventListener('click', () => {
    answerNotify(setting, setting.get() !== true);
    refresh();
    // The system's permission prompt may have changed what the phone reports.
    if (where === 'phone') setTimeout(refresh, 1500);
  });
  void notifyChannel().then((found) => {
    where = found;
    setHidden(row, found === null);
    refresh();
  });
  return { el: row, refresh };
}

// ---- the Updates block of the settings panel ----

/** Version, status line and one button; nothing outside the desktop shell. */
export function updatesSettingsRow(doc: Document = document): HTMLElement | null {
  if (!inDesktopShell()) return null;
  const block = make(doc, 'div', 'sv-set__xfer sv-set__updates');
  const head = make(doc, 'div', 'sv-set__updatesHead');
  const button = makeButton(doc, 'sv-set__btn');
  button.hidden = true;
  head.append(make(doc, 'span', 'sv-set__label', translate('update.label')), button);
  const line = make(doc, 'p', 'sv-set__note');
  line.setAttribute('role', 'status');
  line.hidden = true;
  const version = make(doc, 'p', 'sv-set__version');
  block.append(head, line, version);

  let last: UpdateStatus | null = null;
  let action: UpdateAction = 'check';
  let seen = false;
  let gone = false;
  let off: (() => void) | null = null;
  // Once the block has been shown and taken away, nothing more is drawn.
  const live = (): boolean => {
    if (block.isConnected) seen = true;
    else if (seen) gone = true;
    if (gone) off?.();
    return !gone;
  };
  const render = (status: UpdateStatus) => {
    last = status;
    setText(version, translate('update.version', { version: status.current ?? '' }));
    const view = updateStatusView(status);
    setText(line, view.text);
    setHidden(line, view.text === '');
    setHidden(button, view.button === null);
    if (!view.button) return;
    setText(button, view.button.label);
    button.disabled = view.button.disabled;
    action = view.button.action;
  };
  // A refused check or restart gets no status event: the last status is drawn again.
  const settle = (answer: UpdateStatus | null) => {
    const status = answer ?? last;
    if (status && live()) render(status);
  };
  listenAsync(button, 'click', async () => {
    button.disabled = true;
    if (action === 'restart') {
      if (!(await applyUpdate())) settle(null);
    } else {
      settle(await checkForUpdate());
    }
  });
  void fetchStatus().then((status) => {
    if (status && live()) render(status);
  });
  void onStatus((status) => {
    if (live()) render(status);
  }).then((unlisten) => {
    off = unlisten;
    if (gone) unlisten();
  });
  return block;
}

// ---- the ready card ----

const UPDATE_CSS = `
.sv-update-wrap { position: fixed; top: 4px; right: 4px; z-index: 30; box-sizing: border-box; width: min(240px, calc(100vw - 8px));
  display: flex; flex-direction: column; gap: 4px; padding: 8px; background: var(--surface); color: var(--on-surface);
  border: 2px solid var(--outline); box-shadow: 2px 2px 0 var(--outline); font: 600 13px/1.3 var(--font-body);
  animation: sv-update-in 180ms ease-out; }
.sv-update-wrap p { margin: 0; }
.sv-update-head { display: flex; align-items: center; gap: 6px; font: 600 15px/1.1 var(--font-pixel); }
.sv-update-dot { width: 6px; height: 6px; flex: none; background: var(--primary); box-shadow: 0 0 0 1px var(--outline); }
.sv-update-row { display: flex; gap: 4px; justify-content: flex-end; }
.sv-update-wrap button { min-height: 32px; min-width: 56px; padding: 0 8px; border: 2px solid var(--outline); background: var(--surface-alt);
  color: var(--on-surface); font: 500 13px/1 var(--font-pixel); white-space: nowrap; cursor: pointer; }
.sv-update-wrap button.is-go { background: var(--primary); color: var(--on-primary); }
.sv-update-wrap button:disabled { opacity: 0.6; cursor: default; }
.sv-update-wrap button:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
.sv-update-ask { display: flex; flex-direction: column; gap: 4px; padding-top: 6px; border-top: 2px solid var(--outline); }
.sv-update-wrap--dock { top: auto; left: 50%; right: auto; width: min(280px, calc(100vw - 8px)); transform: translateX(-50%);
  bottom: max(12px, env(safe-area-inset-bottom, 0px)); }
@keyframes sv-update-in { from { transform: translateY(-8px); opacity: 0; } to { transform: none; opacity: 1; } }
.sv-update-wrap--dock { animation: none; }
@media (prefers-reduced-motion: reduce) { .sv-update-wrap { animation: none; } }
:root.sv-calm .sv-update-wrap { animation: none; }
@media (pointer: coarse) { .sv-update-wrap button { min-height: 44px; } }
`;

export interface UpdateBannerOptions {
  parent: HTMLElement;
  /** Called whenever the card comes or goes (the strip re-sends its hit mask). */
  onChange: () => void;
  notify?: NotifySetting;
}

function readyCard(doc: Document, version: string): { card: HTMLElement; later: HTMLButtonElement; go: HTMLButtonElement } {
  const card = make(doc, 'div', 'sv-update-wrap');
  card.setAttribute('data-hit-solid', '');
  card.setAttribute('role', 'status');
  card.dataset.version = version;
  const head = make(doc, 'div', 'sv-update-head');
  head.append(make(doc, 'span', 'sv-update-dot'), make(doc, 'span', '', translate('update.readyTitle', { version })));
  const later = makeButton(doc, '', translate('update.later'));
  const go = makeButton(doc, 'is-go', translate('update.restart'));
  const row = make(doc, 'div', 'sv-update-row');
  row.append(later, go);
  card.append(head, make(doc, 'p', '', translate('update.readyBody')), row);
  return { card, later, go };
}

/** Shows a card for each newly ready version until the player restarts or says Later. */
export async function showUpdateBanner(options: UpdateBannerOptions): Promise<void> {
  if (!inDesktopShell()) return;
  const doc = options.parent.ownerDocument;
  ensureStyle(doc, 'sv-update-style', UPDATE_CSS);
  // A version put off with Later stays put off for the life of the page.
  let dismissed = '';
  let shown: HTMLElement | null = null;
  const remove = () => {
    if (!shown) return;
    shown.remove();
    shown = null;
    options.onChange();
  };
  const show = async (version: string) => {
    if (!version || version === dismissed || shown?.dataset.version === version) return;
    remove();
    const { card, later, go } = readyCard(doc, version);
    later.addEventListener('click', () => {
      dismissed = version;
      remove();
    });
    listenAsync(go, 'click', async () => {
      later.disabled = go.disabled = true;
      if (!(await applyUpdate()) && shown === card) remove();
    });
    shown = card;
    options.parent.append(card);
    options.onChange();
    if (options.notify && (await askable(options.notify)) && shown === card) {
      card.append(headsUpBlock(doc, options.notify, options.onChange));
      options.onChange();
    }
  };
  await listenHost<{ version?: unknown }>(updaterEvents.ready, (p) => {
    if (typeof p?.version === 'string') void show(p.version);
  });
  await onStatus((s) => {
    if (s.state === 'ready' && s.version) void show(s.version);
    else if (s.state === 'failed') remove();
  });
  const status = await fetchStatus();
  if (status?.state === 'ready' && status.version) void show(status.version);
}

// ---- the phone host's dock card ----

export const UPDATE_AVAILABLE_EVENT = 'sorvane:update-available';

/** The heads-up question at the bottom of the phone pages when the phone host has an update. */
export async function showAndroidUpdateDock(setting: NotifySetting, doc: Document = document): Promise<void> {
  if ((await notifyChannel()) !== 'phone') return;
  const win = doc.defaultView;
  ensureStyle(doc, 'sv-update-style', UPDATE_CSS);
  // The channel is known to be the phone here, so the ask rule is the setting alone.
  const offer = () => {
    if (doc.querySelector('.sv-update-wrap--dock') || setting.get() !== undefined) return;
    const card = make(doc, 'div', 'sv-update-wrap sv-update-wrap--dock');
    card.setAttribute('data-hit-solid', '');
    card.setAttribute('role', 'dialog');
    card.setAttribute('aria-label', translate('update.notifyAsk'));
    card.append(headsUpBlock(doc, setting, () => setTimeout(() => card.remove(), 2500)));
    doc.body.append(card);
    keepAboveBottomPanels(card);
  };
  win?.addEventListener(UPDATE_AVAILABLE_EVENT, offer);
  if (bridgeSays(() => androidBridge()?.updateAvailable?.())) offer();
}
