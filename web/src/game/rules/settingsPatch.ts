// Settings changes from the panels pass through the save model's own reader,
// so the engine never stores a value that the next load would throw away.
import { readSettings } from '../save';
import type { SaveData, Settings } from './types';
import { intentionJustMet, markIntentionMet } from './achievements';

/** The keys of `patch` whose values the settings record accepts. */
export function validSettingsPatch(current: Settings, patch: Partial<Settings>): Partial<Settings> {
  const out: Record<string, unknown> = {};
  const probe = readSettings({ ...current, ...patch }) as unknown as Record<string, unknown>;
  for (const [key, value] of Object.entries(patch)) {
    if (value !== undefined && Object.hasOwn(probe, key) && probe[key] === value) out[key] = value;
  }
  return out as Partial<Settings>;
}

/** Stores the accepted part of `patch`; whether anything changed. A goal lowered to what today already brewed is met without a cheer. */
export function applySettingsPatch(save: SaveData, patch: Partial<Settings>): boolean {
  const settings = save.settings as unknown as Record<string, unknown>;
  let any = false;
  for (const [key, value] of Object.entries(validSettingsPatch(save.settings, patch))) {
    if (value === undefined || settings[key] === value) continue;
    settings[key] = value;
    any = true;
  }
  if (any && intentionJustMet(save)) markIntentionMet(save);
  return any;
}
