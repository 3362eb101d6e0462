// Every surface above the game, one row each: whether it dims the page, what
// opening it closes, whether it keeps the navigation bar out, how the
// navigation and the shortcut keys reach it, and what it opens with. The
// navigation, the interface, the reset, the page's handle and the pocket page
// all read this table; a panel's own module hands `Panels` its builder.
// Adding a panel is a row here plus the panel; `Panels` takes another table
// for tests.
import type { DeepReadonly, PendingReceipt } from '../../game/save';
import type { ModalEntry, ModalStack } from '../../ui/modalStack';
import type { ShortcutAction } from '../../ui';
import type { BuildTab } from '../../ui/shop';
import type { MoveInitialView } from '../../ui/dialogs';
import type { ReceiptCard } from '../../ui/receipt/card';

/** What a builder hands back: the interface closes it through `close`. */
export interface Closable {
  close(): void;
  refresh?(): void;
  /** The panel's own back step; true when it handled it. */
  back?(): boolean;
  /** What Escape, the back key and the scrim do, when it differs from `close`. */
  leave?(): void;
}

export interface RowFlags {
  /** Dims the page behind it on the pocket view (a tap there closes it). */
  scrim?: boolean;
  /** Keeps the navigation bar pinned out while open. */
  pinsNav?: boolean;
  /** Hides the peek bar while open. */
  hidesPeek?: boolean;
  /** Holds the game: nothing marked `waits` opens meanwhile. */
  holds?: boolean;
  /** Does not open while a holding dialog is up. */
  waits?: boolean;
  /** Opening it closes these rows first. */
  closes?: readonly string[];
  /** Closing it closes these rows too (they sit on top of it). */
  takesDown?: readonly string[];
  /** Stays up when the café starts over (its own module decides). */
  keptOnReset?: boolean;
  /** Floats over the page without taking its room (the pocket page keeps its layout). */
  floats?: boolean;
  /** While on top, the shortcut keys do nothing (its keys and text are its own). */
  blocksShortcuts?: boolean;
  /** The navigation opens and closes it by its id. */
  toggled?: boolean;
  /** The shortcut key that opens and closes it. */
  shortcut?: ShortcutAction;
  /** Choosing it on the navigation bar closes these rows first. */
  navCloses?: readonly string[];
}

/** A row; `A` is what the panel opens with. */
export interface PanelRow<A = object> extends RowFlags {
  /** Only carries `A` for the types. */
  readonly args?: A;
}

const row = <A = object>(flags: RowFlags): PanelRow<A> => flags;

export const PANELS = {
  build: row<{ tab?: BuildTab | null; /** The wardrobe opens on this cat. */ cat?: string }>({
    pinsNav: true,
    hidesPeek: true,
    waits: true,
    closes: ['history', 'style'],
    takesDown: ['codex'],
    shortcut: 'shop',
    navCloses: ['codex', 'style', 'history'],
  }),
  style: row({ pinsNav: true, waits: true, closes: ['build'], toggled: true, navCloses: ['codex', 'history', 'build'] }),
  codex: row({
    scrim: true,
    pinsNav: true,
    waits: true,
    toggled: true,
    shortcut: 'cats',
    navCloses: ['style', 'history', 'build'],
  }),
  // Opened from the drawer's More tab it takes the drawer's place, as help does: the drawer would cover it.
  history: row({
    scrim: true,
    pinsNav: true,
    waits: true,
    closes: ['build'],
    toggled: true,
    shortcut: 'history',
    navCloses: ['codex', 'style'],
  }),
  help: row({ scrim: true, pinsNav: true, closes: ['history', 'style', 'build'], keptOnReset: true, toggled: true }),
  receipt: row<{ receipt: DeepReadonly<PendingReceipt>; onCollect: () => void }>({
    holds: true,
    closes: ['build'],
    blocksShortcuts: true,
  }),
  firstrun: row({ holds: true, keptOnReset: true, blocksShortcuts: true }),
  coach: row({ floats: true, blocksShortcuts: true }),
  coat: row<{ catId?: string }>({ waits: true, closes: ['codex'], blocksShortcuts: true }),
  souvenirs: row({ scrim: true, pinsNav: true, waits: true, closes: ['codex'] }),
  newcafe: row({ keptOnReset: true, blocksShortcuts: true }),
  move: row<{ view?: MoveInitialView; prefill?: string }>({ blocksShortcuts: true }),
  share: row<{ card: ReceiptCard } | { gazette: true }>({ blocksShortcuts: true }),
} satisfies Record<string, PanelRow<unknown>>;

