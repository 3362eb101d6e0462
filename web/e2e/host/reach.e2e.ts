// What a player can reach in the real strip: the host under its own Xvfb at
// 1920×1080, 1366×768 and 3840×2160 at GDK_SCALE=2 opens every panel and
// tab a player can open, and in each every button, input, select and link
// must come into view by scrolling its own panel, lie wholly inside the
// window and the panel, and be what the page finds under its centre. At one
// size each panel is also left alone for five seconds, in which none of its
// elements may be replaced. Every language is checked in the panels with the
// longest labels. SORVANE_SHOTS keeps a screenshot of every panel;
// SORVANE_REACH_COMPOSITOR=1 runs the same under xcompmgr.
import { mkdirSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { supportedLocales } from '../../src/core/i18n/locale';
import { startDisplay, type Display } from '../support/display';
import {
  HostSession,
  makeDirs,
  pageLivedThrough,
  requireHost,
  stripMounted,
  stripWindowBox,
  stripWindowId,
  waitFor,
} from '../support/host';
import { REACH_SCRIPT, WATCHED_SCRIPT, WATCH_SCRIPT } from '../support/reach';
import { saveWithReceipt } from '../support/saves';

const SHOTS = process.env.SORVANE_SHOTS ?? '';
const COMPOSITOR = process.env.SORVANE_REACH_COMPOSITOR === '1';
const REST_MS = 5_000;

interface Screen {
  name: string;
  width: number;
  height: number;
  scale: number;
  /** Whether each panel is also watched at rest at this size. */
  rest: boolean;
  /** Whether the panels with the longest labels are walked in every language at this size. */
  languages: boolean;
}

const SCREENS: Screen[] = [
  { name: '1920x1080', width: 1920, height: 1080, scale: 1, rest: true, languages: false },
  // The lowest window: long labels that wrap have the least room here.
  { name: '1366x768', width: 1366, height: 768, scale: 1, rest: false, languages: true },
  { name: '3840x2160@2', width: 3840, height: 2160, scale: 2, rest: false, languages: false },
];

/** A panel as a player opens it: page script that opens it, its element, and how it closes. */
interface PanelStep {
  name: string;
  open: string;
  root: string;
  close?: string;
}

const click = (selector: string) =>
  `const el = document.querySelector(${JSON.stringify(selector)}); if (!el) return false; el.click(); return true;`;
const handle = (call: string) => `window.__sorvaneStrip.handle.${call}; return true;`;
const shopTab = (tab: string) => click(`.sv-build__tab[data-tab="${tab}"]`);
const CODEX = '.sv-codex:not(.sv-coat):not(.sv-souv)';
/** Clicks a control of the codex, opening the codex first when it is not open. */
const fromCodex = (selector: string) =>
  `if (!document.querySelector(${JSON.stringify(CODEX)})) window.__sorvaneStrip.handle.togglePanel('codex'); ${click(selector)}`;
/** Closes every panel, then runs a call of the game handle: a panel that opens alone. */
const alone = (call: string) =>
  `const h = window.__sorvaneStrip.handle; for (let i = 0; i < 8 && h.closeTopPanel(); i++); h.${call}; return true;`;
/** Opens the shop drawer (on whatever tab) and shows a tab. */
const openShopTab = (tab: string) => `window.__sorvaneStrip.handle.openPanel('build'); ${shopTab(tab)}`;

/** The welcome-back receipt and its share dialog, shown at start; the receipt closes by collecting. */
const RECEIPT_STEPS: PanelStep[] = [
  { name: 'receipt', open: 'return true;', root: '.sv-receipt' },
  { name: 'receipt share', open: click('.sv-receipt__share'), root: '.sv-share', close: click('.sv-share__x') },
];

/** Every other panel, in an order in which each opens from what is already open. */
function panelSteps(tabs: readonly string[]): PanelStep[] {
  return [
    ...tabs.map((tab) => ({ name: `shop ${tab}`, open: openShopTab(tab), root: '.sv-build-wrap' })),
    { name: 'move', open: click('.sv-set-move button'), root: '.sv-move', close: click('.sv-move-x') },
    { name: 'new café', open: click('.sv-newcafe-open'), root: '.sv-move', close: click('.sv-move-x') },
    { name: 'help', open: click('.sv-set__help'), root: '.sv-help', close: click('.sv-help .sv-done') },
    { name: 'style', open: handle("openPanel('style')"), root: '.sv-style', close: handle("closePanel('style')") },
    { name: 'codex', open: handle("togglePanel('codex')"), root: CODEX },
    { name: 'souvenirs', open: fromCodex('.sv-codex__souvenirs'), root: '.sv-souv', close: click('.sv-souv .sv-done') },
    {
      name: 'coat designer',
      open: fromCodex('.sv-codex__add .sv-codex__btn'),
      root: '.sv-coat',
      close: click('.sv-coat__close'),
    },
    { name: 'history', open: alone("togglePanel('history')"), root: '.sv-hist' },
    { name: 'gazette', open: click('.sv-hist__paper'), root: '.sv-share', close: click('.sv-share__x') },
  ];
}

function seedSave(now: number): string {
  const save = saveWithReceipt(now);
  // Counting stays off, so the beans hold still while a panel rests: the shop's
  // card grid is rebuilt whenever the beans change, which is meant.
  save.settings.trackingEnabled = false;
  save.beans = 420;
  save.cats.latte = { status: 'resident', visits: 12, bond: 40, outfit: {}, name: 'Latte' };
  return JSON.stringify(save);
}

interface Reach {
  missing: boolean;
  count: number;
  faults: string[];
}

/** Clicks Collect on a welcome-back receipt that is up; answers whether there was one. */
const COLLECT_RECEIPT = `const collect = document.querySelector('.sv-receipt__collect'); if (!collect) return false; collect.click(); return true;`;

/** Waits for the mounted strip; three strips starting side by side on a loaded machine may take longer than one. */
const mounted = (host: HostSession) => waitFor('the mounted strip', () => stripMounted(host), 90_000);

/** One launch of the strip on its own screen. */
class Strip {
  private constructor(
    readonly screen: Screen,
    readonly display: Display,
    readonly host: HostSession,
    readonly windowId: string,
  ) {}

  static async start(screen: Screen): Promise<Strip> {
    const display = await startDisplay(screen.width, screen.height, COMPOSITOR);
    let host: HostSession | null = null;
    try {
      const dirs = await makeDirs();
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(join(dirs.appData, 'save.json'), seedSave(Date.now()));
      host = await HostSession.start(dirs, { DISPLAY: display.name, GDK_SCALE: String(screen.scale) });
      await mounted(host);
      const windowId = await stripWindowId(host.pid, display.name);
      await stripWindowBox(host.pid, display.name);
      return new Strip(screen, display, host, windowId);
    } catch (error) {
      await host?.close();
      await display.stop();
      throw error;
    }
  }

  /**
   * Opens a panel and waits for it and two frames of layout; then, for up to three seconds, for its entry animations to end.
   * With `collectReceipts`, a welcome-back receipt that comes up meanwhile (it closes the shop and blocks
   * every panel) is collected and the panel opened again.
   */
  async open(step: PanelStep, collectReceipts = false): Promise<void> {
    let opened = await this.host.execute<boolean>(step.open);
    // A receipt that came up before the step holds every panel back: collect it
    // (again, while it is still up: one that is still arriving may miss a click)
    // and open the panel again.
    if (!opened && collectReceipts && (await this.host.execute<boolean>(COLLECT_RECEIPT)))
      opened = await waitFor(
        `"${step.name}" after the receipt`,
        async () => {
          if (await this.host.execute<boolean>(step.open)) return true;
          await this.host.execute<boolean>(COLLECT_RECEIPT);
          return undefined;
        },
        30_000,
      ).catch(() => false);
    if (!opened) {
      const shown = await this.host.execute<string>(
        `return document.documentElement.lang + ': ' +
           [...document.querySelectorAll('body > *, #strip > *')].map((e) => e.className).filter(Boolean).join(' | ')`,
      );
      throw new Error(`${this.screen.name}: nothing opens "${step.name}"; the page shows ${shown}`);
    }
    const settled = (frames: boolean) =>
      this.host.execute<'absent' | 'moving' | 'still'>(
        `const check = () => {
           const panel = document.querySelector(arguments[0]);
           if (!panel) return 'absent';
           const moving = panel.getAnimations({ subtree: true }).some((a) =>
             a.playState === 'running' && Number.isFinite(a.effect?.getComputedTiming().endTime));
           return moving ? 'moving' : 'still';
         };
         return arguments[1]
           ? new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok(check()))))
           : check();`,
        step.root,
        frames,
      );
    await waitFor(`the panel "${step.name}"`, async () => {
      if ((await settled(true)) !== 'absent') return true;
      if (collectReceipts && (await this.host.execute<boolean>(COLLECT_RECEIPT))) await this.host.execute(step.open);
      return undefined;
    });
    await waitFor(
      `the panel "${step.name}" still`,
      async () => ((await settled(false)) === 'still' ? true : undefined),
      3_000,
    ).catch(() => undefined);
  }

  async close(step: PanelStep): Promise<void> {
    if (step.close) await this.host.execute(step.close);
  }

  reach(root: string): Promise<Reach> {
    return this.host.execute<Reach>(REACH_SCRIPT, root);
  }

  /** Starts counting the element nodes removed from the panel; `restRemovals` answers them once REST_MS have passed. */
  async watch(root: string): Promise<number> {
    await this.host.execute(WATCH_SCRIPT, root);
    return Date.now();
  }

  async restRemovals(since: number): Promise<string[]> {
    // The rest is the check: the rest of it on the page's own clock, so a stalled page cannot pass it unseen.
    await pageLivedThrough(this.host, Math.max(0, since + REST_MS - Date.now()));
    return this.host.execute<string[]>(WATCHED_SCRIPT);
  }

  async shoot(name: string): Promise<void> {
    if (!SHOTS) return;
    const file = join(SHOTS, `reach-${this.screen.name}${COMPOSITOR ? '-xcompmgr' : ''}-${name.replace(/\W+/g, '_')}.png`);
    await this.display.run('import', ['-window', this.windowId, file]);
  }

  async stop(): Promise<void> {
    await this.host.close();
    await this.display.stop();
  }
}

/** Opens each step, checks what it holds (and, when asked, that it rests), and closes it. */
async function walk(strip: Strip, steps: PanelStep[], lang: string, rest: boolean): Promise<string[]> {
  const faults: string[] = [];
  for (const step of steps) {
    const receiptStep = RECEIPT_STEPS.includes(step);
    let found = await checkStep(strip, step, lang, rest, !receiptStep);
    // Counting is off, so the save's last-seen time stands still and a welcome-back
    // receipt may come up over the panel while it is checked: collect it and check again.
    if (!receiptStep && found.length && (await strip.host.execute<boolean>(COLLECT_RECEIPT)))
      found = await checkStep(strip, step, lang, rest, true);
    faults.push(...found);
    await strip.close(step);
  }
  return faults;
}

async function checkStep(
  strip: Strip,
  step: PanelStep,
  lang: string,
  rest: boolean,
  collectReceipts: boolean,
): Promise<string[]> {
  const faults: string[] = [];
  const label = `${strip.screen.name} ${lang} ${step.name}`;
  await strip.open(step, collectReceipts);
  // Checking reach only scrolls, so the rest watch may already run meanwhile.
  const since = rest ? await strip.watch(step.root) : 0;
  const found = await strip.reach(step.root);
  if (found.missing) faults.push(`${label}: the panel went away`);
  else if (found.count === 0) faults.push(`${label}: no controls found`);
  for (const f of found.faults) faults.push(`${label}: ${f}`);
  await strip.shoot(`${lang}-${step.name}`);
  if (rest) {
    const removed = await strip.restRemovals(since);
    if (removed.length)
      faults.push(`${label}: ${removed.length} elements replaced at rest (${[...new Set(removed)].join(', ')})`);
  }
  return faults;
}

/** The panels whose headers and rows carry the longest words, for every language. */
const LANGUAGE_STEPS: PanelStep[] = [
  { name: 'shop all', open: openShopTab('all'), root: '.sv-build-wrap' },
  { name: 'shop more', open: openShopTab('more'), root: '.sv-build-wrap' },
  { name: 'help', open: click('.sv-set__help'), root: '.sv-help', close: click('.sv-help .sv-done') },
  { name: 'style', open: handle("openPanel('style')"), root: '.sv-style', close: handle("closePanel('style')") },
  { name: 'codex', open: handle("togglePanel('codex')"), root: CODEX, close: handle('closeTopPanel()') },
  { name: 'history', open: handle("togglePanel('history')"), root: '.sv-hist', close: handle('closeTopPanel()') },
];

/** The whole walk on one screen: the receipt, every panel in English, then every language. */
/** Strips still running: a walk that times out leaves its strip to `afterAll`. */
const running = new Set<Strip>();

async function walkScreen(screen: Screen): Promise<string[]> {
  const started = Date.now();
  const strip = await Strip.start(screen);
  running.add(strip);
  try {
    const faults = await walk(strip, RECEIPT_STEPS, 'en', screen.rest);
    await strip.host.execute(click('.sv-receipt__collect'));
    // Collected for good: the save on disk no longer holds it, so no reload brings it back.
    await waitFor(
      'the collected receipt in save.json',
      async () => ((await strip.host.readData('save.json'))?.includes('"pendingReceipt"') === false ? true : undefined),
      30_000,
    );
    const tabs = await strip.host.execute<string[]>(
      `window.__sorvaneStrip.handle.openPanel('build');
       return [...document.querySelectorAll('.sv-build__tab')].map((b) => b.dataset.tab);`,
    );
    for (const tab of ['all', 'stored', 'wardrobe', 'more'])
      if (!tabs.includes(tab)) faults.push(`${screen.name} en shop: no tab "${tab}" among ${tabs.join(', ')}`);
    // Opened with no stored place, the drawer sits on its anchor once it is sized.
    await strip.open({ name: 'shop', open: 'return true;', root: '.sv-build-wrap' });
    // (Sideways the frame keeps it 4 px inside the window's right edge, where it is anchored.)
    const offset = await strip.host.execute<string>(`return document.querySelector('.sv-build-wrap').style.transform`);
    if (!/^(|translate\(-?\d+px, 0px\))$/.test(offset)) faults.push(`${screen.name} en shop: opened moved down by ${offset}`);
    faults.push(...(await walk(strip, panelSteps(tabs), 'en', screen.rest)));
    await strip.host.execute(handle('closeTopPanel()'));
    for (const code of screen.languages ? supportedLocales.filter((c) => c !== 'en') : []) {
      // The old page answers too until the new one replaces it: it carries a mark the new one lacks.
      await strip.host.execute('window.__reachOldPage = true; return true;');
      await strip.host.open(`overlay.html?lang=${code}`);
      await waitFor(`the ${code} page`, async () =>
        (await strip.host.execute<boolean>(
          'return !window.__reachOldPage && document.documentElement.lang === arguments[0]',
          code,
        ))
          ? true
          : undefined,
      );
      await mounted(strip.host);
      faults.push(...(await walk(strip, LANGUAGE_STEPS, code, false)));
      await strip.host.execute(handle("closePanel('build')"));
    }
    console.log(`[reach] ${screen.name}: walked in ${Math.round((Date.now() - started) / 1000)} s`);
    return faults;
  } finally {
    running.delete(strip);
    await strip.stop();
  }
}

requireHost();

describe("every control within the player's reach", () => {
  beforeAll(() => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
  });
  afterAll(async () => {
    await Promise.all([...running].map((strip) => strip.stop()));
  });

  // One strip per screen, side by side: each has its own X server and folders.
  // SORVANE_REACH_ONLY=1366x768 walks one screen while working on it. The
  // walk in every language takes about four minutes beside a parallel load and
  // more than eight when the machine is busier still: the bound is for a hang.
  for (const screen of SCREENS.filter((s) => !process.env.SORVANE_REACH_ONLY || s.name === process.env.SORVANE_REACH_ONLY))
    it.concurrent(
      `at ${screen.name}: every panel and tab${screen.languages ? ', in every language' : ''}${screen.rest ? ', each resting unchanged' : ''}`,
      async ({ expect }) => {
        expect(await walkScreen(screen)).toEqual([]);
      },
      900_000,
    );
});
