// The browser page of the game: the café on a dotted play surface with music,
// chat guests and the bottom navigation; with "?tools=1" the same café sits on
// a mock desktop as the strip would, beside a tools drawer for developers.
import '../app/game.css';
import './preview.css';
import { Graphics } from 'pixi.js';
import { translate } from '../core/i18n';
import { exposeGame } from '../app/gameHooks';
import { mountGame, type GameHandle } from '../app/mount';
import { Stage } from '../stage/stage';
import { actorColours } from '../stage/catActor';
import { PAGE_CAFE_HEIGHT, PAGE_CAFE_WIDTH } from '../stage/scale';
import { el, make } from '../ui/dom';
import { ownPixels, viewportRect } from '../ui/viewportRect';
import { parseToolsFlag, POCKET_QUERY } from './boot';
import { fitScaleLimit } from './phoneProfile';
import { buildToolsDrawer, type ToolsDrawer } from './previewTools';

const HOME_PAGE = 'https://sorvane.app/';

declare global {
  interface Window {
    __sorvane?: Record<string, unknown>;
  }
}

export interface ScaleInputs {
  chosen: number | null;
  mobile: boolean;
  dpr: number;
  clientWidth: number;
}

/** The scale the page asks of the stage: the chosen one, the largest that fits a phone, or none (the default). */
export function previewScale({ chosen, mobile, dpr, clientWidth }: ScaleInputs): number | null {
  if (chosen !== null || !mobile) return chosen;
  for (const s of [4, 3]) if ((PAGE_CAFE_WIDTH * s) / dpr <= clientWidth - 16) return s;
  return 2;
}

export interface PlayRoom {
  pageW: number;
  winH: number;
  /** Height of the controls above the café (the peek bar with its menu). */
  controlsH: number;
  /** A phone's page keeps 8 px at each side (the phone scale's 16 px), a desktop's 16 px. */
  mobile?: boolean;
}

/**
 * The play page's box for the café: the page width less its sides, and the
 * window height less the space below the café (max(40 px, 8 %)), the
 * controls above it and a small margin at the top, so a grown café never
 * pushes its peek bar and menu off the top.
 */
export function playBox({ pageW, winH, controlsH, mobile = false }: PlayRoom): { w: number; h: number } {
  const below = Math.max(40, winH * 0.08);
  return { w: Math.max(1, pageW - (mobile ? 16 : 32)), h: Math.max(1, winH - below - controlsH - 8) };
}

/** The narrowest room beside the café in which the panels open there. */
export const SIDE_PANEL_MIN_W = 360;

/** The least height above the menu in which the panels open there: a wardrobe with two rows of outfits, the codex with its cards. */
export const ABOVE_PANEL_MIN_H = 280;

/** Where the play page opens its panels, and how wide a column they get. */
export type PanelPlace = { at: 'beside'; width: number } | { at: 'above' } | { at: 'over'; edge: number; width: number };

export interface PanelRoom {
  pageW: number;
  /** The café's box on the page. */
  cafe: { top: number; right: number };
  /** The top of the controls above the café (the café's top when there are none). */
  controlsTop: number;
  /** Larger text's zoom of the panels: the side column's least width counts in their own pixels. */
  textScale: number;
  mobile: boolean;
}

/**
 * Beside the café where the page has room for a panel's column there; else
 * above the menu where that leaves a panel its rows; else, when a grown café
 * fills the window both ways, over the café's side, held 8 px inside the
 * page's right edge and as tall as the café. Every panel then starts inside
 * the window, and each one's own fitting only shrinks what scrolls.
 */
export function panelPlace({ pageW, cafe, controlsTop, textScale, mobile }: PanelRoom): PanelPlace | null {
  if (mobile) return null;
  const side = Math.floor(pageW - cafe.right - 16);
  if (side >= SIDE_PANEL_MIN_W * textScale) return { at: 'beside', width: side };
  // Above the menu the panels fit their rows to the room themselves (a drawer packs tighter with Larger text):
  // over the café they would hide the menu on a page this short.
  if (controlsTop - 12 >= ABOVE_PANEL_MIN_H) return { at: 'above' };
  return { at: 'over', ...overSpot(pageW, cafe.right) };
}

