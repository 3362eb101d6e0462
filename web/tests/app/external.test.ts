// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { canOpenExternal, checkExternalUrl, openExternalLink, wireSteam } from '../../src/app/external';

afterEach(() => {
  delete window.__SORVANE_SHELL__;
  vi.restoreAllMocks();
});

describe('checkExternalUrl', () => {
  it.each([
    ['an allowed https address', 'https://sorvane.app/help', 'https://sorvane.app/help'],
    ['surrounding blanks trimmed', '  https://ko-fi.com/x  ', 'https://ko-fi.com/x'],
    ['http', 'http://sorvane.app/', null],
    ['an explicit port, even 443', 'https://sorvane.app:443/', null],
    ['a user name', 'https://me@sorvane.app/', null],
    ['a user and password', 'https://me:pw@sorvane.app/', null],
    ['a space inside', 'https://sorvane.app/a b', null],
    ['a tab inside', 'https://sorvane.app/a\tb', null],
    ['a control character', 'https://sorvane.app/\u0001', null],
    ['an extra sub-domain in front', 'https://evil.sorvane.app/', null],
    ['a look-alike host', 'https://sorvane.app.evil.com/', null],
    ['not absolute', '/help', null],
    ['empty', '', null],
    ['too long', `https://sorvane.app/${'a'.repeat(2100)}`, null],
    ['not a text', 42, null],
  ])('%s', (_name, input, want) => {
    expect(checkExternalUrl(input)).toBe(want);
  });
});

describe('opening links', () => {
  it('in a plain browser opens any https address without an opener, and no other', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    expect(await openExternalLink('https://example.com/x')).toBe(true);
    expect(open).toHaveBeenCalledWith('https://example.com/x', '_blank', 'noopener,noreferrer');
    expect(await openExternalLink('http://example.com/')).toBe(false);
    expect(canOpenExternal('HTTPS://example.com/')).toBe(true);
  });

  it('in the desktop shell sends the checked address; a refusal answers false', async () => {
    const invoke = vi.fn(async () => null);
    window.__SORVANE_SHELL__ = { invoke, listen: async () => () => {} };
    expect(await openExternalLink('https://discord.gg/sorvaneCat')).toBe(true);
    expect(invoke).toHaveBeenCalledWith('open_external', { url: 'https://discord.gg/sorvaneCat' });
    expect(await openExternalLink('https://example.com/')).toBe(false);
    expect(invoke).toHaveBeenCalledTimes(1);
    invoke.mockRejectedValueOnce('not allowed');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await openExternalLink('https://sorvane.app/')).toBe(false);
  });
});

describe('Steam reporting', () => {
  function engine(achievements: string[], residents: number) {
    const handlers = new Map<string, Array<(p: unknown) => void>>();
    const cats: Record<string, { status: string }> = {};
    for (let i = 0; i < residents; i++) cats[`c${i}`] = { status: 'resident' };
    const e = {
      save: { achievements, cats },
      on: (name: string, h: (p: unknown) => void) => {
        handlers.set(name, [...(handlers.get(name) ?? []), h]);
        return () => {};
      },
      onAchievement: (h: (p: unknown) => void) => e.on('achievement', h),
      emit: (name: string, p: unknown) => handlers.get(name)?.forEach((h) => h(p)),
    };
    return e;
  }

  it('answering false sends nothing after the question', async () => {
    const sent: string[] = [];
    const e = engine(['FIRST_CAT'], 1);
    const w = await wireSteam(e as never, {
      inShell: () => true,
      invoke: async (c, _a, f) => (sent.push(c), c === 'steam_available' ? (false as never) : f),
    });
    expect(w.active).toBe(false);
    expect(sent).toEqual(['steam_available']);
  });

  it('answering true unlocks each achievement once and re-sends the presence only when it changed', async () => {
    const sent: string[] = [];
    const e = engine(['FIRST_CAT'], 1);
    const invoke = async <T>(c: string, a: Record<string, unknown> | undefined, f: T): Promise<T> => {
      sent.push(a ? `${c} ${JSON.stringify(a)}` : c);
      return (c === 'steam_available' ? true : f) as T;
    };
    const w = await wireSteam(e as never, { inShell: () => true, invoke });
    expect(w.active).toBe(true);
    e.emit('achievement', 'FIRST_CAT');
    e.emit('change', e.save);
    e.save.cats.c1 = { status: 'resident' };
    e.emit('change', e.save);
    expect(sent).toEqual([
      'steam_available',
      'steam_unlock_achievement {"id":"FIRST_CAT"}',
      'steam_set_rich_presence {"text":"Tending the café with 1 cat"}',
      'steam_set_rich_presence {"text":"Tending the café with 2 cats"}',
    ]);
  });

  it('outside the shell asks nothing', async () => {
    const invoke = vi.fn();
    expect((await wireSteam(engine([], 0) as never, { inShell: () => false, invoke })).active).toBe(false);
    expect(invoke).not.toHaveBeenCalled();
  });
});
