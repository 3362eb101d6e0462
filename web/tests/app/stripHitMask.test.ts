// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { endsWholeFade } from '../../src/app/hitMask';
import { placed } from '../support/placed';
import type { HitMask } from '../../src/app/hostBridge';
import type { Stage } from '../../src/stage/stage';
import { startStripHitMask } from '../../src/app/stripHitMask';

vi.mock('../../src/app/hostBridge', () => ({ setHitMask: vi.fn(() => Promise.resolve()) }));

afterEach(() => {
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

/** An opacity animation running on `target`, as the engine reports it. */
function fadeOn(target: Element): Animation {
  const effect = Object.create(KeyframeEffect.prototype) as KeyframeEffect;
  Object.defineProperty(effect, 'target', { value: target });
  return { playState: 'running', pending: false, effect } as unknown as Animation;
}

function fakeStage(): Stage {
  const canvas = document.createElement('canvas');
  canvas.getBoundingClientRect = () => new DOMRect(0, 0, 408, 300);
  return {
    size: { scale: 3, physicalWidth: 408, physicalHeight: 300 },
    canvas,
    onTick: () => () => undefined,
  } as unknown as Stage;
}

const room = { editMode: false, opaqueRects: () => [], opaqueKey: () => [] };

const covers = (mask: HitMask | null, x: number, y: number): boolean =>
  (mask?.shape ?? []).some((r) => x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);

describe('the strip mask and a panel fading in as a whole', () => {
  it('leaves the panel out of the drawn shape while it fades, and takes it in the moment its fade ends', () => {
    const layer = placed('<div data-hit-solid></div>', { x: 0, y: 0, w: 408, h: 600 });
    const dialog = placed('<div style="background: #fbf1d3; opacity: 0.5"></div>', { x: 12, y: 120, w: 384, h: 260 }, layer);
    let running = [fadeOn(dialog)];
    layer.getAnimations = () => running;
    const sender = startStripHitMask(fakeStage(), { room, actors: new Map() } as never, document.body);
    sender.layoutChanged();
    expect(covers(sender.current, 30, 140)).toBe(false);
    // The fade ends right after that send, well inside the sender's interval.
    running = [];
    dialog.style.opacity = '';
    dialog.dispatchEvent(new Event('animationend', { bubbles: true }));
    expect(covers(sender.current, 30, 140)).toBe(true);
    expect(covers(sender.current, 393, 377)).toBe(true);
    sender.dispose();
  });

  it('an animation on a solid panel or its child may hold the panel out of the cut; one deeper or apart does not', () => {
    const panel = placed('<div data-hit-solid></div>', { x: 0, y: 0, w: 100, h: 100 });
    const child = placed('<div></div>', { x: 0, y: 0, w: 50, h: 50 }, panel);
    const grandchild = placed('<span></span>', { x: 0, y: 0, w: 10, h: 10 }, child);
    const apart = placed('<div></div>', { x: 200, y: 0, w: 50, h: 50 });
    expect([panel, child, grandchild, apart, null].map(endsWholeFade)).toEqual([true, true, false, false, false]);
  });
});
