// The page-side interface the desktop shell injects into its pages before
// any of our modules run. Its presence is what marks the desktop program.

/** Undoes one event subscription. */
export type ShellUnlisten = () => void;

export interface DesktopShell {
  /** Runs a host command; rejects with the host's error text. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Delivers each payload of a host event; resolves once subscribed. */
  listen(event: string, handler: (payload: unknown) => void): Promise<ShellUnlisten>;
  /**
   * Registers the page's answer when the host hides it to quit or install:
   * `lastSave` settles once every save the page sent is answered. Older
   * shells lack it.
   */
  answerHide?(lastSave: () => Promise<unknown>): ShellUnlisten;
}

declare global {
  interface Window {
    __SORVANE_SHELL__?: DesktopShell;
  }
}

function shellOf(scope: unknown): DesktopShell | null {
  if (scope === null || typeof scope !== 'object') return null;
  const shell = (scope as { __SORVANE_SHELL__?: unknown }).__SORVANE_SHELL__;
  if (shell === null || typeof shell !== 'object') return null;
  const { invoke, listen } = shell as Partial<DesktopShell>;
  return typeof invoke === 'function' && typeof listen === 'function' ? (shell as DesktopShell) : null;
}

/** The injected shell interface, or null outside the desktop program. Read on every call. */
export function desktopShell(scope: unknown = globalThis): DesktopShell | null {
  return shellOf(scope);
}

/** True when the page runs under the desktop shell. */
export function isDesktopShell(scope: unknown = globalThis): boolean {
  return shellOf(scope) !== null;
}
