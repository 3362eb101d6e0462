// A small engine view and room for the shop's DOM tests and benchmark.
import type { FurnitureDef } from '../../../src/game/content/catalog';
import type { ShopEngineView, ShopRoomView } from '../../../src/ui/shop';

export const pieces: FurnitureDef[] = [
  { id: 'chair', name: 'Chair', price: 40, category: 'seating', lureTags: [], starter: true },
  { id: 'armchair', name: 'Armchair', price: 220, category: 'seating', lureTags: ['soft'] },
  { id: 'wall_art', name: 'Wall art', price: 120, category: 'wall', lureTags: [] },
  { id: 'yarn', name: 'Yarn ball', price: 0, category: 'toys', lureTags: ['yarn'] },
];

export function fakeEngine(beans: number, stored: Record<string, number> = {}, purchased: Record<string, number> = {}) {
  const placed: Record<string, number> = {};
  const price = (id: string) => pieces.find((p) => p.id === id)!.price;
  const engine: ShopEngineView & { buys: number; sells: number } = {
    save: { beans, cafe: { size: 6 }, cats: {} },
    content: { furniture: pieces, cats: [{ id: 'mochi', name: 'Mochi', lures: ['yarn'] } as never] },
    buys: 0,
    sells: 0,
    ownedCount: (id) => stored[id] ?? 0,
    placedCount: (id) => placed[id] ?? 0,
    canAfford: (id) => engine.save.beans >= price(id),
    buy(id) {
      if (engine.save.beans < price(id)) return false;
      engine.save.beans -= price(id);
      stored[id] = (stored[id] ?? 0) + 1;
      purchased[id] = (purchased[id] ?? 0) + 1;
      engine.buys += 1;
      return true;
    },
    sellBack(id) {
      if (engine.sellableCount(id) <= 0) return false;
      engine.save.beans += price(id);
      stored[id]! -= 1;
      purchased[id]! -= 1;
      engine.sells += 1;
      return true;
    },
    sellableCount: (id) => Math.min(stored[id] ?? 0, purchased[id] ?? 0),
    nextGrowth: { size: 8, focusSecondsNeeded: 600, progress: 0.25 },
  };
  return { engine, stored, placed };
}

export function fakeRoom() {
  const handlers = new Map<string, Set<(...a: unknown[]) => void>>();
  const calls: string[] = [];
  let placingId: string | null = null;
  const room: ShopRoomView & { emit(e: string, ...a: unknown[]): void; calls: string[]; editMode: boolean } = {
    calls,
    editMode: false,
    canUndo: false,
    setEditMode(on) {
      room.editMode = on;
    },
    beginPlacement(id, opts = {}) {
      placingId = id;
      calls.push(`begin:${id}${opts.facing !== undefined ? `:${opts.facing}` : ''}`);
    },
    confirmPlacement() {
      calls.push('confirm');
      return true;
    },
    cancelPlacement(silent) {
      calls.push(`cancel${silent ? ':silent' : ''}`);
      if (placingId && !silent) room.emit('cancelled');
      placingId = null;
    },
    turnCurrent: () => calls.push('turn'),
    removeSelected: () => calls.push('putAway'),
    undo: () => calls.push('undo') > 0,
    clearSelection: () => calls.push('clear'),
    placementOf: (id) => (id === 'wall_art' ? 'wall' : 'floor'),
    focusRoom: () => calls.push('focusRoom'),
    thumbnail: () => null,
    on(event, fn) {
      if (!handlers.has(event)) handlers.set(event, new Set());
      const f = fn as (...a: unknown[]) => void;
      handlers.get(event)!.add(f);
      return () => handlers.get(event)?.delete(f);
    },
    emit(event, ...args) {
      for (const fn of [...(handlers.get(event) ?? [])]) fn(...args);
    },
  };
  return room;
}
