// The client's own short changelog: one what's-new toast after an update, and
// the newest entries in the help panel. The version last announced lives in
// local storage.
import { APP_VERSION } from '../core/appConstants';
import { hasMessage, translate } from '../core/i18n';
import { en } from '../core/i18n/tables/en';
import { PAGE_KEYS, readPageText, writePageText, type TextStorage } from '../core/pageStorage';
import type { ToastTexts } from './toasts';

const VERSION_RE = /^\d+(\.\d+){0,3}$/;

export interface ChangelogEntry {
  readonly version: string;
  /** Player-facing items, read in the current language each time. */
  readonly items: readonly string[];
}

export function itemKey(version: string, n: number): string {
  return `changelog.v${version.replaceAll('.', '_')}.${n}`;
}

function entry(version: string, count: number): ChangelogEntry {
  const english: string[] = [];
  for (let n = 1; n <= count; n++) english.push((en as Record<string, string>)[itemKey(version, n)] ?? '');
  return {
    version,
    get items() {
      return english.map((text, i) => (hasMessage(itemKey(version, i + 1)) ? translate(itemKey(version, i + 1)) : text));
    },
  };
}

/** Newest first. */
export const changelogEntries: readonly ChangelogEntry[] = [
  entry('0.1.27', 2),
  entry('0.1.26', 3),
  entry('0.1.25', 1),
  entry('0.1.24', 1),
  entry('0.1.23', 1),
  entry('0.1.22', 3),
  entry('0.1.21', 1),
  entry('0.1.20', 5),
  entry('0.1.19', 5),
  entry('0.1.18', 2),
  entry('0.1.17', 2),
  entry('0.1.16', 3),
  entry('0.1.15', 2),
];

/** The client's version, or "" when it is not a plain dotted number. */
export function buildVersion(version: string = APP_VERSION): string {
  return VERSION_RE.test(version) ? version : '';
}

export function compareVersions(a: string, b: string): number {
  const pa = a.split('.');
  const pb = b.split('.');
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const x = Number(pa[i] ?? 0);
    const y = Number(pb[i] ?? 0);
    const d = (Number.isFinite(x) ? x : 0) - (Number.isFinite(y) ? y : 0);
    if (d !== 0) return d;
  }
  return 0;
}

export function changelogUpTo(version: string, list: readonly ChangelogEntry[] = changelogEntries): ChangelogEntry[] {
  const out = version ? list.filter((e) => compareVersions(e.version, version) <= 0) : [...list];
  return out.sort((a, b) => compareVersions(b.version, a.version));
}

export function whatsNewEntry(
  seen: string | null,
  build: string,
  list: readonly ChangelogEntry[] = changelogEntries,
): ChangelogEntry | null {
  if (!build) return null;
  if (seen && compareVersions(seen, build) >= 0) return null;
  const newest = changelogUpTo(build, list)[0];
  if (!newest) return null;
  if (seen && compareVersions(newest.version, seen) <= 0) return null;
  return newest;
}

export function whatsNewToast(e: ChangelogEntry): ToastTexts {
  return {
    head: translate('whatsNew.toastHead', { version: e.version }),
    title: translate('whatsNew.toastTitle'),
    blurb: translate('whatsNew.toastBlurb', { first: e.items[0] ?? '' }).trim(),
  };
}

export function readSeenVersion(storage?: TextStorage | null): string | null {
  return readPageText(PAGE_KEYS.seenVersion, storage);
}

/** Unwritable storage only means the toast may show again next start. */
export function storeSeenVersion(version: string, storage?: TextStorage | null): void {
  if (version) writePageText(PAGE_KEYS.seenVersion, version, storage);
}
