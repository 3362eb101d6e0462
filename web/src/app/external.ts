// Where the game touches the world outside its page: web links opened the way
// each host allows, Steam reporting when a Steam host is there, and the phone
// host's bridge object. Every outside call is guarded.
import { LEGACY_PRODUCT_HOST, LINK_HOSTS, PRODUCT_HOST } from '../core/appConstants';
import { PHRASE_SEPARATOR, translate } from '../core/i18n';
import { ensureStyle, make } from '../ui/dom';
import type { GameEngine } from '../game/rules';
import { hostKind, inDesktopShell, invokeHost } from './hostBridge';

/** The community chat invite; re-checked before every use. */
export const COMMUNITY_INVITE_URL = 'https://discord.gg/sorvaneCat';
export const COMMUNITY_HOST = 'discord.gg';

const WHITESPACE_OR_CONTROL = /[\s\u0000-\u001f\u007f]/;

/** The normalised https address when it may be opened on the desktop or phone, else null. */
export function checkExternalUrl(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  if (text === '' || text.length > 2048 || WHITESPACE_OR_CONTROL.test(text)) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' || url.username !== '' || url.password !== '' || url.port !== '') return null;
  // An explicit default port is dropped by the parser; refuse it from the text.
  if (/^https:\/\/[^/?#]*:\d*(?:[/?#]|$)/i.test(text)) return null;
  if (!LINK_HOSTS.includes(url.hostname)) return null;
  return url.href;
}

const startsHttps = (address: string) => address.trim().toLowerCase().startsWith('https://');

export interface AndroidBridge {
  openExternal?: (url: string) => unknown;
  setUpdateNotify?: (on: boolean, ask: boolean, title: string, body: string) => unknown;
  notificationsBlocked?: () => unknown;
  updateAvailable?: () => unknown;
  writeWidgetSnapshot?: (json: string, png: string) => unknown;
  shareImage?: (png: string) => unknown;
  /** Float the café over other apps. */
  floatCafe?: () => unknown;
  /** The page has started in this view. */
  onReady?: (view: 'full' | 'overlay') => unknown;
  /** The floating window's content size, in page pixels. */
  setContentSize?: (width: number, height: number) => unknown;
  /** Open the full café from the floating window. */
  openFull?: () => unknown;
}

type PhoneCall = 'floatCafe' | 'onReady' | 'setContentSize' | 'openFull';

/**
 * Tells the phone host something that needs no answer. A host without the
 * member, or one that throws, is skipped: it never stops the page. Answers
 * whether the host took the call.
 */
export function tellPhoneHost<K extends PhoneCall>(name: K, ...args: Parameters<NonNullable<AndroidBridge[K]>>): boolean {
  const bridge = androidBridge();
  const member = bridge?.[name];
  if (typeof member !== 'function') return false;
  try {
    (member as (...a: unknown[]) => unknown).apply(bridge, args);
    return true;
  } catch (err) {
    console.warn(`[phone] ${name} failed`, err);
    return false;
  }
}

export function androidBridge(win: unknown = typeof window !== 'undefined' ? window : undefined): AndroidBridge | null {
  if (win === null || typeof win !== 'object') return null;
  const bridge = (win as { SorvaneAndroid?: unknown }).SorvaneAndroid;
  return bridge !== null && typeof bridge === 'object' ? (bridge as AndroidBridge) : null;
}

export function isAndroidHost(win?: unknown): boolean {
  return androidBridge(win) !== null;
}

const NOT_ANSWERED = Symbol('not answered');

/** Opens a link the way the host kind allows; answers whether it was opened. */
export async function openExternalLink(
  address: string,
  win: Window | undefined = typeof window !== 'undefined' ? window : undefined,
): Promise<boolean> {
  const kind = hostKind(win);
  if (kind === 'browser') {
    if (!startsHttps(address)) return false;
    try {
      return win?.open(address.trim(), '_blank', 'noopener,noreferrer') !== undefined;
    } catch {
      return false;
    }
  }
  const checked = checkExternalUrl(address);
  if (checked === null) return false;
  if (kind === 'desktop') {
    const answer = await invokeHost<unknown>('open_external', { url: checked }, NOT_ANSWERED);
    return answer !== NOT_ANSWERED;
  }
  if (kind === 'phone') {
    try {
      return androidBridge(win)?.openExternal?.(checked) === true;
    } catch {
      return false;
    }
  }
  return false;
}

export function canOpenExternal(
  address: string,
  win: Window | undefined = typeof window !== 'undefined' ? window : undefined,
): boolean {
  if (!address) return false;
  const kind = hostKind(win);
  if (kind === 'browser') return startsHttps(address);
  return kind !== 'none' && checkExternalUrl(address) !== null;
}

/** Opens in a new context without an opener; inside a host the click goes through the host. */
export function wireExternalLink(anchor: HTMLAnchorElement): HTMLAnchorElement {
  anchor.target = '_blank';
  anchor.rel = 'noopener noreferrer';
  anchor.addEventListener('click', (event) => {
    if (hostKind() === 'browser') return;
    event.preventDefault();
    void openExternalLink(anchor.href);
  });
  return anchor;
}

function isInvite(address: string): boolean {
  try {
    const url = new URL(address);
    return url.protocol === 'https:' && url.hostname === COMMUNITY_HOST && url.username === '' && url.password === '';
  } catch {
    return false;
  }
}

export function communityLink(className: string, text: string, address: string = COMMUNITY_INVITE_URL): HTMLAnchorElement | null {
  if (!address || typeof document === 'undefined' || !isInvite(address)) return null;
  return externalLink(className, text, address);
}

/** Where a tip would go; empty in this build, so no tip link is shown. */
export const TIP_URL = '';
/** The build's shelter-teaser switch: anything but "0" reads as on. */
export const SHELTER_TEASER_SWITCH: string = '1';
export const TERMS_URL = `https://${LEGACY_PRODUCT_HOST}/terms/`;
export const PRIVACY_URL = `https://${LEGACY_PRODUCT_HOST}/privacy/`;
/** The download page for the desktop and phone apps. */
export const GET_APP_URL = `https://${PRODUCT_HOST}/download/`;

/** A wired link with a class and text, or null when this host cannot open the address. */
export function externalLink(
  className: string,
  text: string,
  address: string,
  doc: Document = document,
): HTMLAnchorElement | null {
  if (!canOpenExternal(address)) return null;
  const a = make(doc, 'a', className, text);
  a.href = address;
  return wireExternalLink(a);
}

const SHELTER_CSS = `
.sv-shelter { border: 2px dashed var(--outline); padding: 6px 8px; display: flex; flex-direction: column; gap: 4px; }
.sv-shelter__title { margin: 0; font: 600 14px/1.1 var(--font-pixel); }
.sv-shelter p { margin: 0; }
.sv-shelter a { color: inherit; }
`;

/** The shelter jar's "coming soon" section, or null when the teaser is off. */
export function createShelterTeaser(on: boolean = SHELTER_TEASER_SWITCH !== '0'): HTMLElement | null {
  if (!on || typeof document === 'undefined') return null;
  const doc = document;
  ensureStyle(doc, 'sv-shelter-style', SHELTER_CSS);
  const section = make(doc, 'section', 'sv-shelter');
  section.setAttribute('aria-label', translate('shelterTeaser.label'));
  section.append(
    make(doc, 'h3', 'sv-shelter__title', translate('shelterTeaser.title')),
    make(doc, 'p', '', translate('shelterTeaser.body')),
  );
  const follow = communityLink('sv-shelter__follow', translate('shelterTeaser.follow'));
  if (follow) section.append(follow);
  return section;
}

/** The tip link when a tip address is configured and can be opened here. */
export function createTipLink(className: string, address: string = TIP_URL): HTMLAnchorElement | null {
  if (!address || typeof document === 'undefined') return null;
  try {
    const url = new URL(address);
    if (url.protocol !== 'https:' || url.hostname === '' || url.username !== '' || url.password !== '') return null;
  } catch {
    return null;
  }
  return externalLink(className, translate('tipLink.label'), address);
}

export const privacyLabel = (): string => translate('settings.privacy');

/** "Terms · Privacy", each a link when it can be opened here; null when neither can. */
export function legalLine(className: string, doc: Document = document): HTMLElement | null {
  const links = [
    externalLink('', translate('settings.legalTerms'), TERMS_URL, doc),
    externalLink('', translate('settings.legalPrivacy'), PRIVACY_URL, doc),
  ].filter((a): a is HTMLAnchorElement => a !== null);
  if (links.length === 0) return null;
  const line = make(doc, 'p', className);
  links.forEach((a, i) => line.append(...(i > 0 ? [doc.createTextNode(PHRASE_SEPARATOR), a] : [a])));
  return line;
}

export interface SteamWiring {
  active: boolean;
  dispose(): void;
}

type Invoke = <T>(command: string, args: Record<string, unknown> | undefined, fallback: T) => Promise<T>;

let steamAnswer: Promise<boolean> | null = null;

/** Whether the desktop host is a Steam build; asked once per page, false outside the desktop shell. */
export function steamAvailable(): Promise<boolean> {
  if (!inDesktopShell()) return Promise.resolve(false);
  steamAnswer ??= invokeHost('steam_available', undefined, false).then((answer) => answer === true);
  return steamAnswer;
}

/** Reports achievements and a presence line when a Steam host answers; this host never does. */
export async function wireSteam(
  engine: Pick<GameEngine, 'save' | 'on' | 'onAchievement'>,
  testing?: { inShell: () => boolean; invoke: Invoke },
): Promise<SteamWiring> {
  const inShell = testing?.inShell ?? inDesktopShell;
  const invoke: Invoke = testing?.invoke ?? ((c, a, f) => invokeHost(c, a, f));
  const inactive: SteamWiring = { active: false, dispose: () => {} };
  if (!inShell()) return inactive;
  const available = testing ? (await invoke('steam_available', undefined, false)) === true : await steamAvailable();
  if (!available) return inactive;
  const unlocked = new Set<string>();
  let presence: string | null = null;
  const unlock = (id: string) => {
    if (unlocked.has(id)) return;
    unlocked.add(id);
    void invoke('steam_unlock_achievement', { id }, false);
  };
  const report = () => {
    for (const id of engine.save.achievements ?? []) unlock(id);
    const n = Object.values(engine.save.cats).filter((c) => c?.status === 'resident').length;
    const text = translate('steam.presence', { n });
    if (text !== presence) {
      presence = text;
      void invoke('steam_set_rich_presence', { text }, false);
    }
  };
  report();
  const offAchievement = engine.onAchievement((id) => unlock(id));
  const offChange = engine.on('change', report);
  return {
    active: true,
    dispose: () => {
      offAchievement();
      offChange();
    },
  };
}
