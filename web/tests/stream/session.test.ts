import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StreamSession, type GuestScene } from '../../src/stream/session';
import { StreamPrefsStore } from '../../src/stream/prefs';
import type { Guest } from '../../src/stream/guestBook';
import { joinChannel, privmsg, socketFactory } from './fakeSocket';

class SceneLog implements GuestScene {
  readonly events: string[] = [];
  readonly worn = new Map<string, Guest['outfit']>();
  arrive(g: Guest) {
    this.events.push(`arrive ${g.login} "${g.name}" ${g.tag}`);
    this.worn.set(g.login, { ...g.outfit });
  }
  dress(g: Guest) {
    this.events.push(`dress ${g.login} ${JSON.stringify(g.outfit)}`);
    this.worn.set(g.login, { ...g.outfit });
  }
  leave(g: Guest, immediately: boolean) {
    this.events.push(`leave ${g.login}${immediately ? ' now' : ''}`);
  }
}

const MIN = 60_000;

function setUp(prefs: Record<string, unknown> = { enabled: true, channel: 'cozy' }) {
  const store = new StreamPrefsStore(null);
  store.write(prefs);
  const sockets = socketFactory();
  const session = new StreamSession(store, () => 0, { socket: sockets.make });
  const scene = new SceneLog();
  let notified = 0;
  session.subscribe(() => notified++);
  session.attach(scene);
  if (sockets.sockets.length > 0) joinChannel(sockets.last());
  const say = (login: string, text: string, display = login) => sockets.last().receive(privmsg(login, text, display));
  return { store, sockets, session, scene, say, notified: () => notified };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 14, 12, 0, 0));
});
afterEach(() => {
  vi.useRealTimers();
});

