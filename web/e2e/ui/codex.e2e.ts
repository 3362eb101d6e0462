// The cats codex, the coat designer, errands and the souvenir shelf on the
// real strip page in Chromium with a stand-in desktop shell: a new café past
// the first-run card designs its own cat, sends cats on errands and gets
// their souvenirs home, live, while hidden and while away.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { namedColour } from '../../src/stage/palette';
import { pageLivedThrough } from '../support/browser';
import { openStrip, type StripPage } from '../support/strip';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

function watchToastsAndBubbles(): void {
  // Every souvenir toast as it appears, in order.
  const seen: string[] = [];
  (window as unknown as { __souvenirToasts: string[] }).__souvenirToasts = seen;
  // And every speech bubble's text (one page tooltip serves every cat).
  const says: string[] = [];
  (window as unknown as { __says: string[] }).__says = says;
  new MutationObserver((records) => {
    for (const r of records) {
      const target = r.target as HTMLElement;
      // The text nodes as they were added: two cats speaking in one task
      // leave only the last text on the shared bubble by the time this runs.
      if (target.classList?.contains('sv-tooltip'))
        for (const n of Array.from(r.addedNodes)) if (n.nodeType === Node.TEXT_NODE) says.push(n.textContent ?? '');
      for (const n of Array.from(r.addedNodes))
        if (n instanceof HTMLElement && n.classList.contains('sv-grow--souv'))
          seen.push(n.querySelector('.sv-toast__head')?.textContent ?? '');
    }
  }).observe(document, { childList: true, subtree: true });
}

// Page-side helpers: the running game through the strip's debug hook.
type TestWindow = Window & {
  __souvenirToasts: string[];
  __says: string[];
  __shelfPaints: number;
  __sorvaneStrip: {
    handle: { director: { presentIds: string[] }; engine: { save: { cats: Record<string, { status: string }> } } };
  };
};
const game = `window.__sorvaneStrip.handle`;

/** The strip page past its first-run card and tour. */
async function openPastFirstRun(initScripts: (() => void)[] = []): Promise<StripPage> {
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });
  const strip = await openStrip({ initScripts });
  await strip.page.locator('.sv-firstrun__ok').click();
  await strip.page.locator('.sv-coach__skip').click();
  return strip;
}

async function openCodexOn(page: Page): Promise<void> {
  // The navigation shows with the peek bar, which opens when the pointer comes over the café
  // (from outside: a dialog that closed under the pointer leaves it inside).
  await page.mouse.move(5, 5);
  await page.hover('#strip > canvas');
  await page.locator('.sv-nav__btn[data-panel="codex"]').click();
  await page.waitForSelector('.sv-codex-wrap .sv-codex');
}

