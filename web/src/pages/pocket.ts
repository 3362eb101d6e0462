// The phone page of the game: the café as a small card (room, beans, state,
// today's focus) that a tap opens into the full game with its navigation and
// music; inside the phone host also a button that floats the café over other
// apps. The view is remembered across reloads.
import '../app/game.css';
import './pocket.css';
import { createNativeActivity } from '../core/activity/native';
import { formatNumber, translate } from '../core/i18n';
import { formatFocusTime } from '../game/rules/economy';
import { androidBridge, tellPhoneHost } from '../app/external';
import { exposeGame } from '../app/gameHooks';
import { mountGame, type GameHandle, type MountedGame } from '../app/mount';
import { panelRow } from '../app/wiring/panels';
import { pushUpdateNotify, showAndroidUpdateDock, type NotifySetting } from '../app/updater';
import { cancelAllPresses, setCatTooltipHost } from '../stage/catActor';
import { Stage } from '../stage/stage';
import { PAGE_KEYS, readPageText, writePageText } from '../core/pageStorage';
import { el, focusQuietly, make, makeButton, setAttr, setHidden, setText } from '../ui/dom';
import { pixelSvg } from '../ui/pixelText';
import type { HudState } from '../ui/hud';
import { closeTopModal, modalStack, onModalStackChange } from '../ui/modalStack';
import { createNavBar, type NavBar } from '../ui/nav';
import { cardStatus, fitScaleLimit, perfProfile, pocketStageBox, watchPowerHints } from './phoneProfile';
import { PAGE_CAFE_HEIGHT as BASE_H, PAGE_CAFE_WIDTH as BASE_W } from '../stage/scale';
import { createZoomController, type Box, type ZoomController } from './zoom';

export type PocketView = 'card' | 'full';
const OPENING_MS = 400;
const LANDSCAPE = '(orientation: landscape) and (max-height: 520px)';

/** The query's "view", else the stored one, else the card. */
export function initialPocketView(query: string, stored: string | null): PocketView {
  const asked = new URLSearchParams(query).get('view');
  if (asked === 'card' || asked === 'full') return asked;
  return stored === 'full' || stored === 'card' ? stored : 'card';
}

const readStoredView = (): string | null => readPageText(PAGE_KEYS.pocketView);

// Storage refused: the view is simply not remembered.
const storeView = (view: PocketView): void => void writePageText(PAGE_KEYS.pocketView, view);

interface StyleWatchOptions {
  full(): boolean;
  landscape(): boolean;
  changed(top: number, side: number): void;
}

/**
 * Where the café style panel takes the screen in the full view: its bottom
 * edge when it sits at the top, its right edge when it sits at the side (a
 * landscape phone), else 0; measured again whenever the panel changes size.
 */
function watchStylePanel(doc: Document, o: StyleWatchOptions): { observe(): void; measure(): void } {
  let last = { top: 0, side: 0 };
  let watched: Element | null = null;
  const measure = () => {
    const panel = doc.querySelector<HTMLElement>('.sv-style-wrap');
    const fixed = o.full() && panel?.isConnected && getComputedStyle(panel).position === 'fixed';
    const r = fixed ? panel.getBoundingClientRect() : null;
    const shown = r !== null && r.width > 0 && r.height > 0;
    const top = shown && !o.landscape() ? Math.ceil(r.bottom) : 0;
    const side = shown && o.landscape() ? Math.ceil(r.right) : 0;
    if (top === last.top && side === last.side) return;
    last = { top, side };
    o.changed(top, side);
  };
  const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(() => measure()) : null;
  return {
    observe() {
      const panel = doc.querySelector('.sv-style-wrap');
      if (panel !== watched) {
        observer?.disconnect();
        if (panel) observer?.observe(panel);
        watched = panel;
      }
      measure();
    },
    measure,
  };
}

interface Frame {
  frame: HTMLElement;
  card: HTMLElement;
  host: HTMLElement;
  beans: HTMLElement;
  state: HTMLElement;
  focus: HTMLElement;
  welcome: HTMLElement;
  open: HTMLButtonElement;
  corner: HTMLElement;
  fold: HTMLButtonElement;
}

