// What the music player plays: a list of tracks, each making its own source.
// The only track is the arranged lo-fi one, which never ends by itself.
import { LofiRenderer } from './renderer';

export interface MusicSource {
  start(time: number): void;
  stop(): void;
  dispose(): void;
  onEnded: (() => void) | null;
}

export interface Track {
  id: string;
  title: string;
  create(ctx: BaseAudioContext, destination: AudioNode): MusicSource;
}

export function proceduralTrack(seed: number = (Date.now() % 100_000) + 1): Track {
  return {
    id: 'procedural-lofi',
    title: 'Sorvane lofi (procedural)',
    create(ctx, destination) {
      const renderer = new LofiRenderer(ctx, destination, { seed });
      return {
        start: (time) => renderer.start(time),
        stop: () => renderer.stop(),
        dispose: () => renderer.dispose(),
        onEnded: null,
      };
    },
  };
}

export class Playlist {
  private index = 0;

  constructor(private readonly tracks: readonly Track[]) {
    if (tracks.length === 0) throw new Error('empty playlist');
  }

  get current(): Track {
    return this.tracks[this.index]!;
  }

  advance(): Track {
    this.index = (this.index + 1) % this.tracks.length;
    return this.current;
  }
}