describe('cats codex, own cats and errands on the strip page', () => {
  let strip: StripPage;
  let page: Page;
  let errors: string[] = [];

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `codex-${name}.png`) });
  };
  const text = (sel: string) => page.locator(sel).first().textContent();
  const run = <T>(body: string): Promise<T> => page.evaluate(`(() => { const h = ${game}; ${body} })()`) as Promise<T>;
  const openCodex = () => openCodexOn(page);
  const closeCodex = async () => {
    await page.keyboard.press('Escape');
    await page.waitForSelector('.sv-codex-wrap', { state: 'detached' });
  };
  const ticks = (n: number) =>
    page.evaluate((count) => {
      const now = Date.now();
      const emit = (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit;
      for (let i = count - 1; i >= 0; i--) emit('focus://tick', { active: true, ts: now - i * 1000 });
    }, n);

  beforeAll(async () => {
    strip = await openPastFirstRun([watchToastsAndBubbles]);
    ({ page, errors } = strip);
  }, 120_000);

  afterAll(async () => {
    await strip?.close();
  });

  it('"Cats" opens the codex of a new café; Escape closes it', async () => {
    await openCodex();
    expect(await text('.sv-codex__title')).toBe('Cats');
    expect(await text('.sv-codex__count')).toBe('1/12');
    expect(await text('.sv-codex__souvenirs')).toBe('Souvenirs 0/25');
    expect(await text('.sv-codex__mode')).toBe('Automatic');
    expect(await page.locator('.sv-codex__auto').isDisabled()).toBe(true);
    expect(await text('.sv-codex__card[data-cat="mochi"] [data-action="invite"]')).toBe('In the café ✓');
    expect(await text('.sv-codex__add .sv-codex__name')).toBe('Add your own cat');
    expect(await text('.sv-codex__add button')).toBe('Design your cat');
    const solid = await run<string[]>('return h.uiElements().map((e) => e.className);');
    expect(solid).toContain('sv-codex-wrap');
    await shot('open');
    await closeCodex();
  });

  it('in winter unmet guests stay hidden and "Seasons" shows four cards, one in season', async () => {
    await run('h.seasons.setDate("2026-12-20T12:00:00Z");');
    await openCodex();
    expect(await text('.sv-codex__count')).toBe('1/12');
    for (const f of ['all', 'resident', 'seen', 'unknown']) {
      await page.locator(`.sv-codex__filter[data-filter="${f}"]`).click();
      expect(await page.locator('.sv-codex__card[data-cat="juniper"], .sv-codex__card[data-cat="chestnut"]').count()).toBe(0);
    }
    await page.locator('.sv-codex__filter[data-filter="season"]').click();
    expect(await page.locator('.sv-codex__season').count()).toBe(4);
    expect(await page.locator('.sv-codex__season.is-on').count()).toBe(1);
    expect(await text('.sv-codex__season.is-on .sv-codex__badge')).toBe('In season');
    await shot('seasons');
    await closeCodex();
    await run('h.seasons.setDate(null);');
  });

  it('the shelf from the codex: few-cats intro, 25 souvenirs in four columns; the codex closes it', async () => {
    await openCodex();
    await page.locator('.sv-codex__souvenirs').click();
    await page.waitForSelector('.sv-souv');
    expect(await page.locator('.sv-codex-wrap .sv-codex:not(.sv-souv)').count()).toBe(0);
    expect(await text('.sv-souv .sv-codex__title')).toBe('Souvenirs');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Done');
    expect(await text('.sv-souv__intro')).toBe(
      'Once two cats live here, they take turns running errands during long focus and bring souvenirs home.',
    );
    expect(await page.locator('.sv-souv__card').count()).toBe(25);
    const columns = await page
      .locator('.sv-souv__grid')
      .evaluate((g) => getComputedStyle(g).gridTemplateColumns.split(' ').length);
    expect(columns).toBe(4);
    await shot('shelf');
    await openCodex();
    expect(await page.locator('.sv-souv').count()).toBe(0);
    await closeCodex();
  });

  it('designs Biscotti: name rules, "Your cat moved in", and the cat walks in', async () => {
    await openCodex();
    await page.locator('.sv-codex__add button').click();
    await page.waitForSelector('.sv-coat');
    expect(await page.locator('.sv-codex-wrap .sv-codex:not(.sv-coat)').count()).toBe(0);
    expect(await text('.sv-coat .sv-codex__title')).toBe('Your cat');
    expect(await text('.sv-coat__save')).toBe('Bring them home');
    await page.locator('.sv-coat__input').fill('   ');
    await page.locator('.sv-coat__save').click();
    expect(await text('.sv-coat__hint')).toBe('What do you call them? Add a name to continue.');
    expect(await text('.sv-coat__save')).toBe('Bring them home');
    await page.locator('.sv-coat__input').fill('Biscotti');
    expect(await text('.sv-coat__save')).toBe('Bring Biscotti home');
    await shot('designer');
    await page.locator('.sv-coat__save').click();
    await page.waitForSelector('.sv-coat', { state: 'detached' });
    expect(await run('return h.engine.save.cats["own-1"]?.status;')).toBe('resident');
    await page.waitForFunction(
      () =>
        Array.from(document.querySelectorAll('.sv-grow--cheer')).some(
          (t) => t.textContent?.includes('Your cat moved in') && t.textContent.includes('Biscotti found the café. Home now.'),
        ),
      { timeout: 20_000 },
    );
    expect(await run('return h.actors.has("own-1");')).toBe(true);
    await shot('moved-in');
  });

  it('"Dress up" opens the shop on the wardrobe with that cat; the menu\'s "Cats" takes it back to the codex', async () => {
    await openCodex();
    await page.locator('.sv-codex__btn[data-action="dress"][data-cat="own-1"]').click();
    await page.waitForSelector('.sv-codex-wrap', { state: 'detached' });
    await page.waitForSelector('.sv-wd__cat');
    expect(await page.locator('.sv-build__tab[data-tab="wardrobe"]').getAttribute('aria-selected')).toBe('true');
    expect(await page.locator('.sv-wd__cat').inputValue()).toBe('own-1');
    await shot('dress-up');

    // The strip's drawer is tight: on the wardrobe the tab row and head links fold away, and the
    // menu below it, which reaches every tab, is the way back. Its "Cats" puts the codex in the drawer's place.
    expect(await page.locator('.sv-build-wrap').getAttribute('class')).toMatch(/(?=.*\bis-tight\b)(?=.*\bis-utility\b)/);
    await page.locator('.sv-build__link', { hasText: 'Cats' }).waitFor({ state: 'hidden' });
    await page.locator('.sv-nav__btn[data-panel="codex"]').click();
    await page.waitForSelector('.sv-codex-wrap .sv-codex');
    await page.waitForSelector('.sv-wd__cat', { state: 'detached' });
    await page.keyboard.press('Escape');
    await page.waitForSelector('.sv-codex-wrap', { state: 'detached' });
  });

  it('the own cat wears a recoloured copy of its base sheet; a same-layout coat change keeps the object', async () => {
    const hex = (name: string) => namedColour(name)!;
    const facts = await run<{ differs: boolean; sameClips: boolean; colours: number[]; same: boolean; isCanvas: boolean }>(`
      const actor = h.actors.get('own-1');
      const base = h.sheetForCat('mochi');
      const sheet = actor.sheet;
      const rects = (s) => [...s.clips].map(([n, c]) => n + ':' + c.textures.map((t) => [t.frame.x, t.frame.y, t.frame.width, t.frame.height].join(',')).join(';')).join('|');
      const canvas = sheet.clips.get('idle').textures[0].source.resource;
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const colours = new Set();
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      const before = sheet;
      h.ownCats.update('own-1', { pattern: 'solid', color: 'black', white: 'none', eyes: 'gold' }, 'Biscotti');
      const same = h.ownCats.sheetFor('own-1') === before && h.actors.get('own-1').sheet === before;
      h.ownCats.update('own-1', { pattern: 'tabby', color: 'ginger', white: 'none', eyes: 'green' }, 'Biscotti');
      return { differs: sheet !== base, sameClips: rects(sheet) === rects(base), colours: [...colours], same, isCanvas: canvas instanceof HTMLCanvasElement };
    `);
    expect(facts.differs).toBe(true);
    expect(facts.sameClips).toBe(true);
    expect(facts.isCanvas).toBe(true);
    for (const c of ['ginger', 'ginger-dark', 'ginger-light']) expect(facts.colours).toContain(hex(c));
    for (const c of ['grey', 'grey-dark', 'grey-light']) expect(facts.colours).not.toContain(hex(c));
    expect(facts.same).toBe(true);
    const size = await run<Promise<number[]>>(`
      const url = h.catPortrait('own-1');
      if (!url.startsWith('data:image/png')) return Promise.resolve([0, 0]);
      return new Promise((ok) => { const i = new Image(); i.onload = () => ok([i.width, i.height]); i.src = url; });
    `);
    expect(size).toEqual([32, 32]);
  });

  it('two residents and focus start an errand: bubble, peek line and "Out on an errand"', async () => {
    await ticks(1300);
    // The bubble is said by a cat on the stage, and a cat off it leaves without a word. Visitors take
    // seats before residents, so send them home and wait until every resident is in.
    await run(`
      for (const id of [...h.director.presentIds])
        if (h.engine.save.cats[id]?.status !== 'resident') h.director.endVisit(id);
      h.director.sync(h.engine.save, h.engine.now());
    `);
    await page.waitForFunction(
      () => {
        const h = (window as unknown as TestWindow).__sorvaneStrip.handle;
        const residents = Object.keys(h.engine.save.cats).filter((id) => h.engine.save.cats[id]!.status === 'resident');
        return residents.length >= 2 && residents.every((id) => h.director.presentIds.includes(id));
      },
      null,
      { timeout: 30_000 },
    );
    const out = await run<string | null>(`
      const e = h.engine;
      for (let i = 0; i < 60 && !(e.save.errands && e.save.errands.out.length > 0); i++) {
        e.update((s) => { if (s.errands) s.errands.nextAtFocus = s.lifetime.focusSeconds + 1; return false; });
        e.tick(true, Date.now());
      }
      return e.save.errands?.out[0]?.catId ?? null;
    `);
    expect(out).not.toBeNull();
    await page.waitForFunction(() => (window as unknown as TestWindow).__says.includes('back soon'));
    await page.waitForFunction(() => (document.querySelector('.sv-peek__errand')?.textContent ?? '').includes('back soon'));
    await page.waitForFunction(
      (id) => !(window as unknown as TestWindow).__sorvaneStrip.handle.director.presentIds.includes(id),
      out!,
      { timeout: 15_000 },
    );
    await openCodex();
    const card = out === 'mochi' ? '.sv-codex__card[data-cat="mochi"]' : `.sv-codex__card[data-cat="${out}"]`;
    const button = page.locator(`${card} [data-action="invite"]`);
    expect(await button.textContent()).toBe('Out on an errand');
    expect(await button.isDisabled()).toBe(true);
    await shot('errand');
    await closeCodex();
  });

  it('a live return: hearts, "Back from …" with a 32 × 32 icon, "for you", and a repainted wall shelf', async () => {
    await run(`
      window.__shelfPaints = 0;
      const paint = h.room.repaintFurniture.bind(h.room);
      h.room.repaintFurniture = (id, buf) => { if (id === 'souvenir_shelf') window.__shelfPaints++; return paint(id, buf); };
      const e = h.engine;
      e.update((s) => { s.errands.out[0].dueFocus = s.lifetime.focusSeconds; return false; });
      e.tick(true, Date.now());
    `);
    // Toasts take turns with the café's other moments (the 20 minutes of focus brought some).
    await page.waitForFunction(() => (window as unknown as TestWindow).__souvenirToasts.length >= 1, undefined, {
      timeout: 50_000,
    });
    const toast = page.locator('.sv-grow--souv').first();
    expect(await toast.locator('.sv-toast__head').textContent()).toMatch(/^Back from /);
    const icon = await toast
      .locator('img')
      .evaluate((i: HTMLImageElement) => [i.offsetWidth, i.offsetHeight, i.naturalWidth, i.naturalHeight]);
    expect(icon).toEqual([32, 32, 32, 32]);
    await page.waitForFunction(() => (window as unknown as TestWindow).__says.includes('for you'));
    expect(await page.evaluate(() => (window as unknown as TestWindow).__shelfPaints)).toBe(1);
    expect(await run('return h.engine.save.errands.unseen.length;')).toBe(0);
    await shot('return');
  }, 90_000);

  it('two live returns while hidden both show, in order, after the next change once visible', async () => {
    const titles = await run<string[]>(`
      const e = h.engine;
      const f = e.save.lifetime.focusSeconds;
      const now = new Date().toISOString();
      e.update((s) => {
        s.errands.out = [
          { catId: 'mochi', place: 'fish_market', startIso: now, dueFocus: f + 1, dueIso: now, seed: 1 },
          { catId: 'own-1', place: 'library', startIso: now, dueFocus: f + 1, dueIso: now, seed: 2 },
        ];
        return false;
      });
      window.__souvenirToasts.length = 0;
      h.setSuspended(true);
      e.tick(true, Date.now());
      return window.__souvenirToasts.slice();
    `);
    expect(titles).toEqual([]);
    await run('h.setSuspended(false); h.engine.tick(true, Date.now());');
    await page.waitForFunction(() => (window as unknown as TestWindow).__souvenirToasts.length >= 2, undefined, {
      timeout: 50_000,
    });
    expect(await page.evaluate(() => (window as unknown as TestWindow).__souvenirToasts)).toEqual([
      'Back from the fish market',
      'Back from the library',
    ]);
    expect(await run('return h.engine.save.errands.unseen.length;')).toBe(0);
  }, 90_000);

  it('returns on resume with a receipt pending give no toast; the receipt lists them until collected', async () => {
    const rows = await run<{ label: string; value: string; icon: string }[]>(`
      const e = h.engine;
      const past = new Date(Date.now() - 7200000).toISOString();
      e.update((s) => {
        s.errands.out = [{ catId: 'own-1', place: 'park', startIso: past, dueFocus: s.lifetime.focusSeconds + 99999, dueIso: past, seed: 3 }];
        s.progress.ledger.focusSeconds = 120;
        return false;
      });
      window.__souvenirToasts.length = 0;
      e.resume(3600);
      return h.errands.receiptRows();
    `);
    // A negative check: half a second of the page's own time passes without a souvenir toast.
    await pageLivedThrough(page, 500);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__souvenirToasts.length)).toBe(0);
    expect(rows).toHaveLength(1);
    expect(rows[0]!.label).toMatch(/^Biscotti ·\u00a0/);
    expect(rows[0]!.value).toBe('new');
    expect(rows[0]!.icon).toMatch(/^data:image\/png/);
    // The receipt lists the souvenir; collecting it marks the return seen.
    const row = page.locator('.sv-receipt-wrap .sv-receipt__row--souvenir');
    await row.waitFor();
    expect(await row.innerText()).toMatch(/^Biscotti ·\u00a0\S.*\bnew$/s);
    expect(await run('return h.engine.save.errands.unseen.length;')).toBe(1);
    await page.locator('.sv-receipt-wrap .sv-receipt__collect').click();
    await page.waitForSelector('.sv-receipt-wrap', { state: 'detached' });
    expect(await run('return h.engine.save.errands.unseen.length;')).toBe(0);
  });

  it('after three own cats the add card is gone', async () => {
    await run(`
      h.ownCats.create({ pattern: 'calico', color: 'black', white: 'none', eyes: 'blue' }, 'Two');
      h.ownCats.create({ pattern: 'colourpoint', color: 'silver', white: 'none', eyes: 'blue' }, 'Three');
    `);
    await shot('before-three');
    await openCodex();
    expect(await page.locator('.sv-codex__add').count()).toBe(0);
    expect(await page.locator('.sv-codex__card.is-own').count()).toBe(3);
    expect(
      await run('return h.ownCats.create({ pattern: "tabby", color: "ginger", white: "none", eyes: "green" }, "Four");'),
    ).toBeNull();
    await shot('three-own');
    await closeCodex();
    expect(errors).toEqual([]);
  });
});