// A café card folding down onto its base: a chevron above a flat card (12 × 12 cells: x, y, width, height).
const FOLD_ICON: [number, number, number, number][] = [
  [1, 0, 2, 1],
  [9, 0, 2, 1],
  [3, 1, 2, 1],
  [7, 1, 2, 1],
  [5, 2, 2, 1],
  [0, 6, 12, 2],
  [0, 8, 2, 4],
  [10, 8, 2, 4],
  [0, 10, 12, 2],
];

function buildFrame(doc: Document): Frame {
  const frame = make(doc, 'div', 'pk');
  const card = el(doc, 'section', { className: 'pk-card', attrs: { 'aria-label': translate('pocket.cardAria') } });
  const room = make(doc, 'div', 'pk-room');
  const host = make(doc, 'div', 'pk-host');
  room.append(host);
  const status = make(doc, 'div', 'pk-status');
  const pill = el(doc, 'span', { className: 'pk-beans', attrs: { 'aria-label': translate('pocket.beansAria') } });
  const beans = make(doc, 'span', 'pk-beans__num', '0');
  pill.append(make(doc, 'span', 'pk-beans__icon'), beans);
  const stateBox = make(doc, 'span', 'pk-state');
  stateBox.dataset.tone = 'paused';
  const state = make(doc, 'span', 'pk-state__text', translate('pocket.paused'));
  stateBox.append(make(doc, 'span', 'pk-state__dot'), state);
  const focus = make(doc, 'span', 'pk-focus', translate('pocket.today', { time: formatFocusTime(0) }));
  status.append(pill, stateBox, focus);
  const welcome = make(doc, 'p', 'pk-welcome');
  welcome.hidden = true;
  const open = makeButton(doc, 'pk-open');
  open.setAttribute('aria-label', translate('pocket.openAria'));
  card.append(room, status, welcome, open);
  const corner = make(doc, 'div', 'pk-corner');
  const fold = makeButton(doc, 'pk-done', translate('pocket.fold'));
  fold.setAttribute('aria-label', translate('pocket.foldAria'));
  fold.prepend(pixelSvg(doc, 12, 12, FOLD_ICON, 'pk-done__icon'));
  corner.append(fold);
  const hint = make(doc, 'p', 'pk-hint', translate('pocket.hint'));
  frame.append(card, corner, hint);
  return { frame, card, host, beans, state, focus, welcome, open, corner, fold };
}

/** Where the café may draw in the page, as the panels around it come and go. */
interface PocketLayout {
  view: PocketView;
  sheet: number;
  peekBottom: number;
  peekRight: number;
  styleTop: number;
  styleSide: number;
}

/** The record the pocket page's stages share. */
interface Pocket {
  doc: Document;
  f: Frame;
  nav: NavBar;
  stage: Stage;
  landscape: MediaQueryList;
  layout: PocketLayout;
  game: GameHandle | null;
  zoom: ZoomController | null;
  power: ReturnType<typeof watchPowerHints>;
  styleWatch: ReturnType<typeof watchStylePanel>;
  /** The card's last drawn state, so an unchanged HUD costs nothing. */
  lastCardKey: string;
  /** The zoom steps set aside while the style panel wants the whole café in view. */
  zoomSaved: number;
}

function refit(p: Pocket): void {
  const { layout } = p;
  const box = pocketStageBox({
    view: layout.view,
    pageW: p.doc.documentElement.clientWidth,
    winH: innerHeight,
    styleSide: layout.styleSide,
    styleTop: layout.styleTop,
    sheet: layout.sheet,
    landscape: p.landscape.matches,
    peekBottom: layout.peekBottom,
    peekRight: layout.peekRight,
  });
  p.stage.setScaleLimit((bw, bh, dpr) => fitScaleLimit(box, dpr, bw, bh));
  requestAnimationFrame(() => p.zoom?.refresh());
}

