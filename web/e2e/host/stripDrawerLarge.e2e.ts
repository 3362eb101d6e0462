// The shop drawer with Larger text in the narrow strip a 1366 × 768 screen
// gives a small café (408 px wide), in the real host: while placing and with
// a placed piece selected every footer button lies whole inside the drawer
// and is what a click at its centre reaches; the wardrobe shows two rows of
// outfits and the Furniture shelf a whole row; the menu under the drawer
// stays free throughout; in English and in French.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { startDisplay } from '../support/display';
import { HostSession, makeDirs, painted, requireHost, stripMounted, waitFor, waitForElement } from '../support/host';
import { navFaults } from '../support/panelFaults';
import { grownCafe } from '../support/saves';
import { shotsDir } from '../support/scratch';

requireHost();

const HANDLE = 'window.__sorvaneStrip.handle';

/**
 * Footer buttons not wholly inside the drawer's box, cut inside their own, or
 * not what a click at their centre reaches. Larger text zooms the drawer, and
 * the strip's engine answers getBoundingClientRect inside CSS zoom divided by
 * it: a probe tells, and each box is scaled back.
 */
function footFaults(): string[] {
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
  probe.innerHTML = '<div style="width:10px;height:10px"></div>';
  document.body.append(probe);
  const divides = (probe.firstElementChild as HTMLElement).getBoundingClientRect().width < 15;
  probe.remove();
  const box = (e: Element) => {
    let zoom = 1;
    for (let a: Element | null = e; a && divides; a = a.parentElement) zoom *= Number.parseFloat(getComputedStyle(a).zoom) || 1;
    const r = e.getBoundingClientRect();
    return { left: r.left * zoom, top: r.top * zoom, right: r.right * zoom, bottom: r.bottom * zoom };
  };
  const panel = box(document.querySelector('.sv-build')!);
  const faults: string[] = [];
  for (const b of document.querySelectorAll<HTMLElement>('.sv-build__foot button')) {
    if (!b.checkVisibility()) continue;
    const r = box(b);
    const name = (b.textContent ?? '').trim();
    if (r.top < panel.top - 0.5 || r.bottom > panel.bottom + 0.5 || r.left < panel.left - 0.5 || r.right > panel.right + 0.5)
      faults.push(
        `"${name}" at ${Math.round(r.top)}–${Math.round(r.bottom)} outside the drawer's ${Math.round(panel.top)}–${Math.round(panel.bottom)}`,
      );
    if (b.scrollHeight > b.clientHeight + 1) faults.push(`"${name}" cut: ${b.scrollHeight} px of words in ${b.clientHeight}`);
    const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!hit || !(hit === b || b.contains(hit))) faults.push(`"${name}" covered by ${hit?.className ?? 'nothing'}`);
  }
  return faults;
}

/** How many whole rows of cards the grid shows at once. */
function rowsShown(selector: string): number {
  const grid = document.querySelector<HTMLElement>(selector)!;
  const card = grid.firstElementChild as HTMLElement;
  const gap = Number.parseFloat(getComputedStyle(grid).rowGap) || 0;
  return Math.floor(((grid.clientHeight + gap) / (card.offsetHeight + gap)) * 10) / 10;
}

describe('the shop drawer with Larger text in a 408 px strip', () => {
  it.each(['en', 'fr'] as const)(
    '%s: footer buttons whole while placing and with a piece selected, two rows of outfits, the menu free',
    async (locale) => {
      const display = await startDisplay(1366, 768);
      const dirs = await makeDirs();
      await mkdir(dirs.appData, { recursive: true });
      // A café not grown yet: the strip is 408 px wide.
      const save = grownCafe();
      delete save.pendingReceipt;
      save.cafe.size = 6;
      save.lifetime.focusSeconds = 0;
      save.settings.largeText = true;
      save.settings.locale = locale;
      await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(save));
      const host = await HostSession.start(dirs, { DISPLAY: display.name });
      const run = <T>(script: string, ...args: unknown[]) => host.execute<T>(script, ...args);
      const page = <T>(fn: (...a: never[]) => T, ...args: unknown[]) =>
        run<T>(`return (${fn.toString()})(...arguments)`, ...args);
      try {
        await waitFor('the mounted strip', () => stripMounted(host), 90_000);
        expect(await run<number>('return innerWidth')).toBe(408);
        const found: Record<string, unknown> = {};
        const check = async (what: string, extra: string[] = []) => {
          await painted(host);
          const faults = [...(await page<string[]>(footFaults)), ...(await page<string[]>(navFaults)), ...extra];
          if (faults.length > 0) found[what] = faults;
          await writeFile(
            join(shotsDir(), `strip-408-large-${locale}-${what.replace(/\W+/g, '-')}.png`),
            await host.screenshot(),
          );
        };

        await run(`${HANDLE}.togglePanel('build'); return true;`);
        await waitForElement(host, '.sv-store__card', 'the shop shelf', 30_000);
        await run(`document.querySelector('.sv-build__tab[data-tab="stored"]').click(); return true;`);
        await waitForElement(host, '.sv-store__card[data-state="place"]', 'a stored piece', 10_000);
        await run(`document.querySelector('.sv-store__card[data-state="place"] .sv-store__pick').click(); return true;`);
        await waitForElement(host, '.sv-build__foot button:not([hidden])', 'the placing buttons', 10_000);
        await check('placing');

        await run(`${HANDLE}.room.cancelPlacement(); return true;`);
        await run(`${HANDLE}.room.selectItem(${HANDLE}.engine.save.cafe.placed.find((p) => !p.on && !p.wall).uid); return true;`);
        await waitForElement(host, '.sv-build__putaway:not([hidden])', 'Put away', 10_000);
        await check('selected');

        await run(
          `${HANDLE}.room.clearSelection(); document.querySelector('.sv-build__tab[data-tab="furniture"]').click(); return true;`,
        );
        await waitForElement(host, '.sv-store__card', 'the furniture shelf', 10_000);
        const shelfRows = await page<number>(rowsShown, '.sv-store');
        await check('furniture', shelfRows < 1 ? [`${shelfRows} rows of furniture`] : []);

        await run(`document.querySelector('.sv-build__tab[data-tab="wardrobe"]').click(); return true;`);
        await waitForElement(host, '.sv-wd__card', 'the wardrobe', 10_000);
        const outfitRows = await page<number>(rowsShown, '.sv-wd__grid');
        await check('wardrobe', outfitRows < 2 ? [`${outfitRows} rows of outfits`] : []);

        expect(found).toEqual({});
      } finally {
        await host.close();
        await display.stop();
      }
    },
    // The host alone may take 90 s to start on a busy machine.
    240_000,
  );
});
