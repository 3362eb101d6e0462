// The copy of the café a move or a new café replaced, kept for one undo, and
// the one-shot note that survives the reload after a move.
import { parseSaveText, type SaveData, type ReadonlySave } from '../game/save';
import type { CafeBackup } from '../game/persistence/newCafe';
import { PAGE_KEYS, keepPageText, readPageText, removePageText, type KeyTextStorage } from '../core/pageStorage';

export class MoveBackup implements CafeBackup {
  private memory: string | null = null;
  /** Whether storage verified the last kept copy. */
  private stored = false;

  constructor(private readonly storage: KeyTextStorage | null) {}

  /** Keeps the save; true only when storage holds it (memory keeps it for the page either way). */
  keep(save: ReadonlySave): boolean {
    const text = JSON.stringify(save);
    this.memory = text;
    // A copy that did not read back is removed: an older backup must not be mistaken for this one.
    this.stored = keepPageText(PAGE_KEYS.beforeMove, text, this.storage);
    return this.stored;
  }

  read(now: number = Date.now()): SaveData | null {
    const text =
      this.memory !== null && !this.stored ? this.memory : (readPageText(PAGE_KEYS.beforeMove, this.storage) ?? this.memory);
    if (text === null) return null;
    const parsed = parseSaveText(text, now);
    return parsed.status === 'ok' || parsed.status === 'migrated' ? parsed.save : null;
  }

  clear(): void {
    this.memory = null;
    this.stored = false;
    // A stored copy that cannot be removed stays readable to nobody but undo.
    removePageText(PAGE_KEYS.beforeMove, this.storage);
  }
}

export type MoveNote = 'moved' | 'undone';

export function setMoveNote(session: KeyTextStorage | null | undefined, note: MoveNote): boolean {
  return keepPageText(PAGE_KEYS.moveNote, note, session);
}

export function takeMoveNote(session: KeyTextStorage | null | undefined): MoveNote | null {
  const note = readPageText(PAGE_KEYS.moveNote, session);
  removePageText(PAGE_KEYS.moveNote, session);
  return note === 'moved' || note === 'undone' ? note : null;
}
