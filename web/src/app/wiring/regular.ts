// The regular cat in the room: the shift machine's events become the cat
// taking its seat, clocking in with a cheer and a toast, stretching on breaks
// and saying goodbye; the HUD, receipt and codex read their lines from here.
import { formatTimeOfDay, translate } from '../../core/i18n';
import {
  clockInCheer,
  clockInCheerTiming,
  defaultRhythm,
  learnWorkRhythm,
  pickRegularCat,
  regularBondLine,
  regularBubbles,
  regularClockedInLine,
  regularReceiptLine,
  setRegularCat,
  shiftTimeout,
  stepRegularShift,
  type ShiftEvent,
  emptyRegular,
  type WorkRhythm,
} from '../../game/rules/regular';
import { parseTime, workDayKey } from '../../game/rules/time';
import type { GameEngine } from '../../game/rules/engine';
import type { RegularState, SaveData, ReadonlySave } from '../../game/save';
import type { ToastTexts } from '../../ui/toasts';

export interface RegularActor {
  readonly state: string;
  readonly forced: string | null;
  say(text: string, ms?: number): void;
  play(state: string, ms: number): void;
}

export interface RegularDirectorOptions {
  engine: {
    readonly save: ReadonlySave;
    readonly content: { cats: readonly { id: string }[] };
    now(): number;
    update: GameEngine['update'];
  };
  director: { guest: string | null };
  room: {
    setCatHome(id: string, on: boolean): void;
    cheerCat(id: string, hearts: number, onLand: () => void, options?: { ring?: boolean }): void;
  };
  actors: ReadonlyMap<string, RegularActor>;
  syncDirector: () => void;
  reward: (kind: 'regular') => void;
  /** Queues the hello toast; its texts are worked out again when it shows. */
  toast: (texts: () => ToastTexts) => void;
  hello: (catId: string) => void;
  /** The regular's state changed (the engine has announced it). */
  changed: () => void;
  isSuspended: () => boolean;
  isCovered: () => boolean;
  nameOf: (id: string) => string;
  formatTime?: (ms: number) => string;
}

export interface RegularDirector {
  tick(active: boolean, nowMs: number): void;
  peekLine(): string | null;
  receiptLine(): string | null;
  id(): string | null;
  line(catId: string): string | null;
  choose(catId: string): void;
  reload(): void;
  rhythm(): WorkRhythm;
}

function localeClock(ms: number): string {
  return formatTimeOfDay(ms);
}

