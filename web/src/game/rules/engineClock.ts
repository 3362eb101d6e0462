// Time passing in the café: counting ticks and the activity source that sends
// them, absences and their receipts, errands, the gazette's weeks and the
// café's growth. Player actions build on it (engine.ts).
import type { ErrandReturn, PendingReceipt } from './types';
import { isoOf, parseTime } from './time';
import { accrueFocus, grantBeans, recordHourly } from './economy';
import { advanceStreak, effectiveStreak, grownSize, streakSteps } from './streak';
import { discoveryRolls, offlineVisits } from './discovery';
import { stepErrands, takeErrandReturns } from './errands';
import { pickRegularCat } from './regular';
import { intentionJustMet, markIntentionMet } from './achievements';
import { messageText as t } from '../../core/i18n/port';
import type { ActivitySourceLike, TickOptions } from './engineEvents';
import { emptyLedger, saveView, type DeepReadonly } from '../save';
import { absenceEnd, awaySeconds, ledgerReceipt, ledgerSpan, pushUnique, RESUME_MIN_SECONDS } from './absence';
import { EngineCore } from './engineCore';

// Counting ticks come once a second while the player is there; a minute
// without one means the player was away and this tick is the return.
const RETURN_GAP_MS = 60_000;

export abstract class ClockEngine extends EngineCore {
  /**
   * The wall time of the tick that ended an absence, while it is the newest
   * counting tick. The desktop host ticks the return before it reports the
   * absence, so by then `lastSeenAt` already marks the return, not the start.
   */
  private returnedAt: number | null = null;

  attach(source: ActivitySourceLike, options: TickOptions = {}): () => void {
    const offs = [
      source.onTick((active, wall) => this.tick(active, wall, options)),
      source.onResume((seconds) => {
        this.resume(seconds);
      }),
    ];
    if (source.onBatch) offs.push(source.onBatch((start) => (start ? this.beginBatch() : this.endBatch())));
    return () => {
      for (const off of offs) off();
    };
  }

  // ---- time ----

  tick(active: boolean, wallMs: number, options: TickOptions = {}): void {
    const save = this.live;
    // A tick without a usable time counts at the engine's clock rather than
    // writing an invalid date into the save.
    const wall = Number.isFinite(wallMs) ? wallMs : this.now();
    const trackingOff = !save.settings.trackingEnabled && !options.simulated;
    this.lastTickStatus = trackingOff ? 'paused' : active ? 'brewing' : 'idle';
    if (!active || trackingOff) return;
    // The week's snapshot comes before this tick's visits and bonds.
    this.rollGazette(wall);

    const focusBefore = save.lifetime.focusSeconds;
    const earnedBefore = save.lifetime.beansEarned;
    const stepsBefore = streakSteps(effectiveStreak(save, wall)?.seconds ?? 0);
    const streak = advanceStreak(save, 1, wall);
    const stepsNow = streakSteps(save.brewStreak?.seconds ?? 0);
    accrueFocus(save, 1, wall, this.multiplier, stepsNow / 10);
    const earned = save.lifetime.beansEarned - earnedBefore;
    recordHourly(this.tx, wall, earned, save.lifetime.focusSeconds - focusBefore);

    for (const gift of streak.milestones) {
      const hours = Math.round(gift.seconds / 3600);
      const label = t('coreGame.txStreak', 'Warm brew: {hours} h streak', { hours });
      grantBeans(save, wall, { kind: 'gift', label, amount: gift.beans });
      save.progress.ledger.beans += gift.beans;
      this.deliver('brewMilestone', { hours, beans: gift.beans });
    }
    this.brewed({
      beans: earned,
      stepUp: !streak.reset && stepsNow > stepsBefore,
      milestone: streak.milestones.length > 0,
      summary: false,
    });
    const seenBefore = parseTime(save.lastSeenAt);
    this.returnedAt = Number.isFinite(seenBefore) && wall - seenBefore >= RETURN_GAP_MS ? wall : null;
    save.lastSeenAt = isoOf(wall);

    const visits = discoveryRolls(save, this.content, this.rng, wall);
    for (const v of visits) this.recordInLedger(v);
    for (const v of visits) this.deliver('visit', v);

    this.runErrands(wall, true);
    if (this.nudges.tick(true, wall, save.settings.stretchNudge)) this.deliver('nudge', null);
    this.grow();
    this.checkIntention();
    this.changed();
  }

