// A stream's guests: chat commands in, guests through the book, the scene told
// who arrives, changes clothes and leaves. One timer wakes the book when the
// next guest may come or one must go. Clock, timers and the chat client's
// socket are injectable, so all of it runs on a fake clock in tests.
import type { ChatMessage, ChatStatus } from './irc';
import { ChatClient, pageTimers, type SocketFactory, type Timers } from './chatClient';
import { findOutfit, guestWardrobe, nextHat, parseCommand, type GuestOutfit } from './commands';
import { GuestBook, type Guest, type VisitAnswer } from './guestBook';
import { cleanName, isBlocked, loginKey, tagText, type BlockLists } from './names';
import { bumpDaily, dailyCount, type StreamPrefs, type StreamPrefsStore } from './prefs';

export interface GuestScene {
  arrive(guest: Guest): void;
  dress(guest: Guest): void;
  leave(guest: Guest, immediately: boolean): void;
}

export interface StreamSessionOptions {
  now?: () => number;
  timers?: Timers;
  socket?: SocketFactory;
}

const TEST_NAMES = ['TestViewer', 'CozyLurker', 'ChatFriend', 'NightOwl', 'TeaTime', 'PixelPaws', 'Biscuit_Fan', 'MochiMod'];

/** A little after the wake-up time, so the book sees it as passed. */
const WAKE_SLACK_MS = 5;

export class StreamSession {
  private readonly book: GuestBook;
  private readonly chat: ChatClient;
  private readonly now: () => number;
  private readonly timers: Timers;
  private readonly wardrobe = guestWardrobe();
  private readonly listeners = new Set<() => void>();
  private scene: GuestScene | null = null;
  private timer: unknown = null;
  private wakeAt: number | null = null;
  private tests = 0;

  constructor(
    private readonly store: StreamPrefsStore,
    rng: () => number,
    options: StreamSessionOptions = {},
  ) {
    this.now = options.now ?? Date.now;
    this.timers = options.timers ?? pageTimers;
    this.book = new GuestBook(rng, store.read().cap);
    this.chat = new ChatClient({
      onStatus: () => this.notify(),
      onChat: (msg) => this.onChat(msg),
      socket: options.socket,
      timers: this.timers,
      rng,
    });
  }

  get prefs(): StreamPrefs {
    return this.store.read();
  }

  get status(): ChatStatus {
    return this.chat.status;
  }

  get guests(): Guest[] {
    return this.book.present;
  }

  get waiting(): number {
    return this.book.waiting;
  }

  get guestsToday(): number {
    return dailyCount(this.prefs.stats, this.now());
  }

  get timerPending(): boolean {
    return this.timer !== null;
  }

  /** How many viewers the book remembers times for; its bound over a long stream is checked. */
  get remembered(): { arrivals: number; dresses: number } {
    return this.book.remembered;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  attach(scene: GuestScene): void {
    this.scene = scene;
    if (this.prefs.enabled) this.connect();
  }

  setEnabled(on: boolean): void {
    if (this.prefs.enabled === on) return;
    this.store.write({ enabled: on });
    if (on) this.connect();
    else this.shutDown();
    this.notify();
  }

  setChannel(text: string): void {
    const channel = text.trim().slice(0, 80);
    const kind = this.status.kind;
    if (channel === this.prefs.channel && kind !== 'not-found' && kind !== 'invalid') return;
    this.store.write({ channel });
    if (this.prefs.enabled) this.connect();
    this.notify();
  }

  setCap(n: number): void {
    this.store.write({ cap: this.book.setCap(n) });
    this.pump();
    this.notify();
  }

  setBlocked(lists: { words: string[]; users: string[] }): void {
    this.store.write({ blockedWords: lists.words, blockedUsers: lists.users });
    const stored = this.lists();
    for (const g of this.book.present) {
      if (g.test || !isBlocked(g.login, g.name, stored)) continue;
      this.book.remove(g.login);
      this.scene?.leave(g, false);
    }
    // A blocked viewer still in the queue never walks in later.
    this.book.dropQueued((e) => !e.test && isBlocked(e.login, e.name, stored));
    this.reschedule();
    this.notify();
  }

  testVisit(): VisitAnswer | null {
    if (!this.prefs.enabled) return null;
    const name = TEST_NAMES[this.tests % TEST_NAMES.length]!;
    this.tests++;
    const login = `${loginKey(name)}_test${this.tests}`;
    const answer = this.book.request({ login, name, tag: tagText(name, login), test: true }, this.now());
    this.pump();
    this.notify();
    return answer;
  }

  sendHome(): void {
    for (const g of this.book.clear()) this.scene?.leave(g, false);
    this.reschedule();
    this.notify();
  }

  /** Raw chat text, as if the server had sent it (tests and the developer tools). */
  inject(text: string): void {
    this.chat.feed(text);
  }

  destroy(): void {
    this.shutDown();
    this.scene = null;
    this.listeners.clear();
  }

  private lists(): BlockLists {
    const p = this.prefs;
    return { words: p.blockedWords, users: p.blockedUsers };
  }

  private connect(): void {
    if (this.scene) this.chat.start(this.prefs.channel);
  }

  private shutDown(): void {
    this.chat.stop();
    for (const g of this.book.clear()) this.scene?.leave(g, true);
    this.clearTimer();
  }

  private onChat(msg: ChatMessage): void {
    if (!this.prefs.enabled || !this.scene) return;
    const command = parseCommand(msg.text);
    if (!command) return;
    const login = loginKey(msg.login);
    if (login === '') return;
    const name = cleanName(msg.displayName) || login;
    if (isBlocked(login, name, this.lists())) return;
    const current = this.book.outfitOf(login);
    switch (command.kind) {
      case 'visit': {
        const answer = this.book.request({ login, name, tag: tagText(name, login), test: false }, this.now());
        if (answer.kind === 'queued') {
          this.pump();
          this.notify();
        }
        return;
      }
      case 'hat': {
        const hat = nextHat(current.head, this.wardrobe);
        if (hat) this.dress(login, { ...current, head: hat.id });
        return;
      }
      case 'outfit': {
        const found = findOutfit(command.name, this.wardrobe);
        if (found === 'off') this.dress(login, {});
        else if (found) this.dress(login, { ...current, [found.slot]: found.id });
        return;
      }
    }
  }

  private dress(login: string, outfit: GuestOutfit): void {
    if (this.book.dress(login, outfit, this.now()) !== 'dressed') return;
    const guest = this.book.guest(login);
    if (guest) this.scene?.dress(guest);
  }

  private pump(): void {
    const now = this.now();
    const { arrived, departed } = this.book.step(now);
    for (const g of departed) this.scene?.leave(g, false);
    for (const g of arrived) {
      if (!g.test) this.store.write({ stats: bumpDaily(this.prefs.stats, now) });
      this.scene?.arrive(g);
    }
    this.reschedule();
    if (arrived.length > 0 || departed.length > 0) this.notify();
  }

  private reschedule(): void {
    const now = this.now();
    const wake = this.book.nextWakeAt(now);
    if (wake === null) {
      this.clearTimer();
      return;
    }
    if (wake === this.wakeAt && this.timer !== null) return;
    this.clearTimer();
    this.wakeAt = wake;
    this.timer = this.timers.set(
      () => {
        this.timer = null;
        this.pump();
      },
      Math.max(0, wake - now) + WAKE_SLACK_MS,
    );
  }

  private clearTimer(): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = null;
    this.wakeAt = null;
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
