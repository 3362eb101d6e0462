// Player settings: each key falls back by itself, so one bad value never costs the others.
import { isBoolean, isIntIn, isNumberIn, isOneOf, isRecord } from './values';

export const settingsLocales = ['auto', 'en', 'ja', 'zh-CN', 'ko', 'es-419', 'pt-BR', 'de', 'fr'] as const;
export type SettingsLocale = (typeof settingsLocales)[number];
export type ColourScheme = 'auto' | 'day' | 'night';
export type BeanPopSound = 'every' | 'occasional' | 'off';

export interface Settings {
  trackingEnabled: boolean;
  hideOnFullscreen: boolean;
  stretchNudge: boolean;
  theme: ColourScheme;
  startWithOS: boolean;
  volume: number;
  muted: boolean;
  beanPopSound: BeanPopSound;
  beanPopAnimation: boolean;
  musicOn: boolean;
  musicVolume: number;
  calmMotion: boolean;
  largeText: boolean;
  intentionMinutes: number;
  highContrast: boolean;
  locale: SettingsLocale;
  /** Absent until the player chooses. */
  updateNotify?: boolean;
  keepPlacing: boolean;
}

export const defaultSettings: Readonly<Settings> = Object.freeze({
  trackingEnabled: false,
  hideOnFullscreen: true,
  stretchNudge: true,
  theme: 'auto',
  startWithOS: false,
  volume: 0.4,
  muted: false,
  beanPopSound: 'occasional',
  beanPopAnimation: true,
  musicOn: true,
  musicVolume: 0.35,
  calmMotion: false,
  largeText: false,
  intentionMinutes: 0,
  highContrast: false,
  locale: 'auto',
  keepPlacing: false,
});

type Guard = (value: unknown) => boolean;
const unit: Guard = (v) => isNumberIn(v, 0, 1);

const guards: Record<Exclude<keyof Settings, 'updateNotify'>, Guard> = {
  trackingEnabled: isBoolean,
  hideOnFullscreen: isBoolean,
  stretchNudge: isBoolean,
  theme: isOneOf(['auto', 'day', 'night'] as const),
  startWithOS: isBoolean,
  volume: unit,
  muted: isBoolean,
  beanPopSound: isOneOf(['every', 'occasional', 'off'] as const),
  beanPopAnimation: isBoolean,
  musicOn: isBoolean,
  musicVolume: unit,
  calmMotion: isBoolean,
  largeText: isBoolean,
  intentionMinutes: (v) => isIntIn(v, 0, 480),
  highContrast: isBoolean,
  locale: isOneOf(settingsLocales),
  keepPlacing: isBoolean,
};

export function readSettings(value: unknown): Settings {
  const out: Settings = { ...defaultSettings };
  if (!isRecord(value)) return out;
  const writable = out as unknown as Record<string, unknown>;
  for (const [key, guard] of Object.entries(guards)) {
    if (guard(value[key])) writable[key] = value[key];
  }
  if (isBoolean(value.updateNotify)) out.updateNotify = value.updateNotify;
  return out;
}
