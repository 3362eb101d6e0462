// The chat service's IRC dialect, read-only: channel names as a streamer types
// them, lines with IRCv3 message tags, chat messages of one channel, the
// reconnect backoff and the status line the settings show. No sockets here.
import { keyText } from '../core/i18n/port';

export interface IrcMessage {
  tags: Record<string, string>;
  prefix: string;
  command: string;
  params: string[];
}

export interface ChatMessage {
  channel: string;
  login: string;
  displayName: string;
  text: string;
  badges: Record<string, string>;
  broadcaster: boolean;
  moderator: boolean;
  subscriber: boolean;
}

export type ChatStatus =
  | { kind: 'off' }
  | { kind: 'invalid'; input: string }
  | { kind: 'connecting'; channel: string }
  | { kind: 'connected'; channel: string }
  /** lost: the channel was joined before in this run; otherwise it never connected (no network, say). */
  | { kind: 'reconnecting'; channel: string; inMs: number; attempt: number; lost: boolean }
  | { kind: 'not-found'; channel: string; reason: 'missing' | 'unavailable' };

/** Where the anonymous nick, capabilities and keep-alive answer come from: the service's read-only guest login. */
export const ANON_NICK_PREFIX = 'justinfan';
export const CHAT_CAPABILITIES = 'twitch.tv/tags twitch.tv/commands';
export const CHAT_SERVER_NAME = 'tmi.twitch.tv';

