// The hosted per-user copy of the save, where the page runs inside a
// hosted-app platform: the newer of the two cafés is played at start, and
// every change is written there too (at most every 15 s, at once when the
// page goes away). The desktop host's own files never get one.
import type { SaveData, ReadonlySave } from '../../game/save';
import { hostedSaveScheduler, openHostedSaveDoc, pickNewerSave, type HostedDocHandle } from '../../storage/hostedStore';
import type { StorageBackend } from '../../storage/backends';
import type { EventSource } from '../../storage/scheduler';

/** What the move, undo, new-café and language reloads flush after the save scheduler. */
export interface HostedCopy {
  flush(): Promise<void>;
}

export interface HostedCopyOptions {
  backend: Pick<StorageBackend, 'kind'>;
  engine: {
    readonly save: ReadonlySave;
    replaceSave(save: SaveData): void;
    on(name: 'change', handler: (save: ReadonlySave) => void): () => void;
  };
  /** The page's own save scheduler: an adopted remote café is written there at once. */
  scheduler: { request(save: ReadonlySave): void; flush(): Promise<void> };
  /** The café a move link just brought in: the player chose it, so it goes to the document, never the other way. */
  arrived?: boolean;
  /** The platform's document; the page's platform when left out. */
  open?: () => Promise<HostedDocHandle | null>;
  win?: EventSource;
  doc?: EventSource & { visibilityState?: string };
}

/**
 * Opens the user's document and keeps it in step with the engine; null where
 * there is no platform, no signed-in user, or the back end is the host's.
 */
export async function openHostedCopy(o: HostedCopyOptions): Promise<HostedCopy | null> {
  if (o.backend.kind === 'host') return null;
  const handle = await (o.open ?? (() => openHostedSaveDoc()))();
  if (!handle) return null;
  const hosted = hostedSaveScheduler(handle);
  const remote = await hosted.backend.loadRemote();
  if (remote && !o.arrived && pickNewerSave(o.engine.save, remote.save) === 'remote') {
    o.engine.replaceSave(remote.save);
    o.scheduler.request(o.engine.save);
    await o.scheduler.flush();
  }
  o.engine.on('change', (save) => hosted.scheduler.request(save));
  hosted.scheduler.attachUnload(o.win ?? window, o.doc ?? document);
  hosted.scheduler.request(o.engine.save);
  return { flush: () => hosted.scheduler.flush() };
}
