import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatClient, QUICK_RECONNECT_SPAN_MS } from '../../src/stream/chatClient';
import type { ChatMessage, ChatStatus } from '../../src/stream/irc';
import { CHAT_ENDPOINT } from '../../src/core/appConstants';
import { joinChannel, privmsg, socketFactory } from './fakeSocket';

function setUp(rng = () => 0.5) {
  const sockets = socketFactory();
  const statuses: ChatStatus[] = [];
  const chats: ChatMessage[] = [];
  const client = new ChatClient({
    socket: sockets.make,
    rng,
    onStatus: (s) => statuses.push(s),
    onChat: (m) => chats.push(m),
  });
  return { client, sockets, statuses, chats, last: () => statuses[statuses.length - 1] };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('ChatClient', () => {
  it('logs in anonymously, joins, reports connected and hands on the channel’s chat', () => {
    const t = setUp(() => 1 - 1e-12);
    t.client.start('https://twitch.tv/Cozy');
    expect(t.last()).toEqual({ kind: 'connecting', channel: 'cozy' });
    const s = t.sockets.last();
    expect(s.url).toBe(CHAT_ENDPOINT);
    s.open();
    expect(s.sent).toEqual(['CAP REQ :twitch.tv/tags twitch.tv/commands\r\n', 'NICK justinfan99998\r\n']);
    expect(s.sent.some((l) => l.startsWith('PASS'))).toBe(false);
    s.receive(':tmi.twitch.tv 001 justinfan99998 :Welcome\r\n');
    expect(s.sent.at(-1)).toBe('JOIN #cozy\r\n');
    s.receive(':tmi.twitch.tv ROOMSTATE #other\r\n@x=1 :tmi.twitch.tv ROOMSTATE #COZY\r\n');
    expect(t.last()).toEqual({ kind: 'connected', channel: 'cozy' });
    s.receive(privmsg('viewer', '!visit') + privmsg('elsewhere', '!visit', 'x', 'other'));
    expect(t.chats.map((c) => c.login)).toEqual(['viewer']);
    s.receive('PING\r\nPING :tmi.twitch.tv\r\n');
    expect(s.sent.slice(-2)).toEqual(['PONG :tmi.twitch.tv\r\n', 'PONG :tmi.twitch.tv\r\n']);
  });

  it.each([
    [0, 'NICK justinfan10000\r\n'],
    [0.5, 'NICK justinfan54999\r\n'],
  ])('with random %f the nick is %j', (r, nick) => {
    const t = setUp(() => r);
    t.client.start('cozy');
    t.sockets.last().open();
    expect(t.sockets.last().sent[1]).toBe(nick);
  });

  it('a PONG echoing a parameter with a CR holds no CR, LF or NUL before its final CR LF', () => {
    const t = setUp();
    t.client.start('cozy');
    t.sockets.last().open();
    t.client.feed('PING :abc\rJOIN #evil\0x\n');
    const pong = t.sockets.last().sent.at(-1)!;
    expect(pong.startsWith('PONG :abc')).toBe(true);
    expect(pong.slice(0, -2)).not.toMatch(/[\r\n\0]/);
    expect(pong.endsWith('\r\n')).toBe(true);
  });

  it('no welcome within 10 s after opening reconnects after 750 to 1,250 ms as attempt 1', () => {
    const t = setUp(() => 0);
    t.client.start('cozy');
    t.sockets.last().open();
    vi.advanceTimersByTime(9_999);
    expect(t.last()?.kind).toBe('connecting');
    vi.advanceTimersByTime(1);
    expect(t.last()).toEqual({ kind: 'reconnecting', channel: 'cozy', inMs: 750, attempt: 1, lost: false });
    expect(t.sockets.last().closed).not.toBeNull();
    vi.advanceTimersByTime(750);
    expect(t.sockets.sockets).toHaveLength(2);
    expect(t.last()?.kind).toBe('connecting');
  });

  it('a socket that never opens is retried after 10 s, not left connecting', () => {
    const t = setUp();
    t.client.start('cozy');
    vi.advanceTimersByTime(10_000);
    expect(t.last()).toMatchObject({ kind: 'reconnecting', attempt: 1 });
  });

  it('backs off more on every failure and starts over once joined', () => {
    const t = setUp(() => 0.5);
    t.client.start('cozy');
    const delays: number[] = [];
    for (let i = 0; i < 7; i++) {
      t.sockets.last().drop();
      const s = t.last() as Extract<ChatStatus, { kind: 'reconnecting' }>;
      delays.push(s.inMs);
      vi.advanceTimersByTime(s.inMs);
    }
    expect(delays).toEqual([1000, 2000, 4000, 8000, 16000, 32000, 60000]);
    expect(t.statuses.filter((s) => s.kind === 'reconnecting').every((s) => !s.lost)).toBe(true);
    joinChannel(t.sockets.last());
    t.sockets.last().drop();
    expect(t.last()).toMatchObject({ kind: 'reconnecting', attempt: 1, inMs: 1000, lost: true });
    // A new channel has never been joined.
    t.client.start('other');
    t.sockets.last().drop();
    expect(t.last()).toMatchObject({ kind: 'reconnecting', channel: 'other', lost: false });
  });

  it('a joined channel that stays silent for 6 minutes reconnects; any line resets the wait', () => {
    const t = setUp();
    t.client.start('cozy');
    joinChannel(t.sockets.last());
    vi.advanceTimersByTime(300_000);
    t.sockets.last().receive('PING\r\n');
    vi.advanceTimersByTime(359_999);
    expect(t.last()?.kind).toBe('connected');
    vi.advanceTimersByTime(1);
    expect(t.last()?.kind).toBe('reconnecting');
  });

  it('a channel that never confirms the join is not found after 10 s, and nothing retries', () => {
    const t = setUp();
    t.client.start('cozy');
    const s = t.sockets.last();
    s.open();
    s.receive(':tmi.twitch.tv 001 justinfan1 :Welcome\r\n');
    vi.advanceTimersByTime(10_000);
    expect(t.last()).toEqual({ kind: 'not-found', channel: 'cozy', reason: 'missing' });
    vi.advanceTimersByTime(600_000);
    expect(t.sockets.sockets).toHaveLength(1);
  });

  it.each(['msg_channel_suspended', 'tos_ban', 'msg_banned', 'msg_room_not_found', 'msg_channel_blocked'])(
    'NOTICE %s makes the channel unavailable without retrying',
    (id) => {
      const t = setUp();
      t.client.start('cozy');
      const s = t.sockets.last();
      s.open();
      s.receive(`@msg-id=${id} :tmi.twitch.tv NOTICE #cozy :This channel has been suspended.\r\nPING\r\n`);
      expect(t.last()).toEqual({ kind: 'not-found', channel: 'cozy', reason: 'unavailable' });
      expect(s.sent.some((l) => l.startsWith('PONG'))).toBe(false);
      vi.advanceTimersByTime(600_000);
      expect(t.sockets.sockets).toHaveLength(1);
    },
  );

  it('RECONNECT while joined opens a new socket at once with the backoff reset', () => {
    const t = setUp();
    t.client.start('cozy');
    t.sockets.last().drop();
    vi.advanceTimersByTime(1_000);
    joinChannel(t.sockets.last());
    const old = t.sockets.last();
    old.receive(':tmi.twitch.tv RECONNECT\r\n' + privmsg('late', '!visit'));
    expect(t.sockets.sockets).toHaveLength(3);
    expect(old.closed).not.toBeNull();
    expect(t.last()).toEqual({ kind: 'connecting', channel: 'cozy' });
    expect(t.chats).toEqual([]);
    t.sockets.last().drop();
    expect(t.last()).toMatchObject({ attempt: 1 });
  });

  it('RECONNECT before the join counts as a lost connection: backoff, attempt kept', () => {
    const t = setUp(() => 0);
    t.client.start('cozy');
    t.sockets.last().drop();
    vi.advanceTimersByTime(750);
    const s = t.sockets.last();
    s.open();
    s.receive(':tmi.twitch.tv RECONNECT\r\n');
    expect(t.sockets.sockets).toHaveLength(2);
    expect(t.last()).toEqual({ kind: 'reconnecting', channel: 'cozy', inMs: 1500, attempt: 2, lost: false });
  });

  it('a server that asks to reconnect right after every join gets one reconnect at once, then the backoff', () => {
    const t = setUp();
    t.client.start('cozy');
    const waits: number[] = [];
    // 30 s of a server that sends RECONNECT as soon as each join is done
    // (bounded: at once every time, the clock would never move).
    const end = Date.now() + 30_000;
    for (let round = 0; round < 500 && Date.now() < end; round++) {
      const opened = t.sockets.sockets.length;
      joinChannel(t.sockets.last());
      t.sockets.last().receive(':tmi.twitch.tv RECONNECT\r\n');
      const status = t.last()!;
      waits.push(status.kind === 'reconnecting' ? status.inMs : 0);
      if (status.kind === 'reconnecting') vi.advanceTimersByTime(status.inMs);
      expect(t.sockets.sockets.length).toBe(opened + 1);
    }
    expect(waits.slice(0, 5)).toEqual([0, 1000, 2000, 4000, 8000]);
    expect(t.sockets.sockets.length).toBeLessThan(10);

    // After a quiet spell the next request is routine again: at once.
    joinChannel(t.sockets.last());
    vi.advanceTimersByTime(QUICK_RECONNECT_SPAN_MS);
    t.sockets.last().receive(':tmi.twitch.tv RECONNECT\r\n');
    expect(t.last()).toEqual({ kind: 'connecting', channel: 'cozy' });
  });

  it('stop closes with 1000 "stream mode off", reports off, and late events of the old socket do nothing', () => {
    const t = setUp();
    t.client.start('cozy');
    const s = t.sockets.last();
    joinChannel(s);
    const onclose = s.onclose;
    t.client.stop();
    expect(s.closed).toEqual({ code: 1000, reason: 'stream mode off' });
    expect(t.last()).toEqual({ kind: 'off' });
    onclose?.({});
    vi.advanceTimersByTime(600_000);
    expect(t.sockets.sockets).toHaveLength(1);
    expect(t.last()).toEqual({ kind: 'off' });
  });

  it('an invalid name reports invalid and opens nothing; a failing socket factory retries', () => {
    const t = setUp();
    t.client.start('no');
    expect(t.last()).toEqual({ kind: 'invalid', input: 'no' });
    expect(t.sockets.sockets).toHaveLength(0);
    let fails = 1;
    const statuses: ChatStatus[] = [];
    const client = new ChatClient({
      onStatus: (s) => statuses.push(s),
      socket: (url) => {
        if (fails-- > 0) throw new Error('blocked');
        return t.sockets.make(url);
      },
    });
    client.start('cozy');
    expect(statuses.at(-1)).toMatchObject({ kind: 'reconnecting', attempt: 1 });
    vi.advanceTimersByTime(1_250);
    expect(t.sockets.sockets).toHaveLength(1);
  });

  it('skips lines that do not parse and frames that are not text', () => {
    const t = setUp();
    t.client.start('cozy');
    const s = t.sockets.last();
    joinChannel(s);
    s.onmessage?.({ data: new ArrayBuffer(4) });
    s.receive('@broken\r\n:only\r\n\r\n' + privmsg('ok', 'hi'));
    expect(t.chats.map((c) => c.login)).toEqual(['ok']);
  });
});
