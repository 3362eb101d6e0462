// The HUD and the panels inside the mount: the peek bar and the navigation
// bar, the receipt, calmer motion and the language change, with the panels
// and their navigation (`navigation.ts`), the first run, the tour and the
// founding toast (`onboarding.ts`) and the toasts and moments
// (`celebrations.ts`) each wired by a module of its own.
// Every panel opens and closes through `Panels` (`panels.ts`); the modules
// that build them hand it their builders, and one left out simply does not open.
import type { PointerTruth } from '../../core/pointerTruth';
import type { GameEngine } from '../../game/rules/engine';
import { modalStack as pageModalStack } from '../../ui/modalStack';
import {
  openHelpPanel,
  createNavBar,
  createPeekBar,
  wireAccessibility,
  type AccessibilityWiring,
  type Announcer,
  type CueName,
  type FirstRunCopy,
  type HudState,
  type MomentQueue,
  type NavBar,
  type NavPanel,
  type PeekBar,
  type RewardKind,
  type ToastTexts,
  calmMotionOn,
} from '../../ui';
import { prefersReducedMotion } from '../../ui/dom';
import { COMMUNITY_INVITE_URL, openExternalLink } from '../external';
import { buildHudState, type HudSources } from './hudState';
import { wireCelebrations, type Celebrations } from './celebrations';
import { watchLanguage, type LanguageWatchOptions } from './language';
import { wireNavigation, type Navigation, type PanelName } from './navigation';
import { wireOnboarding, type Onboarding } from './onboarding';
import { wireReceipt } from './receipt';
import { Panels, type PanelArgs, type PanelId } from './panels';

export type { BuildMenuPanel, PanelName } from './navigation';

export interface InterfaceOptions extends HudSources {
  host: HTMLElement;
  engine: GameEngine;
  feed: () => void;
  play: (cue: CueName | 'clink') => void;
  isSuspended: () => boolean;
  uiChanged: () => void;
  onHud?: (state: HudState) => void;
  desktopNav?: boolean;
  catchesPointer?: (x: number, y: number) => boolean;
  pointer?: PointerTruth;
  copy?: FirstRunCopy;
  coachParent?: HTMLElement;
  coachTargets?: { beans?: () => Element | null; edit?: () => Element | null; cats?: () => Element | null };
  peekPinned?: boolean;
  phone?: boolean;
  /** The page's panels; over the page's modal stack when left out. */
  panels?: Panels;
  onCommunity?: () => void;
  /** Whether the room is in edit mode (moments wait meanwhile). */
  editing?: () => boolean;
  version?: string;
  /** The page cheers new and moved-in cats in the room itself and calls `visitCheered` when the hearts land. */
  roomCheersVisits?: boolean;
  /** Whether a cat is on screen; a visit's cheer waits for its cat to walk in. */
  catOnScreen?: (catId: string) => boolean;
  /** The room's hearts over a cat; `onLand` runs when they land. */
  cheerCat?: (catId: string, hearts: number, onLand: () => void) => void;
  /** Calmer motion for the room and cats: the device's wish or the setting. */
  setReducedMotion?: (on: boolean) => void;
  /** Today's receipt card and this week's paper, offered by the history panel. */
  pictures?: { shareToday(): void; paper(): { label: string; note: string; onOpen: () => void } };
  /** With the save's scheduler and back end, a language change reloads the page once the save is written. */
  storage?: Pick<LanguageWatchOptions, 'scheduler' | 'backend' | 'hosted' | 'reload'>;
}

export interface InterfaceWiring {
  peek: PeekBar;
  nav: NavBar | null;
  moments: MomentQueue;
  announcer: Announcer;
  a11y: AccessibilityWiring;
  hud(): HudState;
  refreshHud(): void;
  /** Coalesces HUD refreshes to one per animation frame. */
  queueHud(): void;
  /** The room's hearts for a new or moved-in cat have landed: its toast takes its turn. */
  visitCheered(catId: string, kind: 'newCat' | 'movedIn'): void;
  /** A cat walked onto the stage (not when cats are placed at load). */
  catArrived(catId: string, reason: string): void;
  /** A piece placed in the room: the first piece ever bought gets its toast, any other a small cue. */
  placed(defId: string, name: string): void;
  /** Pushes a cheer toast through the moment queue. */
  cheer(
    texts: ToastTexts | (() => ToastTexts),
    o?: { key?: string; ms?: number; cue?: RewardKind; say?: string; onShow?: () => void },
  ): void;
  reward(kind: RewardKind): void;
  say(text: string): void;
  /** Every surface above the game, one row each. */
  panels: Panels;
  togglePanel(name: PanelName | string): void;
  /** A press on a navigation entry, with the navigation's rules (the codex and style take the build menu's place). */
  selectPanel(p: NavPanel): void;
  closeTopPanel(): boolean;
  /** Opens a panel; the open build menu only turns to the tab asked for. */
  openPanel<Id extends PanelId>(id: Id, args?: PanelArgs<Id>): void;
  /** False when it was not open. */
  closePanel(id: PanelId): boolean;
  panelOpen(id: PanelId): boolean;
  /** The receipt or the first-run dialog is up. */
  blocked(): boolean;
  /** The founding toast waits for its turn (the season greeting holds back meanwhile). */
  foundingWaiting(): boolean;
  coachRunning(): boolean;
  needsAttention(): boolean;
  /** First run or receipt, and what's new; call once the game starts. */
  start(): void;
  showFirstRunIfNeeded(): void;
  destroy(): void;
}

