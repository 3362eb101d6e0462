import { isDesktopShell } from '../desktopShell';
import { DesktopActivitySource } from './desktop';
import { FocusTracker } from './focusTracker';
import type { ActivitySource } from './source';

export type { ActivitySource } from './source';
export { DesktopActivitySource } from './desktop';
export { FocusTracker } from './focusTracker';
export { SimulatedActivitySource } from './simulated';

export interface ActivitySourceOptions {
  /** A hidden page counts as idle for input (phones). */
  hiddenIsIdle?: boolean;
}

/** The host's sampler under the desktop shell, else a tracker of the page's own input. */
export function createActivitySource(options: ActivitySourceOptions = {}): ActivitySource {
  if (isDesktopShell()) return new DesktopActivitySource();
  return new FocusTracker({ hiddenIsIdle: options.hiddenIsIdle ?? false });
}
