// Which panel is open, and the ways to open one: the navigation bar, the peek
// bar's buttons and the keyboard shortcuts. One slot per panel on the modal
// stack; the rules for which panels close which live here, and every change
// of the stack re-marks the navigation and the peek bar.
import type { GameEngine } from '../../game/rules/engine';
import type { ModalStack } from '../../ui/modalStack';
import {
  activeNavPanel,
  createHistoryPanel,
  type DrawerTab,
  type NavBar,
  type NavPanel,
  type PeekBar,
  type ShortcutAction,
} from '../../ui';
import type { PendingReceipt } from '../../game/save';
import { PanelSlot, type Closable } from './panelSlot';

export interface DrawerHandle extends Closable {
  tab(): DrawerTab;
  setTab(tab: DrawerTab | null): void;
  /** The drawer's own back step; true when it handled it. */
  back?(): boolean;
}

/** Where the panels built by other modules come from; a slot left empty simply does not open. */
export interface PanelSlots {
  build?: (o: { tab: DrawerTab | null; onClose: () => void }) => DrawerHandle;
  style?: (o: { onClose: () => void }) => Closable;
  codex?: (o: { onClose: () => void }) => Closable;
  receipt?: (o: { receipt: PendingReceipt; onCollect: () => void; onClose: () => void }) => Closable;
}

export type PanelName = 'codex' | 'history' | 'style' | 'wardrobe' | 'settings' | 'build';

/** Open panels that keep the navigation bar pinned out. */
const NAV_PINNING: readonly string[] = ['build', 'codex', 'history', 'style', 'help'];

/** The panel each keyboard shortcut toggles (help is the help dialog's own). */
export const SHORTCUT_PANEL: Record<Exclude<ShortcutAction, 'help'>, PanelName> = {
  shop: 'build',
  cats: 'codex',
  wardrobe: 'wardrobe',
  history: 'history',
  more: 'settings',
};

export interface NavigationOptions {
  host: HTMLElement;
  engine: GameEngine;
  modals: ModalStack;
  panels: PanelSlots;
  peek: PeekBar;
  nav: NavBar | null;
  /** A receipt or the first run is up: no panel opens. */
  blocked: () => boolean;
  refreshHud: () => void;
  uiChanged: () => void;
  /** Today's receipt card and this week's paper, offered by the history panel. */
  pictures?: { shareToday(): void; paper(): { label: string; note: string; onOpen: () => void } };
  /** The stack changed: the peek bar's pin may change and waiting moments may show. */
  stackChanged: () => void;
}

export interface Navigation {
  togglePanel(name: PanelName | string): void;
  select(p: NavPanel): void;
  openBuild(tab?: DrawerTab | null): void;
  closeBuild(): void;
  buildOpen(): boolean;
  /** The shop drawer, while open. */
  drawer(): DrawerHandle | null;
  openStyle(): void;
  closeStyle(): void;
  styleOpen(): boolean;
  toggleHistory(): void;
  closeHistory(): void;
  /** False when the codex was not open. */
  closeCodex(): boolean;
  destroy(): void;
}

export function wireNavigation(o: NavigationOptions): Navigation {
  const { host, modals, panels, peek, nav, blocked } = o;
  const closedByPanel = (): void => o.uiChanged();
  const styleSlot = new PanelSlot<Closable>({ id: 'style', modals, closedByPanel });
  const codexSlot = new PanelSlot<Closable>({ id: 'codex', modals, scrim: true, closedByPanel });
  const historySlot = new PanelSlot<Closable>({ id: 'history', modals, scrim: true, closedByPanel });
  const buildSlot = new PanelSlot<DrawerHandle>({ id: 'build', modals, back: (drawer) => drawer.back?.() === true });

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
  function closeCodex(): boolean {
    return codexSlot.close();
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
    historySlot.show((onClose) => ({ close: openHistoryPanel(o, onClose) }));
    o.uiChanged();
  }
  function closeBuild(): void {
    if (!buildSlot.isOpen) return;
    closeCodex();
    buildSlot.close();
    o.refreshHud();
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
    o.refreshHud();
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

  function select(p: NavPanel): void {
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

  // ---- the modal stack drives the navigation and the peek bar ----
  function markNav(): void {
    nav?.setActive(activePanel());
    const open = modals.open().map((e) => e.id);
    peek.setNavPinned(!blocked() && open.some((id) => NAV_PINNING.includes(id)));
  }
  const offModals = modals.onChange(() => {
    markNav();
    peek.setSuppressed(blocked() || buildSlot.isOpen);
    o.stackChanged();
  });
  // Panels built by other modules change their own tabs; a structural change
  // under the host re-marks the navigation and tells the page.
  const offHostChanges = watchStructure(host, () => {
    markNav();
    o.uiChanged();
  });

  return {
    togglePanel,
    select,
    openBuild,
    closeBuild,
    buildOpen: () => buildSlot.isOpen,
    drawer: () => buildSlot.current,
    openStyle,
    closeStyle,
    styleOpen: () => styleSlot.isOpen,
    toggleHistory,
    closeHistory,
    closeCodex,
    destroy() {
      offModals();
      offHostChanges();
    },
  };
}

/** The bean history over the save's ledger, with today's card and the paper when the page offers pictures. */
function openHistoryPanel({ host, engine, pictures }: NavigationOptions, onClose: () => void): () => void {
  const save = engine.save;
  return createHistoryPanel(
    host,
    {
      transactions: save.transactions ?? { hourly: [], daily: [], entries: [], lifetimeSpent: 0, lifetimeRefunded: 0 },
      lifetimeBeansEarned: save.lifetime.beansEarned,
    },
    {
      now: () => engine.now(),
      onShare: pictures ? () => pictures.shareToday() : undefined,
      paper: pictures?.paper(),
      onClose,
    },
  );
}

/** Calls `changed` once a frame at most while elements come and go under `host`; answers the way to stop. */
function watchStructure(host: HTMLElement, changed: () => void): () => void {
  const win = host.ownerDocument.defaultView!;
  let frame = 0;
  const observer =
    typeof win.MutationObserver === 'function'
      ? new win.MutationObserver(() => {
          if (frame) return;
          frame = win.requestAnimationFrame(() => {
            frame = 0;
            changed();
          });
        })
      : null;
  observer?.observe(host, { childList: true, subtree: true });
  return () => {
    observer?.disconnect();
    if (frame) win.cancelAnimationFrame(frame);
  };
}
