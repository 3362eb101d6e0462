// The game's celebrations: achievement, growth and brew toasts, the cheers of
// new faces and move-ins (after the room's hearts land), the first piece ever
// bought, the reward cues and what the screen reader is told. Everything
// shows through one moment queue, so two celebrations never talk at once.
import { achievementList, intentionToast } from '../../game/rules/achievements';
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
import { canVibrate } from '../../ui/receipt/vibration';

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

// Plays a reward's cues (some after a beat) and its buzz, where the reward gate lets them through.
function createRewardPlayer(o: CelebrationOptions): (kind: RewardKind) => void {
  const { engine } = o;
  const win = o.host.ownerDocument.defaultView!;
  const gate = new RewardCueGate();
  const muted = (): boolean => engine.save.settings.muted || !(engine.save.settings.volume > 0);
  return (kind) => {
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
        if (canVibrate(win.navigator)) win.navigator.vibrate(picked.vibrate);
      } catch {
        // A refused buzz is not worth a word.
      }
    }
  };
}

/** The toasts and voices every celebration shows through. */
interface Stage {
  o: CelebrationOptions;
  achievements: ReturnType<typeof createAchievementToasts>;
  growth: ReturnType<typeof createGrowthToast>;
  brews: ReturnType<typeof createBrewToasts>;
  cheers: ReturnType<typeof createCheerToasts>;
  announcer: Announcer;
  moments: MomentQueue;
  reward: (kind: RewardKind) => void;
  cheer: Celebrations['cheer'];
}

/** What waits to be celebrated. */
interface Pending {
  /** Move-in cheers on screen now; the first-cat achievement waits for them. */
  movedInRunning: number;
  heldFirstCat: boolean;
  firstPieceId: string | null;
  /** A new face or a move-in is cheered in the room first, then its toast takes its turn. */
  waitingVisits: Map<string, 'newCat' | 'movedIn'>;
}

// Moments wait while any panel, dialog or the tour is open, and toasts
// already up step out of sight until it closes: nothing is drawn over an
// open panel. Each change of the stack pokes the queue (the wiring's).
function createStage(o: CelebrationOptions, offs: (() => void)[]): Stage {
  const { host } = o;
  const achievements = createAchievementToasts({ host });
  const growth = createGrowthToast({ host });
  const brews = createBrewToasts({ host });
  const cheers = createCheerToasts({ host });
  const reward = createRewardPlayer(o);
  const announcer = createAnnouncer({ isHidden: o.isSuspended, parent: host.ownerDocument.body });
  const covered = (): boolean => o.modals.open().length > 0;
  const moments = createMomentQueue({
    canShow: () => !o.isSuspended() && !(o.editing?.() ?? false) && !covered(),
  });
  offs.push(o.modals.onChange(() => setClass(toastStack(host), 'is-covered', covered())));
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
  return { o, achievements, growth, brews, cheers, announcer, moments, reward, cheer };
}

// The first-cat achievement waits until the moved-in cheer has had its minute.
const CHEER_MS = 6000;

function showAchievement(stage: Stage, id: string): void {
  const def = achievementList.find((a) => a.id === id);
  stage.achievements.show(def?.title ?? id, def?.blurb ?? '');
  stage.reward('achievement');
}

function cheerEnded(stage: Stage, pending: Pending): void {
  pending.movedInRunning = Math.max(0, pending.movedInRunning - 1);
  if (pending.movedInRunning === 0 && pending.heldFirstCat) {
    pending.heldFirstCat = false;
    showAchievement(stage, 'FIRST_CAT');
  }
}

function visitToast(stage: Stage, pending: Pending, id: string, kind: 'newCat' | 'movedIn'): void {
  const name = stage.o.engine.save.cats[id]?.name ?? '';
  stage.cheer(catRewardToast(kind, name), {
    cue: kind,
    say: kind === 'movedIn' ? announcements.movedIn(name) : announcements.newCat(name),
    onShow: kind === 'movedIn' ? () => setTimeout(() => cheerEnded(stage, pending), CHEER_MS) : undefined,
  });
}