/**
 * Asks the stage for the wanted scale only when it asks for another one now.
 * The asked scale is compared, not the drawn one: a window too small for the
 * café limits the drawn scale, and comparing that would ask again on every
 * resize the asking causes.
 */
function applyScale(stage: Stage, wanted: number | null): void {
  if (stage.scaleOverride !== wanted) stage.setScaleOverride(wanted);
}

function playLook(doc: Document): { desktop: HTMLElement; strip: HTMLElement } {
  const desktop = make(doc, 'div', 'pv-desktop pv-stage');
  const home = location.pathname.includes('/play') ? '../' : HOME_PAGE;
  const brand = el(doc, 'a', { className: 'pv-brand', text: 'Sorvane', attrs: { href: home } });
  brand.title = translate('preview.brandTitle');
  const strip = make(doc, 'div', 'pv-strip');
  desktop.append(brand, strip);
  doc.title = 'Sorvane';
  const themeMeta = doc.querySelector('meta[name="theme-color"]');
  const sunk = getComputedStyle(doc.documentElement).getPropertyValue('--surface-sunk').trim();
  if (themeMeta && sunk) themeMeta.setAttribute('content', sunk);
  return { desktop, strip };
}

function toolsLook(doc: Document): { desktop: HTMLElement; strip: HTMLElement } {
  const desktop = make(doc, 'div', 'pv-desktop');
  const win = make(doc, 'div', 'pv-window');
  const bar = make(doc, 'div', 'pv-window__bar');
  for (let i = 0; i < 3; i++) bar.append(make(doc, 'span', 'pv-window__dot'));
  bar.append(make(doc, 'span', 'pv-window__title', translate('preview.otherApp')));
  win.append(bar);
  for (let i = 0; i < 8; i++) win.append(make(doc, 'div', 'pv-window__line'));
  const strip = el(doc, 'div', { className: 'pv-strip', attrs: { 'data-label': translate('preview.stripLabel') } });
  desktop.append(win, make(doc, 'div', 'pv-taskbar'), strip);
  return { desktop, strip };
}

/** Keeps the café and the controls above it inside the window as the window, the café or the bar change size. */
function fitPlayPage(doc: Document, stage: Stage, strip: HTMLElement, mobile: () => boolean): void {
  const peek = strip.querySelector<HTMLElement>('.sv-peek');
  let last = '';
  let placeNow = () => {};
  const fit = () => {
    const box = playBox({
      pageW: doc.documentElement.clientWidth,
      winH: innerHeight,
      controlsH: peek?.offsetHeight ?? 0,
      mobile: mobile(),
    });
    // The bar's width follows its numbers: only a change of the box lays the stage out again.
    const key = `${box.w}x${box.h}`;
    if (key === last) return;
    last = key;
    stage.setScaleLimit((bw, bh, dpr) => fitScaleLimit(box, dpr, bw, bh));
    // The café has its new size at once (a panel hiding the bar lets it grow): the panels take their place
    // in the same frame. The strip's size observer would tell only a frame later, when the bar's observer
    // has run first, and that frame would draw a panel beside a café that no longer leaves it room.
    placeNow();
  };
  addEventListener('resize', fit);
  if (peek && typeof ResizeObserver === 'function') new ResizeObserver(fit).observe(peek);
  fit();
  placeNow = placePanels(doc, strip, mobile);
}

/**
 * Opens the panels where `panelPlace` finds them room, again whenever the
 * window, the café, the menu above it or the text size changes. The panels'
 * own sizing runs again on the window "resize" this sends. Answers the way
 * to place them now, for a change the page makes itself.
 */