const CHANNEL_LINK = /(?:^|\/\/|\.)twitch\.tv\/([^/?#\s]+)/;
const CHANNEL_NAME = /^[a-z0-9_]{3,25}$/;

/** A channel name from what the streamer typed: a name, "#name", "@name" or a link to the channel page. */
export function parseChannel(input: string): string | null {
  let text = input.trim().toLowerCase();
  const link = CHANNEL_LINK.exec(text);
  if (link) text = link[1]!;
  if (text.startsWith('#') || text.startsWith('@')) text = text.slice(1);
  return CHANNEL_NAME.test(text) ? text : null;
}

export function splitLines(text: string): string[] {
  return text.split(/\r?\n/).filter((line) => line !== '');
}

const TAG_ESCAPES: Record<string, string> = { s: ' ', ':': ';', r: '\r', n: '\n' };

function unescapeTag(value: string): string {
  let out = '';
  for (let i = 0; i < value.length; i++) {
    const ch = value[i]!;
    if (ch !== '\\') out += ch;
    else if (i + 1 < value.length) {
      const next = value[++i]!;
      out += TAG_ESCAPES[next] ?? next;
    }
  }
  return out;
}

function parseTags(text: string): Record<string, string> {
  const tags: Record<string, string> = {};
  for (const part of text.split(';')) {
    if (part === '') continue;
    const eq = part.indexOf('=');
    const name = eq < 0 ? part : part.slice(0, eq);
    tags[name] = eq < 0 ? '' : unescapeTag(part.slice(eq + 1));
  }
  return tags;
}

/** Splits `text` at its first space: the head and the left-trimmed rest, or null without a space. */
function headAndRest(text: string): [string, string] | null {
  const space = text.indexOf(' ');
  return space < 0 ? null : [text.slice(0, space), text.slice(space + 1).trimStart()];
}

/**
 * The longest line the service sends: IRCv3 allows 8,191 bytes of tags and
 * 512 of message. A line past it is not the service's; it is dropped unread.
 * (Characters never outnumber UTF-8 bytes, so no line within it is lost.)
 */
export const MAX_IRC_LINE = 8191 + 512;

/** The line without its trailing CRs and LFs, by a scan from the end: a pattern backtracks over CR runs inside the line. */
function trimLineEnd(line: string): string {
  let end = line.length;
  while (end > 0 && (line[end - 1] === '\r' || line[end - 1] === '\n')) end--;
  return line.slice(0, end);
}

export function parseIrcLine(line: string): IrcMessage | null {
  if (line.length > MAX_IRC_LINE) return null;
  let rest = trimLineEnd(line);
  if (rest === '') return null;
  let tags: Record<string, string> = {};
  if (rest.startsWith('@')) {
    const split = headAndRest(rest);
    if (!split) return null;
    tags = parseTags(split[0].slice(1));
    rest = split[1];
  }
  let prefix = '';
  if (rest.startsWith(':')) {
    const split = headAndRest(rest);
    if (!split) return null;
    prefix = split[0].slice(1);
    rest = split[1];
  }
  const colon = rest.indexOf(' :');
  const words = (colon < 0 ? rest : rest.slice(0, colon)).split(' ').filter((w) => w !== '');
  if (words.length === 0) return null;
  const params = words.slice(1);
  if (colon >= 0) params.push(rest.slice(colon + 2));
  return { tags, prefix, command: words[0]!.toUpperCase(), params };
}

function parseBadges(text: string | undefined): Record<string, string> {
  const badges: Record<string, string> = {};
  for (const part of (text ?? '').split(',')) {
    if (part === '') continue;
    const slash = part.indexOf('/');
    badges[slash < 0 ? part : part.slice(0, slash)] = slash < 0 ? '' : part.slice(slash + 1);
  }
  return badges;
}

const ACTION_START = '\u0001ACTION ';

function unwrapAction(text: string): string {
  if (!text.startsWith(ACTION_START)) return text;
  const inner = text.slice(ACTION_START.length);
  return inner.endsWith('\u0001') ? inner.slice(0, -1) : inner;
}

export function toChatMessage(msg: IrcMessage): ChatMessage | null {
  if (msg.command !== 'PRIVMSG' || msg.params.length < 2) return null;
  const login = (msg.tags.login || msg.prefix.split('!')[0]!).toLowerCase();
  if (login === '') return null;
  const badges = parseBadges(msg.tags.badges);
  const has = (name: string) => Object.hasOwn(badges, name);
  return {
    channel: msg.params[0]!.replace(/^#/, '').toLowerCase(),
    login,
    displayName: msg.tags['display-name'] ?? '',
    text: unwrapAction(msg.params[msg.params.length - 1]!),
    badges,
    broadcaster: has('broadcaster'),
    moderator: has('moderator') || msg.tags.mod === '1',
    subscriber: has('subscriber') || has('founder') || msg.tags.subscriber === '1',
  };
}

/** A line as it goes out: no CR, LF or NUL of its own (PONG echoes server text), then CR LF. */
export function outgoingLine(line: string): string {
  return line.replace(/[\r\n\0]/g, '') + '\r\n';
}

export function backoffDelay(attempt: number, rng: () => number, base = 1000, cap = 60000): number {
  const steps = Math.min(Math.max(0, Math.floor(attempt)), 30);
  const d = Math.min(cap, base * 2 ** steps);
  return Math.round(Math.min(cap, d * (0.75 + 0.5 * rng())));
}

export function chatStatusText(status: ChatStatus): string {
  switch (status.kind) {
    case 'off':
      return keyText('streamSettings.statusOff');
    case 'invalid':
      return keyText(status.input.trim() === '' ? 'streamSettings.statusEmpty' : 'streamSettings.statusInvalid');
    case 'connecting':
      return keyText('streamSettings.statusConnecting', { channel: status.channel });
    case 'connected':
      return keyText('streamSettings.statusConnected', { channel: status.channel });
    case 'reconnecting':
      return keyText(status.lost ? 'streamSettings.statusReconnecting' : 'streamSettings.statusUnreachable', {
        channel: status.channel,
        s: Math.max(1, Math.round(status.inMs / 1000)),
      });
    case 'not-found':
      return keyText(status.reason === 'missing' ? 'streamSettings.statusMissing' : 'streamSettings.statusUnavailable', {
        channel: status.channel,
      });
  }
}
