import { describe, expect, it } from 'vitest';
import {
  backoffDelay,
  chatStatusText,
  MAX_IRC_LINE,
  outgoingLine,
  parseChannel,
  parseIrcLine,
  splitLines,
  toChatMessage,
  type ChatStatus,
} from '../../src/stream/irc';

describe('parseChannel', () => {
  it.each([
    ['cozy', 'cozy'],
    ['  CozyCafe_99 ', 'cozycafe_99'],
    ['#cozy', 'cozy'],
    ['@cozy', 'cozy'],
    ['https://www.twitch.tv/CozyCafe/videos?filter=all', 'cozycafe'],
    ['twitch.tv/cozy#chat', 'cozy'],
    ['m.twitch.tv/cozy', 'cozy'],
    ['ab', null],
    ['#ab', null],
    ['a'.repeat(26), null],
    ['cozy cafe', null],
    ['cozy-cafe', null],
    ['', null],
    ['https://example.com/twitch.tv/cozy', null],
    ['nottwitch.tv/cozy', null],
  ])('%j → %j', (input, expected) => {
    expect(parseChannel(input)).toBe(expected);
  });
});

describe('parseIrcLine', () => {
  it.each([
    {
      line: '@a=one\\stwo;b=x\\:y;c=end\\;d;e=back\\\\slash :nick!user@host PRIVMSG #cozy :hi there\r\n',
      want: {
        tags: { a: 'one two', b: 'x;y', c: 'end', d: '', e: 'back\\slash' },
        prefix: 'nick!user@host',
        command: 'PRIVMSG',
        params: ['#cozy', 'hi there'],
      },
    },
    {
      line: '@msg=a\\rb\\nc\\q :tmi.twitch.tv NOTICE * :x',
      want: { tags: { msg: 'a\rb\ncq' }, prefix: 'tmi.twitch.tv', command: 'NOTICE', params: ['*', 'x'] },
    },
    { line: 'PING', want: { tags: {}, prefix: '', command: 'PING', params: [] } },
    { line: 'PING :tmi.twitch.tv', want: { tags: {}, prefix: '', command: 'PING', params: ['tmi.twitch.tv'] } },
    { line: 'ping   a  b :c  d ', want: { tags: {}, prefix: '', command: 'PING', params: ['a', 'b', 'c  d '] } },
    {
      line: ':srv 001 justinfan1 :Welcome',
      want: { tags: {}, prefix: 'srv', command: '001', params: ['justinfan1', 'Welcome'] },
    },
    { line: '', want: null },
    { line: '\r\n', want: null },
    { line: '@onlytags', want: null },
    { line: ':onlyprefix', want: null },
    { line: '@a=b :prefix ', want: null },
    // CRs inside the line stay; only the trailing run goes.
    {
      line: 'PRIVMSG #cozy :a\r\rb\r\r\r',
      want: { tags: {}, prefix: '', command: 'PRIVMSG', params: ['#cozy', 'a\r\rb'] },
    },
    { line: 'PING\r\n\r\r\n', want: { tags: {}, prefix: '', command: 'PING', params: [] } },
  ])('$line', ({ line, want }) => {
    expect(parseIrcLine(line)).toEqual(want);
  });

  it('drops a line longer than the service ever sends, and reads one at the limit', () => {
    const head = 'PRIVMSG #cozy :';
    expect(parseIrcLine(head + 'x'.repeat(MAX_IRC_LINE - head.length))?.params[1]).toHaveLength(MAX_IRC_LINE - head.length);
    expect(parseIrcLine(head + 'x'.repeat(MAX_IRC_LINE - head.length + 1))).toBeNull();
    expect(parseIrcLine(`${head}a${'\r'.repeat(60_000)}b`)).toBeNull();
  });
});

it('splitLines splits at LF and CR LF and drops empty lines', () => {
  expect(splitLines('PING\r\n\r\nA\nB\r\n')).toEqual(['PING', 'A', 'B']);
});

