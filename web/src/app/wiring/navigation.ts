// Which panel is open, and the ways to open one: the navigation bar, the peek
// bar's buttons and the keyboard shortcuts. The panels' table says which
// panel closes which, which the navigation toggles by id, which key opens
// which and what choosing one on the bar closes; every change of the stack
// re-marks the navigation and the peek bar.
import type { GameEngine } from '../../game/rules/engine';
import { emptyTransactions } from '../../game/save';
import { activeNavPanel, createHistoryPanel, type NavBar, type NavPanel, type PeekBar, type ShortcutAction } from '../../ui';
import type { BuildTab } from '../../ui/shop';
import type { Closable, PanelArgs, PanelId, Panels } from './panels';

/** The open build menu as the navigation turns it. */
export interface BuildMenuPanel extends Closable {
  tab(): BuildTab;
  /** Shows the tab; null goes back to the shelf the player last stood on. */
  setTab(tab: BuildTab | null): void;
}

/** What the navigation toggles: a panel of the table, or the build menu's wardrobe or More tab by its entry. */
export type PanelName = PanelId | 'wardrobe' | 'settings';

/** The build menu's tabs with navigation entries of their own, by entry. */
const ENTRY_TABS: Partial<Record<string, BuildTab>> = { wardrobe: 'wardrobe', settings: 'more' };

/** The shortcut keys that turn the build menu to a tab of its own; the table's rows name the others. */
const TAB_SHORTCUTS: Partial<Record<ShortcutAction, PanelName>> = { wardrobe: 'wardrobe', more: 'settings' };

export interface NavigationOptions {
  host: HTMLElement;
  engine: GameEngine;
  panels: Panels;
  peek: PeekBar;
  nav: NavBar | null;
  uiChanged: () => void;
  /** Today's receipt card and this week's paper, offered by the history panel. */
  pictures?: { shareToday(): void; paper(): { label: string; note: string; onOpen: () => void } };
  /** The stack changed: the peek bar's pin may change and waiting moments may show. */
  stackChanged: () => void;
}

export interface Navigation {
  togglePanel(name: PanelName | string): void;
  select(p: NavPanel | PanelName): void;
  /** A shortcut key (help is the help dialog's own): toggles what the key's row, or its build menu tab, names. */
  shortcut(action: Exclude<ShortcutAction, 'help'>): void;
  /** Opens a panel; the open build menu only turns to the tab asked for. */
  open<Id extends PanelId>(id: Id, args?: PanelArgs<Id>): void;
  /** The build menu, while open. */
  buildMenu(): BuildMenuPanel | null;
  destroy(): void;
}

export function wireNavigation(o: NavigationOptions): Navigation {
  const { host, panels, peek, nav } = o;
  const { modals } = panels;
  panels.provide('history', ({ onClose }) => ({ close: openHistoryPanel(o, onClose) }));
  const buildMenu = (): BuildMenuPanel | null => panels.current('build') as BuildMenuPanel | null;

  function open<Id extends PanelId>(id: Id, args?: PanelArgs<Id>): void {
    const tab = id === 'build' ? (args as PanelArgs<'build'> | undefined)?.tab : null;
    if (buildMenu() && tab) return switchTab(tab);
    panels.open(id, ...([args] as [PanelArgs<Id>]));
  }

  function switchTab(tab: BuildTab | null): void {
    buildMenu()?.setTab(tab);
    markNav();
    o.uiChanged();
  }

  function togglePanel(name: PanelName | string): void {
    if (panels.row(name)?.toggled) return panels.toggle(name as PanelId);
    const tab = ENTRY_TABS[name] ?? null;
    const open = buildMenu();
    if (!open) return void panels.open('build', { tab });
    if (tab === null || open.tab() === tab) panels.close('build');
    else switchTab(tab);
  }

  function activePanel(): NavPanel | null {
    const open = buildMenu();
    const flags = { style: panels.isOpen('style'), codex: panels.isOpen('codex'), build: open !== null };
    return activeNavPanel(flags, open?.tab() ?? 'all');
  }

  /** Chooses a panel as the navigation does: what would cover it closes first, so it opens on top. */
  function select(p: NavPanel | PanelName): void {
    if (panels.held()) return;
    if (p === activePanel()) {
      togglePanel(p);
      return;
    }
    const row = panels.row(p === 'wardrobe' || p === 'settings' ? 'build' : p);
    for (const other of row?.navCloses ?? []) panels.close(other as PanelId);
    if (p === 'build' && buildMenu()) {
      switchTab(null);
      return;
    }
    togglePanel(p);
  }

  function shortcut(action: Exclude<ShortcutAction, 'help'>): void {
    const target = TAB_SHORTCUTS[action] ?? panels.shortcutPanel(action);
    if (target) select(target as PanelName);
  }

  // ---- the modal stack drives the navigation and the peek bar ----
  function markNav(): void {
    nav?.setActive(activePanel());
    peek.setNavPinned(!panels.held() && panels.pinsNav());
  }
  const offModals = modals.onChange(() => {
    markNav();
    peek.setSuppressed(panels.held() || panels.hidesPeek());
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
    shortcut,
    open,
    buildMenu,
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
      transactions: save.transactions ?? emptyTransactions(),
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
