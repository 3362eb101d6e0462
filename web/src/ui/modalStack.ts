// One page-wide stack of the dialogs and panels above the game, so Escape
// (and the phone's back key) has one meaning: step back in the top panel,
// or close it, and give focus back to where it was.
import { translate } from '../core/i18n';

/** The surface's row in app/'s panel table (`app/wiring/panels.ts`). */
export type ModalId = string;

export interface ModalEntry {
  id: ModalId;
  close: () => void;
  /** Steps back inside the panel; true when it handled the step. */
  back?: () => boolean;
  /** Wants a dimming layer behind it on the pocket view. */
  scrim?: boolean;
}

export const FOCUS_RETURN_EVENT = 'sv:focusreturn';

interface Held {
  entry: ModalEntry;
  focus: Element | null;
}

export class ModalStack {
  private readonly held: Held[] = [];
  private readonly listeners = new Set<() => void>();
  private installed = false;

  constructor(private readonly doc: Document = document) {}

  /** The element that has focus now: what a panel about to open should give it back to. */
  focused(): Element | null {
    return this.doc.activeElement;
  }

  /** Puts a panel on top; Escape closing it gives focus back to `returnTo` (by default what has focus now). */
  push(entry: ModalEntry, returnTo: Element | null = this.doc.activeElement): () => void {
    this.install();
    const same = this.held.findIndex((h) => h.entry.id === entry.id);
    if (same >= 0) this.held.splice(same, 1);
    const item: Held = { entry, focus: returnTo };
    this.held.push(item);
    this.changed();
    let removed = false;
    return () => {
      if (removed) return;
      removed = true;
      const at = this.held.indexOf(item);
      if (at < 0) return;
      this.held.splice(at, 1);
      this.changed();
    };
  }

  closeTop(): boolean {
    const top = this.held[this.held.length - 1];
    if (!top) return false;
    if (top.entry.back?.() === true) return true;
    top.entry.close();
    const at = this.held.indexOf(top);
    if (at >= 0) {
      this.held.splice(at, 1);
      this.changed();
    }
    return true;
  }

  top(): ModalEntry | null {
    return this.held[this.held.length - 1]?.entry ?? null;
  }

  open(): ModalEntry[] {
    return this.held.map((h) => h.entry);
  }

  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private changed(): void {
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch (err) {
        console.error('[sorvane] modal stack listener failed', err);
      }
    }
  }

  private install(): void {
    if (this.installed) return;
    this.installed = true;
    this.doc.addEventListener('keydown', (event) => this.onKey(event));
  }

  private onKey(event: KeyboardEvent): void {
    if (event.key !== 'Escape' || event.defaultPrevented || event.isComposing) return;
    const top = this.held[this.held.length - 1];
    if (!this.closeTop()) return;
    event.preventDefault();
    if (!top || this.held.includes(top)) return;
    this.returnFocus(top.focus);
  }

  private returnFocus(target: Element | null): void {
    giveFocusBack(this.doc, target);
  }
}

/** After a panel closed: focus goes back to `target` unless something else took it meanwhile. */
export function giveFocusBack(doc: Document, target: Element | null): void {
  const active = doc.activeElement;
  if (active && active !== doc.body) return;
  if (!target || !target.isConnected || !(target instanceof doc.defaultView!.Element)) return;
  target.dispatchEvent(new CustomEvent(FOCUS_RETURN_EVENT, { bubbles: true }));
  if (target.getClientRects().length > 0 && 'focus' in target) (target as HTMLElement).focus({ preventScroll: true });
}

let pageStack: ModalStack | null = null;

export function modalStack(): ModalStack {
  pageStack ??= new ModalStack(document);
  return pageStack;
}

export const closeTopModal = (): boolean => modalStack().closeTop();
export const topModal = (): ModalEntry | null => modalStack().top();
export const openModals = (): ModalEntry[] => modalStack().open();
export const onModalStackChange = (listener: () => void): (() => void) => modalStack().onChange(listener);

export function isCoarsePointer(win: Pick<Window, 'matchMedia'> | undefined = globalThis.window): boolean {
  if (!win || typeof win.matchMedia !== 'function') return false;
  return win.matchMedia('(pointer: coarse), (hover: none)').matches;
}

/** Focuses on a fine pointer only: on a phone it would pop up the keyboard. */
export function focusUnlessTouch(el: HTMLElement, options: { select?: boolean } = {}): void {
  if (isCoarsePointer()) return;
  el.focus({ preventScroll: true });
  if (options.select && 'select' in el && typeof (el as HTMLInputElement).select === 'function')
    (el as HTMLInputElement).select();
}

export function createDoneButton(text: string = translate('common.done'), label?: string): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'sv-done';
  button.textContent = text;
  if (label !== undefined) button.setAttribute('aria-label', label);
  return button;
}