/** What the zoomed café may fill: below the peek bar and corner, above the sheet or the navigation. */
function zoomViewport(p: Pocket): Box {
  const { layout, nav } = p;
  const cornerBottom = Math.ceil(p.f.corner.getBoundingClientRect().bottom);
  const top = layout.styleTop || Math.max(layout.peekBottom, cornerBottom) || 56;
  const navTop = nav.el.offsetParent ? nav.el.getBoundingClientRect().top : innerHeight;
  const bottom = layout.sheet > 0 ? innerHeight - layout.sheet : navTop > 0 && navTop <= innerHeight ? navTop : innerHeight;
  return { left: 0, right: p.doc.documentElement.clientWidth, top, bottom: Math.max(bottom, top + 96) };
}

function applyProfile(p: Pocket): void {
  const profile = perfProfile({ view: p.layout.view, ...p.power.get() });
  p.stage.setMaxFps(profile.fps);
  p.stage.setMaxDpr(profile.maxDpr);
  p.f.frame.dataset.fps = String(profile.fps);
  p.game?.setSuspended(profile.still);
  p.game?.setMusicAllowed(p.layout.view === 'full');
}

function measurePeek(p: Pocket): void {
  const { layout, landscape, f } = p;
  const peek = p.doc.querySelector<HTMLElement>('.sv-peek');
  // The bar is fixed, so it has no offset parent: a box of its own says it is laid out.
  const shown = layout.view === 'full' && modalStack().open().length === 0 && peek !== null && peek.getClientRects().length > 0;
  const r = shown ? peek.getBoundingClientRect() : null;
  const bottom = r && !landscape.matches ? Math.ceil(r.bottom) : 0;
  const right = r && landscape.matches ? Math.ceil(r.right) : 0;
  if (bottom === layout.peekBottom && right === layout.peekRight) return;
  layout.peekBottom = bottom;
  layout.peekRight = right;
  f.frame.style.setProperty('--pk-peek-top', `${bottom}px`);
  f.frame.style.setProperty('--pk-peek-right', `${right}px`);
  refit(p);
}

/** The peek bar grows and shrinks with its lines and its fold: the café's box follows it. */
function observePeek(p: Pocket): void {
  const peek = p.doc.querySelector('.sv-peek');
  if (!peek || typeof ResizeObserver !== 'function') return;
  new ResizeObserver(() => measurePeek(p)).observe(peek);
}

// The style panel wants the whole café in view; the zoom comes back once it goes.
function zoomAside(p: Pocket, shown: boolean): void {
  const { zoom } = p;
  if (!zoom) return;
  if (shown && zoom.steps() > 0) {
    p.zoomSaved = zoom.steps();
    zoom.setSteps(0);
  } else if (!shown && p.zoomSaved > 0) {
    zoom.setSteps(p.zoomSaved);
    p.zoomSaved = 0;
  }
}

function styleChanged(p: Pocket, top: number, side: number): void {
  const { layout, f } = p;
  const shownBefore = layout.styleTop > 0 || layout.styleSide > 0;
  layout.styleTop = top;
  layout.styleSide = side;
  f.frame.classList.toggle('has-top', top > 0);
  f.frame.classList.toggle('has-side', side > 0);
  f.frame.style.setProperty('--pk-top-h', `${top}px`);
  f.frame.style.setProperty('--pk-side-w', `${side}px`);
  refit(p);
  const shown = top > 0 || side > 0;
  if (shown !== shownBefore) zoomAside(p, shown);
}

/** The build sheet, the panels and the window's size all move the café's box. */
function watchPage(p: Pocket, scrim: HTMLElement): void {
  const { doc, f, layout } = p;
  addEventListener('resize', () => refit(p));
  doc.addEventListener('sv-build-sheet', (e) => {
    const height = Math.max(0, Math.round(Number((e as CustomEvent<{ height?: number }>).detail?.height) || 0));
    layout.sheet = height;
    f.frame.classList.toggle('has-sheet', height > 0);
    f.frame.style.setProperty('--pk-sheet-h', `${height}px`);
    refit(p);
  });
  onModalStackChange(() => {
    const open = modalStack().open();
    f.frame.classList.toggle(
      'has-panel',
      open.some((entry) => panelRow(entry.id)?.floats !== true),
    );
    if (modalStack().top()?.scrim) f.host.append(scrim);
    else scrim.remove();
    refit(p);
    requestAnimationFrame(() => {
      p.styleWatch.observe();
      measurePeek(p);
    });
  });
}

