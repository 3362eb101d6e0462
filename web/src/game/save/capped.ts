// Lists the save keeps at a fixed length (the ledger, unseen errand returns,
// season greetings and kept seasonal items): the newest entries stay.

/** Appends `entries` to `list` in place, then drops its oldest entries past `cap`. */
export function pushCapped<T>(list: T[], cap: number, ...entries: T[]): void {
  list.push(...entries);
  if (list.length > cap) list.splice(0, list.length - cap);
}
