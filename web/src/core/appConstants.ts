// The values the host shares with the client (product identity, our web
// hosts, the chat endpoint and the hosts external links may open). The host
// keeps the same values in host/context/constants.h; tests check that the
// two agree. The version's one source is this package's package.json, which
// the host's build reads too.
import { version } from '../../package.json';

export const PRODUCT_NAME = 'Sorvane';
export const APP_VERSION: string = version;
export const APP_IDENTIFIER = 'app.sorvane.cafe';

/** The product's web host (update feed, café transfers) and its older host. */
export const PRODUCT_HOST = 'sorvane.app';
export const LEGACY_PRODUCT_HOST = 'sorvane.cafe';

/** The stream chat endpoint (secure WebSocket origin). */
export const CHAT_ENDPOINT = 'wss://irc-ws.chat.twitch.tv:443';

/** The five hosts external links may open. */
export const LINK_HOSTS: readonly string[] = Object.freeze([
  'ko-fi.com',
  'discord.gg',
  PRODUCT_HOST,
  LEGACY_PRODUCT_HOST,
  'store.steampowered.com',
]);
