// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type * as UpdaterModule from '../../src/app/updater';
import { readUpdateStatus, updateStatusView, type UpdateStatus } from '../../src/app/updater';
import { APP_VERSION as CURRENT } from '../../src/core/appConstants';
import { shiftVersion } from '../support/versions';

const NEXT = shiftVersion(1);

interface Call {
  command: string;
  args: Record<string, unknown>;
}

type Answer = unknown | ((args: Record<string, unknown>) => unknown);

/** A recording desktop shell; answers by command name, events go out through `emit`. */
function fakeShell(answers: Record<string, Answer> = {}) {
  const calls: Call[] = [];
  const handlers = new Map<string, ((p: unknown) => void)[]>();
  const unlistened: string[] = [];
  window.__SORVANE_SHELL__ = {
    async invoke(command, args = {}) {
      calls.push({ command, args });
      const answer = answers[command];
      return typeof answer === 'function' ? (answer as (a: Record<string, unknown>) => unknown)(args) : (answer ?? null);
    },
    async listen(event, handler) {
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return () => unlistened.push(event);
    },
  };
  return {
    calls,
    unlistened,
    named: (command: string) => calls.filter((c) => c.command === command),
    emit: (event: string, payload: unknown) => (handlers.get(event) ?? []).forEach((h) => h(payload)),
  };
}

/** A fresh copy of the module: the notification channel is worked out once per page. */
async function freshUpdater(): Promise<typeof UpdaterModule> {
  vi.resetModules();
  return import('../../src/app/updater');
}

const settle = () => new Promise((ok) => setTimeout(ok, 0));
const IDLE = { state: 'idle', current: CURRENT };

beforeEach(() => {
  document.body.replaceChildren();
  document.getElementById('sv-update-style')?.remove();
});

