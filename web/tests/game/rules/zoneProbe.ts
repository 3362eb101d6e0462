// Run in a child process with TZ set: answers the local-time rules' results
// as JSON so the zone test can compare them per zone. The zone must be fixed
// before the first Date is made, which a worker thread cannot do.
import { dayStart, hourStartMs, isoOf, localDayKey, workDayKey } from '../../../src/game/rules/time';
import { accrueFocus, historySeries, rollHourBucket } from '../../../src/game/rules/economy';
import { learnWorkRhythm } from '../../../src/game/rules/regular';
import { newSave } from '../../../src/game/save';

const utc = (s: string) => Date.parse(s);
const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min).getTime();

function accrueAcrossMidnight() {
  const save = newSave(local(2026, 5, 4, 23));
  accrueFocus(save, 1, local(2026, 5, 4, 23, 59), 1);
  const before = save.progress.todayFocusSeconds;
  accrueFocus(save, 1, local(2026, 5, 5, 0, 0), 1);
  return { before, after: save.progress.todayFocusSeconds, dayKey: save.progress.dayKey };
}

function bucketInRepeatedHour() {
  // 2026-11-01 in New York: 01:00–02:00 happens twice (05:00Z–06:00Z and 06:00Z–07:00Z).
  const save = newSave(utc('2026-11-01T05:10:00Z'));
  save.hourBucket = { hourStartIso: isoOf(hourStartMs(utc('2026-11-01T05:10:00Z'))), beansThisHour: 40 };
  rollHourBucket(save, utc('2026-11-01T06:10:00Z'));
  return save.hourBucket;
}

function lateRhythm() {
  const hourly = [];
  for (let d = 1; d <= 5; d++) {
    for (const h of [22, 23, 24]) hourly.push({ hourIso: isoOf(local(2026, 5, d, h)), beans: 0, focusSeconds: 3000 });
  }
  return learnWorkRhythm(hourly, local(2026, 5, 20, 12));
}

const out = {
  offsetJan: new Date(Date.UTC(2026, 0, 15)).getTimezoneOffset(),
  offsetJul: new Date(Date.UTC(2026, 6, 15)).getTimezoneOffset(),
  dayKeyLateUtc: localDayKey(utc('2026-01-05T20:00:00Z')),
  hourStart: isoOf(hourStartMs(utc('2026-01-05T10:47:12Z'))),
  newSaveBucket: newSave(utc('2026-01-05T10:47:12Z')).hourBucket.hourStartIso,
  workDay0359: workDayKey(local(2026, 1, 6, 3, 59)),
  workDay0400: workDayKey(local(2026, 1, 6, 4, 0)),
  workDayUtc: workDayKey(utc('2026-01-05T21:00:00Z')),
  springDayHours: (dayStart(local(2026, 3, 8, 12), 1) - dayStart(local(2026, 3, 8, 12))) / 3_600_000,
  autumnDayHours: (dayStart(local(2026, 11, 1, 12), 1) - dayStart(local(2026, 11, 1, 12))) / 3_600_000,
  springWorkDay: workDayKey(local(2026, 3, 9, 2, 30)),
  repeatedHourStart: isoOf(hourStartMs(utc('2026-11-01T06:30:00Z'))),
  bucketInRepeatedHour: bucketInRepeatedHour(),
  springDayBars: historySeries(
    { hourly: [], daily: [], entries: [], lifetimeSpent: 0, lifetimeRefunded: 0 },
    'day',
    local(2026, 3, 8, 12),
  ).length,
  midnight: accrueAcrossMidnight(),
  lateRhythm: lateRhythm(),
};
process.stdout.write(JSON.stringify(out));
