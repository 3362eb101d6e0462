// Pictures through the real executable under Xvfb: a temporary HOME whose
// user-dirs.dirs names the Pictures folder, a save.json holding a pending
// receipt. The receipt shows; "Save PNG" writes a 1080 × 1352 PNG there and
// names it, a second save gets " (1)"; "Copy image" leaves the PNG on the X
// clipboard, read back with xclip.
import { execFile } from 'node:child_process';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import { localDayKey } from '../../src/game/rules/time';
import { decodePng } from '../../tests/support/png';
import { HostSession, requireHost, makeDirs, waitFor, waitForElement } from '../support/host';

const run = promisify(execFile);
const SHOTS = process.env.SORVANE_SHOTS ?? '';

/** The whole screen, for looking at the strip by eye. */
async function shot(name: string): Promise<void> {
  if (!SHOTS) return;
  await mkdir(SHOTS, { recursive: true });
  await run('import', ['-window', 'root', join(SHOTS, `host-${name}.png`)]);
}

function pendingSave(now: number): string {
  const save = newSave(now - 86_400_000);
  save.progress.firstRunSeen = true;
  save.settings.trackingEnabled = true;
  save.cats.latte = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'Latte' };
  save.pendingReceipt = {
    fromIso: new Date(now - 2 * 3_600_000).toISOString(),
    toIso: new Date(now - 60_000).toISOString(),
    focusSeconds: 3600,
    beans: 120,
    visitors: ['latte'],
    newCats: ['latte'],
    gifts: [],
  };
  return JSON.stringify(save);
}

requireHost();

describe('receipt pictures from the real strip', () => {
  let host: HostSession;
  let pictures: string;
  const now = Date.now();
  const name = `sorvane-receipt-${localDayKey(now - 60_000)}`;
  const status = () => host.execute<string>("return document.querySelector('.sv-share__status')?.textContent ?? ''");

  beforeAll(async () => {
    const dirs = await makeDirs();
    const home = join(dirs.root, 'home');
    pictures = join(home, 'Bilder');
    await mkdir(home, { recursive: true });
    await writeFile(join(dirs.config, 'user-dirs.dirs'), 'XDG_PICTURES_DIR="$HOME/Bilder"\n');
    await mkdir(dirs.appData, { recursive: true });
    await writeFile(join(dirs.appData, 'save.json'), pendingSave(now));
    host = await HostSession.start(dirs, { HOME: home });
    await waitForElement(host, '.sv-receipt', 'the receipt', 30_000);
  }, 120_000);

  afterAll(async () => {
    await host?.close();
  });

  it('shows the stored receipt', async () => {
    expect(await host.execute<string>("return document.querySelector('.sv-receipt__greet').textContent")).toBe(
      'Welcome back. Latte stopped in while you worked.',
    );
    await shot('receipt');
  });

  it('"Save PNG" writes a 1080 × 1352 PNG into Pictures and names it; again gives " (1)"', async () => {
    await host.click('.sv-receipt__share');
    // The dialog paints the full-size card first; a loaded machine takes its time.
    await waitForElement(host, '.sv-share__btn', 'the share dialog', 30_000);
    expect(
      await host.execute<string[]>("return [...document.querySelectorAll('.sv-share__btn')].map((b) => b.textContent)"),
    ).toEqual(['Copy image', 'Save PNG']);
    await host.click('.sv-share__btn[data-action="save"]');
    // The status says where the file went.
    await waitFor(
      'the first save',
      async () => ((await status()) === `Saved as ${join(pictures, name)}.png.` ? true : undefined),
      15_000,
    );
    await shot('share');
    const png = decodePng(await readFile(join(pictures, `${name}.png`)));
    expect([png.w, png.h]).toEqual([1080, 1352]);
    await host.click('.sv-share__btn[data-action="save"]');
    await waitFor(
      'the second save',
      async () => ((await status()) === `Saved as ${join(pictures, name)} (1).png.` ? true : undefined),
      15_000,
    );
    expect((await readdir(pictures)).sort()).toEqual([`${name} (1).png`, `${name}.png`]);
  });

  it('"Copy image" leaves a 1080 × 1352 image/png on the X clipboard', async () => {
    await host.click('.sv-share__btn[data-action="copy"]');
    await waitFor(
      'the copy',
      async () => ((await status()) === 'Copied. Paste it into a post or a chat.' ? true : undefined),
      15_000,
    );
    const targets = await run('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'], { timeout: 10_000 });
    expect(targets.stdout.split('\n')).toContain('image/png');
    const out = await run('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o'], {
      encoding: 'buffer',
      timeout: 10_000,
      maxBuffer: 64 << 20,
    });
    const png = decodePng(out.stdout as Buffer);
    expect([png.w, png.h]).toEqual([1080, 1352]);
  });
});
