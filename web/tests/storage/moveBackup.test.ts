import { describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import { MoveBackup, setMoveNote, takeMoveNote } from '../../src/storage/moveBackup';
import { MemoryStorage } from '../game/persistence/support/fakes';
import { largeSave, T0 } from '../game/persistence/support/saves';

const NOW = T0 + 100 * 86_400_000;

describe('move backup and note', () => {
  it('keeps, reads and clears the replaced café', () => {
    const storage = new MemoryStorage();
    const backup = new MoveBackup(storage);
    const save = largeSave();
    expect(backup.keep(save)).toBe(true);
    expect(backup.read(NOW)).toEqual(save);
    backup.clear();
    expect(backup.read(NOW)).toBeNull();
  });

  it('still holds the save in memory when storage refuses it', () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    const backup = new MoveBackup(storage);
    expect(backup.keep(newSave(T0))).toBe(false);
    expect(backup.read(NOW)?.createdAt).toBe(new Date(T0).toISOString());
    expect(new MoveBackup(null).keep(newSave(T0))).toBe(false);
  });

  it('never hands back an older stored backup after a newer one could only be kept in memory', () => {
    const storage = new MemoryStorage();
    const backup = new MoveBackup(storage);
    const older = newSave(T0);
    older.beans = 1;
    const newer = newSave(T0);
    newer.beans = 2;
    backup.keep(older);
    storage.failWrites = true;
    expect(backup.keep(newer)).toBe(false);
    expect(backup.read(NOW)?.beans).toBe(2);
    expect(storage.getItem('sorvane.save.beforeMove')).toBeNull();
  });

  it('reads the note once', () => {
    const session = new MemoryStorage();
    expect(setMoveNote(session, 'moved')).toBe(true);
    expect(takeMoveNote(session)).toBe('moved');
    expect(takeMoveNote(session)).toBeNull();
    session.setItem('sorvane.moveNote', 'other');
    expect(takeMoveNote(session)).toBeNull();
    expect(setMoveNote(null, 'undone')).toBe(false);
  });
});
