// @vitest-environment happy-dom
// A panel added to the table reaches the navigation, the shortcut keys and
// Escape through its row alone: nothing else learns its name.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { wireInterface, type InterfaceWiring } from '../../../src/app/wiring/interface';
import { PANELS, Panels, type PanelTable } from '../../../src/app/wiring/panels';
import { GameEngine } from '../../../src/game/rules';
import { newSave } from '../../../src/game/save';
import { ModalStack } from '../../../src/ui/modalStack';

// The H key leaves the bean history for the new notes panel; a quiz keeps the keys to itself.
const { shortcut: _historyKey, ...history } = PANELS.history;
const TABLE = {
  ...PANELS,
  history,
  notes: { toggled: true, shortcut: 'history', closes: ['style'], scrim: true },
  quiz: { blocksShortcuts: true },
} satisfies PanelTable;

function rig() {
  const save = newSave(Date.now());
  save.progress.firstRunSeen = true;
  const modals = new ModalStack(document);
  const log: string[] = [];
  const panel = (name: string) => () => {
    log.push(`${name}:open`);
    return { close: () => log.push(`${name}:close`) };
  };
  const panels = new Panels(modals, { notes: panel('notes'), quiz: panel('quiz'), style: panel('style') }, TABLE);
  const ui = wireInterface({
    host: document.getElementById('host')!,
    engine: new GameEngine({ save }),
    presentIds: () => [],
    feed: () => {},
    play: () => {},
    isSuspended: () => false,
    uiChanged: () => {},
    panels,
  });
  ui.start();
  return { ui, panels, modals, log, stack: () => modals.open().map((e) => e.id) };
}

const press = (key: string): void => {
  document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
};

describe('a panel added as one row', () => {
  let live: { ui: InterfaceWiring; modals: ModalStack }[] = [];
  beforeEach(() => {
    document.body.innerHTML = '<div id="host"></div>';
  });
  afterEach(() => {
    for (const { ui, modals } of live) {
      while (modals.closeTop());
      ui.destroy();
    }
    live = [];
  });
  const make = () => {
    const r = rig();
    live.push(r);
    return r;
  };

  it('the navigation toggles it by its id and opening it closes what its row names', () => {
    const r = make();
    r.panels.open('style');
    r.ui.togglePanel('notes');
    expect(r.log).toEqual(['style:open', 'style:close', 'notes:open']);
    expect(r.stack()).toEqual(['notes']);
    expect(r.modals.top()?.scrim).toBe(true);
    r.ui.togglePanel('notes');
    expect(r.log.at(-1)).toBe('notes:close');
    expect(r.stack()).toEqual([]);
  });

  it('its shortcut key opens and closes it, and Escape closes it', () => {
    const r = make();
    press('h');
    expect(r.stack()).toEqual(['notes']);
    press('h');
    expect(r.stack()).toEqual([]);
    press('h');
    press('Escape');
    expect(r.log).toEqual(['notes:open', 'notes:close', 'notes:open', 'notes:close']);
    expect(r.stack()).toEqual([]);
    expect(document.querySelector('.sv-hist')).toBeNull();
  });

  it('a row that blocks the shortcuts keeps every key off while it is on top', () => {
    const r = make();
    r.panels.open('quiz');
    press('h');
    press('?');
    expect(r.stack()).toEqual(['quiz']);
    press('Escape');
    expect(r.stack()).toEqual([]);
    press('h');
    expect(r.stack()).toEqual(['notes']);
    expect(r.log).toEqual(['quiz:open', 'quiz:close', 'notes:open']);
  });
});
