// The phone page of the game: the café as a small card (room, beans, state,
// today's focus) that a tap opens into the full game with its navigation and
// music; inside the phone host also a button that floats the café over other
// apps. The view is remembered across reloads.
import '../shell/game.css';
import './pocket.css';
import { createNativeActivity } from '../core/activity/native';
import { formatNumber, translate } from '../core/i18n';
import { formatFocusTime } from '../game/rules/economy';
import { androidBridge, tellPhoneHost } from '../shell/external';
import { mountGame, type GameHandle } from '../shell/mount';
import { pushUpdateNotify, showAndroidUpdateDock, type NotifySetting } from '../shell/updater';
import { cancelAllPresses } from '../stage/catActor';
import { Stage } from '../stage/stage';
import { el, focusQuietly, make, makeButton, setAttr, setHidden, setText } from '../ui/dom';
import type { HudState } from '../ui/hud';
import { closeTopModal, modalStack, onModalStackChange } from '../ui/modalStack';
import { createNavBar } from '../ui/nav';
import { cardStatus, fitScaleLimit, perfProfile, pocketStageBox, watchPowerHints } from './phoneProfile';
import { PREVIEW_HEIGHT as BASE_H, PREVIEW_WIDTH as BASE_W } from './preview';
import { createZoomController, type Box, type ZoomController } from './zoom';

export type PocketView = 'card' | 'full';
export const POCKET_VIEW_KEY = 'sorvane.pocketView';
const OPENING_MS = 400;
const LANDSCAPE = '(orientation: landscape) and (max-height: 520px)';

/** The query's "view", else the stored one, else the card. */
export function initialPocketView(query: string, stored: string | null): PocketView {
  const asked = new URLSearchParams(query).get('view');
  if (asked === 'card' || asked === 'full') return asked;
  return stored === 'full' || stored === 'card' ? stored : 'card';
}

function readStoredView(): string | null {
  try {
    return localStorage.getItem(POCKET_VIEW_KEY);
  } catch {
    return null;
  }
}

function storeView(view: PocketView): void {
  try {
    localStorage.setItem(POCKET_VIEW_KEY, view);
  } catch {
    // Storage refused: the view is simply not remembered.
  }
}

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
  corner.append(fold);
  const hint = make(doc, 'p', 'pk-hint', translate('pocket.hint'));
  frame.append(card, corner, hint);
  return { frame, card, host, beans, state, focus, welcome, open, corner, fold };
}

