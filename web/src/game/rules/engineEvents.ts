// What the engine announces (its payloads read-only: the save changes
// through the engine) and what drives it: the event map its listeners
// subscribe to, the activity source whose ticks and resumes it applies, and
// what it is made from.
import type { VisitRecord } from './discovery';
import type { BrewPayload } from './streak';
import type { EngineCatalogues } from './catalogues';
import type { Rng } from './random';
import type {
  CafeStyle,
  ContentCatalog,
  DeepReadonly,
  ErrandOut,
  ErrandReturn,
  PendingReceipt,
  ReadonlySave,
  SaveData,
  Settings,
} from './types';

/** What each event carries, as the engine has it. */
interface EventPayloads {
  change: ReadonlySave;
  achievement: string;
  brew: BrewPayload;
  brewMilestone: { hours: number; beans: number };
  visit: VisitRecord;
  errand: { departed: ErrandOut[]; returned: ErrandReturn[]; live: boolean };
  nudge: null;
  /** The day's intention was met (and recorded) just now. */
  intention: { minutes: number };
  settings: Settings;
  receipt: PendingReceipt;
  collect: PendingReceipt;
  purchase: { kind: 'furniture' | 'outfit' | 'theme'; id: string };
  outfit: { catId: string };
  theme: CafeStyle;
  expand: number;
  reset: ReadonlySave;
}

/** The events as listeners get them: each payload read-only all the way down (it may hold the live save's records). */
export type EngineEvents = { [K in keyof EventPayloads]: DeepReadonly<EventPayloads[K]> };

export type EngineEventName = keyof EngineEvents;

export interface ActivitySourceLike {
  onTick(listener: (active: boolean, wallMs: number) => void): () => void;
  onResume(listener: (secondsAway: number) => void): () => void;
  onBatch?(listener: (start: boolean) => void): () => void;
}

export interface TickOptions {
  simulated?: boolean;
}

export interface EngineOptions {
  save: SaveData;
  /** The cat and furniture tables; defaults to the game's own. */
  content?: ContentCatalog;
  /** All tables the engine reads; defaults to the game's own. */
  catalogues?: EngineCatalogues;
  rng?: Rng;
  now?: () => number;
  /** The cats in the room at this moment, among which errands pick; none when left out. */
  presence?: () => readonly string[];
}