  /** The day's intention, met for the first time today: recorded, then announced for the views to cheer. */
  private checkIntention(): void {
    if (!intentionJustMet(this.live)) return;
    markIntentionMet(this.live);
    this.deliver('intention', { minutes: this.live.settings.intentionMinutes });
  }

  /** Takes the gazette's week snapshots when a week began since they were last taken; whether the save changed. */
  rollWeek(): boolean {
    if (!this.rollGazette(this.now())) return false;
    this.changed();
    return true;
  }

  resume(secondsAway: number): DeepReadonly<PendingReceipt> | null {
    const s = awaySeconds(secondsAway);
    if (s < RESUME_MIN_SECONDS) return null;
    const save = this.live;
    const now = this.now();
    // Announced with the resume's own change below.
    this.rollGazette(now);
    const visits = offlineVisits(save, this.content, s, this.rng, now);
    for (const v of visits) {
      pushUnique(this.offlineVisitors, v.catId);
      this.recordInLedger(v);
    }
    const lastSeenEnd = absenceEnd(this.returnedAt, save.lastSeenAt, s, now);
    this.returnedAt = null;
    this.runErrands(Math.max(now, Number.isFinite(lastSeenEnd) ? lastSeenEnd : 0), false);

    const { from, end } = ledgerSpan(save, s, now, lastSeenEnd);
    const ledger = save.progress.ledger;
    if (ledger.focusSeconds === 0 && ledger.visitors.length === 0) {
      // Nothing to report, but the absence is used up: a reload after the
      // same gap must not roll its offline visits again.
      save.lastSeenAt = isoOf(end);
      this.changed();
      return null;
    }
    const receipt = ledgerReceipt(save, from, end);
    save.pendingReceipt = receipt;
    save.progress.ledger = emptyLedger();
    save.lastSeenAt = isoOf(end);
    for (const v of visits) this.deliver('visit', v);
    this.deliver('receipt', receipt);
    this.changed();
    return saveView(receipt);
  }

  launch(): DeepReadonly<PendingReceipt> | null {
    const rolled = this.rollGazette(this.now());
    if (this.grow() || rolled) this.changed();
    const stored = this.live.pendingReceipt;
    if (stored) {
      this.deliver('receipt', stored);
      return saveView(stored);
    }
    const lastSeen = parseTime(this.live.lastSeenAt);
    if (!Number.isFinite(lastSeen)) return null;
    return this.resume((this.now() - lastSeen) / 1000);
  }

  collect(): void {
    const receipt = this.live.pendingReceipt;
    if (!receipt) return;
    const now = this.now();
    for (const gift of receipt.gifts) {
      if (gift.kind === 'beans' && gift.amount) {
        grantBeans(this.live, now, { kind: 'gift', label: t('coreGame.txCatGift', 'Gift from the cats'), amount: gift.amount });
      } else if (gift.kind === 'decor' && gift.id && this.furnitureById.has(gift.id)) {
        this.live.ownedFurniture[gift.id] = this.ownedCount(gift.id) + 1;
      }
    }
    delete this.live.pendingReceipt;
    this.offlineVisitors = [];
    this.deliver('collect', receipt);
    this.changed();
  }

  runErrands(wall: number, live: boolean): void {
    const regular = pickRegularCat(this.live.regular, this.live.cats, this.catOrder);
    const step = stepErrands(this.live, wall, {
      focusing: live,
      live,
      present: this.presence(),
      keepHome: regular ? [regular] : [],
      catalogue: this.catalogues.souvenirs,
    });
    if (step.departed.length > 0 || step.returned.length > 0) {
      this.deliver('errand', { departed: step.departed, returned: step.returned, live });
    }
  }

  seeArrivals(filter?: (r: ErrandReturn) => boolean): ErrandReturn[] {
    const taken = takeErrandReturns(this.live, filter);
    if (taken.length > 0) this.changed();
    return taken;
  }

  grow(): boolean {
    const cafe = this.live.cafe;
    const size = grownSize(cafe.size, this.live.lifetime.focusSeconds, this.maxCafeSize);
    if (size === cafe.size) return false;
    cafe.size = size as typeof cafe.size;
    this.logTx({ kind: 'expand', label: t('coreGame.txGrew', 'Café grew to {size}×{size}', { size }), amount: 0 });
    this.deliver('expand', size);
    return true;
  }
}
