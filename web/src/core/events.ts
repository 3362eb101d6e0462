// The client's one typed event emitter: the engine, the room and the cat bus
// each own one. An event map names every event and the arguments its
// listeners receive. A failing listener is logged and never stops the others.
// Pure: the game rules use it too, and their type check has no DOM.

type Listener<A extends readonly unknown[]> = (...args: A) => void;

// The rules' type check has no DOM library, so reach the console loosely.
const logError = (...args: unknown[]): void =>
  (globalThis as { console?: { error(...a: unknown[]): void } }).console?.error(...args);

export class Emitter<M extends { [K in keyof M]: readonly unknown[] }> {
  private readonly listeners = new Map<keyof M, Set<Listener<never>>>();

  /** `label` names the owner in the log line of a failing listener. */
  constructor(private readonly label: string) {}

  on<K extends keyof M>(name: K, listener: Listener<M[K]>): () => void {
    let set = this.listeners.get(name);
    if (!set) this.listeners.set(name, (set = new Set()));
    set.add(listener as Listener<never>);
    return () => this.off(name, listener);
  }

  off<K extends keyof M>(name: K, listener: Listener<M[K]>): void {
    this.listeners.get(name)?.delete(listener as Listener<never>);
  }

  emit<K extends keyof M>(name: K, ...args: M[K]): void {
    const set = this.listeners.get(name);
    if (!set || set.size === 0) return;
    for (const listener of [...set]) {
      try {
        (listener as unknown as Listener<M[K]>)(...args);
      } catch (error) {
        logError(`[${this.label}] ${String(name)} handler failed`, error);
      }
    }
  }

  /** Whether anyone listens: lets an owner skip building a costly payload. */
  hasListeners(name: keyof M): boolean {
    return (this.listeners.get(name)?.size ?? 0) > 0;
  }

  clear(): void {
    this.listeners.clear();
  }
}
