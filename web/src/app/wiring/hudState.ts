// Builds the peek bar's record from the engine after every change and once
// per frame while ticks arrive.
import { intentionHudLine } from '../../game/rules/achievements';
import { FEED_COST, type GameEngine } from '../../game/rules/engine';
import { earningStatus, feedBlockedReason, growthHint, hourBucketBeans, streakLine, type HudState } from '../../ui/hud';

export interface HudSources {
  presentIds: () => readonly string[];
  /** Milliseconds of a running browser focus session, else null. */
  sessionElapsedMs?: () => number | null;
  focusAction?: () => { label: string; title: string } | null;
  errand?: () => { text: string; tip: string } | null;
  regular?: () => string | null;
  touch?: boolean;
}

export function buildHudState(engine: GameEngine, src: HudSources, now: number = engine.now()): HudState {
  const save = engine.save;
  const catsHere = src.presentIds().length;
  const streak = engine.streak(now);
  const beansThisHour = hourBucketBeans(save.hourBucket, now);
  const canFeed = save.beans >= FEED_COST && catsHere > 0;
  return {
    beans: save.beans,
    todayFocusSeconds: save.progress.todayFocusSeconds,
    canFeed,
    feedBlocked: feedBlockedReason({ beans: save.beans, cost: FEED_COST, catsHere }),
    earnings: {
      beansThisHour,
      cap: engine.hourlyCapAt(now),
      status: earningStatus({
        lastTick: engine.lastTickStatus,
        trackingEnabled: save.settings.trackingEnabled,
        beansThisHour,
        multiplier: engine.multiplier,
        sessionElapsedMs: src.sessionElapsedMs?.() ?? null,
        streakBonus: streak.bonus,
        touch: src.touch === true,
      }),
    },
    streak: streakLine(streak),
    growth: growthHint(engine.nextGrowth),
    errand: src.errand?.() ?? null,
    focusAction: src.focusAction?.() ?? null,
    regular: src.regular?.() ?? null,
    intention: intentionHudLine(save.progress.todayFocusSeconds, save.settings.intentionMinutes),
  };
}
