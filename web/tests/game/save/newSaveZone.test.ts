// newSave in a half-hour time zone. The zone is fixed per process, and the test
// workers share one, so the check runs in a child process started with TZ set.
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const web = fileURLToPath(new URL('../../..', import.meta.url));

function inZone(zone: string, script: string): unknown {
  const out = execFileSync(`${web}node_modules/.bin/tsx`, ['-e', script], {
    cwd: web,
    // tsx keeps its cache under the temporary folder: here it stays with the other tool caches.
    env: { ...process.env, TZ: zone, TMPDIR: `${web}node_modules/.cache` },
    encoding: 'utf8',
  });
  return JSON.parse(out);
}

describe('newSave in Asia/Kolkata', () => {
  it('starts the hour bucket at the local hour, written in UTC', () => {
    const got = inZone(
      'Asia/Kolkata',
      `import { newSave } from './src/game/save/load.ts';
       const now = Date.parse('2026-03-10T05:17:12Z');
       const save = newSave(now);
       console.log(JSON.stringify({ offset: new Date(now).getTimezoneOffset(), save }));`,
    ) as { offset: number; save: { hourBucket: { hourStartIso: string }; createdAt: string } };
    expect(got.offset).toBe(-330);
    expect(got.save.hourBucket.hourStartIso).toBe('2026-03-10T04:30:00.000Z');
    expect(got.save.createdAt).toBe('2026-03-10T05:17:12.000Z');
  }, 60_000);
});
