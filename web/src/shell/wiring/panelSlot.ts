// One panel's place in the interface: whether it is open, its entry on the
// modal stack, and the two ways it closes (the interface closes it, or the
// panel closes itself). Every panel of the HUD sits in a slot; a new panel
// registers one in `wireNavigation` instead of keeping its own open state.
import type { ModalEntry, ModalId, ModalStack } from '../../ui/modalStack';

export interface Closable {
  close(): void;
  refresh?(): void;
}

export interface PanelSlotOptions<H extends Closable> {
  /** The modal stack entry's id (what moments and the navigation look for). */
  id: ModalId;
  modals: ModalStack;
  /** Dims the page behind the panel on the pocket view. */
  scrim?: boolean;
  /** The panel's own back step; true when it handled it. */
  back?: (panel: H) => boolean;
  /** Runs after the panel closed itself (the page's layout changed). */
  closedByPanel?: () => void;
}

export class PanelSlot<H extends Closable> {
  private panel: H | null = null;
  private removeEntry: (() => void) | null = null;

  constructor(private readonly o: PanelSlotOptions<H>) {}

  get isOpen(): boolean {
    return this.panel !== null;
  }

  /** The open panel, if any. */
  get current(): H | null {
    return this.panel;
  }

  /** Builds the panel (handing it its own close) and puts it on the modal stack. */
  show(build: (closedByPanel: () => void) => H): void {
    if (this.panel) return;
    // A panel may take focus while it is built: focus goes back to what had it before.
    const opener = this.o.modals.focused();
    this.panel = build(() => this.panelClosed());
    const back = this.o.back;
    const entry: ModalEntry = { id: this.o.id, close: () => this.close() };
    if (this.o.scrim) entry.scrim = true;
    if (back) entry.back = () => (this.panel ? back(this.panel) : false);
    this.removeEntry = this.o.modals.push(entry, opener);
  }

  /** Closes the panel and takes its entry off the stack; false when nothing was open. */
  close(): boolean {
    const panel = this.panel;
    if (!panel) return false;
    this.panel = null;
    panel.close();
    this.dropEntry();
    return true;
  }

  private panelClosed(): void {
    this.panel = null;
    this.dropEntry();
    this.o.closedByPanel?.();
  }

  private dropEntry(): void {
    const remove = this.removeEntry;
    this.removeEntry = null;
    remove?.();
  }
}
