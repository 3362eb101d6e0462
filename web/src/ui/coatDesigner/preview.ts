// The coat designer's preview: the cat's poses in turn, each frame held for
// its own duration; one still pose while motion is reduced or the page hidden.
import { translate } from '../../core/i18n';
import { prefersReducedMotion } from '../dom';
import type { CoatLook } from '../coatDesigner';

const PREVIEW_POSES = ['idle', 'walk', 'sit', 'play', 'stretch', 'sleep'] as const;
const POSE_MS = 2600;

export interface CoatPreview {
  /** Starts over on this pose, or on the next one. */
  restart(nextPose: boolean): void;
  destroy(): void;
}

export function createCoatPreview(
  button: HTMLButtonElement,
  canvas: HTMLCanvasElement,
  look: () => CoatLook | null,
): CoatPreview {
  const doc = button.ownerDocument;
  const win = doc.defaultView;
  let pose = 0;
  let frame = 0;
  let frameTimer: ReturnType<typeof setTimeout> | null = null;
  let poseTimer: ReturnType<typeof setInterval> | null = null;
  let gone = false;
  const motionQuery = win?.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
  const still = (): boolean => prefersReducedMotion(win) || doc.visibilityState === 'hidden';
  const poseName = (): string => (prefersReducedMotion(win) ? 'sit' : PREVIEW_POSES[pose]!);
  function draw(): number {
    const ctx = canvas.getContext('2d');
    const l = look();
    const f = l?.frame(poseName(), frame) ?? null;
    if (!ctx) return 0;
    ctx.clearRect(0, 0, 32, 32);
    if (!l || !f) return 0;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(l.canvas, f.x, f.y, f.w, f.h, 0, 0, 32, 32);
    return f.duration;
  }
  function step(): void {
    frameTimer = null;
    const duration = draw();
    if (gone || still()) return;
    frame += 1;
    frameTimer = setTimeout(step, Math.max(80, duration > 0 ? duration : 200));
  }
  function label(): void {
    button.setAttribute(
      'aria-label',
      translate('coatDesigner.previewAria', { pose: translate('coatDesigner.pose', { pose: poseName() }) }),
    );
  }
  function restart(nextPose: boolean): void {
    if (frameTimer) clearTimeout(frameTimer);
    if (poseTimer) clearInterval(poseTimer);
    frameTimer = null;
    poseTimer = null;
    if (nextPose) pose = (pose + 1) % PREVIEW_POSES.length;
    frame = 0;
    label();
    step();
    if (gone || still()) return;
    poseTimer = setInterval(() => {
      pose = (pose + 1) % PREVIEW_POSES.length;
      frame = 0;
      label();
      if (frameTimer) clearTimeout(frameTimer);
      step();
    }, POSE_MS);
  }
  button.addEventListener('click', () => restart(true));
  const onVisibility = (): void => restart(false);
  doc.addEventListener('visibilitychange', onVisibility);
  motionQuery?.addEventListener?.('change', onVisibility);
  return {
    restart,
    destroy() {
      gone = true;
      if (frameTimer) clearTimeout(frameTimer);
      if (poseTimer) clearInterval(poseTimer);
      doc.removeEventListener('visibilitychange', onVisibility);
      motionQuery?.removeEventListener?.('change', onVisibility);
    },
  };
}
