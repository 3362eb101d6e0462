// The engine hands the page its live save typed deeply read-only, but the type
// only holds where nobody widens it: a helper taking `Settings` accepts the
// read-only settings and writes them, and so does `Object.assign` on an alias
// or `Reflect.set`. In tests and development builds the engine therefore hands
// out a guarded view of the live save (and of whatever its events carry): it
// reads what the rules wrote last, and any write through it, a property's
// descriptor included, throws at once. Production builds hand out the save
// itself.

import type { DeepReadonly } from './saveData';

type View = <T>(value: T) => DeepReadonly<T>;

const refused = (what: string) => (): never => {
  throw new TypeError(`The save changes through the engine: ${what} through its read-only view is refused.`);
};

const isRecord = (value: unknown): value is object =>
  typeof value === 'object' &&
  value !== null &&
  (Array.isArray(value) || [Object.prototype, null].includes(Object.getPrototypeOf(value) as object | null));

/** Puts a record behind a view that reads through and refuses every write, at any depth. */
function guardedView(): View {
  // One view per record of the save, made when first read: a record reads as
  // the same object every time, as it does without the guard.
  const views = new WeakMap<object, object>();
  const made = new WeakSet<object>();
  const guard: ProxyHandler<object> = {
    get(target, key, receiver) {
      const value: unknown = Reflect.get(target, key, receiver);
      const own = Reflect.getOwnPropertyDescriptor(target, key);
      // A proxy must hand out a fixed property's own value.
      if (own && !own.configurable && !own.writable) return value;
      return view(value);
    },
    // A descriptor hands out the value as a read does, so that a write
    // through `Object.getOwnPropertyDescriptor(save, key).value` is refused too.
    getOwnPropertyDescriptor(target, key) {
      const own = Reflect.getOwnPropertyDescriptor(target, key);
      if (!own || !('value' in own) || (!own.configurable && !own.writable)) return own;
      return { ...own, value: view(own.value) };
    },
    set: refused('a write'),
    defineProperty: refused('a write'),
    deleteProperty: refused('a delete'),
    setPrototypeOf: refused('a new prototype'),
    preventExtensions: refused('freezing the save'),
  };
  const view: View = (value) => {
    if (!isRecord(value) || made.has(value)) return value as DeepReadonly<typeof value>;
    let guarded = views.get(value);
    if (!guarded) {
      guarded = new Proxy(value, guard);
      views.set(value, guarded);
      made.add(guarded);
    }
    return guarded as DeepReadonly<typeof value>;
  };
  return view;
}

/**
 * What the engine hands out of its live save: in tests and development builds
 * behind the guarded view, in production builds as it is (the bundler drops
 * the guard).
 */
export const saveView: View = import.meta.env?.DEV === true ? guardedView() : (value) => value as DeepReadonly<typeof value>;
