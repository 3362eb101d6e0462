// The game's celebrations: achievement, growth and brew toasts, the cheers of
// new faces and move-ins (after the room's hearts land), the first piece ever
// bought, the reward cues and what the screen reader is told. Everything
// shows through one moment queue, so two celebrations never talk at once.
import { achievementList } from '../../game/rules/achievements';
import type { GameEngine } from '../../game/rules/engine';
import {
  announcements,
  catRewardToast,
  createAchievementToasts,
  createAnnouncer,
  createBrewToasts,
  createCheerToasts,
  createGrowthToast,
  createMomentQueue,
  firstPieceToast,
  isFirstPurchase,
  pickRewardCues,
  RewardCueGate,
  visitRewardKind,
  type Announcer,
  type CueName,
  type MomentQueue,
  type RewardKind,
  type ToastTexts,
} from '../../ui';
import type { ModalStack } from '../../ui/modalStack';
import { setClass } from '../../ui/dom';
import { toastStack } from '../../ui/toasts';

export interface CelebrationOptions {
  host: HTMLElement;
  engine: GameEngine;
  modals: ModalStack;
  play: (cue: CueName | 'clink') => void;
  isSuspended: () => boolean;
  editing?: () => boolean;
  phone?: boolean;
  roomCheersVisits?: boolean;
  catOnScreen?: (catId: string) => boolean;
  cheerCat?: (catId: string, hearts: number, onLand: () => void) => void;
}

export interface Celebrations {
  moments: MomentQueue;
  announcer: Announcer;
  cheer(
    texts: ToastTexts | (() => ToastTexts),
    o?: { key?: string; ms?: number; cue?: RewardKind; say?: string; onShow?: () => void },
  ): void;
  reward(kind: RewardKind): void;
  visitCheered(catId: string, kind: 'newCat' | 'movedIn'): void;
  catArrived(catId: string, reason: string): void;
  placed(defId: string, name: string): void;
  /** A new café: nothing waits to be celebrated any more. */
  reset(): void;
  destroy(): void;
}

function monotonic(): number {
  return typeof performance !== 'undefined' ? performance.now() : Date.now();
}

