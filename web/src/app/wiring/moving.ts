// Moving a café in and out, and starting a new one: the move dialog with its
// codes and the new-café flow, over the save's own storage. Adopting another
// save always waits until storage has it before the page reloads (the move
// operations see to that); an open first-run dialog closes when the adopted
// save has already seen it (the interface wiring follows the engine's reset).
import { cafeSummary, decodeCafeCode, encodeCafeCode } from '../../game/persistence';
import {
  MoveBackup,
  createMoveOperations,
  takeMoveNote,
  transferService,
  transferServiceOrigin,
  type SchedulerLike,
  type StorageBackend,
} from '../../storage';
import { pageStorage, type KeyTextStorage } from '../../core/pageStorage';
import { openMoveDialog, openNewCafeFlow, type MoveDialogOptions, type MoveInitialView } from '../../ui/dialogs';
import type { NewCafeContext } from '../../game/persistence/newCafe';
import type { MoveArrival } from '../../game/persistence/moving';
import type { Panels } from './panels';
import type { SaveData, ReadonlySave } from '../../game/save';
import { inDesktopShell, saveTextFile } from '../hostBridge';
import { steamAvailable } from '../external';

export interface MovingOptions {
  engine: { readonly save: ReadonlySave; replaceSave(save: SaveData): void };
  scheduler: SchedulerLike;
  backend: StorageBackend;
  /** The desktop shell or the phone host (not a plain browser). */
  appShell: boolean;
  /** Inside the phone host no files are saved or opened. */
  phone?: boolean;
  hosted?: { flush(): Promise<void> } | null;
  storage?: KeyTextStorage | null;
  session?: KeyTextStorage | null;
  /** The start's backup, which may already hold a café a move link replaced. */
  backup?: MoveBackup;
  reload?: () => void;
  uiChanged?: () => void;
  /** Where the new-café dialog opens. */
  panels: Panels;
}

export interface Moving {
  openMove(view?: MoveInitialView, prefill?: string): void;
  openNewCafe(): void;
  /**
   * After start: a reload a move asked for reopens the dialog on its note;
   * else a move link's arrival opens it on "arrived", or on the import view
   * with the link's code.
   */
  resumeAfterStart(arrival?: MoveArrival): void;
}

function downloadsWork(): boolean {
  return typeof document !== 'undefined' && 'download' in document.createElement('a');
}

export function wireMoving(o: MovingOptions): Moving {
  const session = o.session === undefined ? pageStorage('session') : o.session;
  const backup = o.backup ?? new MoveBackup(o.storage === undefined ? pageStorage('local') : o.storage);
  const ops = createMoveOperations({
    engine: o.engine,
    scheduler: o.scheduler,
    backend: o.backend,
    backup,
    decode: (text) => decodeCafeCode(text),
    hosted: o.hosted ?? null,
    session,
    reload: o.reload ?? (() => window.location.reload()),
  });
  let steam = false;
  void steamAvailable().then((answer) => (steam = answer));

  provideMove(
    o.panels,
    () => ({
      host: document.body,
      currentSummary: () => cafeSummary(o.engine.save),
      encode: () => encodeCafeCode(o.engine.save),
      encodeFull: () => encodeCafeCode(o.engine.save, { content: 'full' }),
      decode: (text) => decodeCafeCode(text),
      replace: (text) => ops.replace(text),
      undo: backup.read() ? () => ops.undo() : null,
      // The web view of the desktop strip saves no downloads: the host keeps the file.
      canSaveFile: !o.phone && (inDesktopShell() || downloadsWork()),
      ...(inDesktopShell() ? { saveFile: saveTextFile } : {}),
      canOpenFile: !o.phone,
      steam,
      transfer: transferService({ base: transferServiceOrigin(typeof location !== 'undefined' ? location : null, o.appShell) }),
    }),
    () => o.uiChanged?.(),
  );
  const openMove = (view: MoveInitialView = 'home', prefill?: string): void => {
    o.panels.reopen('move', { view, ...(prefill === undefined ? {} : { prefill }) });
    o.uiChanged?.();
  };

  provideNewCafe(o.panels, {
    engine: o.engine,
    backup,
    adopt: (save) => o.engine.replaceSave(save),
    writeNow: async () => {
      o.scheduler.request(o.engine.save);
      await o.scheduler.flush();
      await o.hosted?.flush();
    },
    restore: (save) => ops.restore(save),
    openMove: () => void openMove('home'),
  });

  return {
    openMove,
    openNewCafe: () => void o.panels.reopen('newcafe'),
    resumeAfterStart(arrival) {
      const note = takeMoveNote(session);
      if (note) openMove(note);
      else if (arrival?.action === 'import') openMove('arrived');
      else if (arrival?.action === 'confirm' || arrival?.action === 'invalid') openMove('import', arrival.prefill);
    },
  };
}

/** Hands the panels the move dialog; `options` gives what it works with at each opening. */
export function provideMove(
  panels: Panels,
  options: () => Omit<MoveDialogOptions, 'initial' | 'prefill' | 'onClose'>,
  closed?: () => void,
): void {
  panels.provide('move', ({ view, prefill, onClose }) => {
    const dialog = openMoveDialog({
      ...options(),
      initial: view ?? 'home',
      ...(prefill === undefined ? {} : { prefill }),
      onClose: () => {
        onClose();
        closed?.();
      },
    });
    return { close: () => dialog.close(), back: () => dialog.back() };
  });
}

/** Hands the panels the new-café dialog; Escape leaves it only when it is not busy. */
export function provideNewCafe(panels: Panels, ctx: NewCafeContext): void {
  panels.provide('newcafe', ({ onClose }) => {
    const dialog = openNewCafeFlow(ctx, { onClose, stayOnTop: () => panels.raise('newcafe') });
    return { close: () => dialog.remove(), leave: () => dialog.close(), back: () => dialog.back() };
  });
}