afterEach(() => {
  delete window.__SORVANE_SHELL__;
  delete (window as { SorvaneAndroid?: unknown }).SorvaneAndroid;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('status view', () => {
  it.each<[string, UpdateStatus, string, { label: string; action: string; disabled: boolean } | null]>([
    ['checking', { state: 'checking' }, 'Checking for updates…', { label: 'Check for updates', action: 'check', disabled: true }],
    [
      'up to date',
      { state: 'upToDate', current: CURRENT },
      'You have the latest café.',
      { label: 'Check for updates', action: 'check', disabled: false },
    ],
    [
      'downloading, size unknown',
      { state: 'downloading', version: '1.2.4' },
      'Downloading 1.2.4…',
      { label: 'Check for updates', action: 'check', disabled: true },
    ],
    [
      'downloading 42%',
      { state: 'downloading', version: '1.2.4', progress: 42 },
      'Downloading 1.2.4… 42%',
      { label: 'Check for updates', action: 'check', disabled: true },
    ],
    [
      'ready',
      { state: 'ready', version: '1.2.3' },
      'Update ready ·\u00a01.2.3',
      { label: 'Restart to update', action: 'restart', disabled: false },
    ],
    [
      'failed offline',
      { state: 'failed', reason: 'offline' },
      'You’re offline. Connect and try again.',
      { label: 'Try again', action: 'check', disabled: false },
    ],
    [
      'failed install',
      { state: 'failed', reason: 'install' },
      'The update couldn’t start. Try again in a bit.',
      { label: 'Try again', action: 'check', disabled: false },
    ],
    [
      'failed: this copy cannot replace itself',
      { state: 'failed', reason: 'readonly' },
      'A new Sorvane is out, but this copy can’t replace itself. Update it the way you installed it.',
      { label: 'Try again', action: 'check', disabled: false },
    ],
    [
      'failed otherwise',
      { state: 'failed', reason: 'error' },
      'Couldn’t check for updates right now.',
      { label: 'Try again', action: 'check', disabled: false },
    ],
    ['through Steam', { state: 'unavailable', reason: 'steam' }, 'Steam keeps Sorvane up to date.', null],
    ['unavailable otherwise', { state: 'unavailable' }, '', null],
    ['idle', { state: 'idle' }, '', { label: 'Check for updates', action: 'check', disabled: false }],
    [
      'a state this build does not know',
      { state: 'resting' },
      '',
      { label: 'Check for updates', action: 'check', disabled: false },
    ],
  ])('%s', (_name, status, text, button) => {
    expect(updateStatusView(status)).toEqual({ text, button });
  });

  it('reads only well-formed statuses from the host', () => {
    expect(readUpdateStatus({ state: 'downloading', current: CURRENT, version: '1.2.4', progress: 42, extra: 1 })).toEqual({
      state: 'downloading',
      current: CURRENT,
      version: '1.2.4',
      progress: 42,
    });
    expect(readUpdateStatus({ state: 'ready', version: 5, progress: Number.NaN })).toEqual({ state: 'ready' });
    for (const bad of [null, 'ready', 3, {}, { state: 7 }]) expect(readUpdateStatus(bad)).toBeNull();
  });
});

describe('pushing the notification setting', () => {
  it('the desktop updater gets the switch with the title still holding "{version}"; the channel is asked once', async () => {
    const shell = fakeShell({ update_status: IDLE });
    const { pushUpdateNotify } = await freshUpdater();
    await pushUpdateNotify(true, true);
    await pushUpdateNotify(undefined, false);
    expect(shell.named('set_update_notify').map((c) => c.args)).toEqual([
      { enabled: true, title: 'Sorvane {version} is ready', body: 'Restart the café to update.' },
      { enabled: false, title: 'Sorvane {version} is ready', body: 'Restart the café to update.' },
    ]);
    expect(shell.named('update_status')).toHaveLength(1);
  });

  it.each([
    ['the host refuses "update_status"', null],
    ['updates come through Steam', { state: 'unavailable', reason: 'steam', current: CURRENT }],
  ])('nothing goes out when %s', async (_name, status) => {
    const shell = fakeShell({ update_status: status });
    const { pushUpdateNotify, notifyChannel } = await freshUpdater();
    await pushUpdateNotify(true, true);
    expect(await notifyChannel()).toBeNull();
    expect(shell.named('set_update_notify')).toEqual([]);
  });

  it('the phone host gets on, permission only when asked and on, and the app texts; a throwing bridge is no fault', async () => {
    const setUpdateNotify = vi.fn();
    (window as { SorvaneAndroid?: unknown }).SorvaneAndroid = { setUpdateNotify };
    const { pushUpdateNotify } = await freshUpdater();
    await pushUpdateNotify(true, true);
    await pushUpdateNotify(true, false);
    await pushUpdateNotify(false, true);
    const texts = ['A new Sorvane app is ready', 'Tap to download {version}. Your café and save stay.'];
    expect(setUpdateNotify.mock.calls).toEqual([
      [true, true, ...texts],
      [true, false, ...texts],
      [false, false, ...texts],
    ]);
    setUpdateNotify.mockImplementation(() => {
      throw new Error('bridge gone');
    });
    await expect(pushUpdateNotify(true, true)).resolves.toBeUndefined();
  });

  it('inside the phone host without setUpdateNotify there is no channel, even in a desktop shell', async () => {
    const shell = fakeShell({ update_status: IDLE });
    (window as { SorvaneAndroid?: unknown }).SorvaneAndroid = { openExternal: () => true };
    const { pushUpdateNotify, notifyChannel } = await freshUpdater();
    await pushUpdateNotify(true, true);
    expect(await notifyChannel()).toBeNull();
    expect(shell.calls).toEqual([]);
  });
});

describe('the Updates block', () => {
  const parts = (block: HTMLElement) => {
    const button = block.querySelector('button')!;
    const line = block.querySelector<HTMLElement>('[role="status"]')!;
    return {
      version: block.querySelector('.sv-set__version')!.textContent,
      line: line.hidden ? null : line.textContent,
      button: button.hidden ? null : { text: button.textContent, disabled: button.disabled },
    };
  };

  it('is nothing outside the desktop shell', async () => {
    const { updatesSettingsRow } = await freshUpdater();
    expect(updatesSettingsRow()).toBeNull();
  });

  it('draws the asked status, then every status event while it is shown', async () => {
    const shell = fakeShell({ update_status: { state: 'upToDate', current: CURRENT } });
    const { updatesSettingsRow } = await freshUpdater();
    const block = updatesSettingsRow()!;
    document.body.append(block);
    await settle();
    expect(parts(block)).toEqual({
      version: `Sorvane ${CURRENT}`,
      line: 'You have the latest café.',
      button: { text: 'Check for updates', disabled: false },
    });
    shell.emit('updater://status', { state: 'downloading', current: CURRENT, version: '1.2.4', progress: 42 });
    expect(parts(block)).toEqual({
      version: `Sorvane ${CURRENT}`,
      line: 'Downloading 1.2.4… 42%',
      button: { text: 'Check for updates', disabled: true },
    });
    shell.emit('updater://status', { state: 'unavailable', reason: 'x', current: CURRENT });
    expect(parts(block)).toEqual({ version: `Sorvane ${CURRENT}`, line: null, button: null });
  });

  it('a refused check or restart draws the last status again instead of leaving the button dead', async () => {
    const shell = fakeShell({ update_status: { state: 'upToDate', current: CURRENT }, check_update: null, apply_update: false });
    const { updatesSettingsRow } = await freshUpdater();
    const block = updatesSettingsRow()!;
    document.body.append(block);
    await settle();
    block.querySelector('button')!.click();
    expect(block.querySelector('button')!.disabled).toBe(true);
    await settle();
    expect(shell.named('check_update')).toHaveLength(1);
    expect(parts(block).button).toEqual({ text: 'Check for updates', disabled: false });

    shell.emit('updater://status', { state: 'ready', current: CURRENT, version: '1.2.3' });
    block.querySelector('button')!.click();
    await settle();
    expect(shell.named('apply_update')).toHaveLength(1);
    expect(parts(block)).toMatchObject({
      line: 'Update ready ·\u00a01.2.3',
      button: { text: 'Restart to update', disabled: false },
    });
  });

  it('a check that answers a status draws it', async () => {
    fakeShell({ update_status: IDLE, check_update: { state: 'checking', current: CURRENT } });
    const { updatesSettingsRow } = await freshUpdater();
    const block = updatesSettingsRow()!;
    document.body.append(block);
    await settle();
    block.querySelector('button')!.click();
    await settle();
    expect(parts(block)).toMatchObject({ line: 'Checking for updates…', button: { disabled: true } });
  });

  it('stops listening once it has left the document', async () => {
    const shell = fakeShell({ update_status: IDLE });
    const { updatesSettingsRow } = await freshUpdater();
    const block = updatesSettingsRow()!;
    document.body.append(block);
    await settle();
    block.remove();
    shell.emit('updater://status', { state: 'upToDate', current: '9.9.9' });
    expect(shell.unlistened).toEqual(['updater://status']);
    expect(parts(block).version).toBe(`Sorvane ${CURRENT}`);
  });
});

describe('the ready card', () => {
  async function startBanner(answers: Record<string, Answer>, notify?: boolean | undefined | 'none') {
    const shell = fakeShell({ update_status: IDLE, ...answers });
    const { showUpdateBanner } = await freshUpdater();
    let value: boolean | undefined = notify === 'none' ? undefined : notify;
    const changes = vi.fn();
    await showUpdateBanner({
      parent: document.body,
      onChange: changes,
      ...(notify === 'none' ? {} : { notify: { get: () => value, set: (on) => (value = on) } }),
    });
    const cards = () => [...document.querySelectorAll<HTMLElement>('.sv-update-wrap')];
    return { shell, changes, cards, value: () => value };
  }

  it('shows the version with Later and Restart; Later puts that version off, a newer one shows again', async () => {
    const { shell, cards, changes } = await startBanner({}, 'none');
    shell.emit('updater://ready', { version: '1.2.3' });
    await settle();
    expect(cards().map((c) => c.textContent)).toEqual([
      'Update ready ·\u00a01.2.3Restart to update now, or it installs when you quit. Your café and save stay.LaterRestart to update',
    ]);
    expect(cards()[0]!.hasAttribute('data-hit-solid')).toBe(true);
    expect(document.getElementById('sv-update-style')).not.toBeNull();
    [...cards()[0]!.querySelectorAll('button')].find((b) => b.textContent === 'Later')!.click();
    expect(cards()).toEqual([]);
    expect(changes).toHaveBeenCalledTimes(2);
    shell.emit('updater://ready', { version: '1.2.3' });
    shell.emit('updater://status', { state: 'ready', version: '1.2.3' });
    await settle();
    expect(cards()).toEqual([]);
    shell.emit('updater://ready', { version: '1.2.4' });
    await settle();
    expect(cards().map((c) => c.dataset.version)).toEqual(['1.2.4']);
  });

  it('a failed status removes the card and a later ready status brings it back; a refused restart removes it', async () => {
    const { shell, cards } = await startBanner({ apply_update: false }, 'none');
    shell.emit('updater://status', { state: 'ready', version: '1.2.3' });
    await settle();
    expect(cards()).toHaveLength(1);
    shell.emit('updater://status', { state: 'failed', reason: 'install' });
    expect(cards()).toEqual([]);
    shell.emit('updater://status', { state: 'ready', version: '1.2.3' });
    await settle();
    const restart = [...cards()[0]!.querySelectorAll('button')].find((b) => b.textContent === 'Restart to update')!;
    restart.click();
    expect(restart.disabled).toBe(true);
    await settle();
    expect(shell.named('apply_update')).toHaveLength(1);
    expect(cards()).toEqual([]);
  });

  it('a version already downloaded at start shows at once', async () => {
    const { cards } = await startBanner({ update_status: { state: 'ready', current: CURRENT, version: NEXT } }, 'none');
    await settle();
    expect(cards().map((c) => c.dataset.version)).toEqual([NEXT]);
  });

  it('asks the heads-up question while the setting is unanswered; Yes stores true and tells the host', async () => {
    const { shell, cards, value } = await startBanner({}, undefined);
    shell.emit('updater://ready', { version: '1.2.3' });
    await settle();
    await settle();
    const ask = cards()[0]!.querySelector('.sv-update-ask')!;
    expect(ask.textContent).toBe('Want a heads-up next time an update is ready?No thanksYes');
    [...ask.querySelectorAll('button')].find((b) => b.textContent === 'Yes')!.click();
    expect(value()).toBe(true);
    expect(ask.textContent).toBe('Got it. You can change this in More › Updates.');
    await settle();
    expect(shell.named('set_update_notify').map((c) => c.args)).toEqual([
      { enabled: true, title: 'Sorvane {version} is ready', body: 'Restart the café to update.' },
    ]);
  });

  it.each([
    ['answered before', false],
    ['answered yes before', true],
  ])('does not ask when the setting was %s', async (_name, notify) => {
    const { shell, cards } = await startBanner({}, notify);
    shell.emit('updater://ready', { version: '1.2.3' });
    await settle();
    await settle();
    expect(cards()[0]!.querySelector('.sv-update-ask')).toBeNull();
  });

  it('shows nothing outside the desktop shell', async () => {
    const { showUpdateBanner } = await freshUpdater();
    await showUpdateBanner({ parent: document.body, onChange: () => {} });
    expect(document.getElementById('sv-update-style')).toBeNull();
  });
});

describe('the heads-up switch and the phone dock', () => {
  it('stays hidden for good without a channel', async () => {
    fakeShell({ update_status: null });
    const { updateNotifyToggle } = await freshUpdater();
    const toggle = updateNotifyToggle({ get: () => undefined, set: () => {} });
    await settle();
    expect(toggle.el.hidden).toBe(true);
  });

  it('on the desktop shows the setting and a click answers its opposite', async () => {
    const shell = fakeShell({ update_status: IDLE });
    const { updateNotifyToggle } = await freshUpdater();
    let value: boolean | undefined;
    const toggle = updateNotifyToggle({ get: () => value, set: (on) => (value = on) });
    await settle();
    const sw = toggle.el.querySelector('[role="switch"]')!;
    expect([toggle.el.hidden, sw.getAttribute('aria-checked'), sw.textContent]).toEqual([
      false,
      'false',
      'Tell me when an update is ready',
    ]);
    (sw as HTMLElement).click();
    expect([value, sw.getAttribute('aria-checked')]).toEqual([true, 'true']);
    (sw as HTMLElement).click();
    await settle();
    expect(value).toBe(false);
    expect(shell.named('set_update_notify').map((c) => c.args.enabled)).toEqual([true, false]);
  });

  it('on the phone says when notifications are blocked, and looks again after the permission prompt', async () => {
    vi.useFakeTimers();
    let blocked = true;
    (window as { SorvaneAndroid?: unknown }).SorvaneAndroid = { setUpdateNotify: () => {}, notificationsBlocked: () => blocked };
    const { updateNotifyToggle } = await freshUpdater();
    let value: boolean | undefined = false;
    const toggle = updateNotifyToggle({ get: () => value, set: (on) => (value = on) });
    await vi.advanceTimersByTimeAsync(0);
    const note = toggle.el.querySelector<HTMLElement>('.sv-set__note')!;
    expect(note.hidden).toBe(true);
    toggle.el.querySelector<HTMLElement>('[role="switch"]')!.click();
    expect([note.hidden, note.textContent]).toEqual([false, 'Notifications are off for Sorvane in your phone’s settings.']);
    blocked = false;
    await vi.advanceTimersByTimeAsync(1500);
    expect(note.hidden).toBe(true);
  });

  it('the phone dock asks once per update while unanswered and goes 2.5 s after the answer', async () => {
    vi.useFakeTimers();
    const setUpdateNotify = vi.fn();
    (window as { SorvaneAndroid?: unknown }).SorvaneAndroid = {
      setUpdateNotify,
      updateAvailable: () => {
        throw new Error('not ready');
      },
    };
    const { showAndroidUpdateDock, UPDATE_AVAILABLE_EVENT } = await freshUpdater();
    let value: boolean | undefined;
    await showAndroidUpdateDock({ get: () => value, set: (on) => (value = on) });
    expect(document.querySelector('.sv-update-wrap--dock')).toBeNull();
    window.dispatchEvent(new Event(UPDATE_AVAILABLE_EVENT));
    window.dispatchEvent(new Event(UPDATE_AVAILABLE_EVENT));
    await vi.advanceTimersByTimeAsync(0);
    const docks = document.querySelectorAll('.sv-update-wrap--dock');
    expect(docks).toHaveLength(1);
    expect(docks[0]!.getAttribute('aria-label')).toBe('Want a heads-up next time an update is ready?');
    [...docks[0]!.querySelectorAll('button')].find((b) => b.textContent === 'No thanks')!.click();
    expect(value).toBe(false);
    await vi.advanceTimersByTimeAsync(2500);
    expect(setUpdateNotify).toHaveBeenCalledWith(
      false,
      false,
      'A new Sorvane app is ready',
      'Tap to download {version}. Your café and save stay.',
    );
    expect(document.querySelector('.sv-update-wrap--dock')).toBeNull();
    window.dispatchEvent(new Event(UPDATE_AVAILABLE_EVENT));
    await vi.advanceTimersByTimeAsync(0);
    expect(document.querySelector('.sv-update-wrap--dock')).toBeNull();
  });
});
