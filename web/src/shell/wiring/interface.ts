// The HUD and the panels inside the mount: the peek bar and the navigation
// bar, the receipt, calmer motion and the language change, with the panels
// and their navigation (`navigation.ts`), the first run, the tour and the
// founding toast (`onboarding.ts`) and the toasts and moments
// (`celebrations.ts`) each wired by a module of its own.
// The shop drawer, style panel, codex and receipt dialog come from their own
// modules through the panel slots; a slot left empty simply does not open.
import type { GameEngine } from '../../game/rules/engine';
import { modalStack as pageModalStack, type ModalStack } from '../../ui/modalStack';
import {
  createNavBar,
  createPeekBar,
  wireAccessibility,
  type AccessibilityWiring,
  type Announcer,
  type CueName,
  type DrawerTab,
  type FirstRunCopy,
  type HudState,
  type MomentQueue,
  type NavBar,
  type PeekBar,
  type RewardKind,
  type ToastTexts,
  calmMotionOn,
} from '../../ui';
import { prefersReducedMotion } from '../../ui/dom';
import { COMMUNITY_INVITE_URL, openExternalLink } from '../external';
import { buildHudState, type HudSources } from './hudState';
import { wireCelebrations } from './celebrations';
import { watchLanguage, type LanguageWatchOptions } from './language';
import { SHORTCUT_PANEL, wireNavigation, type PanelName, type PanelSlots } from './navigation';
import { wireOnboarding } from './onboarding';
import { wireReceipt, type ReceiptSlot } from './receipt';
import type { Closable } from './panelSlot';

export type { Closable };

export type { DrawerHandle, PanelName, PanelSlots } from './navigation';

