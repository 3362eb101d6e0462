// The regular cat and the seasons, driven by the activity ticks and the
// engine, with their toasts through the HUD's moment queue. The mount makes
// this once, after the interface wiring.
import type { ModalStack } from '../../ui/modalStack';
import { modalStack as pageModalStack } from '../../ui/modalStack';
import { announcements } from '../../ui/announcer';
import type { InterfaceWiring } from './interface';
import { createRegularDirector, type RegularActor, type RegularDirector, type RegularDirectorOptions } from './regular';
import { wireSeasons, type SeasonIcons, type SeasonsRuntime } from './seasons';
import type { ReadonlySave } from '../../game/save';

export interface RoomLifeOptions {
  engine: RegularDirectorOptions['engine'] & {
    touch(): void;
    on(name: 'change', handler: (save: ReadonlySave) => void): () => void;
    on(name: 'reset', handler: (save: ReadonlySave) => void): () => void;
    readonly save: ReadonlySave;
  };
  ui: Pick<InterfaceWiring, 'cheer' | 'reward' | 'say' | 'blocked' | 'coachRunning' | 'foundingWaiting' | 'refreshHud'>;
  director: { guest: string | null };
  room: RegularDirectorOptions['room'] & { setFurnitureLook(pieceId: string, lookId: string | null): void };
  actors: ReadonlyMap<string, RegularActor>;
  syncDirector: () => void;
  isSuspended: () => boolean;
  nameOf: (id: string) => string;
  host: HTMLElement;
  modals?: ModalStack;
  seasonIcons?: SeasonIcons;
}

export interface RoomLife {
  regular: RegularDirector;
  seasons: SeasonsRuntime;
  /** One activity second. */
  tick(active: boolean, nowMs: number): void;
  /** Call once the game starts, and on resuming from suspension. */
  start(): void;
  destroy(): void;
}

export function wireRoomLife(o: RoomLifeOptions): RoomLife {
  const modals = o.modals ?? pageModalStack();
  const { engine, ui } = o;
  let started = false;
  let retry: ReturnType<typeof setTimeout> | null = null;
  let dialogTimer: ReturnType<typeof setTimeout> | null = null;

  const regular = createRegularDirector({
    engine,
    director: o.director,
    room: o.room,
    actors: o.actors,
    syncDirector: o.syncDirector,
    reward: (kind) => ui.reward(kind),
    toast: (texts) => ui.cheer(texts, { key: 'regular:hello' }),
    hello: (catId) => ui.say(announcements.regular(o.nameOf(catId))),
    changed: () => ui.refreshHud(),
    isSuspended: o.isSuspended,
    isCovered: () => ui.blocked() || ui.coachRunning(),
    nameOf: o.nameOf,
  });

  const cheerOnScreen = (): boolean => o.host.querySelector('.sv-grow--cheer') !== null;
  const seasons = wireSeasons({
    engine,
    room: o.room,
    toast: (texts, t) => ui.cheer(texts, { onShow: t.onShow, say: t.say }),
    reward: (kind) => ui.reward(kind),
    say: (title) => announcements.season(title),
    icons: o.seasonIcons,
    changed: () => engine.touch(),
    canGreet: () => {
      if (!started || o.isSuspended() || ui.blocked() || modals.open().length > 0 || ui.foundingWaiting()) return false;
      if (cheerOnScreen()) {
        retry ??= setTimeout(() => {
          retry = null;
          seasons.sync();
        }, 6500);
        return false;
      }
      return true;
    },
  });

  const offs = [
    engine.on('change', () => seasons.sync()),
    engine.on('reset', () => regular.reload()),
    modals.onChange(() => {
      if (dialogTimer) clearTimeout(dialogTimer);
      dialogTimer = setTimeout(() => {
        dialogTimer = null;
        seasons.sync();
      }, 1200);
    }),
  ];

  return {
    regular,
    seasons,
    tick(active, nowMs) {
      regular.tick(active && engine.save.settings.trackingEnabled, nowMs);
      seasons.tick(nowMs);
    },
    start() {
      started = true;
      seasons.sync();
    },
    destroy() {
      for (const off of offs) off();
      if (retry) clearTimeout(retry);
      if (dialogTimer) clearTimeout(dialogTimer);
    },
  };
}