/** A table of panels by id; the page's own is `PANELS`. */
export type PanelTable = Readonly<Record<string, PanelRow<unknown>>>;

type PageTable = typeof PANELS;
type IdOf<T extends PanelTable> = keyof T & string;

export type PanelId = IdOf<PageTable>;

/** What a panel of a table opens with. */
type ArgsOf<T extends PanelTable, Id extends IdOf<T>> = T[Id] extends PanelRow<infer A> ? A : never;

/** What a panel opens with. */
export type PanelArgs<Id extends PanelId> = ArgsOf<PageTable, Id>;

/** Builds each panel; `onClose` is for the panel closing itself. */
export type PanelBuilders<T extends PanelTable = PageTable> = {
  [Id in IdOf<T>]?: (o: ArgsOf<T, Id> & { onClose: () => void }) => Closable;
};

/** Open calls: panels that open with nothing take no argument. */
type OpenArgs<T extends PanelTable, Id extends IdOf<T>> =
  object extends ArgsOf<T, Id> ? [args?: ArgsOf<T, Id>] : [args: ArgsOf<T, Id>];

/** The panels that can open with nothing (the page's handle opens only these). */
export type PlainPanelId = { [Id in PanelId]: object extends PanelArgs<Id> ? Id : never }[PanelId];

/** The row of the page's table for a modal stack entry's id; undefined for surfaces outside it. */
export function panelRow(id: string): RowFlags | undefined {
  return rowIn(PANELS, id);
}

function rowIn(table: PanelTable, id: string): RowFlags | undefined {
  return Object.hasOwn(table, id) ? table[id] : undefined;
}

interface Shown {
  handle: Closable;
  removeEntry: () => void;
}

/** The open panels of a table (the page's by default), one at most per row, each with its entry on the modal stack. */
export class Panels<T extends PanelTable = PageTable> {
  private readonly builders: PanelBuilders<T>;
  // Kept by plain id so that panels over a larger table still pass for the page's.
  private readonly shown = new Map<string, Shown>();
  private readonly listeners = new Set<(id: string) => void>();
  private readonly rows: T;

  constructor(
    readonly modals: ModalStack,
    builders: PanelBuilders<NoInfer<T>> = {},
    rows?: T,
  ) {
    this.builders = { ...builders };
    this.rows = rows ?? (PANELS as unknown as T);
  }

  /** The row for an id; undefined for surfaces outside the table. */
  row(id: string): RowFlags | undefined {
    return rowIn(this.rows, id);
  }

  /** The panel a shortcut key opens and closes, by its row. */
  shortcutPanel(action: ShortcutAction): string | undefined {
    return (Object.keys(this.rows) as IdOf<T>[]).find((id) => this.rowOf(id).shortcut === action);
  }

  /** Hands over a panel's builder; a panel without one simply does not open. */
  provide<Id extends IdOf<T>>(id: Id, build: NonNullable<PanelBuilders<T>[Id]>): void {
    this.builders[id] = build;
  }

  isOpen(id: IdOf<T>): boolean {
    return this.shown.has(id);
  }

  current(id: IdOf<T>): Closable | null {
    return this.shown.get(id)?.handle ?? null;
  }

  /** A holding dialog is up (the receipt, the first run). */
  held(): boolean {
    return [...this.shown.keys()].some((id) => this.rowOf(id).holds === true);
  }

