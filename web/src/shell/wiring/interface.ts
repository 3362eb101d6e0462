// The HUD and the panels inside the mount: one set of rules for which panel
// may open while which dialog is up, which panels close others, what each
// puts on the modal stack, how the navigation toggles them, and how the first
// run, the tour, the receipt, the moments and the language change are driven.
// The shop drawer, style panel, codex and receipt dialog come from their own
// modules through the slots below; a slot left empty simply does not open.
import { translate } from '../../core/i18n';
import { foundingToast, foundingUnseen, markFoundingSeen } from '../../game/rules/achievements';
import type { GameEngine } from '../../game/rules/engine';
import type { PendingReceipt } from '../../game/save';
import { modalStack as pageModalStack, type ModalStack } from '../../ui/modalStack';
import {
  announcements,
  createHistoryPanel,
  createNavBar,
  createPeekBar,
  activeNavPanel,
  showFirstRun,
  startCoachMarks,
  wireAccessibility,
  type AccessibilityWiring,
  type Announcer,
  type CoachStep,
  type CueName,
  type DrawerTab,
  type FirstRunCopy,
  type HudState,
  type MomentQueue,
  type NavBar,
  type NavPanel,
  type PeekBar,
  type RewardKind,
  type ShortcutAction,
  type ToastTexts,
  calmMotionOn,
} from '../../ui';
import { prefersReducedMotion } from '../../ui/dom';
import { COMMUNITY_INVITE_URL, openExternalLink } from '../external';
import { buildHudState, type HudSources } from './hudState';
import { wireCelebrations } from './celebrations';
import { watchLanguage, type LanguageWatchOptions } from './language';
import { PanelSlot, type Closable } from './panelSlot';

export type { Closable };

export interface DrawerHandle extends Closable {
  tab(): DrawerTab;
  setTab(tab: DrawerTab | null): void;
  /** The drawer's own back step; true when it handled it. */
  back?(): boolean;
}

export interface PanelSlots {
  build?: (o: { tab: DrawerTab | null; onClose: () => void }) => DrawerHandle;
  style?: (o: { onClose: () => void }) => Closable;
  codex?: (o: { onClose: () => void }) => Closable;
  receipt?: (o: { receipt: PendingReceipt; onCollect: () => void; onClose: () => void }) => Closable;
}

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

export type PanelName = 'codex' | 'history' | 'style' | 'wardrobe' | 'settings' | 'build';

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
  codexOpen(): boolean;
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

const NAV_PINNING: readonly string[] = ['build', 'codex', 'history', 'style', 'help'];

