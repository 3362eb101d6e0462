// A fuzz loop over the chat service's lines, as the host's libFuzzer targets
// are over its inputs: seeded mutations of real and hostile lines go through
// the line parser, the chat message reader and a joined chat client. Nothing
// may throw, every parse keeps its shape, and nothing the client sends can
// carry a line break of its own. CHAT_FUZZ_RUNS sets the number of inputs
// (default 4,000); a failure names the seed and input number to replay.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatClient } from '../../src/stream/chatClient';
import { MAX_IRC_LINE, parseIrcLine, splitLines, toChatMessage, type ChatMessage } from '../../src/stream/irc';
import { mulberry32 } from '../../src/stage/random';
import { joinChannel, socketFactory } from './fakeSocket';

const RUNS = Number(process.env.CHAT_FUZZ_RUNS ?? 4000);
const SEED = Number(process.env.CHAT_FUZZ_SEED ?? 20261215);

const SEEDS = [
  '@badge-info=;badges=broadcaster/1,subscriber/12;color=#FF0000;display-name=Cozy\\sCat;mod=0 :cozy!cozy@cozy.tmi.twitch.tv PRIVMSG #cozy :!visit',
  ':viewer!viewer@viewer.tmi.twitch.tv PRIVMSG #cozy :\u0001ACTION waves\u0001',
  '@emote-only=0;room-id=1 :tmi.twitch.tv ROOMSTATE #cozy',
  '@msg-id=msg_channel_suspended :tmi.twitch.tv NOTICE #cozy :This channel has been suspended.',
  ':tmi.twitch.tv 001 justinfan12345 :Welcome, GLHF!',
  'PING :tmi.twitch.tv',
  ':tmi.twitch.tv RECONNECT',
  `:a!a@a PRIVMSG #cozy :x${'\r'.repeat(20_000)}y`,
  `@display-name=${'\u202e'.repeat(50)}<b>hi</b>;login=${'a'.repeat(10_000)} :x PRIVMSG #cozy :!hat`,
  '@a=\\;b=\\\\\\;c=\\s\\:\\r\\n :\ud800!x PRIVMSG #COZY :\u0000\u0001',
];

// The characters the dialect gives meaning to, and a few that cause trouble elsewhere.
const SPECIALS = [
  ' ',
  ':',
  '@',
  ';',
  '=',
  '\\',
  '\r',
  '\n',
  '!',
  '#',
  ',',
  '/',
  '\u0001',
  '\u0000',
  '\u202e',
  '\ud800',
  'é',
  '\u3000',
];

function mutate(rng: () => number, text: string): string {
  const pick = (n: number) => Math.floor(rng() * n);
  let out = text;
  for (let round = 1 + pick(4); round > 0; round--) {
    const at = pick(out.length + 1);
    switch (pick(5)) {
      case 0:
        out = out.slice(0, at) + SPECIALS[pick(SPECIALS.length)]! + out.slice(at);
        break;
      case 1:
        out = out.slice(0, at) + out.slice(at + 1 + pick(8));
        break;
      case 2: {
        // A run: the kind of input that makes a backtracking pattern crawl.
        const piece = out.slice(at, at + 1 + pick(3)) || SPECIALS[pick(SPECIALS.length)]!;
        out = out.slice(0, at) + piece.repeat(1 + pick(3000)) + out.slice(at);
        break;
      }
      case 3:
        out = out.slice(0, at) + SEEDS[pick(SEEDS.length)]!.slice(pick(40)) + out.slice(at);
        break;
      default:
        out = out.slice(0, at) + String.fromCharCode(pick(0x3000)) + out.slice(at);
    }
  }
  return out;
}

function checkLine(line: string): void {
  const msg = parseIrcLine(line);
  if (msg === null) return;
  expect(line.length).toBeLessThanOrEqual(MAX_IRC_LINE);
  expect(msg.command).not.toBe('');
  expect(msg.command).toBe(msg.command.toUpperCase());
  expect(msg.command).not.toContain(' ');
  expect(msg.prefix).not.toContain(' ');
  const middle = msg.params.slice(0, line.includes(' :') ? -1 : undefined);
  for (const p of middle) expect(p === '' || p.includes(' ')).toBe(false);
  for (const value of Object.values(msg.tags)) expect(typeof value).toBe('string');
  const chat = toChatMessage(msg);
  if (chat === null) return;
  expect(chat.login).not.toBe('');
  expect(chat.login).toBe(chat.login.toLowerCase());
  expect(chat.channel).toBe(chat.channel.toLowerCase());
  expect(typeof chat.text).toBe('string');
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('chat input fuzz loop', () => {
  it(`${RUNS} mutated lines parse into well-shaped messages or none`, () => {
    const rng = mulberry32(SEED);
    for (const seed of SEEDS) checkLine(seed);
    for (let n = 0; n < RUNS; n++) {
      const input = mutate(rng, SEEDS[Math.floor(rng() * SEEDS.length)]!);
      try {
        for (const line of splitLines(input)) checkLine(line);
      } catch (err) {
        throw new Error(`seed ${SEED}, input ${n}: ${JSON.stringify(input.slice(0, 200))}: ${String(err)}`, { cause: err });
      }
    }
  });

  it(`a joined client takes ${RUNS / 4} mutated chunks without throwing or sending a stray line break`, () => {
    const rng = mulberry32(SEED + 1);
    const sockets = socketFactory();
    const chats: ChatMessage[] = [];
    const client = new ChatClient({ socket: sockets.make, rng, onChat: (m) => chats.push(m) });
    client.start('cozy');
    joinChannel(sockets.last());
    for (let n = 0; n < RUNS / 4; n++) {
      // Reconnects and not-found answers replace the socket; keep a joined one.
      if (client.status.kind !== 'connected') {
        client.start('cozy');
        joinChannel(sockets.last());
      }
      const chunk = [0, 1, 2].map(() => mutate(rng, SEEDS[Math.floor(rng() * SEEDS.length)]!)).join('\r\n');
      expect(() => sockets.last().receive(chunk + '\r\n'), `seed ${SEED + 1}, chunk ${n}`).not.toThrow();
    }
    for (const s of sockets.sockets) {
      for (const sent of s.sent) expect(sent).toMatch(/^[^\r\n\0]*\r\n$/);
    }
    for (const chat of chats) expect(chat.channel).toBe('cozy');
    client.stop();
  });
});
