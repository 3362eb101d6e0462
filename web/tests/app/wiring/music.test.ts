// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MusicPlayer } from '../../../src/audio/player';
import { Playlist, proceduralTrack } from '../../../src/audio/tracks';
import { GameEngine } from '../../../src/game/rules';
import { newSave } from '../../../src/game/save';
import { SfxBank } from '../../../src/audio/sfx';
import { wireMusic } from '../../../src/app/wiring/music';
import { PAGE_KEYS } from '../../../src/core/pageStorage';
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

  it('stores the choice beside the save at start and on every change; every new save keeps it', () => {
    const { engine, btn } = setup();
    const stored = () => JSON.parse(localStorage.getItem(PAGE_KEYS.music) ?? 'null') as unknown;
    expect(stored()).toEqual({ on: true, volume: 0.35 });
    btn().click();
    expect(stored()).toEqual({ on: false, volume: 0.35 });
    engine.updateSettings({ musicVolume: 0.7 });
    expect(stored()).toEqual({ on: false, volume: 0.7 });
    // A café brought in by a code plays as this page last chose, not as its old page did.
    const arriving = newSave(Date.now());
    arriving.settings.musicVolume = 0.2;
    engine.replaceSave(arriving);
    expect(engine.save.settings).toMatchObject({ musicOn: false, musicVolume: 0.7 });
    expect(btn().getAttribute('aria-pressed')).toBe('false');
    engine.reset();
    expect(engine.save.settings).toMatchObject({ musicOn: false, musicVolume: 0.7 });
    expect(stored()).toEqual({ on: false, volume: 0.7 });
  });

  it('a stored choice goes into the settings at start; an unreadable one is stored over', () => {
    localStorage.setItem(PAGE_KEYS.music, '{"on":false,"volume":0.6}');
    const first = setup();
    expect(first.engine.save.settings).toMatchObject({ musicOn: false, musicVolume: 0.6 });
    expect(first.player.reason).toBe('off');
    expect(localStorage.getItem(PAGE_KEYS.music)).toBe('{"on":false,"volume":0.6}');
    document.body.innerHTML = '';
    localStorage.setItem(PAGE_KEYS.music, '{"on":"no"}');
    const second = setup();
    expect(second.engine.save.settings).toMatchObject({ musicOn: true, musicVolume: 0.35 });
    expect(localStorage.getItem(PAGE_KEYS.music)).toBe('{"on":true,"volume":0.35}');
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
