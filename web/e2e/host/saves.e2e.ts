// Damaged and failing saves on the real host: with save.json and every backup
// garbage the strip says so, save.corrupt.json holds the bytes, and a second
// round of garbage adds a second copy instead of replacing the first; a save
// this build refuses gives way to a usable backup, or with none is kept with
// every generation when the player starts fresh; saves that fail while the
// café runs are shown in the strip once, in the system's words, and tried
// again until one works.
import { execFileSync } from 'node:child_process';
import { lstat, mkdir, readFile, rename, rm, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import {
  gone,
  HostSession,
  painted,
  requireHost,
  makeDirs,
  stripMounted,
  waitExit,
  waitFor,
  type HostDirs,
} from '../support/host';

requireHost();
const FILES = ['save.json', 'save.bak1.json', 'save.bak2.json', 'save.bak3.json'];

/** The text of the strip's save notice (or another card, by selector) once it shows. */
function noticeText(host: HostSession, containing = '', selector = '.sv-savenote'): Promise<string> {
  return waitFor(
    'the save notice',
    async () => {
      const text = await host.execute<string | null>(
        `return document.querySelector(arguments[0])?.textContent ?? null`,
        selector,
      );
      return text !== null && text.includes(containing) ? text : undefined;
    },
    30_000,
  );
}

/** A café this build takes, with so many beans. */
function cafeWith(beans: number): string {
  const save = newSave(Date.now() - 86_400_000);
  save.beans = beans;
  save.progress.firstRunSeen = true;
  return JSON.stringify(save);
}

/** A café this build refuses: a bond past its range. */
function refusedCafe(beans: number): string {
  const save = JSON.parse(cafeWith(beans)) as { cats: Record<string, unknown> };
  save.cats.mochi = { status: 'resident', visits: 3, bond: 101, outfit: {}, name: 'Mochi' };
  return JSON.stringify(save);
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

describe('damaged saves on the real host', () => {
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

describe('a save this build rejects, on the real host', () => {
  it('gives way to the newest backup this build can use, and keeps the refused one aside', async () => {
    const dirs = await makeDirs();
    await mkdir(dirs.appData, { recursive: true, mode: 0o700 });
    const refused = refusedCafe(100);
    await writeFile(join(dirs.appData, 'save.json'), refused);
    const [older, oldest] = [cafeWith(99), cafeWith(98)];
    await writeFile(join(dirs.appData, 'save.bak1.json'), older);
    await writeFile(join(dirs.appData, 'save.bak2.json'), oldest);
    const host = await HostSession.start(dirs);
    try {
      const notice = await noticeText(host, 'A damaged save was kept aside');
      expect(notice).toContain('came back from its latest backup');
      expect(notice).toContain(`It’s kept as save.corrupt.json in ${dirs.appData}.`);
      expect(await host.execute<number>('return window.__sorvaneStrip.handle.engine.save.beans')).toBe(99);
      // The recovered café is written at once, over nothing: no generation goes.
      await waitFor(
        'the recovered save',
        async () => ((await host.readData('save.json'))?.includes('"beans":99') ? true : undefined),
        15_000,
      );
      expect(await host.readData('save.corrupt.json')).toBe(refused);
      // Later saves rotate as ever; both older cafés are still in the chain.
      const chain = await Promise.all(['save.bak1.json', 'save.bak2.json', 'save.bak3.json'].map((n) => host.readData(n)));
      expect(chain).toContain(older);
      expect(chain).toContain(oldest);
    } finally {
      await host.close();
    }
  }, 120_000);

  it('with no usable backup is kept untouched until the player starts fresh, which keeps every generation aside', async () => {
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
      // The page's own saves write nothing over it: one asked for now goes its whole way.
      await host.execute(
        `const h = window.__sorvaneStrip.handle; h.scheduler.request(h.engine.save); return h.scheduler.flush().then(() => true)`,
      );
      expect(await host.readData('save.json')).toBe(rejected);
      expect(await host.readData('save.bak1.json')).toBe('{"backup":1}');

      await host.execute(
        `[...document.querySelectorAll('.sv-savenote button')].find((b) => b.textContent === 'Start fresh').click(); return true`,
      );
      const after = await noticeText(host, 'A fresh café it is');
      expect(after).toContain(`It’s kept as kept-saves-1 in ${dirs.appData}.`);
      if (process.env.SV_SHOTS) await writeFile(join(process.env.SV_SHOTS, 'save-notice-fresh.png'), await host.screenshot());
      expect(await host.readData('kept-saves-1/save.json')).toBe(rejected);
      expect(await host.readData('kept-saves-1/save.bak1.json')).toBe('{"backup":1}');
      await waitFor(
        'the fresh save',
        async () => ((await host.readData('save.json'))?.includes('"version":2') ? true : undefined),
        15_000,
      );
      expect(await host.readData('save.bak1.json')).toBeNull();
    } finally {
      await host.close();
    }
  }, 120_000);
});

describe('saves that fail while the café runs, on the real host', () => {
  it('are shown in the strip once, in the system’s words, and tried again until one works', async () => {
    const dirs = await makeDirs();
    const host = await HostSession.start(dirs);
    const moved = `${dirs.appData}.moved`;
    try {
      await waitFor('the first-run card', async () =>
        (await host.execute<boolean>('return !!document.querySelector(".sv-firstrun-wrap button")')) ? true : undefined,
      );
      // A fresh profile's data folder is private before anything is in it.
      expect((await stat(dirs.appData)).mode & 0o777).toBe(0o700);
      // A regular file where the data folder was fails every save (as root,
      // no mode stops a write); the player's next step asks for one.
      await rename(dirs.appData, moved);
      await writeFile(dirs.appData, 'in the way');
      await host.execute('document.querySelector(".sv-firstrun-wrap button").click(); return true');
      const notice = await noticeText(host, 'isn’t being saved', '.sv-savefail');
      expect(notice).toContain('Sorvane keeps trying.');
      expect(notice).toContain(`cannot create ${dirs.appData}: File exists`);
      const solid = await host.execute<boolean>(`return document.querySelector('.sv-savefail').hasAttribute('data-hit-solid')`);
      expect(solid).toBe(true);
      if (process.env.SV_SHOTS) await writeFile(join(process.env.SV_SHOTS, 'save-failing.png'), await host.screenshot());
      expect(await host.execute<number>('return document.querySelectorAll(".sv-savefail").length')).toBe(1);

      // The folder comes back: the next try writes the café and the card goes by itself.
      await rm(dirs.appData);
      await rename(moved, dirs.appData);
      await waitFor(
        'the save once the folder is back',
        async () => ((await host.readData('save.json'))?.includes('"firstRunSeen":true') ? true : undefined),
        30_000,
      );
      await waitFor('the card to go', async () =>
        (await host.execute<number>('return document.querySelectorAll(".sv-savefail").length')) === 0 ? true : undefined,
      );
    } finally {
      await host.close();
    }
  }, 120_000);
});

describe('what would hold the host’s main thread, on the real host', () => {
  /** Runs a body in the page and answers how long its promise took, and what it settled with. */
  function timed(host: HostSession, body: string): Promise<{ ms: number; outcome: string }> {
    return host.execute(
      `const start = performance.now();
       return (async () => { ${body} })().then((v) => String(v), (e) => 'rejected: ' + String(e))
         .then((outcome) => ({ ms: performance.now() - start, outcome }));`,
    );
  }

  it('a FIFO at save.json and a 100 MB call are refused at once, and the strip goes on drawing', async () => {
    const dirs = await makeDirs();
    await mkdir(dirs.appData, { recursive: true, mode: 0o700 });
    // Nothing ever writes into it: reading it would wait for good.
    execFileSync('mkfifo', [join(dirs.appData, 'save.json')]);
    const host = await HostSession.start(dirs);
    try {
      await stripMounted(host);
      const notice = await noticeText(host, 'A damaged save was kept aside');
      expect(notice).toContain(`It’s kept as save.corrupt.json in ${dirs.appData}.`);
      expect((await lstat(join(dirs.appData, 'save.corrupt.json'))).isFIFO()).toBe(true);
      await painted(host);

      // Again while the café runs: the load answers within a second.
      await rm(join(dirs.appData, 'save.json'), { force: true });
      execFileSync('mkfifo', [join(dirs.appData, 'save.json')]);
      const load = await timed(host, `return JSON.stringify(await window.__SORVANE_SHELL__.invoke('load_game'))`);
      console.log(`[ timing   ] FIFO load ${load.ms.toFixed(0)} ms`);
      expect(load.ms).toBeLessThan(1000);
      expect((await lstat(join(dirs.appData, 'save.corrupt.1.json'))).isFIFO()).toBe(true);

      // 100 MB through the page's shell (made beforehand: the page's own cost):
      // refused before it is written out or leaves the page.
      await host.execute(`window.__bigText = 'x'.repeat(100_000_000); window.__bigText.charCodeAt(5); return true`);
      const big = await timed(
        host,
        `return await window.__SORVANE_SHELL__.invoke('save_game', { save: { pad: window.__bigText } })`,
      );
      console.log(`[ timing   ] 100 MB call ${big.ms.toFixed(0)} ms`);
      expect(big.outcome).toMatch(/^rejected: malformed call: at least \d+ bytes, more than the 8388608 a call may carry$/);
      expect(big.ms).toBeLessThan(1000);
      // Posted past the shell: the host refuses it by its length, unread. (The
      // web view's own transfer of the text to the host still takes seconds
      // here; the page's calls never come this way.)
      // That transfer outlasts a WebDriver script on a busy machine: the answer is waited for apart.
      await host.execute(
        `const start = performance.now();
         window.__rawAnswer = null;
         window.webkit.messageHandlers.sorvane.postMessage(window.__bigText).then(
           (v) => (window.__rawAnswer = { ms: performance.now() - start, outcome: String(v) }),
           (e) => (window.__rawAnswer = { ms: performance.now() - start, outcome: 'rejected: ' + String(e) }),
         );
         return true;`,
      );
      const raw = await waitFor(
        'the host to answer the raw 100 MB post',
        async () => (await host.execute<{ ms: number; outcome: string } | null>('return window.__rawAnswer')) ?? undefined,
        150_000,
      );
      expect(JSON.parse(raw.outcome)).toEqual({
        ok: false,
        error: 'malformed call: at least 100000000 bytes, more than the 8388608 a call may carry',
      });
      console.log(`[ timing   ] posted raw ${raw.ms.toFixed(0)} ms`);

      // The host and the strip carry on: a call answers, frames are drawn.
      const status = await timed(host, `return JSON.stringify(await window.__SORVANE_SHELL__.invoke('update_status'))`);
      expect(status.ms).toBeLessThan(1000);
      await painted(host);
      if (process.env.SV_SHOTS) await writeFile(join(process.env.SV_SHOTS, 'fifo-and-big-call.png'), await host.screenshot());
    } finally {
      await host.close();
    }
  }, 300_000);
});
