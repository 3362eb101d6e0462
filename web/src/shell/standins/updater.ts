// The client side of the updater as far as the strip uses it: pushing the
// notification setting to the host, and a "ready" card with Restart and Later.
import { translate } from '../../core/i18n';
import { inDesktopShell, invokeHost, listenHost, updaterEvents } from '../hostBridge';

interface UpdateStatus {
  state?: string;
  version?: string;
}

let channel: Promise<'desktop' | null> | null = null;

/** The desktop updater when the host reports one; worked out once per page. */
function notifyChannel(): Promise<'desktop' | null> {
  channel ??= (async () => {
    if (!inDesktopShell()) return null;
    const status = await invokeHost<UpdateStatus | null>('update_status', undefined, null);
    return status && status.state !== 'unavailable' ? 'desktop' : null;
  })();
  return channel;
}

export async function pushUpdateNotify(value: boolean | undefined, ask: boolean): Promise<void> {
  if ((await notifyChannel()) !== 'desktop') return;
  void ask;
  await invokeHost('set_update_notify', {
    enabled: value === true,
    // The host fills in the version when it raises the notification.
    title: translate('update.notifyWinTitle', { version: '{version}' }),
    body: translate('update.notifyWinBody'),
  });
}

export interface UpdateBannerOptions {
  parent: HTMLElement;
  onChange: () => void;
  getNotify?: () => boolean | undefined;
  setNotify?: (on: boolean) => void;
}

export async function showUpdateBanner(options: UpdateBannerOptions): Promise<void> {
  if (!inDesktopShell()) return;
  let dismissed = '';
  let card: HTMLElement | null = null;
  const remove = () => {
    if (!card) return;
    card.remove();
    card = null;
    options.onChange();
  };
  const show = (version: string) => {
    if (!version || version === dismissed || card?.dataset.version === version) return;
    card?.remove();
    const el = document.createElement('div');
    el.className = 'sv-update-wrap';
    el.setAttribute('data-hit-solid', '');
    el.setAttribute('role', 'status');
    el.dataset.version = version;
    const head = document.createElement('strong');
    head.textContent = translate('update.readyTitle', { version });
    const body = document.createElement('p');
    body.textContent = translate('update.readyBody');
    const later = document.createElement('button');
    later.type = 'button';
    later.textContent = translate('update.later');
    const go = document.createElement('button');
    go.type = 'button';
    go.className = 'is-go';
    go.textContent = translate('update.restart');
    later.addEventListener('click', () => {
      dismissed = version;
      remove();
    });
    go.addEventListener('click', async () => {
      later.disabled = go.disabled = true;
      if ((await invokeHost('apply_update', undefined, false)) === false) remove();
    });
    const row = document.createElement('div');
    row.append(later, go);
    el.append(head, body, row);
    card = el;
    options.parent.append(el);
    options.onChange();
  };
  await listenHost<{ version?: string }>(updaterEvents.ready, (p) => show(p?.version ?? ''));
  await listenHost<UpdateStatus>(updaterEvents.status, (s) => {
    if (s?.state === 'ready' && s.version) show(s.version);
    else if (s?.state === 'failed') remove();
  });
  const status = await invokeHost<UpdateStatus | null>('update_status', undefined, null);
  if (status?.state === 'ready' && status.version) show(status.version);
}
