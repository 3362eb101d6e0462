import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const probe = fileURLToPath(new URL('./zoneProbe.ts', import.meta.url));
const webRoot = fileURLToPath(new URL('../../../', import.meta.url));

async function runIn(tz: string) {
  const { stdout } = await promisify(execFile)(process.execPath, ['--import', 'tsx', probe], {
    cwd: webRoot,
    // tsx keeps its cache under the temporary folder: here it stays with the other tool caches.
    env: { ...process.env, TZ: tz, TMPDIR: `${webRoot}node_modules/.cache` },
    encoding: 'utf8',
  });
  return JSON.parse(stdout);
}

// Same in every zone: the rules are written in local time, so these hold wherever the player is.
const everywhere = {
  workDay0359: '2026-01-05',
  workDay0400: '2026-01-06',
  springDayBars: 24,
  midnight: { before: 1, after: 1, dayKey: '2026-05-05' },
  lateRhythm: { learned: true, days: 5, startHour: 22, endHour: 1, breakHour: null },
};

const zones: [string, Record<string, unknown>][] = [
  [
    'UTC',
    {
      offsetJan: 0,
      offsetJul: 0,
      dayKeyLateUtc: '2026-01-05',
      hourStart: '2026-01-05T10:00:00.000Z',
      newSaveBucket: '2026-01-05T10:00:00.000Z',
      workDayUtc: '2026-01-05',
      springDayHours: 24,
      autumnDayHours: 24,
    },
  ],
  [
    'Asia/Kolkata',
    {
      offsetJan: -330,
      offsetJul: -330,
      dayKeyLateUtc: '2026-01-06', // 01:30 local
      hourStart: '2026-01-05T10:30:00.000Z', // 16:00 local
      newSaveBucket: '2026-01-05T10:30:00.000Z',
      workDayUtc: '2026-01-05', // 02:30 local on the 6th belongs to the 5th
      springDayHours: 24,
      autumnDayHours: 24,
    },
  ],
  [
    'America/New_York',
    {
      offsetJan: 300,
      offsetJul: 240,
      dayKeyLateUtc: '2026-01-05',
      hourStart: '2026-01-05T10:00:00.000Z',
      newSaveBucket: '2026-01-05T10:00:00.000Z',
      workDayUtc: '2026-01-05',
      springDayHours: 23,
      autumnDayHours: 25,
      springWorkDay: '2026-03-08',
      // The second 01:00–02:00 of the autumn change starts at 06:00Z, not an hour earlier.
      repeatedHourStart: '2026-11-01T06:00:00.000Z',
      bucketInRepeatedHour: { hourStartIso: '2026-11-01T06:00:00.000Z', beansThisHour: 0 },
    },
  ],
  [
    'Australia/Adelaide',
    {
      offsetJan: -630,
      offsetJul: -570, // half-hour zone with summer time
      dayKeyLateUtc: '2026-01-06',
      hourStart: '2026-01-05T10:30:00.000Z',
      newSaveBucket: '2026-01-05T10:30:00.000Z',
      workDayUtc: '2026-01-06', // 07:30 local
      springDayHours: 24,
      autumnDayHours: 24,
    },
  ],
];

describe('local time rules under a pinned zone', () => {
  it.concurrent.each(zones)('%s', { timeout: 30_000 }, async (tz, want) => {
    const got = await runIn(tz);
    expect(got).toMatchObject({ ...everywhere, ...want });
  });
});
