// The strip pushes the save's host-side settings (tracking, hiding on
// fullscreen, start with the system, update notices) to the host as they
// change, and checks them once a second for changes made past the settings
// event; each goes out only when it changed.
import { invokeHost, setTracking } from './hostBridge';
import type { GameHandle } from './mount';
import { pushUpdateNotify } from './updater';

export const SETTINGS_CHECK_MS = 1000;

export interface HostSettings {
  trackingEnabled: boolean;
  hideOnFullscreen: boolean;
  startWithOS: boolean;
}

export type HostSettingsSender = (
  command: 'set_tracking' | 'set_hide_on_fullscreen' | 'set_start_with_os',
  enabled: boolean,
) => void;

/**
 * Compares the three host settings as one value; on a change re-sends tracking and
 * the fullscreen setting, and start-with-OS only when it changed. Answers the new key.
 */
export function syncHostSettings(previous: string, settings: HostSettings, send: HostSettingsSender): string {
  const key = JSON.stringify([settings.trackingEnabled, settings.hideOnFullscreen, settings.startWithOS]);
  if (key === previous) return previous;
  const oldStart = previous === '' ? undefined : (JSON.parse(previous) as boolean[])[2];
  send('set_tracking', settings.trackingEnabled);
  send('set_hide_on_fullscreen', settings.hideOnFullscreen);
  if (oldStart !== settings.startWithOS) send('set_start_with_os', settings.startWithOS);
  return key;
}

/**
 * Pushes now, on every settings event, and then once a second. While the
 * stored save is protected, the café on screen is a stand-in and its settings
 * are not the player's: nothing is pushed to the host.
 */
export function startHostSettingsPush(handle: Pick<GameHandle, 'engine'>, protectedSave: () => boolean): void {
  let settingsKey = '';
  let notifyKey: string | null = null;
  const syncNotify = () => {
    if (protectedSave()) return;
    const value = handle.engine.save.settings.updateNotify;
    const key = value === undefined ? 'absent' : String(value);
    if (key === notifyKey) return;
    notifyKey = key;
    void pushUpdateNotify(value, false);
  };
  const syncSettings = () => {
    if (protectedSave()) return;
    settingsKey = syncHostSettings(settingsKey, handle.engine.save.settings, (command, enabled) => {
      if (command === 'set_tracking') void setTracking(enabled);
      else void invokeHost(command, { enabled });
    });
  };
  const sync = () => {
    syncNotify();
    syncSettings();
  };
  sync();
  handle.engine.on('settings', sync);
  // One timer for both: every wake of an idle page costs the web process.
  setInterval(sync, SETTINGS_CHECK_MS);
}