function celebrateVisit(stage: Stage, pending: Pending, id: string, kind: 'newCat' | 'movedIn'): void {
  const { cheerCat } = stage.o;
  if (cheerCat) cheerCat(id, kind === 'movedIn' ? 5 : 3, () => visitToast(stage, pending, id, kind));
  else visitToast(stage, pending, id, kind);
}

function onAchievement(stage: Stage, pending: Pending, id: string): void {
  if (id === 'FIRST_CAT' && pending.movedInRunning > 0) {
    pending.heldFirstCat = true;
    // A cheer dropped from a full queue never ends: the toast still comes.
    setTimeout(() => {
      if (!pending.heldFirstCat) return;
      pending.movedInRunning = 1;
      cheerEnded(stage, pending);
    }, 60_000);
    return;
  }
  showAchievement(stage, id);
}

function listenToEngine(stage: Stage, pending: Pending): (() => void)[] {
  const { o, reward } = stage;
  const { engine } = o;
  return [
    engine.on('achievement', (id) => onAchievement(stage, pending, id)),
    engine.on('purchase', (p) => {
      if (p.kind === 'furniture' && pending.firstPieceId === null && isFirstPurchase(engine.save.purchased))
        pending.firstPieceId = p.id;
    }),
    engine.on('brewMilestone', ({ hours, beans }) => {
      stage.brews.show(hours, beans);
      reward('brewMilestone');
    }),
    engine.on('expand', (size) => {
      stage.growth.show(size);
      reward('grew');
    }),
    // The engine has already recorded the day's intention; its cheer waits its turn like any moment.
    engine.on('intention', ({ minutes }) =>
      stage.cheer(intentionToast(minutes), { key: 'intention', cue: 'intention', say: announcements.intention() }),
    ),
    engine.on('visit', (visit) => {
      const kind = visitRewardKind(visit as { reason?: string; isNew?: boolean; becameResident?: boolean });
      if (!kind || o.isSuspended()) return;
      const id = (visit as { catId: string }).catId;
      if (kind === 'movedIn') pending.movedInRunning += 1;
      if (o.roomCheersVisits) return;
      if (!o.catOnScreen || o.catOnScreen(id)) celebrateVisit(stage, pending, id, kind);
      else pending.waitingVisits.set(id, kind);
    }),
  ];
}

export function wireCelebrations(o: CelebrationOptions): Celebrations {
  const offs: (() => void)[] = [];
  const stage = createStage(o, offs);
  const { moments, announcer, cheer, reward } = stage;
  const pending: Pending = { movedInRunning: 0, heldFirstCat: false, firstPieceId: null, waitingVisits: new Map() };
  offs.push(...listenToEngine(stage, pending));

  return {
    moments,
    announcer,
    cheer,
    reward,
    visitCheered(catId, kind) {
      if (o.isSuspended()) return;
      visitToast(stage, pending, catId, kind);
    },
    catArrived(catId, reason) {
      const kind = pending.waitingVisits.get(catId);
      if (!kind || reason === 'load') return;
      pending.waitingVisits.delete(catId);
      if (o.isSuspended()) {
        if (kind === 'movedIn') cheerEnded(stage, pending);
        return;
      }
      celebrateVisit(stage, pending, catId, kind);
    },
    placed(defId, name) {
      if (defId === pending.firstPieceId) {
        pending.firstPieceId = null;
        cheer(firstPieceToast(name), { key: `firstPiece|${defId}`, cue: 'firstPlace', say: announcements.firstPiece(name) });
      } else {
        reward('place');
      }
    },
    reset() {
      moments.clear();
      pending.waitingVisits.clear();
      pending.movedInRunning = 0;
      pending.heldFirstCat = false;
      pending.firstPieceId = null;
    },
    destroy() {
      for (const off of offs) off();
      moments.clear();
      announcer.destroy();
      stage.achievements.destroy();
      stage.growth.destroy();
      stage.brews.destroy();
      stage.cheers.destroy();
    },
  };
}