export function createRegularDirector(o: RegularDirectorOptions): RegularDirector {
  const formatTime = o.formatTime ?? localeClock;
  let rhythm: WorkRhythm = defaultRhythm();
  let seated: string | null = null;
  let pending: { event: Extract<ShiftEvent, { kind: 'clockIn' }>; at: number } | null = null;

  const regular = (): RegularState => o.engine.save.regular ?? emptyRegular();
  /** The state to edit, inside an engine update. */
  const shiftState = (save: SaveData): RegularState => (save.regular ??= emptyRegular());
  const order = (): string[] => o.engine.content.cats.map((c) => c.id);
  const regularId = (): string | null => pickRegularCat(o.engine.save.regular, o.engine.save.cats, order());
  const learn = (): void => {
    const hourly = o.engine.save.transactions?.hourly ?? [];
    rhythm = learnWorkRhythm(hourly, o.engine.now());
  };
  const awake = (): boolean => !o.isSuspended();

  function seat(catId: string | null): void {
    if (catId === seated) return;
    if (seated) o.room.setCatHome(seated, false);
    if (catId) o.room.setCatHome(catId, true);
    seated = catId;
    o.director.guest = catId;
    o.syncDirector();
  }

  function workingToday(r: RegularState, now: number): boolean {
    if (r.phase === 'off' || r.day !== workDayKey(now)) return false;
    const last = parseTime(r.lastActiveIso);
    return Number.isFinite(last) && now - last < shiftTimeout(rhythm, last);
  }

  function reload(): void {
    pending = null;
    learn();
    seat(null);
    const r = regular();
    const now = o.engine.now();
    if (workingToday(r, now)) seat(r.clockInCat || regularId());
  }

  function tryCheer(): void {
    if (!pending) return;
    const now = o.engine.now();
    const timing = clockInCheerTiming({ nowMs: now, clockInMs: pending.at, suspended: o.isSuspended(), covered: o.isCovered() });
    if (timing === 'wait') return;
    const p = pending;
    pending = null;
    if (timing === 'drop') return;
    const actor = o.actors.get(p.event.catId);
    if (!actor) return;
    const cheer = clockInCheer(p.event, o.nameOf(p.event.catId), new Date(now).getHours());
    if (sleepy(actor)) actor.play('stretch', 1800);
    o.room.cheerCat(
      p.event.catId,
      cheer.toast ? 2 : 1,
      () => {
        o.reward('regular');
        actor.say(cheer.bubble, 3000);
        if (cheer.toast) {
          const event = p.event;
          o.toast(() => {
            const today = regular().day === workDayKey(o.engine.now()) ? regular().clockInCat : undefined;
            return clockInCheer(event, o.nameOf(today ?? event.catId), new Date(o.engine.now()).getHours()).toast ?? cheer.toast!;
          });
        }
        o.hello(p.event.catId);
      },
      { ring: cheer.toast !== null },
    );
  }

  function handle(event: ShiftEvent, now: number): void {
    if (event.kind === 'clockIn') {
      learn();
      seat(event.catId);
      pending = { event, at: now };
      tryCheer();
      return;
    }
    // The actor as it stands before the seat changes.
    const actor = o.actors.get(event.catId);
    if (event.kind === 'return') seat(event.catId);
    if (event.kind === 'goodbye') pending = null;
    showShiftOnActor(event, actor, awake(), o.isCovered());
    if (event.kind === 'goodbye') seat(null);
  }

  reload();

  return {
    tick(active, nowMs) {
      // A step without an event only notes the time; the engine's own tick announces that.
      let event = null as ShiftEvent | null;
      o.engine.update((save) => {
        event = stepRegularShift(shiftState(save), { active, nowMs, catId: regularId(), rhythm });
        return event !== null;
      });
      if (event) {
        handle(event, nowMs);
        o.changed();
      } else if (pending) {
        tryCheer();
      }
    },
    peekLine: () => regularClockedInLine(o.engine.save.regular, o.engine.now(), o.nameOf, formatTime),
    receiptLine: () => regularReceiptLine(o.engine.save.regular, o.engine.now(), regularId(), o.nameOf, formatTime),
    id: regularId,
    line(catId) {
      const r = regular();
      const shifts = r.shifts[catId] ?? 0;
      if (catId === regularId()) {
        const clocked = regularClockedInLine(r, o.engine.now(), o.nameOf, formatTime);
        if (shifts === 0 && clocked)
          return translate('regulars.bondLine', { title: translate('regulars.titleNone'), shifts: clocked });
        return regularBondLine(shifts, rhythm);
      }
      return shifts > 0 ? translate('regulars.shifts', { n: shifts }) : null;
    },
    choose(catId) {
      if (o.engine.save.cats[catId]?.status !== 'resident') return;
      const r = regular();
      const reseat = r.day === workDayKey(o.engine.now()) && !!r.clockInCat && r.clockInCat !== catId;
      o.engine.update((save) => {
        const state = shiftState(save);
        setRegularCat(state, catId);
        if (reseat) state.clockInCat = catId;
      });
      if (reseat && seated) {
        pending = null;
        seat(catId);
        if (!o.isSuspended() && !o.isCovered()) o.actors.get(catId)?.say(translate('regularController.sayClockingIn'), 2500);
      }
      o.changed();
    },
    reload,
    rhythm: () => rhythm,
  };
}

const sleepy = (a: RegularActor): boolean => (a.state === 'sleep' || a.state === 'sprawl') && !a.forced;

/** How the regular on stage shows a shift event other than clocking in: a bubble, a yawn, a stretch. */
function showShiftOnActor(event: ShiftEvent, actor: RegularActor | undefined, awake: boolean, covered: boolean): void {
  const bubbles = regularBubbles();
  switch (event.kind) {
    case 'return':
      if (awake && !covered) actor?.say(bubbles.return, 2500);
      break;
    case 'break':
      if (!awake || !actor || actor.forced) break;
      if (event.usual) {
        actor.play('yawn', 2000);
        actor.say(bubbles.nap, 2500);
      } else {
        actor.play('stretch', 2200);
      }
      break;
    case 'back':
      if (awake && actor && sleepy(actor)) actor.play('stretch', 1500);
      break;
    case 'goodbye':
      if (event.seen && awake && actor && !actor.forced) {
        actor.play('stretch', 1800);
        actor.say(bubbles.goodbye, 3000);
      }
      break;
  }
}
