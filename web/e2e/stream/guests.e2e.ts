// Chat guests on the strip page in Chromium: a fake desktop shell, stream mode
// stored as on for #cozy, and every WebSocket of the page routed to a fake
// chat server inside the test, so nothing leaves the machine. A viewer whose
// display name is markup walks in with a name plate; the name reaches the page
// only as text, and a press on the guest is a press on a cat, not a window drag.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page, WebSocketRoute } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, serveStatic, type StaticServer } from '../support/browser';

const SHOTS = process.env.SORVANE_SHOTS ?? '';
const MARKUP_NAME = '<img src=x onerror=__x=1>';

interface StripWindow {
  __calls: { command: string }[];
  __x?: unknown;
  __sorvaneStrip: { handle: any; stage: any; error: string | null };
}

function installShellAndPrefs(): void {
  localStorage.setItem('sorvane.stream.v1', JSON.stringify({ enabled: true, channel: 'cozy' }));
  const w = window as unknown as { __calls: { command: string }[]; __SORVANE_SHELL__: unknown };
  w.__calls = [];
  w.__SORVANE_SHELL__ = {
    async invoke(command: string) {
      w.__calls.push({ command });
      if (command === 'host_work_area') return { x: 0, y: 0, w: 1920, h: 1040 };
      if (command === 'steam_available') return false;
      if (command === 'start_drag') return true;
      return null;
    },
    async listen() {
      return () => {};
    },
  };
}

/** The chat service as far as an anonymous reader sees it: welcome, join, then whatever the test says. */
class FakeChatServer {
  readonly received: string[] = [];
  readonly urls: string[] = [];
  private socket: WebSocketRoute | null = null;

  attach(ws: WebSocketRoute): void {
    this.socket = ws;
    this.urls.push(ws.url());
    ws.onMessage((message) => {
      for (const line of String(message).split('\r\n').filter(Boolean)) {
        this.received.push(line);
        if (line.startsWith('NICK ')) ws.send(`:tmi.twitch.tv 001 ${line.slice(5)} :Welcome, GLHF!\r\n`);
        if (line === 'JOIN #cozy') ws.send('@emote-only=0;room-id=1 :tmi.twitch.tv ROOMSTATE #cozy\r\n');
      }
    });
  }

  say(login: string, display: string, text: string): void {
    const tag = display.replace(/\\/g, '\\\\').replace(/;/g, '\\:').replace(/ /g, '\\s');
    this.socket?.send(`@badges=;display-name=${tag} :${login}!${login}@${login}.tmi.twitch.tv PRIVMSG #cozy :${text}\r\n`);
  }
}

describe('chat guests on the strip page', () => {
  let server: StaticServer;
  let browser: Browser;
  let page: Page;
  const chat = new FakeChatServer();
  const errors: string[] = [];

  beforeAll(async () => {
    server = await serveStatic();
    browser = await launchChromium({ webgl: true });
    page = await browser.newPage({ viewport: { width: 612, height: 868 }, deviceScaleFactor: 1 });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    // Every socket of the page, whatever its address, ends at the fake server.
    await page.routeWebSocket(/.*/, (ws) => chat.attach(ws));
    await page.addInitScript(installShellAndPrefs);
    await page.goto(`${server.url}/overlay.html`);
    await page.waitForFunction(() => {
      const w = window as unknown as StripWindow;
      return w.__sorvaneStrip?.handle?.stream?.status.kind === 'connected' || w.__sorvaneStrip?.error;
    });
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('reads #cozy anonymously and never posts', () => {
    expect(chat.urls).toEqual(['wss://irc-ws.chat.twitch.tv/']);
    expect(chat.received[0]).toBe('CAP REQ :twitch.tv/tags twitch.tv/commands');
    expect(chat.received[1]).toMatch(/^NICK justinfan\d{5}$/);
    expect(chat.received.filter((l) => /^(PASS|PRIVMSG)\b/.test(l))).toEqual([]);
  });

  it('a viewer with a markup display name walks in with a plate, shown only as text', async () => {
    expect(MARKUP_NAME).toHaveLength(25);
    chat.say('htmlfan', MARKUP_NAME, '!visit');
    await page.waitForFunction(() => (window as unknown as StripWindow).__sorvaneStrip.handle.actors.has('guest:htmlfan'));
    const guest = await page.evaluate(() => {
      const h = (window as unknown as StripWindow).__sorvaneStrip.handle;
      const tags = h.room.view.getChildByLabel('guest-tags');
      return {
        name: h.actors.get('guest:htmlfan').displayName,
        guests: h.stream.guests.map((g: { tag: string }) => g.tag),
        plates: tags.children.map((c: { label: string }) => c.label),
        pointer: tags.eventMode,
      };
    });
    expect(guest).toEqual({ name: MARKUP_NAME, guests: ['HTMLFAN'], plates: ['guest-tag'], pointer: 'none' });
    // Wait until nothing stands in front of the guest's middle, then hold the picture still there
    // (a first pointer move gives the scene's event boundary its root).
    await page.mouse.move(1, 1);
    const spot = await page.waitForFunction(() => {
      const { handle, stage } = (window as unknown as StripWindow).__sorvaneStrip;
      const actor = handle.actors.get('guest:htmlfan');
      if (!actor?.view.visible || !actor.view.parent) return null;
      const b = actor.hitBounds();
      const p = actor.view.parent.toGlobal({ x: b.x + b.width / 2, y: b.y + b.height / 2 });
      let hit = stage.app.renderer.events.rootBoundary.hitTest(p.x, p.y);
      while (hit && hit !== actor.view) hit = hit.parent;
      if (!hit) return null;
      stage.app.ticker.stop();
      const box = stage.canvas.getBoundingClientRect();
      return { x: box.left + (p.x * box.width) / stage.canvas.width, y: box.top + (p.y * box.height) / stage.canvas.height };
    });
    const at = (await spot.jsonValue())!;
    if (SHOTS) writeFileSync(join(SHOTS, 'stream-plate.png'), await page.screenshot());
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction(() => document.querySelector('.sv-tooltip.is-visible'));
    expect(await page.locator('.sv-tooltip').textContent()).toBe(MARKUP_NAME);
    if (SHOTS) writeFileSync(join(SHOTS, 'stream-guest.png'), await page.screenshot());
    expect(await page.locator('img').count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as StripWindow).__x)).toBeUndefined();

    const drags = () =>
      page.evaluate(() => (window as unknown as StripWindow).__calls.filter((c) => c.command === 'start_drag').length);
    await page.mouse.down();
    await page.mouse.up();
    expect(await drags()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('a viewer with a long name walks in with its first twelve characters on the plate', async () => {
    chat.say('longname', 'VeryLongDisplayName', '!visit');
    await page.waitForFunction(() => (window as unknown as StripWindow).__sorvaneStrip.handle.actors.has('guest:longname'));
    const tags = await page.evaluate(() =>
      (window as unknown as StripWindow).__sorvaneStrip.handle.stream.guests.map((g: { tag: string }) => g.tag),
    );
    expect(tags).toContain('VERYLONGDISP');
  });
});
