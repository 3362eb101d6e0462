// A page for the shop's benchmark, which runs outside a DOM test environment.
import { Window } from 'happy-dom';

/** A page of its own for code run outside a DOM test environment (the benchmark runner keeps Node's own events). */
export function installPage(): HTMLElement {
  const win = new Window();
  Object.assign(globalThis, { window: win, document: win.document, CSS: win.CSS, localStorage: win.localStorage });
  win.document.body.innerHTML = '<div id="host"></div>';
  return win.document.getElementById('host') as unknown as HTMLElement;
}
