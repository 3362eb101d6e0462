// Damaged saves on the real host: with save.json and every backup garbage the
// strip says so, save.corrupt.json holds the bytes, and a second round of
// garbage adds a second copy instead of replacing the first.
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { gone, HostSession, requireHost, makeDirs, waitExit, waitFor, type HostDirs } from '../support/host';

const available = requireHost();
const FILES = ['save.json', 'save.bak1.json', 'save.bak2.json', 'save.bak3.json'];

/** The text of the strip's save notice once it shows. */
function noticeText(host: HostSession, containing = ''): Promise<string> {
  return waitFor(
    'the save notice',
    async () => {
      const text = await host.execute<string | null>(`return document.querySelector('.sv-savenote')?.textContent ?? null`);
      return text !== null && text.includes(containing) ? text : undefined;
    },
    30_000,
  );
}

/** Writes garbage into every save file, starts the strip and answers what its save notice says. */
async function garbageRound(dirs: HostDirs, round: number): Promise<{ notice: string; main: string }> {
  await mkdir(dirs.appData, { recursive: true });
  const main = `not a café, round ${round} {"beans":`;
  for (const name of FILES) await writeFile(join(dirs.appData, name), name === 'save.json' ? main : `${name} garbage ${round}`);
  const host = await HostSession.start(dirs);
  try {
    const notice = await noticeText(host);
    const solid = await host.execute<boolean>(`return document.querySelector('.sv-savenote').hasAttribute('data-hit-solid')`);
    expect(solid).toBe(true);
    if (process.env.SV_SHOTS) await writeFile(join(process.env.SV_SHOTS, `save-notice-${round}.png`), await host.screenshot());
    // The fresh café is saved on the way out, as a player's quit would.
    process.kill(host.pid, 'SIGTERM');
    await waitFor('the host to end', async () => ((await gone(host.pid)) ? true : undefined), 10_000);
    return { notice, main };
  } finally {
    host.driver.child.kill('SIGTERM');
    await waitExit(host.driver, 10_000).catch(() => undefined);
  }
}

describe.skipIf(!available)('damaged saves on the real host', () => {
  it('keeps every round of garbage aside, never replacing an earlier copy, and the strip says so', async () => {
    const dirs = await makeDirs();
    const first = await garbageRound(dirs, 1);
    expect(first.notice).toContain('A damaged save was kept aside');
    expect(first.notice).toContain('your café starts fresh');
    expect(first.notice).toContain(`It’s kept as save.corrupt.json in ${dirs.appData}.`);
    expect(await readFile(join(dirs.appData, 'save.corrupt.json'), 'utf8')).toBe(first.main);
    expect((await stat(join(dirs.appData, 'save.corrupt.json'))).mode & 0o777).toBe(0o600);
    // The fresh café the page saved on the way out replaced the garbage, privately.
    expect(JSON.parse(await readFile(join(dirs.appData, 'save.json'), 'utf8'))).toMatchObject({ version: 2 });
    expect((await stat(join(dirs.appData, 'save.json'))).mode & 0o777).toBe(0o600);

    const second = await garbageRound(dirs, 2);
    expect(second.notice).toContain(`It’s kept as save.corrupt.1.json in ${dirs.appData}.`);
    expect(await readFile(join(dirs.appData, 'save.corrupt.json'), 'utf8')).toBe(first.main);
    expect(await readFile(join(dirs.appData, 'save.corrupt.1.json'), 'utf8')).toBe(second.main);
  }, 180_000);
});

describe.skipIf(!available)('a save this build rejects, on the real host', () => {
  it('is kept untouched until the player starts fresh, which sets it aside first', async () => {
    const dirs = await makeDirs();
    await mkdir(dirs.appData, { recursive: true, mode: 0o700 });
    const rejected = JSON.stringify({ version: 2, createdAt: '2026-01-01T00:00:00.000Z', cats: { mochi: { bond: 101 } } });
    await writeFile(join(dirs.appData, 'save.json'), rejected);
    await writeFile(join(dirs.appData, 'save.bak1.json'), '{"backup":1}');
    const host = await HostSession.start(dirs);
    try {
      const notice = await noticeText(host);
      expect(notice).toContain('Your saved café looks damaged');
      if (process.env.SV_SHOTS) await writeFile(join(process.env.SV_SHOTS, 'save-notice-rejected.png'), await host.screenshot());
      // The page's own saves in the meantime write nothing over it.
      await host.execute(`return new Promise((ok) => setTimeout(ok, 1500))`);
      expect(await host.readData('save.json')).toBe(rejected);
      expect(await host.readData('save.bak1.json')).toBe('{"backup":1}');

      await host.execute(
        `[...document.querySelectorAll('.sv-savenote button')].find((b) => b.textContent === 'Start fresh').click(); return true`,
      );
      const after = await noticeText(host, 'A fresh café it is');
      expect(after).toContain(`It’s kept as save.corrupt.json in ${dirs.appData}.`);
      if (process.env.SV_SHOTS) await writeFile(join(process.env.SV_SHOTS, 'save-notice-fresh.png'), await host.screenshot());
      expect(await host.readData('save.corrupt.json')).toBe(rejected);
      await waitFor(
        'the fresh save',
        async () => ((await host.readData('save.json'))?.includes('"version":2') ? true : undefined),
        15_000,
      );
      expect(await host.readData('save.bak1.json')).toBe('{"backup":1}');
    } finally {
      await host.close();
    }
  }, 120_000);
});