describe('toChatMessage', () => {
  const chat = (line: string) => toChatMessage(parseIrcLine(line)!);

  it('reads a message with badges and a nick!user@host prefix', () => {
    expect(
      chat(
        '@badges=broadcaster/1,subscriber/12;display-name=CozyCat :CozyCat!cozycat@cozycat.tmi.twitch.tv PRIVMSG #Cozy :!visit please',
      ),
    ).toEqual({
      channel: 'cozy',
      login: 'cozycat',
      displayName: 'CozyCat',
      text: '!visit please',
      badges: { broadcaster: '1', subscriber: '12' },
      broadcaster: true,
      moderator: false,
      subscriber: true,
    });
  });

  it.each([
    ['an action is unwrapped', ':a!a@a PRIVMSG #c :\u0001ACTION waves\u0001', { text: 'waves' }],
    ['an unclosed action too', ':a!a@a PRIVMSG #c :\u0001ACTION waves', { text: 'waves' }],
    ['the login tag wins over the prefix', '@login=Real :fake!x@y PRIVMSG #c :hi', { login: 'real' }],
    ['mod and subscriber tags count', '@mod=1;subscriber=1 :a PRIVMSG #c :hi', { moderator: true, subscriber: true }],
    [
      'founder is a subscriber',
      '@badges=founder/0,moderator/1,,odd :a PRIVMSG #c :hi',
      { subscriber: true, moderator: true, badges: { founder: '0', moderator: '1', odd: '' } },
    ],
    ['no display name reads empty', ':a PRIVMSG #c :hi', { displayName: '' }],
  ])('%s', (_name, line, part) => {
    expect(chat(line)).toMatchObject(part);
  });

  it.each([':a PRIVMSG #c', ':a NOTICE #c :hi', ':!x PRIVMSG #c :hi'])('%j is no chat message', (line) => {
    expect(chat(line)).toBeNull();
  });
});

it('outgoingLine strips CR, LF and NUL before the final CR LF', () => {
  expect(outgoingLine('PONG :a\r\nJOIN #evil\0')).toBe('PONG :aJOIN #evil\r\n');
});

describe('backoffDelay', () => {
  it.each([
    [0, 750, 1250],
    [1, 1500, 2500],
    [2, 3000, 5000],
    [6, 45000, 60000],
    [40, 45000, 60000],
    [-3, 750, 1250],
  ])('attempt %i lies in %i…%i', (attempt, low, high) => {
    expect(backoffDelay(attempt, () => 0)).toBe(low);
    expect(backoffDelay(attempt, () => 0.999999)).toBeLessThanOrEqual(high);
    expect(backoffDelay(attempt, () => 0.999999)).toBeGreaterThan(low);
  });
});

describe('chatStatusText', () => {
  it.each<[ChatStatus, string]>([
    [{ kind: 'off' }, 'Off. Nothing connects until you turn it on.'],
    [{ kind: 'invalid', input: 'no way' }, 'That isn’t a Twitch channel name. Use letters, numbers and _ only.'],
    [{ kind: 'invalid', input: '  ' }, 'Type your Twitch channel name to let chat visit.'],
    [{ kind: 'connecting', channel: 'cozy' }, 'Connecting to #cozy…'],
    [{ kind: 'connected', channel: 'cozy' }, 'Connected to #cozy. Viewers type !visit.'],
    [
      { kind: 'reconnecting', channel: 'cozy', inMs: 1400, attempt: 1, lost: true },
      'Lost the connection to #cozy. Trying again in 1 s…',
    ],
    [
      { kind: 'reconnecting', channel: 'cozy', inMs: 200, attempt: 1, lost: true },
      'Lost the connection to #cozy. Trying again in 1 s…',
    ],
    [
      { kind: 'reconnecting', channel: 'cozy', inMs: 47600, attempt: 7, lost: true },
      'Lost the connection to #cozy. Trying again in 48 s…',
    ],
    [
      { kind: 'reconnecting', channel: 'cozy', inMs: 5000, attempt: 3, lost: false },
      'Can’t reach Twitch chat for #cozy. Trying again in 5 s…',
    ],
    [{ kind: 'not-found', channel: 'cozy', reason: 'unavailable' }, '#cozy isn’t available on Twitch right now.'],
    [{ kind: 'not-found', channel: 'cozy', reason: 'missing' }, 'Couldn’t find #cozy on Twitch. Check the spelling.'],
  ])('%j', (status, text) => {
    expect(chatStatusText(status)).toBe(text);
  });
});
