// The sound bank's interface, silent until the sound module lands: the mount
// configures it, plays named cues and suspends it; nothing is heard yet.
export type SfxName = 'purr' | 'clink' | 'pop' | 'coin' | 'chime' | 'bloop' | 'levelup' | 'nope';

export class SfxBank {
  private volume = 0;
  private muted = true;
  private suspended = false;
  private readonly listeners = new Set<(name: SfxName) => void>();

  configure(options: { volume: number; muted: boolean }): void {
    this.volume = options.volume;
    this.muted = options.muted;
  }

  play(name: SfxName): void {
    if (this.suspended || this.muted || !(this.volume > 0)) return;
    for (const fn of [...this.listeners]) fn(name);
  }

  setSuspended(on: boolean): void {
    this.suspended = on;
  }

  onPlay(listener: (name: SfxName) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}
