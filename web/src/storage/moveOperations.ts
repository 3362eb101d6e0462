// Replacing the running café with an arriving one, and putting the replaced
// one back: the operations the move and new-café dialogs are given.
import type { SaveData, ReadonlySave } from '../game/save';
import type { StorageBackend } from './backends';
import type { CafeCodeResult } from '../game/persistence/cafeCode';
import type { CafeBackup } from '../game/persistence/newCafe';
import { setMoveNote, type MoveNote } from './moveBackup';
import type { KeyTextStorage } from '../core/pageStorage';

export interface EngineLike {
  readonly save: ReadonlySave;
  replaceSave(save: SaveData): void;
}

export interface SchedulerLike {
  request(save: ReadonlySave): void;
  flush(): Promise<void>;
  cancel(): void;
  readonly hasPending: boolean;
}

export interface MoveContext {
  engine: EngineLike;
  scheduler: SchedulerLike;
  backend: StorageBackend;
  backup: CafeBackup;
  decode: (text: string) => Promise<CafeCodeResult>;
  /** The hosted per-user copy, flushed after the scheduler. */
  hosted?: { flush(): Promise<void> } | null;
  session: KeyTextStorage | null;
  reload: () => void;
  log?: (...args: unknown[]) => void;
}

export type MoveOutcome = 'done' | 'reload';

export class MoveError extends Error {
  constructor(readonly reason: string) {
    super(reason);
    this.name = 'MoveError';
  }
}

/** Puts a save into the engine and waits until storage has it. */
async function adoptAndWrite(ctx: MoveContext, save: SaveData): Promise<boolean> {
  ctx.engine.replaceSave(save);
  ctx.scheduler.request(ctx.engine.save);
  await ctx.scheduler.flush();
  try {
    await ctx.hosted?.flush();
  } catch (err) {
    (ctx.log ?? console.warn)('[move] hosted copy not written', err);
  }
  // A write that failed stays pending: reloading now would bring back the old café.
  return !ctx.scheduler.hasPending;
}

function reloadIfSafe(ctx: MoveContext, verified: boolean, written: boolean, note: MoveNote): MoveOutcome {
  const protecting = (ctx.backend as { protectingNewer?: boolean }).protectingNewer === true;
  if (ctx.backend.kind === 'memory' || protecting || !verified || !written) return 'done';
  if (!setMoveNote(ctx.session, note)) return 'done';
  ctx.scheduler.cancel();
  ctx.reload();
  return 'reload';
}

export interface MoveOperations {
  replace(text: string): Promise<MoveOutcome>;
  /** Puts the kept café back. */
  undo(): Promise<MoveOutcome>;
  /** Puts the given backup back with the "undone" note (the new-café flow's undo). */
  restore(previous: SaveData): Promise<MoveOutcome>;
}

export function createMoveOperations(ctx: MoveContext): MoveOperations {
  const restore = async (previous: SaveData): Promise<MoveOutcome> => {
    const written = await adoptAndWrite(ctx, previous);
    if (written) ctx.backup.clear();
    return reloadIfSafe(ctx, true, written, 'undone');
  };
  return {
    restore,
    async replace(text) {
      const decoded = await ctx.decode(text);
      if (!decoded.ok) throw new MoveError(decoded.reason);
      // A backup storage would not keep still lives in memory: the move goes on
      // without a reload, so the undo stays within reach for this page's life.
      const verified = ctx.backup.keep(ctx.engine.save);
      const written = await adoptAndWrite(ctx, decoded.parsed.save);
      return reloadIfSafe(ctx, verified, written, 'moved');
    },
    async undo() {
      const previous = ctx.backup.read();
      if (!previous) throw new MoveError('no backup');
      return restore(previous);
    },
  };
}