export interface InterfaceOptions extends HudSources {
  host: HTMLElement;
  engine: GameEngine;
  feed: () => void;
  persist: () => void;
  play: (cue: CueName | 'clink') => void;
  isSuspended: () => boolean;
  uiChanged: () => void;
  onHud?: (state: HudState) => void;
  desktopNav?: boolean;
  copy?: FirstRunCopy;
  coachParent?: HTMLElement;
  coachTargets?: { beans?: () => Element | null; edit?: () => Element | null; cats?: () => Element | null };
  peekPinned?: boolean;
  phone?: boolean;
  panels?: PanelSlots;
  modals?: ModalStack;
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
  togglePanel(name: PanelName | string): void;
  closeTopPanel(): boolean;
  openBuild(tab?: DrawerTab | null): void;
  closeBuild(): void;
  buildOpen(): boolean;
  openStyle(): void;
  closeStyle(): void;
  styleOpen(): boolean;
  toggleHistory(): void;
  closeCodex(): void;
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

export function wireInterface(o: InterfaceOptions): InterfaceWiring {
  const { host, engine } = o;
  const doc = host.ownerDocument;
  const win = doc.defaultView!;
  const modals = o.modals ?? pageModalStack();
  const panels = o.panels ?? {};
  const offs: (() => void)[] = [];
  let started = false;
  // Wired below, after the panels, so its listener runs after theirs; asked before that, nothing is up.
  let receipt: ReceiptSlot | null = null;
  // `navigation` and `onboarding` are built below; the closures that use them run only later.

  const blocked = (): boolean => receipt?.open() === true || onboarding.firstRunOpen();

  // ---- HUD ----
  let nav: NavBar | null = null;
  if (o.desktopNav) nav = createNavBar((p) => navigation.select(p), doc);
  // The HUD is refreshed once after each burst of engine changes, from a
  // plain task: an animation frame asked for every second would keep the web
  // view's display clock running while the café is otherwise still.
  let hudTimer: number | null = null;
  const hud = (): HudState => {
    const state = buildHudState(engine, o);
    return { ...state, intention: a11y ? a11y.peekIntention() : state.intention };
  };
  const refreshHud = (): void => {
    const state = hud();
    peek.update(state);
    navigation.drawer()?.refresh?.();
    o.onHud?.(state);
  };
  const queueHud = (): void => {
    if (hudTimer !== null) return;
    hudTimer = win.setTimeout(() => {
      hudTimer = null;
      refreshHud();
    }, 0);
  };
  const peek = createPeekBar({
    host,
    nav: nav?.el ?? null,
    onFeed: () => o.feed(),
    onEdit: () => navigation.togglePanel('build'),
    onHistory: () => navigation.toggleHistory(),
  });

  // ---- celebrations: toasts, moments, cues, announcer ----
  const celebrations = wireCelebrations({
    host,
    engine,
    modals,
    play: o.play,
    isSuspended: o.isSuspended,
    editing: o.editing,
    phone: o.phone,
    roomCheersVisits: o.roomCheersVisits,
    catOnScreen: o.catOnScreen,
    cheerCat: o.cheerCat,
  });
  const { moments, announcer, cheer, reward } = celebrations;

  // ---- panels and navigation; first run, tour and founding toast ----
  let pokeTimer: ReturnType<typeof setTimeout> | null = null;
  const navigation = wireNavigation({
    host,
    engine,
    modals,
    panels,
    peek,
    nav,
    blocked,
    refreshHud,
    uiChanged: o.uiChanged,
    pictures: o.pictures,
    stackChanged: () => {
      onboarding.repin();
      if (pokeTimer) clearTimeout(pokeTimer);
      pokeTimer = setTimeout(() => {
        pokeTimer = null;
        moments.poke();
      }, 600);
    },
  });
  const onboarding = wireOnboarding({
    host,
    engine,
    modals,
    peek,
    nav,
    copy: o.copy,
    coachParent: o.coachParent,
    coachTargets: o.coachTargets,
    peekPinned: o.peekPinned,
    cheer,
    persist: o.persist,
    isSuspended: o.isSuspended,
    refreshHud,
    uiChanged: o.uiChanged,
    blocked,
    started: () => started,
  });
  const { closeStyle, closeHistory, closeBuild } = navigation;

  offs.push(
    engine.on('reset', () => {
      celebrations.reset();
      onboarding.resetFounding();
      closeStyle();
      onboarding.skipCoach();
      closeHistory();
      navigation.closeCodex();
      closeBuild();
      receipt?.dismiss();
      onboarding.showFirstRunIfNeeded();
      refreshHud();
    }),
  );
  offs.push(engine.on('change', () => refreshHud()));
  offs.push(engine.on('settings', () => refreshHud()));

  // ---- accessibility, shortcuts, help ----
  let a11y: AccessibilityWiring | null = null;
  a11y = wireAccessibility({
    host,
    engine,
    toast: (texts, t) =>
      cheer(texts, {
        key: t?.key,
        onShow: t?.onShow,
        say: t?.say,
      }),
    reward: (kind) => reward(kind),
    persist: o.persist,
    isSuspended: o.isSuspended,
    isBlocked: () => blocked() || onboarding.coachRunning(),
    isDialogBlocking: () => blocked() || onboarding.coachRunning(),
    onShortcut: (action) => navigation.togglePanel(SHORTCUT_PANEL[action]),
    beforeHelp: () => {
      closeHistory();
      closeStyle();
      closeBuild();
    },
    uiChanged: o.uiChanged,
    modals,
    onCommunity: o.onCommunity ?? (() => void openExternalLink(COMMUNITY_INVITE_URL)),
    version: o.version,
  });

  // ---- receipt ----
  receipt = wireReceipt({
    engine,
    modals,
    panels,
    play: o.play,
    closeBuild,
    refreshHud,
    uiChanged: o.uiChanged,
  });
  offs.push(receipt.off);

  if (o.setReducedMotion) offs.push(watchCalmMotion(win, engine, o.setReducedMotion));

  if (o.storage) offs.push(watchLanguage({ engine, ...o.storage }));

  refreshHud();

  return {
    peek,
    nav,
    moments,
    announcer,
    a11y,
    hud,
    refreshHud,
    queueHud,
    cheer,
    visitCheered: celebrations.visitCheered,
    catArrived: celebrations.catArrived,
    placed: celebrations.placed,
    reward,
    say: (text) => announcer.say(text),
    togglePanel: navigation.togglePanel,
    closeTopPanel: () => modals.closeTop(),
    openBuild: navigation.openBuild,
    closeBuild,
    buildOpen: navigation.buildOpen,
    openStyle: navigation.openStyle,
    closeStyle,
    styleOpen: navigation.styleOpen,
    toggleHistory: navigation.toggleHistory,
    closeCodex: () => {
      if (navigation.closeCodex()) o.uiChanged();
    },
    blocked,
    foundingWaiting: onboarding.foundingWaiting,
    coachRunning: onboarding.coachRunning,
    needsAttention: () => blocked() || onboarding.coachRunning(),
    start() {
      if (started) return;
      started = true;
      const first = engine.needsFirstRun;
      if (first) onboarding.showFirstRunIfNeeded();
      else engine.launch();
      a11y?.afterStart(first);
      onboarding.tryFounding();
      refreshHud();
    },
    showFirstRunIfNeeded: onboarding.showFirstRunIfNeeded,
    destroy() {
      for (const off of offs) off();
      if (hudTimer !== null) win.clearTimeout(hudTimer);
      if (pokeTimer) clearTimeout(pokeTimer);
      navigation.destroy();
      onboarding.destroy();
      a11y?.destroy();
      celebrations.destroy();
      peek.destroy();
    },
  };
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
