// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { confirmingButton, devStateRows } from '../../src/pages/previewTools';
import { makeEngine } from '../game/rules/fixtures';
import { grantDevBeans } from '../../src/game/rules/devGrant';
import { liveSave } from '../support/liveSave';

vi.mock('pixi.js', () => ({ Graphics: class {} }));
vi.mock('../../src/stage/stage', () => ({ Stage: class {} }));
vi.mock('../../src/app/mount', () => ({ mountGame: async () => ({}) }));

const { panelPlace, playBox, previewScale } = await import('../../src/pages/preview');
const { fitScaleLimit } = await import('../../src/pages/phoneProfile');

describe('previewScale', () => {
  it.each([
    ['a chosen scale wins', { chosen: 3, mobile: true, dpr: 3, clientWidth: 360 }, 3],
    ['desktop without a choice: the default', { chosen: null, mobile: false, dpr: 1, clientWidth: 1280 }, null],
    ['phone at dpr 3, 360 wide: 4 fits (272 ≤ 344)', { chosen: null, mobile: true, dpr: 3, clientWidth: 360 }, 4],
    ['phone at dpr 2, 360 wide: 3 fits (306 ≤ 344)', { chosen: null, mobile: true, dpr: 2, clientWidth: 360 }, 3],
    ['phone at dpr 1, 360 wide: only 2', { chosen: null, mobile: true, dpr: 1, clientWidth: 360 }, 2],
    ['exactly the width less 16', { chosen: null, mobile: true, dpr: 2, clientWidth: 424 }, 4],
  ])('%s', (_name, inputs, scale) => {
    expect(previewScale(inputs)).toBe(scale);
  });
});

describe('play page box', () => {
  // A 16 × 16 café is 524 × 346 base pixels.
  it.each([
    ['1366 × 768 at ratio 1 with a 157 px bar: height decides, scale 1', { pageW: 1366, winH: 768, controlsH: 157 }, 1, 1],
    ['1920 × 1080 at ratio 1: scale 2 fits both ways', { pageW: 1920, winH: 1080, controlsH: 157 }, 1, 2],
    ['1366 × 768 at ratio 2: 3 device pixels per base pixel', { pageW: 1366, winH: 768, controlsH: 157 }, 2, 3],
    ['a tiny window still draws at 1', { pageW: 300, winH: 200, controlsH: 157 }, 1, 1],
  ])('%s', (_name, room, dpr, scale) => {
    expect(fitScaleLimit(playBox(room), dpr, 524, 346)).toBe(scale);
  });

  it('keeps the café, the bar above it and the space below inside the window', () => {
    const box = playBox({ pageW: 1366, winH: 768, controlsH: 157 });
    expect(box).toEqual({ w: 1334, h: 768 - 61.44 - 157 - 8 });
  });
});

describe('where the play page opens its panels', () => {
  // The café boxes the play page draws a 16 × 16 café at, with the top of the menu above it.
  const place = (pageW: number, cafe: { top: number; right: number }, controlsTop: number, textScale = 1) =>
    panelPlace({ pageW, cafe, controlsTop, textScale, mobile: false });

  it.each([
    ['1280 × 800: a column beside the café', 1280, { top: 390, right: 902 }, 332, { at: 'beside', width: 362 }],
    ['1024 × 768: above the menu', 1024, { top: 361, right: 774 }, 303, { at: 'above' }],
    [
      '1440 × 900, a 2× café: over its side, 8 px inside the page',
      1440,
      { top: 136, right: 1244 },
      78,
      { at: 'over', edge: 188, width: 1424 },
    ],
    ['1600 × 900: over its side', 1600, { top: 136, right: 1324 }, 78, { at: 'over', edge: 268, width: 1584 }],
    [
      'a café wider than the page keeps the panels inside it',
      800,
      { top: 20, right: 830 },
      10,
      { at: 'over', edge: 0, width: 784 },
    ],
  ] as const)('%s', (_name, pageW, cafe, controlsTop, spot) => {
    expect(place(pageW, cafe, controlsTop)).toEqual(spot);
  });

  it('counts the side column in the panels’ own pixels, which Larger text zooms, and keeps them above a menu with room', () => {
    expect(place(1280, { top: 390, right: 902 }, 332, 1.15)).toMatchObject({ at: 'above' });
    expect(place(1024, { top: 361, right: 774 }, 303, 1.15)).toMatchObject({ at: 'above' });
    expect(place(1440, { top: 136, right: 1244 }, 78, 1.15)).toMatchObject({ at: 'over' });
  });

  it('leaves a phone’s page to its own layout', () => {
    expect(panelPlace({ pageW: 390, cafe: { top: 300, right: 382 }, controlsTop: 200, textScale: 1, mobile: true })).toBeNull();
  });
});

describe('reset save button', () => {
  afterEach(() => vi.useRealTimers());

  it('asks "Sure?" and acts only on a second click within 3 s', () => {
    vi.useFakeTimers();
    const act = vi.fn();
    const b = confirmingButton(document, 'Reset save', act);
    b.click();
    expect(b.textContent).toBe('Sure?');
    vi.advanceTimersByTime(3000);
    expect(b.textContent).toBe('Reset save');
    b.click();
    expect(act).not.toHaveBeenCalled();
    vi.advanceTimersByTime(2999);
    b.click();
    expect(act).toHaveBeenCalledOnce();
    expect(b.textContent).toBe('Reset save');
    vi.advanceTimersByTime(5000);
    expect(b.textContent).toBe('Reset save');
  });
});

describe('dev focus-loop state list', () => {
  it('shows today beside lifetime focus, then every catalogue cat with status, visits, bond and "●" on the strip', () => {
    const { engine } = makeEngine();
    grantDevBeans(engine, 500);
    liveSave(engine).lifetime.focusSeconds = 7200;
    liveSave(engine).progress.todayFocusSeconds = 1500;
    const [first, second] = engine.content.cats;
    Object.assign(liveSave(engine).cats[first!.id]!, { status: 'resident', visits: 4, bond: 12 });
    delete liveSave(engine).cats[second!.id];
    const rows = new Map(devStateRows({ engine, actors: new Map([[first!.id, {}]]) } as never));
    expect(rows.get('beans')).toBe('500');
    expect([rows.get('focus'), rows.get('today')]).toEqual(['2h 0m', '25m']);
    expect(rows.get(first!.name)).toBe('resident v4 b12 ●');
    expect(rows.get(second!.name)).toBe('unknown v0 b0');
    expect([...rows.keys()].slice(-engine.content.cats.length)).toEqual(engine.content.cats.map((c) => c.name));
  });
});
