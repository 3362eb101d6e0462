// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MusicPlayer } from '../../../src/audio/player';
import { MUSIC_PREFS_KEY } from '../../../src/audio/prefs';
import { Playlist, proceduralTrack } from '../../../src/audio/tracks';
import { GameEngine } from '../../../src/game/rules';
import { newSave } from '../../../src/game/save';
import { SfxBank } from '../../../src/audio/sfx';
import { wireMusic } from '../../../src/shell/wiring/music';
import { FakeContext, ManualTimers } from '../../support/fakeAudio';

function setup() {
  const engine = new GameEngine({ save: newSave(Date.now()) });
  const sfx = new SfxBank({ win: null });
  const ctx = new FakeContext();
  const player = new MusicPlayer({
    playlist: new Playlist([proceduralTrack(5)]),
    timers: new ManualTimers(),
    createContext: () => ctx as unknown as AudioContext,
  });
  const music = wireMusic({ engine, sfx, player });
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

  it('keeps the choice in page storage and brings it back into a new café', () => {
    const first = setup();
    expect(JSON.parse(localStorage.getItem(MUSIC_PREFS_KEY)!)).toEqual({ on: true, volume: 0.35 });
    first.btn().click();
    expect(JSON.parse(localStorage.getItem(MUSIC_PREFS_KEY)!)).toEqual({ on: false, volume: 0.35 });
    first.engine.reset();
    expect(first.engine.save.settings.musicOn).toBe(false);
    expect(first.btn().getAttribute('aria-pressed')).toBe('false');
    // A page started on a fresh save takes the stored choice.
    document.body.innerHTML = '';
    const second = setup();
    expect(second.engine.save.settings.musicOn).toBe(false);
    expect(second.player.reason).toBe('off');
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
