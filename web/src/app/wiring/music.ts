// The café's music on pages that ask for it: one player over the procedural
// track, its button, the first gesture that unlocks audio, ducking under sound
// effects. The music choice is the save's settings, kept in page storage as
// well, so that a new save (a fresh café, one brought in by a code) keeps it.
import { MusicPlayer } from '../../audio/player';
import { loadMusicPrefs, saveMusicPrefs } from '../../audio/prefs';
import { Playlist, proceduralTrack } from '../../audio/tracks';
import type { GameEngine } from '../../game/rules';
import { createMusicButton, type MusicButton } from '../../ui/musicButton';
import type { SfxBank } from '../../audio/sfx';

/** How long after the page shows again the player's context is checked. */
export const UNLOCK_RECHECK_MS = 400;

export interface MusicWiringOptions {
  engine: GameEngine;
  sfx: SfxBank;
  parent?: HTMLElement;
  className?: string;
  /** For tests: a player over a fake context. */
  player?: MusicPlayer;
}

export interface MusicWiring {
  player: MusicPlayer;
  button: MusicButton;
  setAllowed(on: boolean): void;
  setHostSuspended(on: boolean): void;
}

export function wireMusic(options: MusicWiringOptions): MusicWiring {
  const { engine, sfx } = options;
  const doc = document;
  const player = options.player ?? new MusicPlayer({ playlist: new Playlist([proceduralTrack()]) });
  keepMusicPrefs(engine);

  const button = createMusicButton({
    parent: options.parent ?? doc.body,
    className: options.className,
    get: () => engine.save.settings,
    set: (patch) => engine.updateSettings(patch),
  });
  const follow = () => {
    const { musicOn, musicVolume } = engine.save.settings;
    player.set({ musicOn, volume: musicVolume });
    button.refresh();
  };
  follow();
  engine.on('settings', follow);
  engine.on('reset', follow);
  sfx.onPlay = () => player.duck();

  armUnlock(doc, player);
  wirePageVisibility(doc, player);
  return {
    player,
    button,
    setAllowed(on) {
      player.set({ hostAllows: on });
      button.setHidden(!on);
    },
    setHostSuspended(on) {
      player.set({ hostSuspended: on });
    },
  };
}

/**
 * The stored choice, when there is one, goes into the settings at start and
 * into every new save; else the settings are stored. Every change of the
 * settings stores them again.
 */
function keepMusicPrefs(engine: GameEngine): void {
  const store = () => {
    const { musicOn, musicVolume } = engine.save.settings;
    saveMusicPrefs({ on: musicOn, volume: musicVolume });
  };
  const adopt = () => {
    const kept = loadMusicPrefs();
    if (!kept) return store();
    const { musicOn, musicVolume } = engine.save.settings;
    if (kept.on !== musicOn || kept.volume !== musicVolume) engine.updateSettings({ musicOn: kept.on, musicVolume: kept.volume });
  };
  adopt();
  engine.on('settings', store);
  engine.on('reset', adopt);
}

/** The first press or key unlocks audio (browsers allow sound only after a gesture). */
function armUnlock(doc: Document, player: MusicPlayer): void {
  const unlock = () => {
    doc.removeEventListener('pointerdown', unlock, true);
    doc.removeEventListener('keydown', unlock, true);
    player.unlock();
  };
  doc.addEventListener('pointerdown', unlock, true);
  doc.addEventListener('keydown', unlock, true);
}

function wirePageVisibility(doc: Document, player: MusicPlayer): void {
  const view = doc.defaultView ?? window;
  let recheck: ReturnType<typeof setTimeout> | null = null;
  doc.addEventListener('visibilitychange', () => {
    const visible = doc.visibilityState !== 'hidden';
    player.set({ pageActive: visible });
    if (recheck !== null) clearTimeout(recheck);
    recheck = null;
    if (!visible) return;
    // Some browsers suspend the context while hidden and need a new gesture.
    recheck = setTimeout(() => {
      recheck = null;
      if (player.reason === 'playing' && player.context?.state !== 'running') armUnlock(doc, player);
    }, UNLOCK_RECHECK_MS);
  });
  const goneNow = () => player.set({ pageActive: false }, { immediate: true });
  view.addEventListener('pagehide', goneNow);
  doc.addEventListener('freeze', goneNow);
  view.addEventListener('pageshow', () => player.set({ pageActive: doc.visibilityState !== 'hidden' }));
  doc.addEventListener('resume', () => player.set({ pageActive: doc.visibilityState !== 'hidden' }));
  player.set({ pageActive: doc.visibilityState !== 'hidden' });
}
