// The real strip page (overlay.html, built here into a temporary folder) in
// Chromium with a recording stand-in for the desktop shell.
import type { Browser, Page } from 'playwright-core';
import { buildAppSite, launchChromium, openStripPage } from './browser';

export interface ShellCall {
  command: string;
  args: Record<string, unknown>;
  at: number;
}

/** The page's `__SORVANE_SHELL__`: records every command in `__calls`; `__emit` plays host events. */
export function installFakeShell(): void {
  const handlers = new Map<string, Array<(p: unknown) => void>>();
  const w = window as unknown as { __calls: ShellCall[]; __emit: (e: string, p: unknown) => void };
  w.__calls = [];
  w.__emit = (event, payload) => {
    for (const h of handlers.get(event) ?? []) h(payload);
  };
  (window as unknown as Record<string, unknown>).__SORVANE_SHELL__ = {
    async invoke(command: string, args?: Record<string, unknown>) {
      w.__calls.push({ command, args: JSON.parse(JSON.stringify(args ?? {})), at: Date.now() });
      if (command === 'host_work_area') return { x: 0, y: 0, w: 1920, h: 1040 };
      if (command === 'steam_available') return false;
      return null;
    },
    async listen(event: string, handler: (p: unknown) => void) {
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return () => {};
    },
  };
}

export interface StripPage {
  browser: Browser;
  page: Page;
  /** Where the built client is served. */
  url: string;
  /** Page errors and console errors (failed resource loads aside). */
  errors: string[];
  close(): Promise<void>;
}

/** Builds and serves the client, opens overlay.html with the recording shell as the desktop window would, and waits for the first-run card. */
export async function openStrip(o: { initScripts?: (() => void)[] } = {}): Promise<StripPage> {
  const server = await buildAppSite('strip-page');
  const browser = await launchChromium({ webgl: true });
  const { page, errors } = await openStripPage(browser, server.url, installFakeShell, '.sv-firstrun-wrap, .sv-start-failed', {
    prepare: async (page) => {
      for (const script of o.initScripts ?? []) await page.addInitScript(script);
    },
  });
  return {
    browser,
    page,
    url: server.url,
    errors,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}
