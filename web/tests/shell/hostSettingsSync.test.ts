import { describe, expect, it } from 'vitest';
import { syncHostSettings, type HostSettings } from '../../src/shell/hostSettingsSync';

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
