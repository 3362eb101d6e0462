// The page-wide bus on which cat actors and the room announce pets, drags and
// play. A failing handler is logged and never stops the others.

export interface CatEventMap {
  dragstart: { catId: string; x: number };
  drop: { catId: string; x: number };
  pet: { catId: string };
  play: { catId: string; toy: string };
}
export type CatEventName = keyof CatEventMap;
export type CatEventHandler<E extends CatEventName> = (payload: CatEventMap[E]) => void;

// The game rules' type check has no DOM library, so reach the console loosely.
const logError = (...args: unknown[]): void =>
  (globalThis as { console?: { error(...a: unknown[]): void } }).console?.error(...args);

const handlers = new Map<CatEventName, Set<CatEventHandler<never>>>();

export const catEvents = {
  on<E extends CatEventName>(event: E, handler: CatEventHandler<E>): () => void {
    let set = handlers.get(event);
    if (!set) handlers.set(event, (set = new Set()));
    set.add(handler as CatEventHandler<never>);
    return () => catEvents.off(event, handler);
  },
  off<E extends CatEventName>(event: E, handler: CatEventHandler<E>): void {
    handlers.get(event)?.delete(handler as CatEventHandler<never>);
  },
  emit<E extends CatEventName>(event: E, payload: CatEventMap[E]): void {
    const set = handlers.get(event);
    if (!set) return;
    for (const h of [...set]) {
      try {
        (h as CatEventHandler<E>)(payload);
      } catch (err) {
        logError(`[catEvents] ${event} handler failed`, err);
      }
    }
  },
  clear(): void {
    handlers.clear();
  },
};
