// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MusicPlayer } from '../../../src/audio/player';
import { Playlist, proceduralTrack } from '../../../src/audio/tracks';
import { GameEngine } from '../../../src/game/rules';
import { newSave } from '../../../src/game/save';
import { SfxBank } from '../../../src/audio/sfx';
import { wireMusic, type MusicWiringOptions } from '../../../src/app/wiring/music';
import { PAGE_KEYS } from '../../../src/core/pageStorage';
import { FakeContext, ManualTimers } from '../../support/fakeAudio';

function setup(onSaved?: MusicWiringOptions['onSaved']) {
  const engine = new GameEngine({ save: newSave(Date.now()) });
  const sfx = new SfxBank({ win: null });
  const ctx = new FakeContext();
  const player = new MusicPlayer({
    playlist: new Playlist([proceduralTrack(5)]),
    timers: new ManualTimers(),
    createContext: () => ctx as unknown as AudioContext,
  });
  const music = wireMusic({ engine, sfx, player, onSaved });
  const btn = () => document.querySelector<HTMLButtonElement>('.sv-music__btn')!;
  return { engine, sfx, ctx, player, music, btn };
}

describe('music wiring', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    document.body.innerHTML = '';
  });
  afterEach(() => vi.useRealTimers());

  it('waits for the first gesture, then plays at the save’s volume', () => {
    const { player, engine } = setup();
    expect(player.reason).toBe('waiting-for-tap');
    document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    expect(player.state).toBe('playing');
    engine.updateSettings({ musicVolume: 0.6 });
    expect(player.conditions.volume).toBe(0.6);
    engine.updateSettings({ musicOn: false });
    expect(player.state).toBe('stopping');
  });

  it('keeps the choice in the save alone, through a reset; a moved-in café brings its own', () => {
    const { engine, btn } = setup();
    btn().click();
    expect(engine.save.settings.musicOn).toBe(false);
    expect(localStorage.getItem(PAGE_KEYS.legacyMusic)).toBeNull();
    engine.reset();
    expect(engine.save.settings.musicOn).toBe(false);
    expect(btn().getAttribute('aria-pressed')).toBe('false');
    const arriving = newSave(Date.now());
    arriving.settings.musicVolume = 0.8;
    engine.replaceSave(arriving);
    expect(engine.save.settings).toMatchObject({ musicOn: true, musicVolume: 0.8 });
    expect(btn().getAttribute('aria-pressed')).toBe('true');
  });

  it('takes an older build’s stored choice over once, dropping it only when the save holds it', () => {
    localStorage.setItem(PAGE_KEYS.legacyMusic, '{"on":false,"volume":0.6}');
    const saved = new Set<() => void>();
    const first = setup((listener) => {
      saved.add(listener);
      return () => saved.delete(listener);
    });
    expect(first.engine.save.settings).toMatchObject({ musicOn: false, musicVolume: 0.6 });
    expect(first.player.reason).toBe('off');
    // A page closed before the save is written finds the old choice again.
    expect(localStorage.getItem(PAGE_KEYS.legacyMusic)).not.toBeNull();
    for (const listener of [...saved]) listener();
    expect(localStorage.getItem(PAGE_KEYS.legacyMusic)).toBeNull();
    expect(saved.size).toBe(0);
    // A later choice is no longer overridden by the old copy.
    document.body.innerHTML = '';
    expect(setup().engine.save.settings.musicOn).toBe(true);
  });

  it('ducks under sound effects, follows the host’s permission and stops at once on page hide', () => {
    const { player, sfx, music, btn, ctx } = setup();
    player.unlock();
    ctx.currentTime = 2;
    // The bank calls its slot for each sound that starts.
    sfx.onPlay!('coin');
    const duck = ctx.of('gain')[1].gain;
    expect(duck.plan[1]).toEqual({ kind: 'linear', value: 0.6, time: 2.04 });
    music.setAllowed(false);
    expect(player.reason).toBe('not-here');
    expect(btn().closest('.sv-music')!.hasAttribute('hidden')).toBe(true);
    music.setAllowed(true);
    expect(player.state).toBe('playing');
    window.dispatchEvent(new Event('pagehide'));
    expect(player.state).toBe('off');
    music.setHostSuspended(true);
    expect(player.reason).toBe('hidden');
  });
});
