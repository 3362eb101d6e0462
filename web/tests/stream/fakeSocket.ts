// A stand-in for the chat WebSocket: records what the client sends and lets a
// test play the server.
import type { ChatSocket } from '../../src/stream/chatClient';

export class FakeSocket implements ChatSocket {
  onopen: ((ev: unknown) => void) | null = null;
  onmessage: ((ev: { data: unknown }) => void) | null = null;
  onclose: ((ev: unknown) => void) | null = null;
  onerror: ((ev: unknown) => void) | null = null;
  readonly sent: string[] = [];
  closed: { code?: number; reason?: string } | null = null;

  constructor(readonly url: string) {}

  send(data: string): void {
    this.sent.push(data);
  }

  close(code?: number, reason?: string): void {
    this.closed = { code, reason };
  }

  open(): void {
    this.onopen?.({});
  }

  receive(text: string): void {
    this.onmessage?.({ data: text });
  }

  drop(): void {
    this.onclose?.({});
  }
}

/** A socket factory that keeps every socket it made. */
export function socketFactory(): { sockets: FakeSocket[]; make: (url: string) => FakeSocket; last: () => FakeSocket } {
  const sockets: FakeSocket[] = [];
  return {
    sockets,
    make: (url) => {
      const s = new FakeSocket(url);
      sockets.push(s);
      return s;
    },
    last: () => sockets[sockets.length - 1]!,
  };
}

/** Opens the last socket and has the server welcome the client and confirm the channel. */
export function joinChannel(socket: FakeSocket, channel = 'cozy'): void {
  socket.open();
  socket.receive(':tmi.twitch.tv 001 justinfan12345 :Welcome, GLHF!\r\n');
  socket.receive(`@emote-only=0;room-id=1 :tmi.twitch.tv ROOMSTATE #${channel}\r\n`);
}

export function privmsg(login: string, text: string, display = login, channel = 'cozy'): string {
  return `@badges=;display-name=${display.replace(/ /g, '\\s').replace(/;/g, '\\:')} :${login}!${login}@${login}.tmi.twitch.tv PRIVMSG #${channel} :${text}\r\n`;
}