function musicRule(p: Pocket, _trigger: 'boot' | 'shown'): void {
  const { game } = p;
  const music = game?.music;
  if (!music || !game) return;
  const { musicOn, musicVolume } = game.engine.save.settings;
  if (p.layout.view === 'full' && musicOn && musicVolume > 0) music.kick();
  else music.set({ unlocked: true });
}

function updateCard(p: Pocket, hud: HudState): void {
  const { f, game } = p;
  const status = cardStatus(hud);
  const receipt = game?.engine.save.pendingReceipt != null;
  const attention = game?.engine.needsFirstRun === true;
  const key = [hud.beans, status.tone, status.text, hud.todayFocusSeconds, receipt, attention].join('|');
  if (key === p.lastCardKey) return;
  p.lastCardKey = key;
  setText(f.beans, formatNumber(hud.beans));
  setAttr(f.state.parentElement!, 'data-tone', status.tone);
  setText(f.state, status.text);
  setText(f.focus, translate('pocket.today', { time: formatFocusTime(hud.todayFocusSeconds) }));
  setHidden(f.welcome, !(receipt || attention));
  setText(f.welcome, translate(receipt ? 'pocket.welcomeBack' : 'pocket.tapToOpen'));
  setAttr(f.open, 'aria-label', translate(receipt ? 'pocket.welcomeBackAria' : 'pocket.openAria'));
}

function setView(p: Pocket, view: PocketView, moveFocus = true): void {
  const { f, layout } = p;
  const booting = f.frame.classList.contains('is-booting');
  if (view === 'full' && (layout.view !== 'full' || booting)) {
    f.frame.classList.add('is-opening');
    setTimeout(() => f.frame.classList.remove('is-opening'), OPENING_MS);
  }
  layout.view = view;
  f.frame.dataset.view = view;
  setAttr(f.card, 'aria-expanded', String(view === 'full'));
  storeView(view);
  p.zoom?.setEnabled(view === 'full');
  refit(p);
  applyProfile(p);
  requestAnimationFrame(() => {
    p.styleWatch.measure();
    measurePeek(p);
  });
  p.stage.requestRender();
  if (moveFocus) focusQuietly(view === 'full' ? f.fold : f.open);
  if (view === 'full') musicRule(p, 'shown');
}

/** The frame, the float button inside the phone host, and the navigation with its scrim. */
function buildPage(doc: Document, game: () => GameHandle | null): { f: Frame; nav: NavBar; scrim: HTMLElement } {
  const f = buildFrame(doc);
  if (typeof androidBridge()?.floatCafe === 'function') {
    const float = makeButton(doc, 'pk-float', translate('pocket.float'));
    float.setAttribute('aria-label', translate('pocket.floatAria'));
    float.addEventListener('click', () => tellPhoneHost('floatCafe'));
    f.frame.append(float);
  }
  const nav = createNavBar((panel) => game()?.togglePanel(panel), doc);
  nav.el.classList.add('pk-nav');
  const scrim = make(doc, 'div', 'pk-scrim');
  scrim.addEventListener('click', () => {
    if (modalStack().top()?.scrim) closeTopModal();
  });
  f.frame.append(nav.el);
  return { f, nav, scrim };
}

async function mountPocketGame(p: Pocket, native: ReturnType<typeof createNativeActivity> | null): Promise<MountedGame> {
  const { f, nav, stage } = p;
  const mounted = await mountGame({
    stage,
    host: f.host,
    simulated: false,
    hiddenIsIdle: true,
    // In a plain browser the page, not an app, keeps the café brewing.
    phoneCopy: native !== null,
    widgetSnapshots: true,
    ...(native ? { activity: native.activity, autoFocus: true } : {}),
    music: true,
    // A phone has no hover to open the bar: it stays open while no panel is.
    peekPinned: true,
    musicButtonParent: f.corner,
    musicButtonClass: 'pk-music',
    coachTargets: { edit: () => nav.button('build'), cats: () => nav.button('codex') },
    onHud: (hud) => updateCard(p, hud),
    onRoomChanged: () => refit(p),
  });
  const game = mounted.game;
  p.game = game;
  f.corner.prepend(f.corner.querySelector('.sv-music') ?? f.fold);
  observePeek(p);
  const room = game.room;
  p.zoom = createZoomController({
    stage,
    holder: f.host,
    buttonsParent: f.frame,
    viewport: () => zoomViewport(p),
    editing: () => room.editMode,
    dragging: () => room.dragging,
    cancelDrag: () => room.cancelPlacement(),
    cancelPresses: cancelAllPresses,
    canPanInEdit: (x, y) => !room.placing && !room.pieceAtClient(x, y),
  });
  return mounted;
}

