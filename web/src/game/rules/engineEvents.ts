// What the engine announces (its payloads read-only: the save changes
// through the engine) and what drives it: the event map its listeners
// subscribe to, and the activity source whose ticks and resumes it applies.
import type { VisitRecord } from './discovery';
import type { BrewPayload } from './streak';
import type { CafeStyle, DeepReadonly, ErrandOut, ErrandReturn, PendingReceipt, ReadonlySave, Settings } from './types';

export interface EngineEvents {
  change: ReadonlySave;
  achievement: string;
  brew: BrewPayload;
  brewMilestone: { hours: number; beans: number };
  visit: VisitRecord;
  errand: { departed: ErrandOut[]; returned: ErrandReturn[]; live: boolean };
  nudge: null;
  /** The day's intention was met (and recorded) just now. */
  intention: { minutes: number };
  settings: DeepReadonly<Settings>;
  receipt: DeepReadonly<PendingReceipt>;
  collect: DeepReadonly<PendingReceipt>;
  purchase: { kind: 'furniture' | 'outfit' | 'theme'; id: string };
  outfit: { catId: string };
  theme: CafeStyle;
  expand: number;
  reset: ReadonlySave;
}

export type EngineEventName = keyof EngineEvents;

export interface ActivitySourceLike {
  onTick(listener: (active: boolean, wallMs: number) => void): () => void;
  onResume(listener: (secondsAway: number) => void): () => void;
  onBatch?(listener: (start: boolean) => void): () => void;
}

export interface TickOptions {
  simulated?: boolean;
}
