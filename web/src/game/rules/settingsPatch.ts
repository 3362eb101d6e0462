// Settings changes from the panels pass through the save model's own reader,
// so the engine never stores a value that the next load would throw away.
import { readSettings } from '../save';
import type { Settings } from './types';

/** The keys of `patch` whose values the settings record accepts. */
export function validSettingsPatch(current: Settings, patch: Partial<Settings>): Partial<Settings> {
  const out: Record<string, unknown> = {};
  const probe = readSettings({ ...current, ...patch }) as unknown as Record<string, unknown>;
  for (const [key, value] of Object.entries(patch)) {
    if (value !== undefined && Object.hasOwn(probe, key) && probe[key] === value) out[key] = value;
  }
  return out as Partial<Settings>;
}
