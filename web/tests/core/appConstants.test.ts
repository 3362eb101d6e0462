import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  APP_IDENTIFIER,
  APP_VERSION,
  CHAT_ENDPOINT,
  LEGACY_PRODUCT_HOST,
  LINK_HOSTS,
  PRODUCT_HOST,
  PRODUCT_NAME,
} from '../../src/core/appConstants';

const root = resolve(import.meta.dirname, '../../..');
const header = readFileSync(resolve(root, 'host/context/constants.h'), 'utf8');

/** The text of `inline constexpr std::string_view <name> = "<text>";`. */
function hostText(name: string): string | undefined {
  const m = new RegExp(`\\b${name}\\s*=\\s*"([^"]*)"\\s*;`).exec(header);
  return m?.[1];
}

/** The texts of `inline constexpr std::array<...> <name> = { "...", ... };`. */
function hostList(name: string): string[] | undefined {
  const m = new RegExp(`\\b${name}\\s*=\\s*\\{([^}]*)\\}`).exec(header);
  if (!m?.[1]) return undefined;
  const withoutComments = m[1].replace(/\/\/[^\n]*/g, '');
  return [...withoutComments.matchAll(/"([^"]*)"/g)].map((s) => s[1] ?? '');
}

describe('constants shared with the host', () => {
  it.each([
    ['kProductName', PRODUCT_NAME],
    ['kIdentifier', APP_IDENTIFIER],
    ['kProductHost', PRODUCT_HOST],
    ['kLegacyProductHost', LEGACY_PRODUCT_HOST],
    ['kChatEndpoint', CHAT_ENDPOINT],
  ])('%s agrees', (name, value) => {
    expect(hostText(name)).toBe(value);
  });

  it('lists the same five link hosts in the same order', () => {
    expect(LINK_HOSTS).toHaveLength(5);
    expect(hostList('kLinkHosts')).toEqual([...LINK_HOSTS]);
  });

  // The host reads the same file when its build is configured (host/CMakeLists.txt).
  it('names the version the web package carries', () => {
    const pkg = JSON.parse(readFileSync(resolve(root, 'web/package.json'), 'utf8')) as { version: string };
    expect(pkg.version).toBe(APP_VERSION);
  });

  it('gives the chat endpoint as a secure WebSocket origin and the hosts as bare names', () => {
    expect(new URL(CHAT_ENDPOINT).protocol).toBe('wss:');
    for (const host of LINK_HOSTS) expect(new URL(`https://${host}`).host).toBe(host);
  });
});
