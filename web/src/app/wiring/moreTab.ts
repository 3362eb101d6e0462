// The drawer's "More" tab as the mount wires it: the settings panel over the
// engine's settings, with help, the move dialog and the new-café flow behind
// its buttons. The shop drawer shows it on its "More" tab.
import type { GameEngine } from '../../game/rules/engine';
import type { SchedulerLike, StorageBackend } from '../../storage';
import type { SettingsPanelOptions } from '../../ui/settings';
import { isAndroidHost } from '../external';
import { inDesktopShell } from '../hostBridge';
import { wireMoving } from './moving';
import type { Panels } from './panels';

export interface MoreTabOptions {
  engine: GameEngine;
  scheduler: SchedulerLike;
  backend: StorageBackend;
  uiChanged: () => void;
  toggleHelp: () => void;
  panels: Panels;
}

export interface MoreTab {
  /** What the settings panel is built from (the strip plays no music). */
  settings: Omit<SettingsPanelOptions, 'rows'>;
  /** After a reload that a move asked for, the move dialog says how it went. */
  resumeAfterReload(): void;
}

export function wireMoreTab(o: MoreTabOptions): MoreTab {
  const { engine } = o;
  const moving = wireMoving({
    engine,
    scheduler: o.scheduler,
    backend: o.backend,
    appShell: inDesktopShell() || isAndroidHost(),
    phone: isAndroidHost(),
    uiChanged: o.uiChanged,
    panels: o.panels,
  });
  const settings: MoreTab['settings'] = {
    get: () => engine.save.settings,
    onChange: (patch) => void engine.updateSettings(patch),
    music: false,
    onHelp: o.toggleHelp,
    onMoveCafe: (view) => void moving.openMove(view),
    onNewCafe: () => moving.openNewCafe(),
  };
  return {
    settings,
    resumeAfterReload: () => moving.resumeAfterReload(),
  };
}
