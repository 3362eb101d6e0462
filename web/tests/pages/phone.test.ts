// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  cardStatus,
  fitScaleLimit,
  overlayBox,
  perfProfile,
  pocketStageBox,
  type PocketLayout,
} from '../../src/pages/phoneProfile';
import type { HudState } from '../../src/ui/hud';
import { tellPhoneHost } from '../../src/app/external';
import { createNativeActivity } from '../../src/core/activity/native';

vi.mock('pixi.js', () => ({ Graphics: class {} }));
vi.mock('../../src/stage/stage', () => ({ Stage: class {} }));
vi.mock('../../src/app/mount', () => ({ mountGame: async () => ({}) }));
const { initialPocketView } = await import('../../src/pages/pocket');
const { sizeReporter } = await import('../../src/pages/phoneOverlay');

const hud = (tone?: string, text = 'Brewing · +120/hr'): HudState =>
  ({
    beans: 3,
    todayFocusSeconds: 0,
    ...(tone ? { earnings: { beansThisHour: 0, cap: 150, status: { tone, text } } } : {}),
  }) as HudState;

describe('card status', () => {
  it.each([
    ['brewing', 'brewing', 'Brewing · +120/hr'],
    ['session', 'brewing', 'Brewing · +120/hr'],
    ['capped', 'capped', 'Hourly cap reached'],
    ['idle', 'paused', 'Paused'],
    ['paused', 'paused', 'Paused'],
    [undefined, 'paused', 'Paused'],
  ])('HUD tone %s → %s "%s"', (tone, cardTone, text) => {
    expect(cardStatus(hud(tone))).toEqual({ tone: cardTone, text });
  });
});

describe('performance profile', () => {
  const calm = { reducedMotion: false, saveData: false, lowBattery: false };
  it.each([
    ['desktop', { view: 'desktop', ...calm, saveData: true }, { fps: 12, still: false, maxDpr: null }],
    ['card', { view: 'card', ...calm }, { fps: 10, still: false, maxDpr: 2 }],
    ['full', { view: 'full', ...calm }, { fps: 12, still: false, maxDpr: 2 }],
    ['card, data saving', { view: 'card', ...calm, saveData: true }, { fps: 6, still: false, maxDpr: 2 }],
    ['full, low battery', { view: 'full', ...calm, lowBattery: true }, { fps: 6, still: false, maxDpr: 2 }],
    ['card, reduced motion', { view: 'card', ...calm, reducedMotion: true }, { fps: 6, still: true, maxDpr: 2 }],
    ['full, reduced motion', { view: 'full', ...calm, reducedMotion: true }, { fps: 6, still: false, maxDpr: 2 }],
  ] as const)('%s', (_name, input, profile) => {
    expect(perfProfile(input)).toEqual(profile);
  });
});

describe('boxes the café must fit', () => {
  const base: PocketLayout = {
    view: 'full',
    pageW: 360,
    winH: 800,
    styleSide: 0,
    styleTop: 0,
    sheet: 0,
    landscape: false,
    peekBottom: 0,
    peekRight: 0,
  };
  it.each([
    ['card', { view: 'card' }, { w: 304, h: 196 }],
    ['card on a wide page', { view: 'card', pageW: 1000 }, { w: 316, h: 196 }],
    ['style panel at the side', { styleSide: 300, styleTop: 100 }, { w: 96, h: 776 }],
    ['style panel on top', { styleTop: 300, sheet: 200 }, { w: 344, h: 472 }],
    ['shop sheet up', { sheet: 400 }, { w: 344, h: 372 }],
    ['a sheet of 0 changes nothing', { sheet: 0 }, { w: 344, h: 520 }],
    ['landscape phone', { landscape: true, pageW: 800, winH: 360, peekRight: 300 }, { w: 484, h: 276 }],
    ['full view under a tall peek bar', { peekBottom: 300 }, { w: 344, h: 424 }],
  ] as const)('%s', (_name, patch, box) => {
    expect(pocketStageBox({ ...base, ...patch })).toEqual(box);
  });

  it('gives the floating window 336 × 260 and scale 4 on a 360 × 800 phone at dpr 3', () => {
    const box = overlayBox(360, 800);
    expect(box).toEqual({ w: 336, h: 260 });
    expect(fitScaleLimit(box, 3, 204, 186)).toBe(4);
    expect(overlayBox(100, 100)).toEqual({ w: 120, h: 100 });
    expect(fitScaleLimit({ w: 10, h: 10 }, 1, 204, 186)).toBe(1);
  });
});

describe('pocket view choice', () => {
  it.each([
    ['?view=full', null, 'full'],
    ['?view=card', 'full', 'card'],
    ['', 'full', 'full'],
    ['?view=huge', 'card', 'card'],
    ['', 'FULL', 'card'],
    ['', null, 'card'],
  ])('%s with stored %s → %s', (query, stored, view) => {
    expect(initialPocketView(query, stored)).toBe(view);
  });
});

describe('phone host calls', () => {
  afterEach(() => {
    delete (window as { SorvaneAndroid?: unknown }).SorvaneAndroid;
    vi.restoreAllMocks();
  });

  it('reports the content size only when it changes, rounded up', () => {
    const sizes: [number, number][] = [];
    const report = sizeReporter((w, h) => sizes.push([w, h]));
    report(205.6, 214);
    report(206, 214);
    report(0, 214);
    report(210.2, 214);
    expect(sizes).toEqual([
      [206, 214],
      [211, 214],
    ]);
  });

  it('skips a missing or throwing bridge member and never throws itself', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(tellPhoneHost('openFull')).toBe(false);
    const calls: unknown[] = [];
    (window as { SorvaneAndroid?: unknown }).SorvaneAndroid = {
      onReady: (view: string) => calls.push(view),
      floatCafe: () => {
        throw new Error('no overlay permission');
      },
    };
    expect(tellPhoneHost('onReady', 'full')).toBe(true);
    expect(tellPhoneHost('floatCafe')).toBe(false);
    expect(tellPhoneHost('setContentSize', 1, 2)).toBe(false);
    expect(calls).toEqual(['full']);
  });
});

describe('native activity', () => {
  it('starts in system mode and hands the host its pause, resume and back controls', async () => {
    const log: string[] = [];
    const { activity, controls } = createNativeActivity({
      onPause: () => log.push('pause'),
      onResume: () => log.push('resume'),
      onBack: () => true,
    });
    expect(window.__sorvaneNative).toBe(controls);
    await vi.waitFor(() => expect(activity.focusState.mode).toBe('system'));
    controls.pause();
    controls.resume();
    controls.setActive(false);
    expect(log).toEqual(['pause', 'resume']);
    expect(controls.back()).toBe(true);
    activity.dispose();
  });
});