describe('StreamSession', () => {
  it('walks a viewer in on "!visit", counts the day, and lets it leave when its stay is over', () => {
    const t = setUp();
    expect(t.session.status).toEqual({ kind: 'connected', channel: 'cozy' });
    t.say('cozycat', '!visit', 'Cozy\\sCat');
    t.say('cozycat', 'hello there');
    expect(t.scene.events).toEqual(['arrive cozycat "Cozy Cat" COZY CAT']);
    expect([t.session.guests.length, t.session.guestsToday, t.session.timerPending]).toEqual([1, 1, true]);
    vi.advanceTimersByTime(3 * MIN + 5);
    expect(t.scene.events.at(-1)).toBe('leave cozycat');
    expect([t.session.guests.length, t.session.timerPending]).toEqual([0, false]);
  });

  it('ignores blocked, unnamed and offensive viewers, and everything while off', () => {
    const t = setUp({ enabled: true, channel: 'cozy', blockedUsers: ['Troll'], blockedWords: ['spoiler'] });
    t.say('troll', '!visit');
    t.say('nice', '!visit', 'Sp0iler Alert');
    t.say('f4ggot_fan', '!visit');
    t.sockets.last().receive(':ÄÖ!x@y PRIVMSG #cozy :!visit\r\n');
    expect(t.scene.events).toEqual([]);
    t.session.setEnabled(false);
    t.session.inject(privmsg('friend', '!visit'));
    expect(t.scene.events).toEqual([]);
  });

  it('"!hat" twice within 3 seconds changes the hat once; "!outfit" dresses and "off" undresses', () => {
    const t = setUp();
    t.say('a', '!visit');
    t.say('a', '!hat');
    t.say('a', '!hat');
    expect(t.scene.worn.get('a')).toEqual({ head: 'rose_hat' });
    vi.advanceTimersByTime(3000);
    t.say('a', '!hat');
    expect(t.scene.worn.get('a')).toEqual({ head: 'party_hat' });
    vi.advanceTimersByTime(3000);
    t.say('a', '!outfit Cozy Scarf');
    expect(t.scene.worn.get('a')).toEqual({ head: 'party_hat', neck: 'scarf' });
    vi.advanceTimersByTime(3000);
    t.say('a', '!outfit tiara');
    t.say('a', '!outfit off');
    expect(t.scene.worn.get('a')).toEqual({});
    expect(t.scene.events.filter((e) => e.startsWith('dress'))).toHaveLength(4);
  });

  it('a queued viewer keeps the outfit it asked for and arrives in it', () => {
    const t = setUp({ enabled: true, channel: 'cozy', cap: 1 });
    t.say('a', '!visit');
    t.say('b', '!visit');
    t.say('b', '!outfit glasses');
    expect(t.session.waiting).toBe(1);
    vi.advanceTimersByTime(3 * MIN + 5);
    expect(t.scene.events.slice(-2)).toEqual(['leave a', 'arrive b "b" B']);
    expect(t.scene.worn.get('b')).toEqual({ face: 'round_glasses' });
  });

  it('blocking walks present guests out, keeps test guests, and a blocked queued viewer never arrives', () => {
    const t = setUp({ enabled: true, channel: 'cozy', cap: 2 });
    t.say('meanie', '!visit');
    t.session.testVisit();
    vi.advanceTimersByTime(3005);
    t.say('queued_troll', '!visit');
    expect(t.session.waiting).toBe(1);
    t.session.setBlocked({ words: ['troll', 'viewer'], users: ['meanie'] });
    expect(t.scene.events.filter((e) => e.startsWith('leave'))).toEqual(['leave meanie']);
    expect(t.session.guests.map((g) => g.login)).toEqual(['testviewer_test1']);
    expect(t.session.waiting).toBe(0);
    vi.advanceTimersByTime(10 * MIN);
    expect(t.scene.events.some((e) => e.startsWith('arrive queued_troll'))).toBe(false);
    expect(t.store.read()).toMatchObject({ blockedWords: ['troll', 'viewer'], blockedUsers: ['meanie'] });
  });

  it('test visits take the eight names in turn, skip the cooldown and the daily count', () => {
    const t = setUp({ enabled: true, channel: 'cozy', cap: 12 });
    const answers = [];
    for (let i = 0; i < 9; i++) {
      answers.push(t.session.testVisit());
      vi.advanceTimersByTime(3005);
    }
    expect(answers[0]).toEqual({ kind: 'queued', position: 1 });
    expect(t.scene.events.map((e) => e.split(' ')[1])).toEqual([
      'testviewer_test1',
      'cozylurker_test2',
      'chatfriend_test3',
      'nightowl_test4',
      'teatime_test5',
      'pixelpaws_test6',
      'biscuit_fan_test7',
      'mochimod_test8',
      'testviewer_test9',
    ]);
    expect(t.scene.events[6]).toBe('arrive biscuit_fan_test7 "Biscuit_Fan" BISCUIT_FAN');
    expect(t.session.guestsToday).toBe(0);
    t.session.setEnabled(false);
    expect(t.session.testVisit()).toBeNull();
  });

  it('"Send everyone home" walks guests out and forgets the queue; turning off removes them at once', () => {
    const t = setUp({ enabled: true, channel: 'cozy', cap: 1 });
    t.say('a', '!visit');
    t.say('b', '!visit');
    t.session.sendHome();
    expect([t.scene.events.at(-1), t.session.waiting, t.session.timerPending]).toEqual(['leave a', 0, false]);
    vi.advanceTimersByTime(MIN);
    t.say('c', '!visit');
    t.session.setEnabled(false);
    expect(t.scene.events.at(-1)).toBe('leave c now');
    expect(t.session.status).toEqual({ kind: 'off' });
    expect(t.sockets.last().closed).toEqual({ code: 1000, reason: 'stream mode off' });
    expect(t.store.read().enabled).toBe(false);
  });

  it('the daily count starts again at 1 on the first arrival of a new local day', () => {
    vi.setSystemTime(new Date(2026, 11, 14, 23, 59, 0));
    const t = setUp();
    t.say('a', '!visit');
    vi.advanceTimersByTime(3000);
    t.say('b', '!visit');
    expect(t.session.guestsToday).toBe(2);
    vi.advanceTimersByTime(2 * MIN);
    expect(t.session.guestsToday).toBe(0);
    t.say('c', '!visit');
    expect(t.store.read().stats).toEqual({ day: '2026-12-15', count: 1 });
  });

  it('over a day of 5,000 viewers it remembers only those of the last 10 minutes', () => {
    const t = setUp({ enabled: true, channel: 'cozy', cap: 12 });
    const step = (24 * 60 * MIN) / 5000;
    for (let i = 0; i < 5000; i++) {
      t.say(`viewer${i}`, '!visit');
      t.say(`viewer${i}`, '!hat');
      vi.advanceTimersByTime(step);
    }
    const recent = Math.ceil((10 * MIN) / step);
    const kept = t.session.remembered;
    expect(kept.arrivals).toBeLessThanOrEqual(recent);
    expect(kept.dresses).toBeLessThanOrEqual(Math.ceil(3000 / step) + 1);
    expect(t.session.guestsToday).toBeGreaterThan(0);
  });

  it('a new channel reconnects; the same one does not, unless the last one was not found', () => {
    const t = setUp();
    t.session.setChannel('  cozy ');
    expect(t.sockets.sockets).toHaveLength(1);
    t.session.setChannel('#other');
    expect([t.sockets.sockets.length, t.session.status]).toEqual([2, { kind: 'connecting', channel: 'other' }]);
    t.sockets.last().open();
    t.sockets.last().receive('@msg-id=msg_channel_suspended :tmi.twitch.tv NOTICE #other :gone\r\n');
    t.session.setChannel('#other');
    expect(t.sockets.sockets).toHaveLength(3);
    t.session.setChannel('x');
    expect(t.session.status).toEqual({ kind: 'invalid', input: 'x' });
    expect(t.store.read().channel).toBe('x');
  });

  it('setCap stores the clamped value and lets a waiting viewer in at once', () => {
    const t = setUp({ enabled: true, channel: 'cozy', cap: 1 });
    t.say('a', '!visit');
    vi.advanceTimersByTime(3000);
    t.say('b', '!visit');
    t.session.setCap(40);
    expect([t.store.read().cap, t.session.guests.length]).toEqual([12, 2]);
  });

  it('nothing connects before the scene is attached, and destroy stops listening', () => {
    const store = new StreamPrefsStore(null);
    store.write({ enabled: true, channel: 'cozy' });
    const sockets = socketFactory();
    const session = new StreamSession(store, () => 0, { socket: sockets.make });
    expect([sockets.sockets.length, session.status]).toEqual([0, { kind: 'off' }]);
    let heard = 0;
    session.subscribe(() => heard++);
    session.attach(new SceneLog());
    expect(sockets.sockets).toHaveLength(1);
    session.destroy();
    const after = heard;
    session.setCap(3);
    expect(heard).toBe(after);
  });
});
