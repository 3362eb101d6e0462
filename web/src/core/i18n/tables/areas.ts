// The message tables are kept by area, one file per area and language. This
// is where a language's areas are joined into its table, always in the same
// order, and where the types hold every language to the English keys, area
// by area: a missing or unknown key fails the type check.
import type { collections } from './en/collections';
import type { basics } from './en/basics';
import type { play } from './en/play';
import type { hosts } from './en/hosts';
import type { hud } from './en/hud';
import type { shop } from './en/shop';

interface English {
  basics: typeof basics;
  shop: typeof shop;
  hosts: typeof hosts;
  collections: typeof collections;
  hud: typeof hud;
  play: typeof play;
}

const ORDER: readonly (keyof English)[] = ['basics', 'shop', 'hosts', 'collections', 'hud', 'play'];

export type Area = keyof English;

/** One area's texts in some language: exactly the keys of its English area. */
export type AreaTexts<A extends Area> = Readonly<Record<keyof English[A], string>>;

export type Areas = { readonly [A in Area]: AreaTexts<A> };

/** A language's message table from its areas. */
export function joinAreas(areas: Areas): Readonly<Record<string, string>> {
  const table: Record<string, string> = {};
  for (const area of ORDER) Object.assign(table, areas[area]);
  return table;
}
