// What the browser tests and the preview page's developer tools reach in by,
// beside the page's own handle: the cats' director and the presence loop,
// debug marks, a save reset and a bean grant, the panels by id, and the parts
// (errands, the regular cat, seasons, own cats, chat guests) that the tests
// drive directly. The page puts them on its window with the handle.
import { FocusTracker } from '../core/activity';
import { grantDevBeans } from '../game/rules';
import { uiElements } from './hitMask';
import type { ExposedGame, GameHandle, GameHooks, Mounted, MountParts } from './mountTypes';

export function gameHooks(m: Mounted, p: MountParts): GameHooks {
  const { engine, scheduler, backend, stage, live } = m;
  const { looks, cats, wiring, life, sim } = p;
  return {
    director: cats.director,
    scheduler,
    loadStatus: p.loaded.status,
    sim,
    sheetErrors: p.sheetErrors,
    schedule: cats.schedule,
    setDebug(on) {
      live.debug = on;
      for (const a of cats.actors.values()) a.setDebug(on);
      stage.requestRender();
    },
    uiElements: () => uiElements(document),
    async resetSave() {
      scheduler.cancel();
      if (sim) sim.offsetMs = 0;
      await backend.clear();
      engine.reset();
      // The hosted copy takes the fresh café too, or the next start would bring the old one back.
      await m.hosted?.flush();
    },
    get suspended() {
      return live.suspended;
    },
    openPanel: (id) => wiring.openPanel(id),
    panelOpen: (id) => wiring.panelOpen(id),
    activity: p.activity instanceof FocusTracker ? p.activity : null,
    regular: life.regular,
    seasons: life.seasons,
    stream: p.guests?.session ?? null,
    ownCats: looks.ownCats,
    errands: p.errands,
    sheetForCat: looks.sheetFor,
    catPortrait: looks.catPortrait,
    catFrame: looks.catFrame,
    addBeansForTesting: (n) => grantDevBeans(engine, n),
  };
}

/** The handle and the hooks as one record for the window, getters kept live. */
export function exposeGame(game: GameHandle, hooks: GameHooks): ExposedGame {
  const members = { ...Object.getOwnPropertyDescriptors(game), ...Object.getOwnPropertyDescriptors(hooks) };
  return Object.defineProperties({}, members) as ExposedGame;
}
