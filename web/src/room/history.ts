// Undo and redo of room layouts: whole layouts are small, so each step keeps a
// copy of the layout before it.
import type { PlacedItem } from '../game/save/cafe';

const copy = (layout: readonly PlacedItem[]): PlacedItem[] => layout.map((p) => ({ ...p }));

export class EditHistory {
  readonly limit: number;
  private past: PlacedItem[][] = [];
  private future: PlacedItem[][] = [];

  constructor(limit = 20) {
    this.limit = limit;
  }

  record(layout: readonly PlacedItem[]): void {
    this.past.push(copy(layout));
    while (this.past.length > this.limit) this.past.shift();
    this.future = [];
  }

  undo(current: readonly PlacedItem[]): PlacedItem[] | undefined {
    const prev = this.past.pop();
    if (!prev) return undefined;
    this.future.push(copy(current));
    return copy(prev);
  }

  redo(current: readonly PlacedItem[]): PlacedItem[] | undefined {
    const next = this.future.pop();
    if (!next) return undefined;
    this.past.push(copy(current));
    return copy(next);
  }

  clear(): void {
    this.past = [];
    this.future = [];
  }

  get canUndo(): boolean {
    return this.past.length > 0;
  }
  get canRedo(): boolean {
    return this.future.length > 0;
  }
  get size(): number {
    return this.past.length;
  }
}
