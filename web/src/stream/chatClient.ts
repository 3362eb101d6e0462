// The read-only chat connection: a secure WebSocket to the chat service as an
// anonymous guest, one channel joined, keep-alive answered, every chat line of
// that channel handed on. Everything the server sends is outside input: lines
// are parsed defensively, nothing is ever posted, no credential exists.
// Sockets and timers are injectable; a generation counter makes callbacks of
// an old socket or timer harmless.
import { CHAT_ENDPOINT } from '../core/appConstants';
import {
  ANON_NICK_PREFIX,
  backoffDelay,
  CHAT_CAPABILITIES,
  CHAT_SERVER_NAME,
  outgoingLine,
  parseChannel,
  parseIrcLine,
  splitLines,
  toChatMessage,
  type ChatMessage,
  type ChatStatus,
  type IrcMessage,
} from './irc';

/** The part of a WebSocket the client uses. */
export interface ChatSocket {
  onopen: ((ev: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  onclose: ((ev: unknown) => void) | null;
  onerror: ((ev: unknown) => void) | null;
  send(data: string): void;
  close(code?: number, reason?: string): void;
}

export type SocketFactory = (url: string) => ChatSocket;

export interface Timers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export interface ChatClientOptions {
  onStatus?: (status: ChatStatus) => void;
  onChat?: (message: ChatMessage) => void;
  socket?: SocketFactory;
  timers?: Timers;
  rng?: () => number;
  /** Milliseconds, for how close together the server's reconnect requests come. */
  now?: () => number;
}

export const WELCOME_TIMEOUT_MS = 10_000;
export const JOIN_TIMEOUT_MS = 10_000;
export const SILENCE_TIMEOUT_MS = 360_000;
/** Server reconnect requests closer together than this after the first one wait out the backoff. */
export const QUICK_RECONNECT_SPAN_MS = 120_000;
export const STOP_CODE = 1000;
export const STOP_REASON = 'stream mode off';

/** NOTICE ids that mean the channel is gone or closed to us: no point retrying. */
const CLOSED_CHANNEL = new Set(['msg_channel_suspended', 'tos_ban', 'msg_banned', 'msg_room_not_found', 'msg_channel_blocked']);

/** The page's own timers, the default of the chat client and the session. */
export const pageTimers: Timers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

const pageSocket: SocketFactory = (url) => new WebSocket(url) as unknown as ChatSocket;

export class ChatClient {
  private _status: ChatStatus = { kind: 'off' };
  private socket: ChatSocket | null = null;
  private timer: unknown = null;
  private channel: string | null = null;
  private attempt = 0;
  private joined = false;
  /** Whether the current channel was joined at some point since it was chosen. */
  private everJoined = false;
  private gen = 0;
  /** When the server last asked for a reconnect, and how many such requests followed each other closely. */
  private lastAskedAt = -Infinity;
  private askedInARow = 0;
  private readonly makeSocket: SocketFactory;
  private readonly timers: Timers;
  private readonly rng: () => number;
  private readonly now: () => number;

  constructor(private readonly options: ChatClientOptions = {}) {
    this.makeSocket = options.socket ?? pageSocket;
    this.timers = options.timers ?? pageTimers;
    this.rng = options.rng ?? Math.random;
    this.now = options.now ?? Date.now;
  }

  get status(): ChatStatus {
    return this._status;
  }

  start(input: string): void {
    this.stop(false);
    const channel = parseChannel(input);
    if (!channel) {
      this.report({ kind: 'invalid', input });
      return;
    }
    this.channel = channel;
    this.attempt = 0;
    this.everJoined = false;
    this.connect();
  }

  stop(report = true): void {
    this.gen++;
    this.clearTimer();
    this.closeSocket(STOP_CODE, STOP_REASON);
    this.joined = false;
    this.channel = null;
    if (report) this.report({ kind: 'off' });
  }

  /** Handles a chunk of received text, line by line, until a line ends this connection. */
  feed(text: string): void {
    const gen = this.gen;
    for (const line of splitLines(text)) {
      if (gen !== this.gen) return;
      const msg = parseIrcLine(line);
      if (msg) this.handle(msg);
    }
  }

  private connect(): void {
    const gen = ++this.gen;
    this.joined = false;
    const channel = this.channel!;
    this.report({ kind: 'connecting', channel });
    let socket: ChatSocket;
    try {
      socket = this.makeSocket(CHAT_ENDPOINT);
    } catch {
      this.scheduleReconnect();
      return;
    }
    this.socket = socket;
    const live = () => gen === this.gen;
    // A socket that never opens is retried too.
    this.setTimer(WELCOME_TIMEOUT_MS, () => this.scheduleReconnect());
    socket.onopen = () => {
      if (!live()) return;
      this.send(`CAP REQ :${CHAT_CAPABILITIES}`);
      this.send(`NICK ${ANON_NICK_PREFIX}${10000 + Math.floor(this.rng() * 89999)}`);
      this.setTimer(WELCOME_TIMEOUT_MS, () => this.scheduleReconnect());
    };
    socket.onmessage = (ev) => {
      if (live() && typeof ev.data === 'string') this.feed(ev.data);
    };
    socket.onclose = () => {
      if (!live()) return;
      this.socket = null;
      this.scheduleReconnect();
    };
    // An error is followed by a close, which reconnects.
    socket.onerror = () => {};
  }

  private handle(msg: IrcMessage): void {
    switch (msg.command) {
      case 'PING':
        this.send(`PONG :${msg.params.length > 0 ? msg.params[msg.params.length - 1] : CHAT_SERVER_NAME}`);
        break;
      case '001':
        this.send(`JOIN #${this.channel}`);
        this.setTimer(JOIN_TIMEOUT_MS, () => {
          if (!this.joined) this.notFound('missing');
        });
        break;
      case 'ROOMSTATE':
        if (!this.joined && msg.params[0]?.toLowerCase() === `#${this.channel}`) {
          this.joined = true;
          this.everJoined = true;
          this.attempt = 0;
          this.report({ kind: 'connected', channel: this.channel! });
        }
        break;
      case 'NOTICE':
        if (CLOSED_CHANNEL.has(msg.tags['msg-id'] ?? '')) {
          this.notFound('unavailable');
          return;
        }
        break;
      case 'RECONNECT':
        this.serverAskedReconnect();
        return;
      case 'PRIVMSG': {
        const chat = toChatMessage(msg);
        if (chat && this.joined && chat.channel === this.channel) this.options.onChat?.(chat);
        break;
      }
    }
    if (this.joined) this.setTimer(SILENCE_TIMEOUT_MS, () => this.scheduleReconnect());
  }

  /**
   * The server is going away. On a joined connection that is routine: reconnect
   * at once with the backoff reset. Before the join it counts as a lost
   * connection, so a server that keeps saying it cannot loop us without delay.
   * A server that asks again soon after every join gets the backoff too, one
   * step longer each time, until it has been quiet for a while.
   */
  private serverAskedReconnect(): void {
    if (!this.joined) {
      this.scheduleReconnect();
      return;
    }
    const now = this.now();
    this.askedInARow = now - this.lastAskedAt < QUICK_RECONNECT_SPAN_MS ? this.askedInARow + 1 : 0;
    this.lastAskedAt = now;
    if (this.askedInARow > 0) {
      this.attempt = this.askedInARow - 1;
      this.scheduleReconnect();
      return;
    }
    this.attempt = 0;
    this.clearTimer();
    this.closeSocket();
    this.connect();
  }

  private notFound(reason: 'missing' | 'unavailable'): void {
    this.gen++;
    this.clearTimer();
    this.closeSocket();
    this.joined = false;
    this.report({ kind: 'not-found', channel: this.channel!, reason });
  }

  private scheduleReconnect(): void {
    const channel = this.channel;
    if (!channel) return;
    this.clearTimer();
    this.closeSocket();
    this.joined = false;
    const inMs = backoffDelay(this.attempt, this.rng);
    this.attempt++;
    this.report({ kind: 'reconnecting', channel, inMs, attempt: this.attempt, lost: this.everJoined });
    this.gen++;
    this.setTimer(inMs, () => this.connect());
  }

  private send(line: string): void {
    try {
      this.socket?.send(outgoingLine(line));
    } catch {
      // Best effort: a socket that cannot send is about to close and reconnect.
    }
  }

  private setTimer(ms: number, fn: () => void): void {
    this.clearTimer();
    const gen = this.gen;
    this.timer = this.timers.set(() => {
      this.timer = null;
      if (gen === this.gen) fn();
    }, ms);
  }

  private clearTimer(): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = null;
  }

  /** Detaches the socket's handlers before closing, so its close event changes nothing. */
  private closeSocket(code?: number, reason?: string): void {
    const socket = this.socket;
    this.socket = null;
    if (!socket) return;
    socket.onopen = socket.onmessage = socket.onclose = socket.onerror = null;
    try {
      if (code === undefined) socket.close();
      else socket.close(code, reason);
    } catch {
      // Closing a socket that never opened may throw; it is dropped either way.
    }
  }

  private report(status: ChatStatus): void {
    this._status = status;
    this.options.onStatus?.(status);
  }
}
