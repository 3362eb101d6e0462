// Programs the browser and host tests start by name, found on PATH as the
// shell would find them, so a missing one is named before a test needs it.
import { accessSync, constants, existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';

/** Where `name` runs from on PATH, or null when no folder there holds it as an executable. */
export function onPath(name: string): string | null {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    if (!dir) continue;
    const file = join(dir, name);
    try {
      accessSync(file, constants.X_OK);
      return file;
    } catch {
      // Not in this folder: the next one may hold it.
    }
  }
  return null;
}

/** `needs` that are absent here: a name with a slash is a file, any other a program on PATH. */
export function absent(needs: readonly string[]): string[] {
  return needs.filter((need) => (need.includes('/') ? !existsSync(need) : onPath(need) === null));
}
