// The shop drawer with Larger text in the narrow strip a 1366 × 768 screen
// gives a small café (408 px wide), in the real host: while placing and with
// a placed piece selected every footer button lies whole inside the drawer
// and is what a click at its centre reaches; the wardrobe shows two rows of
// outfits with its preview and cat picker in sight, and the Furniture shelf a
// whole row; the Shop's search is reached through its filter button and
// filters the cards; each cat card's actions show whole after a click on the
// card; the bean history's head buttons show whole; the menu under the drawer
// stays free throughout; the Shop keeps its title and the wardrobe's button
// its words whole; in English and in French.
// With normal text, the outfit tried on keeps its name and price in sight
// above the wardrobe's Buy button.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { startDisplay } from '../support/display';
import { HostSession, makeDirs, painted, requireHost, stripMounted, waitFor, waitForElement } from '../support/host';
import { brokenWords, navFaults } from '../support/panelFaults';
import { sightFaults } from '../support/sight';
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

/** The strip on a fresh 1366 × 768 screen, on a grown café not yet grown in size: the window is 408 px wide. */
async function startStrip(locale: 'en' | 'fr', largeText: boolean) {
  const display = await startDisplay(1366, 768);
  const dirs = await makeDirs();
  await mkdir(dirs.appData, { recursive: true });
  const save = grownCafe();
  delete save.pendingReceipt;
  save.cafe.size = 6;
  save.lifetime.focusSeconds = 0;
  save.settings.largeText = largeText;
  save.settings.locale = locale;
  await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(save));
  const host = await HostSession.start(dirs, { DISPLAY: display.name });
  const run = <T>(script: string, ...args: unknown[]) => host.execute<T>(script, ...args);
  const page = <T>(fn: (...a: never[]) => T, ...args: unknown[]) => run<T>(`return (${fn.toString()})(...arguments)`, ...args);
  const stop = async () => {
    await host.close();
    await display.stop();
  };
  return { host, run, page, stop };
}

const click = (selector: string) => `document.querySelector(${JSON.stringify(selector)})?.click(); return true;`;
const CARD_NAMES = `return [...document.querySelectorAll('.sv-store__name')].map((n) => n.textContent.trim());`;

