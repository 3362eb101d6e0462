// The drawer's "More" tab as the mount wires it: the settings panel over the
// engine's settings, with help, the move dialog and the new-café flow behind
// its buttons. Until the shop drawer fills the build slot, a stand-in drawer
// with only this tab does.
import type { GameEngine } from '../../game/rules/engine';
import type { SchedulerLike, StorageBackend } from '../../storage';
import type { SettingsPanelOptions } from '../../ui/settings';
import { isAndroidHost } from '../external';
import { inDesktopShell } from '../hostBridge';
import { openMoreDrawer } from '../standins/drawer';
import type { PanelSlots } from './interface';
import { wireMoving } from './moving';

export interface MoreTabOptions {
  host: HTMLElement;
  engine: GameEngine;
  scheduler: SchedulerLike;
  backend: StorageBackend;
  uiChanged: () => void;
  toggleHelp: () => void;
}

export interface MoreTab {
  /** What the settings panel is built from (the strip plays no music). */
  settings: Omit<SettingsPanelOptions, 'rows'>;
  build: NonNullable<PanelSlots['build']>;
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
    build: ({ onClose }) => openMoreDrawer({ host: o.host, onClose, settings }),
    resumeAfterReload: () => moving.resumeAfterReload(),
  };
}
