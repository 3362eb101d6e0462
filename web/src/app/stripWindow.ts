// The strip window's size follows the stage: the host tells the work area,
// the stage's scale stays within it, and the window is fitted to the stage
// plus the headroom for panels whenever that changes.
import type { Stage } from '../stage/stage';
import { fitWindow, invokeHost } from './hostBridge';
import { pageDpr, pageTextScale, stripHeadroom, stripScaleLimit, stripWindowSize, type WorkArea } from './stripSizing';

export class StripWindow {
  private work: WorkArea | null = null;
  private fitKey = '';
  private textScale = pageTextScale();

  /** `layoutChanged` runs on the frame after every fit, for the click-through mask. */
  constructor(
    private readonly stage: Stage,
    private readonly layoutChanged: () => void,
  ) {
    this.installLimit();
    // Larger text needs more room above the stage: a new text scale sizes the stage again.
    new MutationObserver(() => {
      if (pageTextScale() === this.textScale) return;
      this.textScale = pageTextScale();
      this.installLimit();
    }).observe(document.documentElement, { attributes: true, attributeFilter: ['style'] });
  }

  /** Asks the host for the work area; a new one lowers or raises the stage's scale limit. */
  async refreshWorkArea(): Promise<void> {
    const area = await invokeHost<{ w?: unknown; h?: unknown } | null>('host_work_area', undefined, null);
    if (!area || typeof area.w !== 'number' || typeof area.h !== 'number' || !(area.w > 0) || !(area.h > 0)) return;
    if (this.work && this.work.w === area.w && this.work.h === area.h) return;
    this.work = { w: area.w, h: area.h };
    this.installLimit();
  }

  /** Fits the window to the stage when its size changed (always when forced), then reads the work area again. */
  fit(force = false): void {
    if (force) this.fitKey = '';
    const size = this.stage.size;
    const dpr = pageDpr();
    const workHeightPage = this.work ? this.work.h / dpr : screen.availHeight;
    const headroom = stripHeadroom(workHeightPage, size.physicalHeight, dpr, this.textScale);
    const { width, height } = stripWindowSize(size.physicalWidth, size.physicalHeight, headroom, dpr);
    document.documentElement.style.setProperty('--sv-headroom', `${Math.floor((height - size.physicalHeight) / dpr)}px`);
    const key = `${width}x${height}@${size.scale}`;
    if (key !== this.fitKey) {
      this.fitKey = key;
      void fitWindow(width, height, size.scale).then(() => this.refreshWorkArea());
    }
    requestAnimationFrame(() => this.layoutChanged());
  }

  private installLimit(): void {
    const workPhysical = (dpr: number): WorkArea => this.work ?? { w: screen.availWidth * dpr, h: screen.availHeight * dpr };
    this.stage.setScaleLimit((bw, bh, dpr) => stripScaleLimit(workPhysical(dpr), bw, bh, dpr, this.textScale));
  }
}