export function wireInterface(o: InterfaceOptions): InterfaceWiring {
  const { host, engine } = o;
  const doc = host.ownerDocument;
  const win = doc.defaultView!;
  const modals = o.modals ?? pageModalStack();
  const panels = o.panels ?? {};
  const offs: (() => void)[] = [];

  // ---- open state: one slot per panel ----
  const closedByPanel = (): void => o.uiChanged();
  const styleSlot = new PanelSlot<Closable>({ id: 'style', modals, closedByPanel });
  const codexSlot = new PanelSlot<Closable>({ id: 'codex', modals, scrim: true, closedByPanel });
  const historySlot = new PanelSlot<Closable>({ id: 'history', modals, scrim: true, closedByPanel });
  const buildSlot = new PanelSlot<DrawerHandle>({ id: 'build', modals, back: (drawer) => drawer.back?.() === true });
  let receipt: Closable | null = null;
  let removeReceipt: (() => void) | null = null;
  let firstRun: (() => void) | null = null;
  let removeFirstRun: (() => void) | null = null;
  let coach: { skip(): void } | null = null;
  let removeCoach: (() => void) | null = null;
  let started = false;

  const blocked = (): boolean => receipt !== null || firstRun !== null;

  // ---- HUD ----
  let nav: NavBar | null = null;
  if (o.desktopNav) nav = createNavBar((p) => navSelect(p), doc);
  let hudFrame = 0;
  const hud = (): HudState => {
    const state = buildHudState(engine, o);
    return { ...state, intention: a11y ? a11y.peekIntention() : state.intention };
  };
  const refreshHud = (): void => {
    const state = hud();
    peek.update(state);
    buildSlot.current?.refresh?.();
    o.onHud?.(state);
  };
  const queueHud = (): void => {
    if (hudFrame) return;
    hudFrame = win.requestAnimationFrame(() => {
      hudFrame = 0;
      refreshHud();
    });
  };
  const peek = createPeekBar({
    host,
    nav: nav?.el ?? null,
    onFeed: () => o.feed(),
    onEdit: () => togglePanel('build'),
    onHistory: () => toggleHistory(),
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

  offs.push(
    engine.on('reset', () => {
      celebrations.reset();
      foundingQueued = false;
      closeStyle();
      coach?.skip();
      closeHistory();
      closeCodex();
      closeBuild();
      if (receipt) {
        const r = receipt;
        receipt = null;
        r.close();
        removeReceipt?.();
        removeReceipt = null;
      }
      showFirstRunIfNeeded();
      refreshHud();
    }),
  );
  offs.push(engine.on('change', () => refreshHud()));
  offs.push(engine.on('settings', () => refreshHud()));

  // ---- accessibility, shortcuts, help ----
  const shortcutPanel: Record<Exclude<ShortcutAction, 'help'>, PanelName> = {
    shop: 'build',
    cats: 'codex',
    wardrobe: 'wardrobe',
    history: 'history',
    more: 'settings',
  };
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
    isBlocked: () => blocked() || coach !== null,
    isDialogBlocking: () => blocked() || coach !== null,
    onShortcut: (action) => togglePanel(shortcutPanel[action]),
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

  // ---- panels ----
  function closeStyle(): void {
    styleSlot.close();
  }
  function openStyle(): void {
    if (styleSlot.close()) return o.uiChanged();
    const build = panels.style;
    if (blocked() || !build) return;
    closeBuild();
    styleSlot.show((onClose) => build({ onClose }));
    o.uiChanged();
  }
  function closeCodex(): void {
    codexSlot.close();
  }
  function toggleCodex(): void {
    if (codexSlot.close()) return o.uiChanged();
    const build = panels.codex;
    if (blocked() || !build) return;
    codexSlot.show((onClose) => build({ onClose }));
    o.uiChanged();
  }
  function closeHistory(): void {
    historySlot.close();
  }
  function toggleHistory(): void {
    if (historySlot.close()) return o.uiChanged();
    if (blocked()) return;
    const save = engine.save;
    historySlot.show((onClose) => ({
      close: createHistoryPanel(
        host,
        {
          transactions: save.transactions ?? { hourly: [], daily: [], entries: [], lifetimeSpent: 0, lifetimeRefunded: 0 },
          lifetimeBeansEarned: save.lifetime.beansEarned,
        },
        {
          now: () => engine.now(),
          onShare: o.pictures ? () => o.pictures?.shareToday() : undefined,
          paper: o.pictures?.paper(),
          onClose,
        },
      ),
    }));
    o.uiChanged();
  }
  function closeBuild(): void {
    if (!buildSlot.isOpen) return;
    closeCodex();
    buildSlot.close();
    refreshHud();
    o.uiChanged();
  }
  function openBuild(tab: DrawerTab | null = null): void {
    if (buildSlot.isOpen) {
      if (tab) switchTab(tab);
      return;
    }
    const build = panels.build;
    if (blocked() || !build) return;
    closeHistory();
    closeStyle();
    buildSlot.show(() => build({ tab, onClose: () => closeBuild() }));
    refreshHud();
    o.uiChanged();
  }

  function switchTab(tab: DrawerTab): void {
    buildSlot.current?.setTab(tab);
    markNav();
    o.uiChanged();
  }

  function togglePanel(name: PanelName | string): void {
    if (name === 'codex') return toggleCodex();
    if (name === 'history') return toggleHistory();
    if (name === 'style') return openStyle();
    const tab: DrawerTab | null = name === 'wardrobe' || name === 'settings' ? name : null;
    const drawer = buildSlot.current;
    if (drawer) {
      if (tab === null || drawer.tab() === tab) closeBuild();
      else switchTab(tab);
      return;
    }
    openBuild(tab);
  }

  function activePanel(): NavPanel | null {
    const drawer = buildSlot.current;
    return activeNavPanel({ style: styleSlot.isOpen, codex: codexSlot.isOpen, build: drawer !== null }, drawer?.tab() ?? 'shop');
  }

  function navSelect(p: NavPanel): void {
    if (blocked()) return;
    if (p === activePanel()) {
      togglePanel(p);
      return;
    }
    if (p !== 'codex') closeCodex();
    if (p !== 'style') closeStyle();
    closeHistory();
    if (p === 'codex' || p === 'style') closeBuild();
    if (p === 'build' && buildSlot.isOpen) {
      switchTab('shop');
      return;
    }
    togglePanel(p);
  }

  // ---- receipt ----
  offs.push(
    engine.on('receipt', (r) => {
      if (receipt) {
        const old = receipt;
        receipt = null;
        old.close();
        removeReceipt?.();
      }
      closeBuild();
      o.play('clink');
      if (!panels.receipt) return;
      let collected = false;
      const collect = (): void => {
        if (collected) return;
        collected = true;
        engine.collect();
        receipt = null;
        removeReceipt?.();
        removeReceipt = null;
        refreshHud();
        o.uiChanged();
      };
      receipt = panels.receipt({
        receipt: r,
        onCollect: collect,
        onClose: () => {
          receipt = null;
          removeReceipt?.();
          removeReceipt = null;
          o.uiChanged();
        },
      });
      removeReceipt = modals.push({
        id: 'receipt',
        close: () => {
          const shown = receipt;
          collect();
          shown?.close();
        },
      });
      refreshHud();
      o.uiChanged();
    }),
  );

  // ---- first run and the tour ----
  function acknowledge(): void {
    if (!firstRun) return;
    firstRun = null;
    removeFirstRun?.();
    removeFirstRun = null;
    engine.acknowledgeFirstRun();
    refreshHud();
    o.uiChanged();
    startCoach();
  }
  function showFirstRunIfNeeded(): void {
    if (!engine.needsFirstRun) {
      if (firstRun) {
        const close = firstRun;
        firstRun = null;
        close();
        removeFirstRun?.();
        removeFirstRun = null;
      }
      return;
    }
    if (firstRun) return;
    firstRun = showFirstRun(host, acknowledge, { copy: o.copy ?? 'desktop' });
    removeFirstRun = modals.push({
      id: 'firstrun',
      close: () => {
        const close = firstRun;
        acknowledge();
        close?.();
      },
    });
    refreshHud();
    o.uiChanged();
  }
  function coachSteps(): CoachStep[] {
    const t = o.coachTargets ?? {};
    const editButton = (): Element | null => peek.el.querySelector('.sv-peek__btn--edit');
    const beans: CoachStep = {
      text: translate('coachMarks.beans'),
      target: t.beans ?? (() => peek.el.querySelector('.sv-pill')),
    };
    const edit: CoachStep = {
      text: translate('coachMarks.edit'),
      target: t.edit ?? (nav ? () => nav!.button('build') : editButton),
    };
    const catsTarget = t.cats ?? (nav ? () => nav!.button('codex') : undefined);
    const cats: CoachStep = catsTarget
      ? { text: translate('coachMarks.cats'), target: catsTarget }
      : { text: translate('coachMarks.catsInShop'), target: editButton };
    return [beans, edit, cats];
  }
  function startCoach(): void {
    if (coach) return;
    peek.setPinned(true);
    let ended = false;
    const tour = startCoachMarks(o.coachParent ?? host, coachSteps(), () => {
      ended = true;
      coach = null;
      removeCoach?.();
      removeCoach = null;
      recomputePin();
      o.uiChanged();
    });
    if (ended) return;
    coach = tour;
    removeCoach = modals.push({ id: 'coach', close: () => tour.skip() });
    o.uiChanged();
  }
  function recomputePin(): void {
    peek.setPinned(coach !== null || (o.peekPinned === true && modals.open().length === 0));
  }

  // ---- the modal stack drives the navigation, the pins and the queue ----
  let pokeTimer: ReturnType<typeof setTimeout> | null = null;
  function markNav(): void {
    nav?.setActive(activePanel());
    const open = modals.open().map((e) => e.id);
    peek.setNavPinned(!blocked() && open.some((id) => NAV_PINNING.includes(id)));
  }
  const onModals = (): void => {
    nav?.setActive(activePanel());
    const open = modals.open().map((e) => e.id);
    peek.setSuppressed(blocked() || buildSlot.isOpen);
    peek.setNavPinned(!blocked() && open.some((id) => NAV_PINNING.includes(id)));
    recomputePin();
    if (pokeTimer) clearTimeout(pokeTimer);
    pokeTimer = setTimeout(() => {
      pokeTimer = null;
      moments.poke();
    }, 600);
  };
  offs.push(modals.onChange(onModals));
  // Panels built by other modules change their own tabs; a structural change
  // under the host re-marks the navigation and tells the page.
  let domFrame = 0;
  const observer =
    typeof win.MutationObserver === 'function'
      ? new win.MutationObserver(() => {
          if (domFrame) return;
          domFrame = win.requestAnimationFrame(() => {
            domFrame = 0;
            markNav();
            o.uiChanged();
          });
        })
      : null;
  observer?.observe(host, { childList: true, subtree: true });

  // ---- the founding gift's toast ----
  let foundingQueued = false;
  let foundingTimer: ReturnType<typeof setTimeout> | null = null;
  const tryFounding = (): void => {
    if (!started || foundingQueued || o.isSuspended() || blocked() || modals.open().length > 0) return;
    if (!foundingUnseen(engine.save)) return;
    foundingQueued = true;
    cheer(
      { head: foundingToast.head, title: foundingToast.title, blurb: foundingToast.blurb },
      {
        key: 'founding',
        cue: 'founding',
        say: announcements.founding(),
        onShow: () => {
          foundingQueued = false;
          markFoundingSeen(engine.save);
          o.persist();
        },
      },
    );
  };
  offs.push(
    modals.onChange(() => {
      if (foundingTimer) clearTimeout(foundingTimer);
      foundingTimer = setTimeout(() => {
        foundingTimer = null;
        tryFounding();
      }, 800);
    }),
  );

  // ---- calmer motion for the room ----
  let motionQuery: MediaQueryList | null = null;
  const applyMotion = (): void => o.setReducedMotion?.(calmMotionOn(prefersReducedMotion(win), engine.save.settings));
  if (o.setReducedMotion) {
    applyMotion();
    offs.push(engine.on('settings', applyMotion), engine.on('reset', applyMotion));
    try {
      motionQuery = win.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
    } catch {
      motionQuery = null;
    }
    motionQuery?.addEventListener?.('change', applyMotion);
  }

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
    togglePanel,
    closeTopPanel: () => modals.closeTop(),
    openBuild,
    closeBuild,
    buildOpen: () => buildSlot.isOpen,
    openStyle,
    closeStyle,
    styleOpen: () => styleSlot.isOpen,
    toggleHistory,
    closeCodex: () => {
      if (!codexSlot.isOpen) return;
      closeCodex();
      o.uiChanged();
    },
    codexOpen: () => codexSlot.isOpen,
    blocked,
    foundingWaiting: () => foundingQueued,
    coachRunning: () => coach !== null,
    needsAttention: () => blocked() || coach !== null,
    start() {
      if (started) return;
      started = true;
      const first = engine.needsFirstRun;
      if (first) showFirstRunIfNeeded();
      else engine.launch();
      a11y?.afterStart(first);
      tryFounding();
      refreshHud();
    },
    showFirstRunIfNeeded,
    destroy() {
      for (const off of offs) off();
      if (hudFrame) win.cancelAnimationFrame(hudFrame);
      if (pokeTimer) clearTimeout(pokeTimer);
      if (foundingTimer) clearTimeout(foundingTimer);
      observer?.disconnect();
      if (domFrame) win.cancelAnimationFrame(domFrame);
      motionQuery?.removeEventListener?.('change', applyMotion);
      a11y?.destroy();
      celebrations.destroy();
      peek.destroy();
    },
  };
}
