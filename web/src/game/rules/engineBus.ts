// The engine's announcements: delivers events to listeners, holds changes
// and brews back while a batch runs, and lets the engine settle (its
// achievements) after every change that goes out.
import { Emitter } from '../../core/events';
import { brewWorthPublishing, mergeBrewEvents, type BrewPayload } from './streak';
import type { EngineEventName, EngineEvents } from './engineEvents';
import type { ReadonlySave } from './types';

type EngineEventArgs = { [K in EngineEventName]: [EngineEvents[K]] };
export type Handler<K extends EngineEventName> = (payload: EngineEvents[K]) => void;

export class EngineBus {
  private readonly events = new Emitter<EngineEventArgs>('game');
  private batchDepth = 0;
  private changeHeld = false;
  private pendingBrew: BrewPayload | null = null;

  /** `afterChange` runs after each change is delivered (it may announce another). */
  constructor(private readonly afterChange: () => void) {}

  on<K extends EngineEventName>(name: K, handler: Handler<K>): () => void {
    return this.events.on(name, handler);
  }

  deliver<K extends EngineEventName>(name: K, payload: EngineEvents[K]): void {
    this.events.emit(name, ...([payload] as unknown as EngineEventArgs[K]));
  }

  /** Announces a change to the save, or holds it until the batch ends. */
  changed(save: ReadonlySave): void {
    if (this.batchDepth > 0) {
      this.changeHeld = true;
      return;
    }
    this.deliver('change', save);
    this.afterChange();
  }

  beginBatch(): void {
    this.batchDepth += 1;
  }

  /** Ends one batch; the outermost sends the summed brew and the held change. */
  endBatch(save: () => ReadonlySave): void {
    if (this.batchDepth === 0) return;
    this.batchDepth -= 1;
    if (this.batchDepth > 0) return;
    const brew = this.pendingBrew;
    this.pendingBrew = null;
    if (brewWorthPublishing(brew)) this.deliver('brew', { ...brew, summary: true });
    if (this.changeHeld) {
      this.changeHeld = false;
      this.changed(save());
    }
  }

  /** Marks a change to go out when the running batch ends. */
  holdChange(): void {
    this.changeHeld = true;
  }

  brewed(payload: BrewPayload): void {
    if (this.batchDepth > 0) {
      this.pendingBrew = mergeBrewEvents(this.pendingBrew, payload);
      return;
    }
    if (brewWorthPublishing(payload)) this.deliver('brew', payload);
  }
}
