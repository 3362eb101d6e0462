// The sound bank's one-off synthesis of all eight sounds (paid on the first
// sound of a page), and the shop drawer's refresh on an engine change that
// leaves its card grid unchanged (the per-second bean tick with the drawer
// open), against a refresh that rebuilds the grid.
import { Window } from 'happy-dom';
import { bench, describe } from 'vitest';
import { renderSfx } from '../../web/src/audio/sfx';
import { createBuildMenu } from '../../web/src/ui/shop/buildMenu';
import { fakeEngine, fakeRoom } from '../../web/tests/ui/shop/support';

/** A page of its own (the benchmark runner keeps Node's own events, so no DOM test environment). */
function installPage(): HTMLElement {
  const win = new Window();
  Object.assign(globalThis, {
    window: win,
    document: win.document,
    CSS: (win as unknown as { CSS: unknown }).CSS,
    localStorage: win.localStorage,
  });
  win.document.body.innerHTML = '<div id="host"></div>';
  return win.document.getElementById('host') as unknown as HTMLElement;
}

describe('sound effects', () => {
  bench('render the eight sounds', () => {
    renderSfx();
  });
});

describe('shop drawer refresh', () => {
  const host = installPage();
  const { engine } = fakeEngine(10_000, { chair: 2 }, {});
  const menu = createBuildMenu({ host, engine, room: fakeRoom(), onClose: () => {} });
  let flip = 0;

  bench('unchanged grid', () => {
    menu.refresh();
  });

  bench('beans changed: grid rebuilt', () => {
    engine.save.beans = 10_000 + (flip ^= 1);
    menu.refresh();
  });
});