function placePanels(doc: Document, strip: HTMLElement, mobile: () => boolean): () => void {
  let last = '';
  // The resize events placing sends (for the panels' own fitting) reach `place` again: those are ignored.
  let placing = false;
  const place = () => {
    if (placing) return;
    placing = true;
    try {
      placeOnce();
    } finally {
      placing = false;
    }
  };
  const placeOnce = () => {
    const cafe = strip.getBoundingClientRect();
    const nav = strip.querySelector<HTMLElement>('.sv-nav');
    const spot = panelPlace({
      pageW: doc.documentElement.clientWidth,
      cafe,
      controlsTop: Math.min(cafe.top, nav?.getBoundingClientRect().top ?? cafe.top),
      textScale: Number.parseFloat(getComputedStyle(doc.documentElement).getPropertyValue('--sv-text-scale')) || 1,
      mobile: mobile(),
    });
    const key = JSON.stringify(spot);
    if (key === last) {
      liftTallPanels(strip);
      clearMenuSoon(strip);
      return;
    }
    last = key;
    strip.classList.toggle('pv-panels-beside', spot?.at === 'beside');
    strip.classList.toggle('pv-panels-over', spot?.at === 'over');
    // The side column is kept in the above place too, for a panel too tall there (see liftTallPanels).
    const over = spot && spot.at !== 'beside' ? overSpot(doc.documentElement.clientWidth, cafe.right) : null;
    strip.style.removeProperty('--pv-side-w');
    strip.style.removeProperty('--pv-edge');
    if (spot) strip.style.setProperty('--pv-side-w', `${spot.at === 'beside' ? spot.width : over!.width}px`);
    if (over) strip.style.setProperty('--pv-edge', `${over.edge}px`);
    dispatchEvent(new Event('resize'));
    liftTallPanels(strip);
    clearMenuSoon(strip);
  };
  addEventListener('resize', place);
  if (typeof ResizeObserver === 'function') new ResizeObserver(place).observe(strip);
  new MutationObserver(place).observe(doc.documentElement, { attributes: true, attributeFilter: ['class', 'style'] });
  // A panel just opened is measured once its own fitting has run.
  // A panel that grows (a help answer opened) may reach the menu; one closed gives the menu its place back.
  const panelSizes = typeof ResizeObserver === 'function' ? new ResizeObserver(() => clearMenuSoon(strip)) : null;
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const n of change.addedNodes) if (n instanceof HTMLElement && n.matches(PANEL_WRAPS)) panelSizes?.observe(n);
      for (const n of change.removedNodes) if (n instanceof HTMLElement) panelSizes?.unobserve(n);
    }
    if (changes.some((change) => change.addedNodes.length > 0)) requestAnimationFrame(place);
    else clearMenuSoon(strip);
  }).observe(strip, { childList: true });
  place();
  return place;
}

/** Where a panel opens over the café's side: 8 px inside the page's right edge, at most the page's width less 16 px. */
function overSpot(pageW: number, cafeRight: number): { edge: number; width: number } {
  return { edge: Math.max(0, Math.floor(pageW - cafeRight - 8)), width: Math.floor(pageW - 16) };
}

/**
 * Above the menu a panel taller than the room there (the bean history, with
 * its chart and ledger) would shrink its list to a few rows and still slide
 * over the menu: it opens over the café's side instead, as tall as the café.
 * Decided afresh on every placing (a resize, another text size), each
 * panel measured where it would open above the menu.
 */
function liftTallPanels(strip: HTMLElement): void {
  const lifting = strip.style.getPropertyValue('--pv-edge') !== '' && !strip.classList.contains('pv-panels-over');
  let refit = false;
  for (const wrap of strip.querySelectorAll<HTMLElement>(`:scope > :is(${PANEL_WRAPS})`)) {
    const was = wrap.classList.contains('pv-panel-over');
    if (was) {
      // Measured in the place above the menu, fitted there by its own resize handler.
      wrap.classList.remove('pv-panel-over');
      dispatchEvent(new Event('resize'));
    }
    const lift = lifting && tooTall(wrap);
    wrap.classList.toggle('pv-panel-over', lift);
    refit ||= was || lift;
  }
  if (refit) dispatchEvent(new Event('resize'));
}

/**
 * A panel over the café's side reaches up past the menu above the café: the
 * menu moves left, clear of it, so each of its buttons stays in reach.
 */
function clearMenu(strip: HTMLElement): void {
  const nav = strip.querySelector<HTMLElement>('.sv-nav');
  if (!nav) return;
  nav.style.removeProperty('translate');
  const n = viewportRect(nav);
  let shift = 0;
  for (const wrap of strip.querySelectorAll<HTMLElement>(`:scope > :is(${PANEL_WRAPS})`)) {
    const p = viewportRect(wrap);
    if (p.width === 0 || p.left >= n.right || p.right <= n.left || p.top >= n.bottom || p.bottom <= n.top) continue;
    shift = Math.max(shift, n.right - p.left + MENU_GAP);
  }
  // Never past the page's left margin.
  shift = Math.min(shift, Math.max(0, n.left - MENU_GAP));
  if (shift > 0) nav.style.setProperty('translate', `${-shift / ownPixels(nav)}px 0`);
}