export async function startPocket(root: HTMLElement): Promise<void> {
  const doc = root.ownerDocument;
  doc.documentElement.classList.add('pk-page');
  const f = buildFrame(doc);
  const phone = androidBridge() !== null;
  if (typeof androidBridge()?.floatCafe === 'function') {
    const float = makeButton(doc, 'pk-float', translate('pocket.float'));
    float.setAttribute('aria-label', translate('pocket.floatAria'));
    float.addEventListener('click', () => tellPhoneHost('floatCafe'));
    f.frame.append(float);
  }
  let game: GameHandle | null = null;
  let zoom: ZoomController | null = null;
  const nav = createNavBar((panel) => game?.togglePanel(panel), doc);
  nav.el.classList.add('pk-nav');
  const scrim = make(doc, 'div', 'pk-scrim');
  scrim.addEventListener('click', () => {
    if (modalStack().top()?.scrim) closeTopModal();
  });
  f.frame.append(nav.el);

  const layout = {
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

  const stage = await Stage.create({ parent: f.host, baseWidth: BASE_W, baseHeight: BASE_H, maxDpr: 2 });
  const landscape = matchMedia(LANDSCAPE);
  const refit = () => {
    const box = pocketStageBox({
      view: layout.view,
      pageW: doc.documentElement.clientWidth,
      winH: innerHeight,
      styleSide: layout.styleSide,
      styleTop: layout.styleTop,
      sheet: layout.sheet,
      landscape: landscape.matches,
      peekBottom: layout.peekBottom,
      peekRight: layout.peekRight,
    });
    stage.setScaleLimit((bw, bh, dpr) => fitScaleLimit(box, dpr, bw, bh));
    requestAnimationFrame(() => zoom?.refresh());
  };
  /** What the zoomed café may fill: below the peek bar and corner, above the sheet or the navigation. */
  const viewport = (): Box => {
    const cornerBottom = Math.ceil(f.corner.getBoundingClientRect().bottom);
    const top = layout.styleTop || Math.max(layout.peekBottom, cornerBottom) || 56;
    const navTop = nav.el.offsetParent ? nav.el.getBoundingClientRect().top : innerHeight;
    const bottom = layout.sheet > 0 ? innerHeight - layout.sheet : navTop > 0 && navTop <= innerHeight ? navTop : innerHeight;
    return { left: 0, right: doc.documentElement.clientWidth, top, bottom: Math.max(bottom, top + 96) };
  };
  const power = watchPowerHints(() => applyProfile());
  const applyProfile = () => {
    const p = perfProfile({ view: layout.view, ...power.get() });
    stage.setMaxFps(p.fps);
    stage.setMaxDpr(p.maxDpr);
    f.frame.dataset.fps = String(p.fps);
    game?.setSuspended(p.still);
    game?.setMusicAllowed(layout.view === 'full');
  };
  addEventListener('resize', refit);
  doc.addEventListener('sv-build-sheet', (e) => {
    const height = Math.max(0, Math.round(Number((e as CustomEvent<{ height?: number }>).detail?.height) || 0));
    layout.sheet = height;
    f.frame.classList.toggle('has-sheet', height > 0);
    f.frame.style.setProperty('--pk-sheet-h', `${height}px`);
    refit();
  });
  onModalStackChange(() => {
    const open = modalStack().open();
    f.frame.classList.toggle(
      'has-panel',
      open.some((entry) => entry.id !== 'coach'),
    );
    if (modalStack().top()?.scrim) f.host.append(scrim);
    else scrim.remove();
    refit();
    requestAnimationFrame(() => {
      styleWatch.observe();
      measurePeek();
    });
  });
  const measurePeek = () => {
    const peek = doc.querySelector<HTMLElement>('.sv-peek');
    const shown = layout.view === 'full' && modalStack().open().length === 0 && peek?.offsetParent;
    const r = shown ? peek!.getBoundingClientRect() : null;
    const bottom = r && !landscape.matches ? Math.ceil(r.bottom) : 0;
    const right = r && landscape.matches ? Math.ceil(r.right) : 0;
    if (bottom === layout.peekBottom && right === layout.peekRight) return;
    layout.peekBottom = bottom;
    layout.peekRight = right;
    f.frame.style.setProperty('--pk-peek-top', `${bottom}px`);
    f.frame.style.setProperty('--pk-peek-right', `${right}px`);
    refit();
  };

  const styleWatch = watchStylePanel(doc, {
    full: () => layout.view === 'full',
    landscape: () => landscape.matches,
    changed: (top, side) => {
      const shownBefore = layout.styleTop > 0 || layout.styleSide > 0;
      layout.styleTop = top;
      layout.styleSide = side;
      f.frame.classList.toggle('has-top', top > 0);
      f.frame.classList.toggle('has-side', side > 0);
      f.frame.style.setProperty('--pk-top-h', `${top}px`);
      f.frame.style.setProperty('--pk-side-w', `${side}px`);
      refit();
      const shown = top > 0 || side > 0;
      if (shown !== shownBefore) zoomAside.panel(shown);
    },
  });
  // The style panel wants the whole café in view; the zoom comes back once it goes.
  const zoomAside = {
    saved: 0,
    panel(shown: boolean) {
      if (!zoom) return;
      if (shown && zoom.steps() > 0) {
        this.saved = zoom.steps();
        zoom.setSteps(0);
      } else if (!shown && this.saved > 0) {
        zoom.setSteps(this.saved);
        this.saved = 0;
      }
    },
  };

  const native = phone
    ? createNativeActivity({
        onPause: () => game?.music?.set({ pageActive: false }, { immediate: true }),
        onResume: () => musicRule('shown'),
        onBack: () => game?.closeTopPanel() ?? false,
      })
    : null;
  const musicRule = (_trigger: 'boot' | 'shown') => {
    const music = game?.music;
    if (!music || !game) return;
    const { musicOn, musicVolume } = game.engine.save.settings;
    if (layout.view === 'full' && musicOn && musicVolume > 0) music.kick();
    else music.set({ unlocked: true });
  };

  let lastKey = '';
  const updateCard = (hud: HudState) => {
    const status = cardStatus(hud);
    const receipt = game?.engine.save.pendingReceipt != null;
    const attention = game?.engine.needsFirstRun === true;
    const key = [hud.beans, status.tone, status.text, hud.todayFocusSeconds, receipt, attention].join('|');
    if (key === lastKey) return;
    lastKey = key;
    setText(f.beans, formatNumber(hud.beans));
    setAttr(f.state.parentElement!, 'data-tone', status.tone);
    setText(f.state, status.text);
    setText(f.focus, translate('pocket.today', { time: formatFocusTime(hud.todayFocusSeconds) }));
    setHidden(f.welcome, !(receipt || attention));
    setText(f.welcome, translate(receipt ? 'pocket.welcomeBack' : 'pocket.tapToOpen'));
    setAttr(f.open, 'aria-label', translate(receipt ? 'pocket.welcomeBackAria' : 'pocket.openAria'));
  };

  const setView = (view: PocketView, moveFocus = true) => {
    const booting = f.frame.classList.contains('is-booting');
    if (view === 'full' && (layout.view !== 'full' || booting)) {
      f.frame.classList.add('is-opening');
      setTimeout(() => f.frame.classList.remove('is-opening'), OPENING_MS);
    }
    layout.view = view;
    f.frame.dataset.view = view;
    setAttr(f.card, 'aria-expanded', String(view === 'full'));
    storeView(view);
    zoom?.setEnabled(view === 'full');
    refit();
    applyProfile();
    requestAnimationFrame(() => {
      styleWatch.measure();
      measurePeek();
    });
    stage.requestRender();
    if (moveFocus) focusQuietly(view === 'full' ? f.fold : f.open);
    if (view === 'full') musicRule('shown');
  };
  f.open.addEventListener('click', () => setView('full'));
  f.fold.addEventListener('click', () => {
    game?.closeBuild();
    game?.closeStyle();
    setView('card');
  });

  game = await mountGame({
    stage,
    host: f.host,
    simulated: false,
    hiddenIsIdle: true,
    phoneCopy: true,
    widgetSnapshots: true,
    ...(native ? { activity: native.activity, autoFocus: true } : {}),
    music: true,
    musicButtonParent: f.corner,
    musicButtonClass: 'pk-music',
    coachTargets: { edit: () => nav.button('build'), cats: () => nav.button('codex') },
    onHud: updateCard,
    onRoomChanged: refit,
  });
  f.corner.prepend(f.corner.querySelector('.sv-music') ?? f.fold);
  const room = game.room;
  zoom = createZoomController({
    stage,
    holder: f.host,
    buttonsParent: f.frame,
    viewport,
    editing: () => room.editMode,
    dragging: () => room.dragging,
    cancelDrag: () => room.cancelPlacement(),
    cancelPresses: cancelAllPresses,
    canPanInEdit: (x, y) => !room.placing && !room.pieceAtClient(x, y),
  });
  setView(layout.view, false);
  f.frame.classList.remove('is-booting');
  game.start();
  if (phone) musicRule('boot');
  if (game.needsAttention() && layout.view === 'card') setView('full', false);
  updateCard(game.hud());
  tellPhoneHost('onReady', 'full');
  if (phone) {
    // The phone host raises its own app-update notification: it gets the choice once now, and asks
    // the question in a dock card when it has an update and the player never answered.
    const engine = game.engine;
    const notify: NotifySetting = {
      get: () => engine.save.settings.updateNotify,
      set: (on) => void engine.updateSettings({ updateNotify: on }),
    };
    void pushUpdateNotify(notify.get(), false);
    void showAndroidUpdateDock(notify);
  }
  const sunk = getComputedStyle(doc.documentElement).getPropertyValue('--surface-sunk').trim();
  doc.querySelector('meta[name="theme-color"]')?.setAttribute('content', sunk || '#E8D29C');
  const handle = game;
  window.__sorvane = {
    pocket: true,
    stage,
    game: handle,
    engine: handle.engine,
    zoom,
    get view() {
      return layout.view;
    },
    setView,
  };
}