export function wireCelebrations(o: CelebrationOptions): Celebrations {
  const { host, engine } = o;
  const win = host.ownerDocument.defaultView!;
  const doc = host.ownerDocument;
  const offs: (() => void)[] = [];
  const achievements = createAchievementToasts({ host });
  const growth = createGrowthToast({ host });
  const brews = createBrewToasts({ host });
  const cheers = createCheerToasts({ host });
  const gate = new RewardCueGate();
  const muted = (): boolean => engine.save.settings.muted || !(engine.save.settings.volume > 0);
  const reward = (kind: RewardKind): void => {
    const picked = pickRewardCues(
      kind,
      { suspended: o.isSuspended(), muted: muted(), phone: o.phone === true },
      gate,
      monotonic(),
    );
    for (const cue of picked.cues) {
      if (cue.delayMs <= 0) o.play(cue.name);
      else setTimeout(() => o.play(cue.name), cue.delayMs);
    }
    if (picked.vibrate) {
      try {
        const nav = win.navigator as Navigator & { userActivation?: { hasBeenActive?: boolean } };
        if (typeof nav.vibrate === 'function' && nav.userActivation?.hasBeenActive) nav.vibrate(picked.vibrate);
      } catch {
        // A refused buzz is not worth a word.
      }
    }
  };
  const announcer = createAnnouncer({ isHidden: o.isSuspended, parent: doc.body });
  // Moments wait while any panel, dialog or the tour is open, and toasts
  // already up step out of sight until it closes: nothing is drawn over an
  // open panel. Each change of the stack pokes the queue (the wiring's).
  const covered = (): boolean => o.modals.open().length > 0;
  const moments = createMomentQueue({
    canShow: () => !o.isSuspended() && !(o.editing?.() ?? false) && !covered(),
  });
  offs.push(o.modals.onChange(() => setClass(toastStack(host), 'is-covered', covered())));
  // The first-cat achievement waits until the moved-in cheer has had its minute.
  const CHEER_MS = 6000;
  let movedInRunning = 0;
  let heldFirstCat = false;
  const showAchievement = (id: string): void => {
    const def = achievementList.find((a) => a.id === id);
    achievements.show(def?.title ?? id, def?.blurb ?? '');
    reward('achievement');
  };
  const cheerEnded = (): void => {
    movedInRunning = Math.max(0, movedInRunning - 1);
    if (movedInRunning === 0 && heldFirstCat) {
      heldFirstCat = false;
      showAchievement('FIRST_CAT');
    }
  };
  let firstPieceId: string | null = null;
  // A new face or a move-in is cheered in the room first, then its toast takes its turn.
  const waitingVisits = new Map<string, 'newCat' | 'movedIn'>();
  const visitToast = (id: string, kind: 'newCat' | 'movedIn'): void => {
    {
      const name = engine.save.cats[id]?.name ?? '';
      cheer(catRewardToast(kind, name), {
        cue: kind,
        say: kind === 'movedIn' ? announcements.movedIn(name) : announcements.newCat(name),
        onShow: kind === 'movedIn' ? () => setTimeout(cheerEnded, CHEER_MS) : undefined,
      });
    }
  };
  const celebrateVisit = (id: string, kind: 'newCat' | 'movedIn'): void => {
    if (o.cheerCat) o.cheerCat(id, kind === 'movedIn' ? 5 : 3, () => visitToast(id, kind));
    else visitToast(id, kind);
  };
  const cheer: Celebrations['cheer'] = (texts, c = {}) => {
    const read = (): ToastTexts => (typeof texts === 'function' ? texts() : texts);
    const first = c.key === undefined ? read() : null;
    moments.push({
      key: c.key ?? `${first!.head}|${first!.title}`,
      ms: c.ms,
      show: () => {
        // Worked out again when it shows: names and hours may have changed meanwhile.
        cheers.show(read());
        if (c.cue) reward(c.cue);
        if (c.say) announcer.say(c.say);
        c.onShow?.();
      },
    });
  };

  offs.push(
    engine.on('achievement', (id) => {
      if (id === 'FIRST_CAT' && movedInRunning > 0) {
        heldFirstCat = true;
        // A cheer dropped from a full queue never ends: the toast still comes.
        setTimeout(() => {
          if (!heldFirstCat) return;
          movedInRunning = 1;
          cheerEnded();
        }, 60_000);
        return;
      }
      showAchievement(id);
    }),
    engine.on('purchase', (p) => {
      if (p.kind === 'furniture' && firstPieceId === null && isFirstPurchase(engine.save.purchased)) firstPieceId = p.id;
    }),
    engine.on('brewMilestone', ({ hours, beans }) => {
      brews.show(hours, beans);
      reward('brewMilestone');
    }),
    engine.on('expand', (size) => {
      growth.show(size);
      reward('grew');
    }),
    engine.on('visit', (visit) => {
      const kind = visitRewardKind(visit as { reason?: string; isNew?: boolean; becameResident?: boolean });
      if (!kind || o.isSuspended()) return;
      const id = (visit as { catId: string }).catId;
      if (kind === 'movedIn') movedInRunning += 1;
      if (o.roomCheersVisits) return;
      if (!o.catOnScreen || o.catOnScreen(id)) celebrateVisit(id, kind);
      else waitingVisits.set(id, kind);
    }),
  );

  return {
    moments,
    announcer,
    cheer,
    reward,
    visitCheered(catId, kind) {
      if (o.isSuspended()) return;
      visitToast(catId, kind);
    },
    catArrived(catId, reason) {
      const kind = waitingVisits.get(catId);
      if (!kind || reason === 'load') return;
      waitingVisits.delete(catId);
      if (o.isSuspended()) {
        if (kind === 'movedIn') cheerEnded();
        return;
      }
      celebrateVisit(catId, kind);
    },
    placed(defId, name) {
      if (defId === firstPieceId) {
        firstPieceId = null;
        cheer(firstPieceToast(name), { key: `firstPiece|${defId}`, cue: 'firstPlace', say: announcements.firstPiece(name) });
      } else {
        reward('place');
      }
    },
    reset() {
      moments.clear();
      waitingVisits.clear();
      movedInRunning = 0;
      heldFirstCat = false;
      firstPieceId = null;
    },
    destroy() {
      for (const off of offs) off();
      moments.clear();
      announcer.destroy();
      achievements.destroy();
      growth.destroy();
      brews.destroy();
      cheers.destroy();
    },
  };
}