// The phone host raises its own app-update notification: it gets the choice once now, and asks
// the question in a dock card when it has an update and the player never answered.
function offerPhoneUpdates(game: GameHandle): void {
  const engine = game.engine;
  const notify: NotifySetting = {
    get: () => engine.save.settings.updateNotify,
    set: (on) => void engine.updateSettings({ updateNotify: on }),
  };
  void pushUpdateNotify(notify.get(), false);
  void showAndroidUpdateDock(notify);
}

export async function startPocket(root: HTMLElement): Promise<void> {
  const doc = root.ownerDocument;
  doc.documentElement.classList.add('pk-page');
  const phone = androidBridge() !== null;
  let game: GameHandle | null = null;
  const { f, nav, scrim } = buildPage(doc, () => game);

  const layout: PocketLayout = {
    view: initialPocketView(location.search, readStoredView()),
    sheet: 0,
    peekBottom: 0,
    peekRight: 0,
    styleTop: 0,
    styleSide: 0,
  };
  f.frame.dataset.view = layout.view;
  f.frame.classList.add('is-booting');
  root.append(f.frame);
  // The cats' tooltip stacks in the frame: in front of the café, behind a panel's dim layer and the panels.
  setCatTooltipHost(f.frame);

  const stage = await Stage.create({ parent: f.host, baseWidth: BASE_W, baseHeight: BASE_H, maxDpr: 2 });
  const early: Omit<Pocket, 'power' | 'styleWatch'> = {
    doc,
    f,
    nav,
    stage,
    landscape: matchMedia(LANDSCAPE),
    layout,
    game: null,
    zoom: null,
    lastCardKey: '',
    zoomSaved: 0,
  };
  // The two watchers call back only later, once the record is whole.
  const p = early as Pocket;
  p.power = watchPowerHints(() => applyProfile(p));
  watchPage(p, scrim);
  p.styleWatch = watchStylePanel(doc, {
    full: () => layout.view === 'full',
    landscape: () => p.landscape.matches,
    changed: (top, side) => styleChanged(p, top, side),
  });

  const native = phone
    ? createNativeActivity({
        onPause: () => p.game?.music?.set({ pageActive: false }, { immediate: true }),
        onResume: () => musicRule(p, 'shown'),
        onBack: () => p.game?.closeTopPanel() ?? false,
      })
    : null;
  f.open.addEventListener('click', () => setView(p, 'full'));
  f.fold.addEventListener('click', () => {
    p.game?.closePanel('build');
    p.game?.closePanel('style');
    setView(p, 'card');
  });

  const mounted = await mountPocketGame(p, native);
  game = mounted.game;
  setView(p, layout.view, false);
  f.frame.classList.remove('is-booting');
  game.start();
  if (phone) musicRule(p, 'boot');
  if (game.needsAttention() && layout.view === 'card') setView(p, 'full', false);
  updateCard(p, game.hud());
  tellPhoneHost('onReady', 'full');
  if (phone) offerPhoneUpdates(game);
  const sunk = getComputedStyle(doc.documentElement).getPropertyValue('--surface-sunk').trim();
  doc.querySelector('meta[name="theme-color"]')?.setAttribute('content', sunk || '#E8D29C');
  const handle = game;
  window.__sorvane = {
    pocket: true,
    stage,
    game: exposeGame(handle, mounted.hooks),
    engine: handle.engine,
    zoom: p.zoom,
    get view() {
      return layout.view;
    },
    setView: (view: PocketView, moveFocus?: boolean) => setView(p, view, moveFocus),
  };
}
