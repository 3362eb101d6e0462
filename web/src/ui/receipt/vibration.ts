// Whether a reward may buzz the phone: the device must offer vibration, and
// browsers refuse it before the player has touched the page.

export interface VibrationNavigator {
  vibrate?: unknown;
  userActivation?: { hasBeenActive?: boolean };
}

/** True when the device can vibrate and the player has used the page; a page that cannot tell counts as used. */
export function canVibrate(nav: VibrationNavigator | null | undefined): boolean {
  if (!nav || typeof nav.vibrate !== 'function') return false;
  return nav.userActivation?.hasBeenActive !== false;
}
