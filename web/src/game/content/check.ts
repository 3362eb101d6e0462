// Start-up checks of the content tables: a broken row stops the start with a
// message that names it, rather than a half-working game.
import type { z } from 'zod';

/** Parses each row; the first broken row throws with its id (or position) and its problems. */
export function parseRows<T>(kind: string, schema: z.ZodType<T>, rows: readonly unknown[]): T[] {
  return rows.map((row, index) => {
    const got = schema.safeParse(row);
    if (got.success) return got.data;
    const id =
      typeof row === 'object' && row !== null && typeof (row as { id?: unknown }).id === 'string'
        ? (row as { id: string }).id
        : `#${index}`;
    const problems = got.error.issues.map((issue) => `${issue.path.join('.') || '(row)'}: ${issue.message}`).join('; ');
    throw new Error(`${kind} ${id}: ${problems}`);
  });
}
