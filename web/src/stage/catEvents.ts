// The page-wide bus on which cat actors and the room announce pets, drags and
// play. A failing handler is logged and never stops the others.
import { Emitter } from '../core/events';

export interface CatEventMap {
  dragstart: { catId: string; x: number };
  drop: { catId: string; x: number };
  pet: { catId: string };
  play: { catId: string; toy: string };
}
export type CatEventName = keyof CatEventMap;

export const catEvents = new Emitter<{ [E in CatEventName]: [CatEventMap[E]] }>('catEvents');