/** The record the wiring's stages share; each stage fills in its part. */
interface Wired {
  o: InterfaceOptions;
  win: Window;
  panels: Panels;
  offs: (() => void)[];
  started: boolean;
  nav: NavBar | null;
  peek: PeekBar;
  hudTimer: number | null;
  celebrations: Celebrations;
  navigation: Navigation;
  onboarding: Onboarding;
  pokeTimer: ReturnType<typeof setTimeout> | null;
  a11y: AccessibilityWiring | null;
}

const blocked = (w: Wired): boolean => w.panels.held();
const needsAttention = (w: Wired): boolean => blocked(w) || w.panels.isOpen('coach');

function hudOf(w: Wired): HudState {
  const state = buildHudState(w.o.engine, w.o);
  return { ...state, intention: w.a11y ? w.a11y.peekIntention() : state.intention };
}

function refreshHud(w: Wired): void {
  const state = hudOf(w);
  w.peek.update(state);
  w.navigation.buildMenu()?.refresh?.();
  w.o.onHud?.(state);
}

// The HUD is refreshed once after each burst of engine changes, from a
// plain task: an animation frame asked for every second would keep the web
// view's display clock running while the café is otherwise still.
function queueHud(w: Wired): void {
  if (w.hudTimer !== null) return;
  w.hudTimer = w.win.setTimeout(() => {
    w.hudTimer = null;
    refreshHud(w);
  }, 0);
}

function mountHud(w: Wired): void {
  const { o } = w;
  const doc = o.host.ownerDocument;
  if (o.desktopNav) w.nav = createNavBar((p) => w.navigation.select(p), doc);
  w.peek = createPeekBar({
    host: o.host,
    nav: w.nav?.el ?? null,
    onFeed: () => o.feed(),
    onEdit: () => w.navigation.togglePanel('build'),
    onHistory: () => w.navigation.select('history'),
    catchesPointer: o.catchesPointer,
    pointer: o.pointer,
  });
}

function mountCelebrations(w: Wired): void {
  const { o } = w;
  w.celebrations = wireCelebrations({
    host: o.host,
    engine: o.engine,
    modals: w.panels.modals,
    play: o.play,
    isSuspended: o.isSuspended,
    editing: o.editing,
    phone: o.phone,
    roomCheersVisits: o.roomCheersVisits,
    catOnScreen: o.catOnScreen,
    cheerCat: o.cheerCat,
  });
}

/** The panels and their navigation; the first run, the tour and the founding toast. */
function mountPanels(w: Wired): void {
  const { o, panels } = w;
  const { host, engine } = o;
  w.offs.push(
    panels.onChange(() => {
      refreshHud(w);
      o.uiChanged();
    }),
  );
  w.navigation = wireNavigation({
    host,
    engine,
    panels,
    peek: w.peek,
    nav: w.nav,
    uiChanged: o.uiChanged,
    pictures: o.pictures,
    stackChanged: () => {
      w.onboarding.repin();
      if (w.pokeTimer) clearTimeout(w.pokeTimer);
      w.pokeTimer = setTimeout(() => {
        w.pokeTimer = null;
        w.celebrations.moments.poke();
      }, 600);
    },
  });
  w.onboarding = wireOnboarding({
    host,
    engine,
    panels,
    peek: w.peek,
    nav: w.nav,
    copy: o.copy,
    coachParent: o.coachParent,
    coachTargets: o.coachTargets,
    pointer: o.pointer,
    peekPinned: o.peekPinned,
    cheer: w.celebrations.cheer,
    isSuspended: o.isSuspended,
    blocked: () => blocked(w),
    started: () => w.started,
  });
}

function listenToEngine(w: Wired): void {
  const { engine } = w.o;
  const { onboarding } = w;
  w.offs.push(
    engine.on('reset', () => {
      w.celebrations.reset();
      onboarding.resetFounding();
      w.panels.closeForReset();
      onboarding.showFirstRunIfNeeded();
      refreshHud(w);
    }),
  );
  w.offs.push(engine.on('change', () => refreshHud(w)));
  w.offs.push(engine.on('settings', () => refreshHud(w)));
}

