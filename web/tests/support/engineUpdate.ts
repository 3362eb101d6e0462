// The engine's `update` over a test's own save, for fakes of the engine: it
// applies the edit, announces the change the way the engine would, and keeps
// count so a test sees which edits went out as changes.
import type { SaveData } from '../../src/game/save';

export interface FakeUpdate {
  update(edit: (save: SaveData) => boolean | void): boolean;
  /** How many edits were announced as changes. */
  readonly changes: number;
}

export function fakeUpdate(save: () => SaveData, announce: (save: SaveData) => void = () => {}): FakeUpdate {
  let changes = 0;
  return {
    update(edit) {
      if (edit(save()) === false) return false;
      changes += 1;
      announce(save());
      return true;
    },
    get changes() {
      return changes;
    },
  };
}
