// The engine hands the page a read-only save, which in tests refuses writes.
// A test that sets up a state by writing into the live save says so through
// this: it takes the live save through the engine's `update`, announcing
// nothing, and never through a cast in the production code.
import type { SaveData } from '../../src/game/save';

export function liveSave(engine: { update(edit: (save: SaveData) => boolean | void): boolean }): SaveData {
  let live: SaveData | undefined;
  engine.update((save) => {
    live = save;
    return false;
  });
  return live!;
}
