// The café's big moments take turns: one toast at a time, each with its calm
// minute. The reward cues give each moment a short sound sequence (and a buzz
// on phones); a small cue never tramples a bigger one that just sounded.
import { translate } from '../core/i18n';
import type { ToastTexts } from './toasts';

export interface Moment {
  key: string;
  show: () => void;
  ms?: number;
}

export interface MomentQueue {
  push(moment: Moment): void;
  poke(): void;
  pending(): number;
  busy(): boolean;
  clear(): void;
}

type Timer = unknown;

export interface MomentQueueOptions {
  canShow: () => boolean;
  durationMs?: number;
  gapMs?: number;
  maxQueued?: number;
  now?: () => number;
  setTimer?: (fn: () => void, ms: number) => Timer;
  clearTimer?: (t: Timer) => void;
}

function monotonic(): number {
  return typeof performance !== 'undefined' && typeof performance.now === 'function' ? performance.now() : Date.now();
}

export function createMomentQueue(o: MomentQueueOptions): MomentQueue {
  const duration = o.durationMs ?? 6000;
  const gap = o.gapMs ?? 1200;
  const max = Math.max(1, o.maxQueued ?? 6);
  const now = o.now ?? monotonic;
  const setTimer = o.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = o.clearTimer ?? ((t) => clearTimeout(t as ReturnType<typeof setTimeout>));
  const waiting: Moment[] = [];
  let nextFreeAt = -Infinity;
  let timer: Timer | null = null;

  const arm = (ms: number): void => {
    if (timer !== null) return;
    timer = setTimer(
      () => {
        timer = null;
        pump();
      },
      Math.max(0, ms),
    );
  };

  function pump(): void {
    if (waiting.length === 0) return;
    const t = now();
    if (nextFreeAt - t > duration + gap + 60_000) nextFreeAt = t;
    if (t < nextFreeAt) {
      arm(nextFreeAt - t);
      return;
    }
    if (!o.canShow()) return;
    const moment = waiting.shift()!;
    nextFreeAt = t + (moment.ms ?? duration) + gap;
    try {
      moment.show();
    } catch (err) {
      console.error('[moments] toast failed', err);
    }
    if (waiting.length > 0) arm(nextFreeAt - t);
  }

  return {
    push(moment) {
      if (waiting.some((m) => m.key === moment.key)) return;
      waiting.push(moment);
      while (waiting.length > max) waiting.shift();
      pump();
    },
    poke: pump,
    pending: () => waiting.length,
    busy: () => now() < nextFreeAt,
    clear() {
      waiting.length = 0;
      if (timer !== null) clearTimer(timer);
      timer = null;
    },
  };
}

export type RewardKind =
  | 'place'
  | 'regular'
  | 'founding'
  | 'intention'
  | 'season'
  | 'achievement'
  | 'brewMilestone'
  | 'grew'
  | 'firstPlace'
  | 'souvenir'
  | 'newCat'
  | 'movedIn';

export type CueName = 'pop' | 'chime' | 'purr';

export interface Cue {
  name: CueName;
  delayMs: number;
}

const c = (name: CueName, delayMs = 0): Cue => ({ name, delayMs });

export const rewardCues: Readonly<Record<RewardKind, { tier: number; cues: readonly Cue[]; vibrate: readonly number[] }>> = {
  place: { tier: 1, cues: [c('pop')], vibrate: [8] },
  regular: { tier: 1, cues: [c('purr')], vibrate: [8] },
  founding: { tier: 1, cues: [c('chime')], vibrate: [8] },
  intention: { tier: 1, cues: [c('purr')], vibrate: [8] },
  season: { tier: 1, cues: [c('chime')], vibrate: [8] },
  achievement: { tier: 2, cues: [c('chime')], vibrate: [10] },
  brewMilestone: { tier: 2, cues: [c('chime')], vibrate: [10] },
  grew: { tier: 2, cues: [c('chime')], vibrate: [10] },
  firstPlace: { tier: 3, cues: [c('pop'), c('chime', 180)], vibrate: [14] },
  souvenir: { tier: 3, cues: [c('purr'), c('pop', 380)], vibrate: [10, 60, 10] },
  newCat: { tier: 4, cues: [c('chime'), c('purr', 420)], vibrate: [12, 70, 18] },
  movedIn: { tier: 5, cues: [c('chime'), c('purr', 420), c('chime', 1050)], vibrate: [12, 70, 12, 70, 24] },
};

export class RewardCueGate {
  lastTier = 0;
  lastAt = -Infinity;
  constructor(readonly windowMs = 1800) {}

  claim(kind: RewardKind, now: number): boolean {
    const tier = rewardCues[kind].tier;
    const since = now - this.lastAt;
    if (tier < this.lastTier && since >= 0 && since < this.windowMs) return false;
    this.lastTier = tier;
    this.lastAt = now;
    return true;
  }
}

export function pickRewardCues(
  kind: RewardKind,
  o: { suspended: boolean; muted: boolean; phone: boolean },
  gate: RewardCueGate,
  now: number,
): { cues: Cue[]; vibrate: number[] | null } {
  if (o.suspended) return { cues: [], vibrate: null };
  const ok = gate.claim(kind, now);
  const def = rewardCues[kind];
  return {
    cues: ok && !o.muted ? def.cues.map((x) => ({ ...x })) : [],
    vibrate: ok && o.phone && !o.muted ? [...def.vibrate] : null,
  };
}

export function catRewardToast(kind: 'newCat' | 'movedIn', catName: string): ToastTexts {
  const cat = catName.trim() || translate('errands.aCat');
  if (kind === 'movedIn') {
    return { head: translate('rewards.movedInHead'), title: cat, blurb: translate('rewards.movedInBlurb', { cat }) };
  }
  return { head: translate('rewards.newCatHead'), title: cat, blurb: translate('rewards.newCatBlurb', { cat }) };
}

export function firstPieceToast(pieceName: string): ToastTexts {
  return {
    head: translate('rewards.firstPieceHead'),
    title: pieceName.trim() || translate('rewards.firstPiecePlaced'),
    blurb: translate('rewards.firstPieceBlurb'),
  };
}

export function visitRewardKind(visit: {
  reason?: string;
  isNew?: boolean;
  becameResident?: boolean;
}): 'movedIn' | 'newCat' | null {
  if (visit.reason === 'offline') return null;
  if (visit.becameResident) return 'movedIn';
  if (visit.isNew) return 'newCat';
  return null;
}

export function isFirstPurchase(counts: Readonly<Record<string, number>> | null | undefined): boolean {
  if (!counts) return false;
  let sum = 0;
  for (const v of Object.values(counts)) if (typeof v === 'number' && Number.isFinite(v)) sum += v;
  return sum === 1;
}
