// Where the pointer is, as told by someone who sees it whole. The strip's
// web view hears the pointer only where its window takes it; the host reads
// the real pointer and reports it, so hover need not be guessed from moves
// and leaves the page may never see.
import { Emitter } from './events';

/** The pointer in the page: inside the window or not, and where, in page (CSS) pixels. */
export interface PointerReport {
  inside: boolean;
  x: number;
  y: number;
}

export class PointerTruth {
  private last: PointerReport | null = null;
  private readonly changes = new Emitter<{ change: [PointerReport] }>('pointer');

  /** The last report, or null while none came (then nobody knows better than the page). */
  current(): PointerReport | null {
    return this.last;
  }

  /** Takes a report; anything that is not one is ignored. */
  report(payload: unknown): void {
    const p = readReport(payload);
    if (!p) return;
    this.last = p;
    this.changes.emit('change', p);
  }

  onChange(listener: (p: PointerReport) => void): () => void {
    return this.changes.on('change', listener);
  }
}

function readReport(payload: unknown): PointerReport | null {
  if (payload === null || typeof payload !== 'object') return null;
  const { inside, x, y } = payload as Record<string, unknown>;
  if (typeof inside !== 'boolean' || typeof x !== 'number' || typeof y !== 'number') return null;
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  return { inside, x, y };
}
