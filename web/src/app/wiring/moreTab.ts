// The build menu's "More" tab as the mount wires it: the settings panel over the
// engine's settings, with help, the move dialog and the new-café flow behind
// its buttons. The build menu shows it on its "More" tab.
import type { GameEngine } from '../../game/rules/engine';
import type { MoveArrival } from '../../game/persistence/moving';
import type { MoveBackup, SchedulerLike, StorageBackend } from '../../storage';
import type { SettingsPanelOptions } from '../../ui/settings';
import { isAndroidHost } from '../external';
import { inDesktopShell } from '../hostBridge';
import { wireMoving } from './moving';
import { wireNewHome, type NewHome } from './newHome';
import type { Panels } from './panels';

export interface MoreTabOptions {
  engine: GameEngine;
  scheduler: SchedulerLike;
  backend: StorageBackend;
  /** The hosted per-user copy, flushed after the scheduler before a reload. */
  hosted: { flush(): Promise<void> } | null;
  backup: MoveBackup;
  /** The page plays music: the Music switch and its volume are offered. */
  music: boolean;
  uiChanged: () => void;
  toggleHelp: () => void;
  panels: Panels;
}

export interface MoreTab {
  /** What the settings panel is built from. */
  settings: Omit<SettingsPanelOptions, 'rows'>;
  /** After start, the move dialog says how a move went, or takes up a move link. */
  resumeAfterStart(arrival: MoveArrival): void;
  /** The offer to take the café to its new web address. */
  newHome: NewHome;
}

export function wireMoreTab(o: MoreTabOptions): MoreTab {
  const { engine } = o;
  const appShell = inDesktopShell() || isAndroidHost();
  const moving = wireMoving({
    engine,
    scheduler: o.scheduler,
    backend: o.backend,
    hosted: o.hosted,
    backup: o.backup,
    appShell,
    phone: isAndroidHost(),
    uiChanged: o.uiChanged,
    panels: o.panels,
  });
  const newHome = wireNewHome({ engine, scheduler: o.scheduler, appShell });
  const settings: MoreTab['settings'] = {
    get: () => engine.save.settings,
    onChange: (patch) => void engine.updateSettings(patch),
    music: o.music,
    onHelp: o.toggleHelp,
    onMoveCafe: (view) => void moving.openMove(view),
    ...(newHome.go ? { onNewHome: newHome.go } : {}),
    onNewCafe: () => moving.openNewCafe(),
  };
  return {
    settings,
    resumeAfterStart: (arrival) => moving.resumeAfterStart(arrival),
    newHome,
  };
}
