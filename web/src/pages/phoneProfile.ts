// What the phone pages share: the card's status line, how fast and how sharp
// the café may draw for the view and the phone's power state, the box the café
// must fit, and the power hints the browser offers.
import { translate } from '../core/i18n';
import type { HudState } from '../ui/hud';

export type CardTone = 'brewing' | 'capped' | 'paused';

export function cardStatus(hud: HudState): { tone: CardTone; text: string } {
  const status = hud.earnings?.status;
  if (status && (status.tone === 'brewing' || status.tone === 'session')) return { tone: 'brewing', text: status.text };
  if (status?.tone === 'capped') return { tone: 'capped', text: translate('pocket.capped') };
  return { tone: 'paused', text: translate('pocket.paused') };
}

export interface PowerHints {
  reducedMotion: boolean;
  saveData: boolean;
  lowBattery: boolean;
}

export interface PerfProfile {
  fps: number;
  still: boolean;
  /** Device-pixel-ratio cap; null = the device's own. */
  maxDpr: number | null;
}

export function perfProfile(input: { view: 'desktop' | 'card' | 'full' } & PowerHints): PerfProfile {
  if (input.view === 'desktop') return { fps: 12, still: false, maxDpr: null };
  let fps = input.saveData || input.lowBattery ? 6 : input.view === 'card' ? 10 : 12;
  if (input.reducedMotion) fps = Math.min(fps, 6);
  return { fps, still: input.view === 'card' && input.reducedMotion, maxDpr: 2 };
}

interface BatteryLike extends EventTarget {
  charging: boolean;
  level: number;
}

/** Reduced motion, data saving and a low battery, each watched where the browser offers it. */
export function watchPowerHints(onChange: () => void, win: Window = window): { get(): PowerHints; stop(): void } {
  const stops: (() => void)[] = [];
  const motion = win.matchMedia?.('(prefers-reduced-motion: reduce)');
  if (motion) {
    motion.addEventListener('change', onChange);
    stops.push(() => motion.removeEventListener('change', onChange));
  }
  const connection = (win.navigator as { connection?: EventTarget & { saveData?: boolean } }).connection;
  if (connection?.addEventListener) {
    connection.addEventListener('change', onChange);
    stops.push(() => connection.removeEventListener('change', onChange));
  }
  let battery: BatteryLike | null = null;
  let stopped = false;
  const getBattery = (win.navigator as { getBattery?: () => Promise<BatteryLike> }).getBattery;
  getBattery
    ?.call(win.navigator)
    .then((b) => {
      if (stopped) return;
      battery = b;
      for (const type of ['chargingchange', 'levelchange']) b.addEventListener(type, onChange);
      stops.push(() => {
        for (const type of ['chargingchange', 'levelchange']) b.removeEventListener(type, onChange);
      });
      onChange();
    })
    .catch(() => {});
  return {
    get: () => ({
      reducedMotion: motion?.matches === true,
      saveData: connection?.saveData === true,
      lowBattery: battery !== null && !battery.charging && battery.level <= 0.2,
    }),
    stop() {
      stopped = true;
      for (const stop of stops.splice(0)) stop();
    },
  };
}

/** Device pixels per base pixel that fit a box of page pixels (at least 1). */
export function fitScaleLimit(box: { w: number; h: number }, dpr: number, baseW: number, baseH: number): number {
  return Math.max(1, Math.floor(Math.min((box.w * dpr) / baseW, (box.h * dpr) / baseH)));
}

/** The floating window's box from the device's screen: at most 360 × 260 page pixels. */
export function overlayBox(screenW: number, screenH: number): { w: number; h: number } {
  return { w: Math.min(360, Math.max(120, screenW - 24)), h: Math.min(260, Math.max(100, Math.round(screenH * 0.4))) };
}

export interface PocketLayout {
  view: 'card' | 'full';
  pageW: number;
  winH: number;
  styleSide: number;
  styleTop: number;
  sheet: number;
  landscape: boolean;
  peekBottom: number;
  peekRight: number;
}

/** The page box the pocket café must fit, first match wins. */
export function pocketStageBox(l: PocketLayout): { w: number; h: number } {
  if (l.view === 'card') return { w: Math.min(316, l.pageW - 56), h: 196 };
  if (l.styleSide > 0) return { w: Math.max(96, l.pageW - 16 - l.styleSide), h: Math.max(96, l.winH - 24) };
  if (l.styleTop > 0) return { w: l.pageW - 16, h: Math.max(96, l.winH - l.styleTop - 28) };
  if (l.sheet > 0) return { w: l.pageW - 16, h: Math.max(96, l.winH - l.sheet - 28) };
  if (l.landscape) return { w: Math.max(160, l.pageW - 16 - l.peekRight), h: Math.max(160, l.winH - 60 - 24) };
  return { w: l.pageW - 16, h: Math.max(160, l.winH - Math.max(220, l.peekBottom + 16) - 60) };
}