describe('the shop drawer with Larger text in a 408 px strip', () => {
  it.each(['en', 'fr'] as const)(
    '%s: footer buttons whole while placing and with a piece selected, search, wardrobe and cat cards in sight, the menu free',
    async (locale) => {
      const { host, run, page, stop } = await startStrip(locale, true);
      try {
        await waitFor('the mounted strip', () => stripMounted(host), 90_000);
        expect(await run<number>('return innerWidth')).toBe(408);
        const found: Record<string, unknown> = {};
        const shoot = async (what: string) =>
          writeFile(join(shotsDir(), `strip-408-large-${locale}-${what.replace(/\W+/g, '-')}.png`), await host.screenshot());
        const check = async (what: string, extra: string[] = []) => {
          await painted(host);
          const faults = [...(await page<string[]>(footFaults)), ...(await page<string[]>(navFaults)), ...extra];
          if (faults.length > 0) found[what] = faults;
          await shoot(what);
        };

        await run(`${HANDLE}.togglePanel('build'); return true;`);
        await waitForElement(host, '.sv-store__card', 'the shop shelf', 30_000);
        await run(click('.sv-build__tab[data-tab="stored"]'));
        await waitForElement(host, '.sv-store__card[data-state="place"]', 'a stored piece', 10_000);
        await run(click('.sv-store__card[data-state="place"] .sv-store__pick'));
        await waitForElement(host, '.sv-build__foot button:not([hidden])', 'the placing buttons', 10_000);
        await check('placing');

        await run(`${HANDLE}.room.cancelPlacement(); return true;`);
        await run(`${HANDLE}.room.selectItem(${HANDLE}.engine.save.cafe.placed.find((p) => !p.on && !p.wall).uid); return true;`);
        await waitForElement(host, '.sv-build__putaway:not([hidden])', 'Put away', 10_000);
        await check('selected');

        await run(`${HANDLE}.room.clearSelection(); ${click('.sv-build__tab[data-tab="furniture"]')}`);
        await waitForElement(host, '.sv-store__card', 'the furniture shelf', 10_000);
        const shelfRows = await page<number>(rowsShown, '.sv-store');
        await check('furniture', [
          ...(shelfRows < 1 ? [`${shelfRows} rows of furniture`] : []),
          ...(await page<string[]>(sightFaults, '.sv-build__title')),
        ]);

        // The search: its field in sight on All, or the filter button that opens it in sight when the drawer is
        // tight; and a name typed keeps only its cards.
        await run(click('.sv-build__tab[data-tab="all"]'));
        await waitForElement(host, '.sv-build__tab[data-tab="all"][aria-selected="true"]', 'the All shelf', 10_000);
        const everything = await run<string[]>(CARD_NAMES);
        const query = everything[1]!;
        await painted(host);
        let search = await page<string[]>(sightFaults, '.sv-build__search');
        if (search.length > 0) {
          search = await page<string[]>(sightFaults, '.sv-build__filter');
          await run(click('.sv-build__filter'));
          await painted(host);
          search.push(...(await page<string[]>(sightFaults, '.sv-build__search')));
        }
        await run(
          `const input = document.querySelector('.sv-build__search');
           input.focus(); input.value = arguments[0]; input.dispatchEvent(new Event('input', { bubbles: true })); return true;`,
          query,
        );
        await painted(host);
        const kept = await run<string[]>(CARD_NAMES);
        if (
          kept.length === 0 ||
          kept.length >= everything.length ||
          kept.some((n) => !n.toLowerCase().includes(query.toLowerCase()))
        )
          search.push(`"${query}" kept ${JSON.stringify(kept)} of ${everything.length} cards`);
        search.push(...(await page<string[]>(sightFaults, '.sv-store__card:first-child .sv-store__name')));
        await check('search', search);
        await run(`if (document.querySelector('.sv-build-wrap.is-filter')) ${click('.sv-build__filter')} return true;`);

        // More from the menu, after the search: its tab shows whole in the row.
        await run(`${HANDLE}.togglePanel('settings'); return true;`);
        await waitForElement(host, '.sv-build__tab[data-tab="more"][aria-selected="true"]', 'More', 10_000);
        await painted(host);
        await check('more', await page<string[]>(sightFaults, '.sv-build__tab[aria-selected="true"]'));

        await run(click('.sv-build__tab[data-tab="wardrobe"]'));
        await waitForElement(host, '.sv-wd__card', 'the wardrobe', 10_000);
        await painted(host);
        const outfitRows = await page<number>(rowsShown, '.sv-wd__grid');
        const wardrobe = outfitRows < 2 ? [`${outfitRows} rows of outfits`] : [];
        for (const part of ['.sv-wd__preview', '.sv-wd__cat']) wardrobe.push(...(await page<string[]>(sightFaults, part)));
        // Its button asks for a pick ("Choisis une tenue ci-dessous"): no word of it broken, at its hyphen neither.
        wardrobe.push(...(await page<string[]>(brokenWords, '.sv-build-wrap')));
        await check('wardrobe', wardrobe);

        // Each cat card with a stack of three actions, clicked as a player clicks a card: all three whole and in reach.
        await run(`const h = ${HANDLE}; for (let i = 0; i < 8 && h.closeTopPanel(); i++); h.togglePanel('codex'); return true;`);
        await waitForElement(host, '.sv-codex__card', 'the cats', 10_000);
        const cats = await run<string[]>(
          `return [...document.querySelectorAll('.sv-codex__actions')].filter((a) => a.children.length === 3).map((a) => a.firstElementChild.dataset.cat);`,
        );
        expect(cats.length).toBeGreaterThan(0);
        const cards: string[] = [];
        for (const cat of cats) {
          await run(
            `document.querySelector('[data-cat="${cat}"]').closest('.sv-codex__card').querySelector('.sv-codex__name').click(); return true;`,
          );
          await painted(host);
          cards.push(...(await page<string[]>(sightFaults, `.sv-codex__actions button[data-cat="${cat}"]`)));
        }
        if (cards.length > 0) found.codex = cards;
        await shoot('codex');

        // The bean history: its long French title and share button leave Done whole in the panel.
        await run(
          `const h = ${HANDLE}; for (let i = 0; i < 8 && h.closeTopPanel(); i++); h.togglePanel('history'); return true;`,
        );
        await waitForElement(host, '.sv-hist .sv-done', 'the bean history', 10_000);
        await painted(host);
        const history = [...(await page<string[]>(sightFaults, '.sv-hist__head button')), ...(await page<string[]>(navFaults))];
        if (history.length > 0) found.history = history;
        await shoot('history');

        expect(found).toEqual({});
      } finally {
        await stop();
      }
    },
    // The host alone may take 90 s to start on a busy machine.
    240_000,
  );

  it.each(['en', 'fr'] as const)(
    '%s with normal text: the outfit tried on keeps its name and price in sight above the Buy button',
    async (locale) => {
      const { host, run, page, stop } = await startStrip(locale, false);
      try {
        await waitFor('the mounted strip', () => stripMounted(host), 90_000);
        await run(`${HANDLE}.togglePanel('wardrobe'); return true;`);
        await waitForElement(host, '.sv-wd__card', 'the wardrobe', 30_000);
        // The dearest outfit the café can afford: the pick shows a price and a Buy button.
        await run(
          `const cards = [...document.querySelectorAll('.sv-wd__card')].filter((c) => /\\d/.test(c.textContent) && !c.querySelector('.is-dim'));
           cards.at(-1).click(); return true;`,
        );
        await waitForElement(host, '.sv-wd__action.is-primary:not([aria-disabled="true"])', 'the Buy button', 10_000);
        await painted(host);
        const faults: string[] = [];
        for (const part of ['.sv-wd__pickName', '.sv-wd__tag', '.sv-wd__action', '.sv-wd__preview', '.sv-wd__cat'])
          faults.push(...(await page<string[]>(sightFaults, part)));
        await writeFile(join(shotsDir(), `strip-408-${locale}-wardrobe-buy.png`), await host.screenshot());
        expect(faults).toEqual([]);
      } finally {
        await stop();
      }
    },
    240_000,
  );
});
