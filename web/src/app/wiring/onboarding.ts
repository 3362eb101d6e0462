// A new player's first minutes: the first-run dialog (which holds the game
// until acknowledged), the coach-mark tour that follows it, and the founding
// gift's toast once nothing else is on screen. Also who pins the peek bar
// open: the tour, or the page's wish while no dialog is up.
import { translate } from '../../core/i18n';
import type { PointerTruth } from '../../core/pointerTruth';
import { foundingToast, foundingUnseen, markFoundingSeen } from '../../game/rules/achievements';
import type { GameEngine } from '../../game/rules/engine';
import { isCoarsePointer } from '../../ui/modalStack';
import type { Panels } from './panels';
import {
  announcements,
  showFirstRun,
  startCoachMarks,
  type CoachStep,
  type FirstRunCopy,
  type NavBar,
  type PeekBar,
} from '../../ui';
import type { Celebrations } from './celebrations';

export interface OnboardingOptions {
  host: HTMLElement;
  engine: GameEngine;
  panels: Panels;
  peek: PeekBar;
  nav: NavBar | null;
  copy?: FirstRunCopy;
  coachParent?: HTMLElement;
  /** Where the pointer really is, for the tour bubble to keep still under a hand. */
  pointer?: PointerTruth;
  coachTargets?: { beans?: () => Element | null; edit?: () => Element | null; cats?: () => Element | null };
  peekPinned?: boolean;
  cheer: Celebrations['cheer'];
  isSuspended: () => boolean;
  /** A receipt or the first run is up. */
  blocked: () => boolean;
  /** The game has started (the founding toast waits for it). */
  started: () => boolean;
}

export interface Onboarding {
  showFirstRunIfNeeded(): void;
  foundingWaiting(): boolean;
  /** Queues the founding toast when its moment has come. */
  tryFounding(): void;
  /** A new café: the founding toast may be queued again. */
  resetFounding(): void;
  /** Pins or unpins the peek bar for the tour and the page's wish. */
  repin(): void;
  destroy(): void;
}

export function wireOnboarding(o: OnboardingOptions): Onboarding {
  const { engine, panels, peek, nav } = o;
  const { modals } = panels;

  // ---- first run ----
  // The tour starts at the acknowledgement itself: the player's "Got it" leads
  // straight into the first step.
  function acknowledge(): void {
    engine.acknowledgeFirstRun();
    panels.close('firstrun');
    startCoach();
  }
  panels.provide('firstrun', () => {
    const close = showFirstRun(o.host, acknowledge, { copy: o.copy ?? 'desktop' });
    return {
      close,
      leave: () => {
        acknowledge();
        close();
      },
    };
  });
  // A new café's own "fresh café" card (with its Undo) comes first; the
  // welcome follows once it has closed, never on top of it.
  let afterNewCafe: (() => void) | null = null;
  function showFirstRunIfNeeded(): void {
    afterNewCafe?.();
    afterNewCafe = null;
    if (!engine.needsFirstRun) {
      panels.close('firstrun');
      return;
    }
    if (!panels.isOpen('newcafe')) {
      panels.open('firstrun');
      return;
    }
    afterNewCafe = modals.onChange(() => {
      if (!panels.isOpen('newcafe')) showFirstRunIfNeeded();
    });
  }

  // ---- the tour ----
  function coachSteps(): CoachStep[] {
    const t = o.coachTargets ?? {};
    const editButton = (): Element | null => peek.el.querySelector('.sv-peek__btn--edit');
    const beans: CoachStep = {
      text: translate('coachMarks.beans'),
      target: t.beans ?? (() => peek.el.querySelector('.sv-pill')),
    };
    const edit: CoachStep = {
      // A mouse player clicks: "tap" is for touch screens.
      text: translate(isCoarsePointer() ? 'coachMarks.edit' : 'coachMarks.editMouse'),
      target: t.edit ?? (nav ? () => nav.button('build') : editButton),
    };
    const catsTarget = t.cats ?? (nav ? () => nav.button('codex') : undefined);
    const cats: CoachStep = catsTarget
      ? { text: translate('coachMarks.cats'), target: catsTarget }
      : { text: translate('coachMarks.catsInShop'), target: editButton };
    return [beans, edit, cats];
  }
  panels.provide('coach', ({ onClose }) => {
    // Nobody sees a pulse while the player is away (no input for a while).
    const watched = (): boolean => engine.lastTickStatus !== 'idle';
    const tour = startCoachMarks(o.coachParent ?? o.host, coachSteps(), onClose, { pointer: o.pointer, watched });
    return { close: () => tour.skip() };
  });
  function startCoach(): void {
    if (panels.isOpen('coach')) return;
    peek.setPinned(true);
    if (!panels.open('coach')) repin();
  }
  function repin(): void {
    peek.setPinned(panels.isOpen('coach') || (o.peekPinned === true && modals.open().length === 0));
  }

  // ---- the founding gift's toast ----
  let foundingQueued = false;
  let foundingTimer: ReturnType<typeof setTimeout> | null = null;
  const tryFounding = (): void => {
    if (!o.started() || foundingQueued || o.isSuspended() || o.blocked() || modals.open().length > 0) return;
    if (!foundingUnseen(engine.save)) return;
    foundingQueued = true;
    o.cheer(
      { head: foundingToast.head, title: foundingToast.title, blurb: foundingToast.blurb },
      {
        key: 'founding',
        cue: 'founding',
        say: announcements.founding(),
        onShow: () => {
          foundingQueued = false;
          engine.update(markFoundingSeen);
        },
      },
    );
  };
  const offModals = modals.onChange(() => {
    if (foundingTimer) clearTimeout(foundingTimer);
    foundingTimer = setTimeout(() => {
      foundingTimer = null;
      tryFounding();
    }, 800);
  });

  return {
    showFirstRunIfNeeded,
    foundingWaiting: () => foundingQueued,
    tryFounding,
    resetFounding: () => {
      foundingQueued = false;
    },
    repin,
    destroy() {
      offModals();
      afterNewCafe?.();
      if (foundingTimer) clearTimeout(foundingTimer);
    },
  };
}
