// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GameEngine } from '../../src/game/rules/engine';
import { newSave } from '../../src/game/save';
import { SETTINGS_CHECK_MS, startHostSettingsPush, syncHostSettings, type HostSettings } from '../../src/app/hostSettingsSync';
import { liveSave } from '../support/liveSave';

describe('host settings check', () => {
  const base: HostSettings = { trackingEnabled: false, hideOnFullscreen: true, startWithOS: false };
  const run = (previous: string, settings: HostSettings) => {
    const sent: string[] = [];
    const key = syncHostSettings(previous, settings, (command, enabled) => sent.push(`${command}=${enabled}`));
    return { key, sent };
  };

  it('the first check sends all three; an unchanged one sends nothing', () => {
    const first = run('', base);
    expect(first.sent).toEqual(['set_tracking=false', 'set_hide_on_fullscreen=true', 'set_start_with_os=false']);
    expect(run(first.key, { ...base }).sent).toEqual([]);
  });

  it('changing only start-with-OS sends all three; changing only tracking sends the first two', () => {
    const { key } = run('', base);
    expect(run(key, { ...base, startWithOS: true }).sent).toEqual([
      'set_tracking=false',
      'set_hide_on_fullscreen=true',
      'set_start_with_os=true',
    ]);
    expect(run(key, { ...base, trackingEnabled: true }).sent).toEqual(['set_tracking=true', 'set_hide_on_fullscreen=true']);
  });
});

describe('host settings push', () => {
  afterEach(() => {
    vi.useRealTimers();
    delete window.__SORVANE_SHELL__;
  });

  /** The strip's push over a new café, with a desktop shell recording the three settings commands. */
  function start(protectedSave = false) {
    vi.useFakeTimers();
    const sent: string[] = [];
    window.__SORVANE_SHELL__ = {
      async invoke(command, args = {}) {
        if (command.startsWith('set_') && command !== 'set_update_notify') sent.push(`${command}=${String(args.enabled)}`);
        return null;
      },
      async listen() {
        return () => {};
      },
    };
    const engine = new GameEngine({ save: newSave() });
    startHostSettingsPush({ engine }, () => protectedSave);
    return { engine, sent };
  }

  it('a settings change goes out as it happens; a change past the settings event with the next check', async () => {
    const { engine, sent } = start();
    expect(sent).toEqual(['set_tracking=false', 'set_hide_on_fullscreen=true', 'set_start_with_os=false']);
    sent.length = 0;
    engine.updateSettings({ trackingEnabled: true });
    expect(sent).toEqual(['set_tracking=true', 'set_hide_on_fullscreen=true']);
    sent.length = 0;
    liveSave(engine).settings.hideOnFullscreen = false;
    await vi.advanceTimersByTimeAsync(SETTINGS_CHECK_MS - 1);
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toEqual(['set_tracking=true', 'set_hide_on_fullscreen=false']);
  });

  it('while the stored save is protected nothing goes out, on the event or the check', async () => {
    const { engine, sent } = start(true);
    engine.updateSettings({ trackingEnabled: true });
    await vi.advanceTimersByTimeAsync(3 * SETTINGS_CHECK_MS);
    expect(sent).toEqual([]);
  });
});
