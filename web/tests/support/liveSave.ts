// The engine hands the page a read-only save. A test that sets up a state by
// writing into the live save says so through this, never through a cast in
// the production code.
import type { SaveData } from '../../src/game/save';

export const liveSave = (engine: { readonly save: unknown }): SaveData => engine.save as SaveData;