const MENU_GAP = 8;

const menuClearing = new WeakSet<HTMLElement>();

/**
 * The panels fit themselves on the frame after a resize: the menu is cleared
 * once they have, once a frame however many changes asked for it.
 */
function clearMenuSoon(strip: HTMLElement): void {
  if (menuClearing.has(strip)) return;
  menuClearing.add(strip);
  requestAnimationFrame(() => {
    menuClearing.delete(strip);
    clearMenu(strip);
  });
}

/** Whether a panel's top, less its keep-in-window nudge, lies above the page's top margin. */
function tooTall(wrap: HTMLElement): boolean {
  const nudge = wrap.style.getPropertyValue('translate');
  wrap.style.removeProperty('translate');
  const top = wrap.getBoundingClientRect().top;
  if (nudge) wrap.style.setProperty('translate', nudge);
  return top < 4;
}

/** The panels that open above the café, beside it or over its side. */
const PANEL_WRAPS = '.sv-build-wrap, .sv-codex-wrap, .sv-hist-wrap, .sv-help-wrap, .sv-style-wrap';

export async function startPreview(root: HTMLElement): Promise<void> {
  const doc = root.ownerDocument;
  const tools = parseToolsFlag(location.search, false, false);
  const mobileQuery = matchMedia(POCKET_QUERY);
  const { desktop, strip } = tools ? toolsLook(doc) : playLook(doc);
  root.append(desktop);
  const applyMobile = () => root.classList.toggle('pv-mobile', mobileQuery.matches);
  applyMobile();

  const stage = await Stage.create({ parent: strip, baseWidth: PAGE_CAFE_WIDTH, baseHeight: PAGE_CAFE_HEIGHT });
  const outlines = new Graphics();
  const view = { debug: false, chosen: null as number | null, started: false };
  let drawer: ToolsDrawer | null = null;
  let handle: GameHandle | null = null;
  const drawOutlines = () => {
    outlines.clear();
    if (view.debug && handle)
      for (const r of handle.room.opaqueRects())
        outlines.rect(r.x, r.y, r.w, r.h).stroke({ color: actorColours.rose, alpha: 0.6, width: 1 });
    stage.requestRender();
  };
  const mounted = await mountGame({
    stage,
    host: strip,
    simulated: tools,
    music: true,
    musicButtonClass: tools ? 'pv-music--tools' : undefined,
    peekPinned: !tools,
    streamMode: true,
    desktopNav: true,
    onCatsChanged: () => {
      if (view.started) drawer?.refreshCats();
    },
    onRoomChanged: drawOutlines,
  });
  handle = mounted.game;
  const game = exposeGame(mounted.game, mounted.hooks);
  stage.world.addChild(outlines);
  stage.onResize(drawOutlines);

  const rescale = () =>
    applyScale(
      stage,
      previewScale({
        chosen: view.chosen,
        mobile: mobileQuery.matches,
        dpr: stage.dpr,
        clientWidth: doc.documentElement.clientWidth,
      }),
    );
  if (tools) {
    drawer = buildToolsDrawer({
      doc,
      root,
      stage,
      game,
      strip,
      setScale: (s) => {
        view.chosen = s;
        rescale();
        stage.requestRender();
      },
      setDebug: (on) => {
        view.debug = on;
        strip.classList.toggle('is-debug', on);
        game.setDebug(on);
        drawOutlines();
      },
    });
  }
  stage.onResize(rescale);
  if (!tools) fitPlayPage(doc, stage, strip, () => mobileQuery.matches);
  mobileQuery.addEventListener('change', () => {
    applyMobile();
    rescale();
  });
  rescale();

  window.__sorvane = {
    stage,
    actors: game.actors,
    engine: game.engine,
    director: game.director,
    sim: game.sim,
    scheduler: game.scheduler,
    room: game.room,
    game,
  };
  view.started = true;
  drawer?.refreshCats();
  game.start();
}
