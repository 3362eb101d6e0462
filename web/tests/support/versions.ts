// Versions relative to this build's own, so raising the version needs no
// test edit: a newer release is "current + 1".
import { APP_VERSION } from '../../src/core/appConstants';

/** `version` with its last part moved by `by`: a later release for a positive `by`, an earlier one for a negative. */
export function shiftVersion(by: number, version: string = APP_VERSION): string {
  const parts = version.split('.').map(Number);
  const last = parts.length - 1;
  const moved = parts[last]! + by;
  if (!Number.isInteger(moved) || moved < 0) throw new Error(`no version ${by} away from ${version}`);
  parts[last] = moved;
  return parts.join('.');
}