// Its own page: the headroom changes here stay away from the errands above.
describe('the coat designer at the strip headroom', () => {
  let strip: StripPage;
  let page: Page;
  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `codex-${name}.png`) });
  };

  beforeAll(async () => {
    strip = await openPastFirstRun();
    page = strip.page;
  }, 120_000);

  afterAll(async () => {
    await strip?.close();
  });

  it('the designer ends its options on a whole row at the strip headroom and says when more lie below', async () => {
    // Rows of the option list that the scroller's lower edge cuts through, and whether the hint shows.
    const edge = () =>
      page.evaluate(() => {
        const body = document.querySelector<HTMLElement>('.sv-coat__body')!;
        const { top, bottom } = body.getBoundingClientRect();
        const rows = [body.querySelector('.sv-coat__hero')!, ...body.querySelectorAll('.sv-coat__opt')];
        const cut = rows.filter((r) => {
          const box = r.getBoundingClientRect();
          return box.top < bottom - 1 && box.bottom > bottom + 1 && box.top >= top - 1;
        }).length;
        const more = document.querySelector<HTMLElement>('.sv-coat__more')!;
        const save = document.querySelector('.sv-coat__save')!.getBoundingClientRect();
        return {
          cut,
          more: getComputedStyle(more).visibility === 'visible' ? more.textContent : null,
          saveShown: save.top >= 0 && save.bottom <= innerHeight,
          patternsShown: body.querySelector('.sv-coat__opt--pattern')!.getBoundingClientRect().bottom <= bottom + 1,
        };
      });
    await openCodexOn(page);
    await page.locator('.sv-codex__add button').click();
    await page.waitForSelector('.sv-coat');
    expect(await edge()).toEqual({ cut: 0, more: 'More options below', saveShown: true, patternsShown: true });
    await shot('designer-headroom');
    // The hint brings the next group up; at the end it goes.
    await page.locator('.sv-coat__more').click();
    await expect.poll(() => page.locator('.sv-coat__body').evaluate((b) => b.scrollTop)).toBeGreaterThan(100);
    await page.locator('.sv-coat__body').evaluate((b) => b.scrollTo({ top: b.scrollHeight }));
    await expect.poll(async () => (await edge()).more).toBe(null);

    // A work area that leaves the café window the least headroom: the panel comes down over
    // the navigation and the café to keep a row of patterns whole above its button.
    const workArea = (h: number) =>
      page.evaluate((height) => {
        const w = window as unknown as {
          __SORVANE_SHELL__: { invoke(c: string, a?: unknown): Promise<unknown> };
          __emit: (e: string, p: unknown) => void;
        };
        const real = w.__SORVANE_SHELL__.invoke;
        w.__SORVANE_SHELL__.invoke = (c, a) =>
          c === 'host_work_area' ? Promise.resolve({ x: 0, y: 0, w: 1920, h: height }) : real(c, a);
        w.__emit('window://drag-settled', {});
      }, h);
    const stageHeight = await page.locator('#strip > canvas').evaluate((c) => Math.round(c.getBoundingClientRect().height));
    await workArea(stageHeight + 170);
    await expect
      .poll(() => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--sv-headroom')))
      .toBe('170px');
    await page.evaluate(() => dispatchEvent(new Event('resize')));
    await page.locator('.sv-coat__body').evaluate((b) => b.scrollTo({ top: 0 }));
    expect(await edge()).toEqual({ cut: 0, more: 'More options below', saveShown: true, patternsShown: true });
    expect(await page.locator('.sv-coat-wrap').evaluate((w) => w.getBoundingClientRect().bottom)).toBeGreaterThan(
      await page.locator('.sv-nav').evaluate((n) => n.getBoundingClientRect().top),
    );
    await shot('designer-least-headroom');
  });
});