/** Accessibility, shortcuts and help. */
function mountAccessibility(w: Wired): void {
  const { o, navigation, panels } = w;
  const { cheer } = w.celebrations;
  panels.provide('help', ({ onClose }) => {
    const close = openHelpPanel(o.host, {
      onClose: () => {
        close();
        onClose();
      },
      onCommunity: o.onCommunity ?? (() => void openExternalLink(COMMUNITY_INVITE_URL)),
      version: o.version,
    });
    return { close };
  });
  w.a11y = wireAccessibility({
    host: o.host,
    engine: o.engine,
    toast: (texts, t) =>
      cheer(texts, {
        key: t?.key,
        onShow: t?.onShow,
        say: t?.say,
      }),
    isSuspended: o.isSuspended,
    isBlocked: () => needsAttention(w),
    isDialogBlocking: () => needsAttention(w),
    onShortcut: (action) => {
      if (action === 'help') return panels.toggle('help');
      panels.close('help');
      navigation.shortcut(action);
    },
    modals: panels.modals,
    blocksShortcuts: (id) => panels.row(id)?.blocksShortcuts === true,
    version: o.version,
  });
}

// Wired after the panels, so its listener runs after theirs.
function mountReceipt(w: Wired): void {
  w.offs.push(wireReceipt({ engine: w.o.engine, panels: w.panels, play: w.o.play }));
}

function start(w: Wired): void {
  if (w.started) return;
  w.started = true;
  const { engine } = w.o;
  const first = engine.needsFirstRun;
  if (first) w.onboarding.showFirstRunIfNeeded();
  else engine.launch();
  w.a11y?.afterStart(first);
  w.onboarding.tryFounding();
  // A page that keeps the bar open shows it from the start, not only after the first panel.
  w.onboarding.repin();
  refreshHud(w);
}

function destroy(w: Wired): void {
  for (const off of w.offs) off();
  if (w.hudTimer !== null) w.win.clearTimeout(w.hudTimer);
  if (w.pokeTimer) clearTimeout(w.pokeTimer);
  w.navigation.destroy();
  w.onboarding.destroy();
  w.a11y?.destroy();
  w.celebrations.destroy();
  w.peek.destroy();
}

function interfaceHandle(w: Wired): InterfaceWiring {
  const { navigation, onboarding, celebrations, panels } = w;
  const { announcer } = celebrations;
  return {
    peek: w.peek,
    nav: w.nav,
    moments: celebrations.moments,
    announcer,
    a11y: w.a11y!,
    hud: () => hudOf(w),
    refreshHud: () => refreshHud(w),
    queueHud: () => queueHud(w),
    cheer: celebrations.cheer,
    visitCheered: celebrations.visitCheered,
    catArrived: celebrations.catArrived,
    placed: celebrations.placed,
    reward: celebrations.reward,
    say: (text) => announcer.say(text),
    panels,
    togglePanel: navigation.togglePanel,
    selectPanel: navigation.select,
    closeTopPanel: () => panels.modals.closeTop(),
    openPanel: navigation.open,
    closePanel: (id) => panels.close(id),
    panelOpen: (id) => panels.isOpen(id),
    blocked: () => blocked(w),
    foundingWaiting: onboarding.foundingWaiting,
    coachRunning: () => panels.isOpen('coach'),
    needsAttention: () => needsAttention(w),
    start: () => start(w),
    showFirstRunIfNeeded: onboarding.showFirstRunIfNeeded,
    destroy: () => destroy(w),
  };
}

export function wireInterface(o: InterfaceOptions): InterfaceWiring {
  // The stages below fill in the rest before anything can call back.
  const early: Omit<Wired, 'peek' | 'celebrations' | 'navigation' | 'onboarding'> = {
    o,
    win: o.host.ownerDocument.defaultView!,
    panels: o.panels ?? new Panels(pageModalStack()),
    offs: [],
    started: false,
    nav: null,
    hudTimer: null,
    pokeTimer: null,
    a11y: null,
  };
  const w = early as Wired;
  mountHud(w);
  mountCelebrations(w);
  mountPanels(w);
  listenToEngine(w);
  mountAccessibility(w);
  mountReceipt(w);
  if (o.setReducedMotion) w.offs.push(watchCalmMotion(w.win, o.engine, o.setReducedMotion));
  if (o.storage) w.offs.push(watchLanguage({ engine: o.engine, ...o.storage }));
  refreshHud(w);
  return interfaceHandle(w);
}

/** Calmer motion for the room: the system's reduced-motion wish or the player's setting, kept current. */
function watchCalmMotion(win: Window, engine: GameEngine, set: (on: boolean) => void): () => void {
  const apply = (): void => set(calmMotionOn(prefersReducedMotion(win), engine.save.settings));
  apply();
  const offs = [engine.on('settings', apply), engine.on('reset', apply)];
  let query: MediaQueryList | null = null;
  try {
    query = win.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
  } catch {
    query = null;
  }
  query?.addEventListener?.('change', apply);
  return () => {
    for (const off of offs) off();
    query?.removeEventListener?.('change', apply);
  };
}
