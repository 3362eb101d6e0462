// How a back end tells the page that it is keeping a stored save it cannot
// use, and where a damaged one was kept aside.
export type ProtectReason = 'unreadable' | 'rejected' | 'newer';

export interface SaveProtection {
  reason: ProtectReason;
  /** What went wrong, for the notice (the host's or the loader's text). */
  error?: string;
}

/** Where a save this build could not use was put: a file name (and its folder) or a storage key. */
export interface KeptAside {
  keptAs: string;
  folder?: string;
  /** It came from a newer build (not damaged); a backup stands in for it. */
  newer?: true;
}

/**
 * A back end that keeps a stored save it cannot use instead of writing over
 * it. The page shows why and offers `startFresh`, which first keeps that save
 * aside and then lets saves through.
 */
export interface ProtectingBackend {
  readonly protection: SaveProtection | null;
  /** A damaged save this start already kept aside (the player is told once). */
  readonly keptAside: KeptAside | null;
  startFresh(): Promise<KeptAside | null>;
}

export function isProtectingBackend(backend: unknown): backend is ProtectingBackend {
  return typeof (backend as Partial<ProtectingBackend>).startFresh === 'function';
}

/** How one write of the save ended; `error` is the back end's own (the host's text for the host's files). */
export type SaveOutcome = { ok: true } | { ok: false; error: unknown };
