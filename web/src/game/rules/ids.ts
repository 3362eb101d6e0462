/** Own cats are "own-1" to "own-99", without a leading zero. */
export function isOwnCatId(id: string): boolean {
  return /^own-[1-9]\d?$/.test(id);
}
