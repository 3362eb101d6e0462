// Brews while the café is on screen and while it is away, and the suspension
// that decides which: the host hiding the strip, the page hidden or frozen.
import { BeanPopThrottle, beanPopFeedback, mergeBrewEvents, type BrewPayload } from '../../game/rules';
import type { Mounted } from '../mountTypes';
import type { Cats } from './cats';

export const DIRECTOR_SYNC_MS = 2000;

/**
 * Brews pop beans in the room and growth grows it. A brew while suspended is
 * held as a summary and shown once the café is back on screen.
 */
export function wireBrewFeedback(m: Mounted) {
  const { engine, room, sfx, stage, options, live } = m;
  let heldBrew: BrewPayload | null = null;
  const popThrottle = new BeanPopThrottle();
  const brewFeedback = (brew: BrewPayload) => {
    const feedback = beanPopFeedback(brew, engine.save.settings, popThrottle, engine.now());
    if (feedback.pop > 0) room.popBeans(feedback.pop);
    if (feedback.sparkle) room.sparkle();
    if (feedback.sound) sfx.play(feedback.sound);
  };
  engine.on('brew', (brew) => {
    if (live.suspended) {
      heldBrew = mergeBrewEvents(heldBrew, { ...brew, stepUp: false, milestone: false, summary: true });
      return;
    }
    brewFeedback(brew);
  });
  engine.on('brewMilestone', () => {
    if (!live.suspended && engine.save.settings.beanPopAnimation) room.sparkle();
  });
  engine.on('expand', (size) => {
    room.setSize(size);
    stage.setBaseSize(room.baseWidth, room.baseHeight);
    options.onRoomChanged?.();
  });
  return {
    /** Shows what was brewed while the café was away. */
    releaseHeld() {
      const held = heldBrew;
      heldBrew = null;
      if (held && held.beans > 0) brewFeedback(held);
    },
    dropHeld() {
      heldBrew = null;
    },
  };
}

/**
 * Suspension: the host hides the strip, or the page is hidden or frozen. Sounds,
 * the room and the presence sync stop; coming back shows what was brewed.
 */
export function wireSuspension(m: Mounted, cats: Cats, brews: ReturnType<typeof wireBrewFeedback>) {
  const { sfx, room, scheduler, stage, live } = m;
  let hostSuspended = false;
  let pageHidden = false;
  let pageFrozen = false;
  let syncTimer: ReturnType<typeof setInterval> | null = setInterval(cats.syncDirector, DIRECTOR_SYNC_MS);
  const evaluate = () => {
    const next = hostSuspended || pageHidden || pageFrozen;
    if (next !== live.suspended) {
      live.suspended = next;
      if (live.suspended) {
        sfx.setSuspended(true);
        room.setSuspended(true);
        if (syncTimer !== null) clearInterval(syncTimer);
        syncTimer = null;
        if (pageHidden || pageFrozen) void scheduler.flush();
      } else {
        sfx.setSuspended(false);
        room.setSuspended(false);
        syncTimer ??= setInterval(cats.syncDirector, DIRECTOR_SYNC_MS);
        cats.syncDirector();
        m.ui().refreshHud();
        stage.requestRender();
        brews.releaseHeld();
      }
    }
    cats.schedule();
  };
  document.addEventListener('visibilitychange', () => {
    pageHidden = document.visibilityState === 'hidden';
    evaluate();
  });
  window.addEventListener('pagehide', () => {
    pageHidden = true;
    evaluate();
  });
  window.addEventListener('pageshow', () => {
    pageHidden = document.visibilityState === 'hidden';
    evaluate();
  });
  document.addEventListener('freeze', () => {
    pageFrozen = true;
    evaluate();
  });
  document.addEventListener('resume', () => {
    pageFrozen = false;
    evaluate();
  });
  pageHidden = document.visibilityState === 'hidden';
  evaluate();
  return (on: boolean) => {
    hostSuspended = on;
    evaluate();
  };
}
