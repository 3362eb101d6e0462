// The streamer's stream-mode choices, kept in local storage apart from the
// save (guests are no part of the café). Every read normalises what it finds;
// without working storage the choices live in memory for the page's life.
import { localDayKey } from '../game/rules/time';
import { PAGE_KEYS, pageStorage, readPageText, writePageText, type TextStorage } from '../core/pageStorage';
import { CAP_DEFAULT, clampCap } from './guestBook';

export interface DailyStats {
  day: string;
  count: number;
}

export interface StreamPrefs {
  enabled: boolean;
  channel: string;
  cap: number;
  blockedWords: string[];
  blockedUsers: string[];
  stats: DailyStats;
}

const CHANNEL_MAX = 80;
const LIST_ENTRY_MAX = 40;
const LIST_MAX = 200;

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function textList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((v): v is string => typeof v === 'string')
    .map((v) => v.slice(0, LIST_ENTRY_MAX))
    .slice(0, LIST_MAX);
}

function normalizeStats(value: unknown): DailyStats {
  const v = isRecord(value) ? value : {};
  const count = typeof v.count === 'number' && Number.isFinite(v.count) ? Math.max(0, Math.floor(v.count)) : 0;
  return { day: typeof v.day === 'string' ? v.day.slice(0, 10) : '', count };
}

export function normalizeStreamPrefs(value: unknown): StreamPrefs {
  const v = isRecord(value) ? value : {};
  return {
    enabled: v.enabled === true,
    channel: typeof v.channel === 'string' ? v.channel.slice(0, CHANNEL_MAX) : '',
    cap: typeof v.cap === 'number' ? clampCap(v.cap) : CAP_DEFAULT,
    blockedWords: textList(v.blockedWords),
    blockedUsers: textList(v.blockedUsers),
    stats: normalizeStats(v.stats),
  };
}

export const dayKey = localDayKey;

/** The count after one more guest arrived at `now`: one more on the same local day, else 1. */
export function bumpDaily(stats: DailyStats, now: number): DailyStats {
  const day = dayKey(now);
  return { day, count: stats.day === day ? stats.count + 1 : 1 };
}

export function dailyCount(stats: DailyStats, now: number): number {
  return stats.day === dayKey(now) ? stats.count : 0;
}

function parseJson(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

export class StreamPrefsStore {
  private memory: string | null = null;

  constructor(private storage: TextStorage | null = pageStorage()) {}

  read(): StreamPrefs {
    return normalizeStreamPrefs(parseJson(readPageText(PAGE_KEYS.streamPrefs, this.storage) ?? this.memory));
  }

  write(change: Partial<StreamPrefs>): StreamPrefs {
    const next = normalizeStreamPrefs({ ...this.read(), ...change });
    const text = JSON.stringify(next);
    this.memory = text;
    // Full or refused storage: the choices stay for this page only.
    if (!writePageText(PAGE_KEYS.streamPrefs, text, this.storage)) this.storage = null;
    return next;
  }
}