  /** Whether the panel could open now: it has a builder and nothing holds it back. */
  canOpen(id: IdOf<T>): boolean {
    const row = this.rowOf(id);
    return this.builders[id] !== undefined && !(row.waits && this.held());
  }

  /** Opens the panel after closing what its row closes; false when it was open already or cannot open. */
  open<Id extends IdOf<T>>(id: Id, ...[args]: OpenArgs<T, Id>): boolean {
    if (this.shown.has(id) || !this.canOpen(id)) return false;
    const row = this.rowOf(id);
    for (const other of row.closes ?? []) this.close(other);
    const build = this.builders[id]!;
    let building = true;
    let closedEarly = false;
    const shown: Shown = { handle: { close() {} }, removeEntry: () => {} };
    // A panel may take focus while it is built: Escape gives focus back to what had it before.
    const opener = this.modals.focused();
    const onClose = (): void => {
      if (building) closedEarly = true;
      else if (this.shown.get(id) === shown) this.drop(id, shown);
    };
    shown.handle = build({ ...(args as object), onClose } as ArgsOf<T, Id> & { onClose: () => void });
    building = false;
    if (closedEarly) return false;
    this.shown.set(id, shown);
    shown.removeEntry = this.modals.push(this.entry(id, shown), opener);
    this.emit(id);
    return true;
  }

  /** Closes the panel and what sits on it; false when it was not open. */
  close(id: IdOf<T> | string): boolean {
    const shown = this.shown.get(id);
    if (!shown) return false;
    this.drop(id as IdOf<T>, shown, () => shown.handle.close());
    return true;
  }

  /** Opens the panel afresh: the one up, if any, closes first. */
  reopen<Id extends IdOf<T>>(id: Id, ...args: OpenArgs<T, Id>): boolean {
    this.close(id);
    return this.open(id, ...args);
  }

  /** Closes it when open, else opens it. */
  toggle<Id extends IdOf<T>>(id: Id, ...args: OpenArgs<T, Id>): void {
    if (!this.close(id)) this.open(id, ...args);
  }

  /** Puts an open panel's entry back on top of the stack. */
  raise(id: IdOf<T>): void {
    const shown = this.shown.get(id);
    if (!shown) return;
    shown.removeEntry();
    shown.removeEntry = this.modals.push(this.entry(id, shown));
  }

  /** A new café: closes every panel whose row does not keep it. */
  closeForReset(): void {
    for (const id of [...this.shown.keys()]) if (!this.rowOf(id).keptOnReset) this.close(id);
  }

  /** Whether an open surface keeps the navigation bar pinned out. */
  pinsNav(): boolean {
    return this.modals.open().some((e) => this.row(e.id)?.pinsNav === true);
  }

  /** Whether an open panel hides the peek bar. */
  hidesPeek(): boolean {
    return [...this.shown.keys()].some((id) => this.rowOf(id).hidesPeek === true);
  }

  /** Hears every opening and closing, after the stack changed. */
  onChange(listener: (id: string) => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private entry(id: IdOf<T>, shown: Shown): ModalEntry {
    const row = this.rowOf(id);
    const entry: ModalEntry = {
      id,
      close: () => {
        if (this.shown.get(id) !== shown) return;
        this.drop(id, shown, () => (shown.handle.leave ?? shown.handle.close).call(shown.handle));
      },
    };
    if (row.scrim) entry.scrim = true;
    if (shown.handle.back) entry.back = () => shown.handle.back?.() === true;
    return entry;
  }

  /** Forgets the panel before closing it (so a close that calls back finds it gone), after what sits on it. */
  private drop(id: IdOf<T>, shown: Shown, closeIt?: () => void): void {
    this.shown.delete(id);
    for (const above of this.rowOf(id).takesDown ?? []) this.close(above);
    closeIt?.();
    shown.removeEntry();
    this.emit(id);
  }

  /** An id of the table always has its row. */
  private rowOf(id: IdOf<T>): RowFlags {
    return this.rows[id] as RowFlags;
  }

  private emit(id: IdOf<T>): void {
    for (const listener of [...this.listeners]) listener(id);
  }
}
