// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import {
  PAGE_KEYS,
  keepPageText,
  pageStorage,
  readPageText,
  removePageText,
  writePageText,
  type TextStorage,
} from '../../src/core/pageStorage';
import { MemoryStorage, refusingStorage } from '../game/persistence/support/fakes';

const KEY = PAGE_KEYS.seenVersion;

/** Takes every write and keeps none of them, as a storage past its quota may. */
const forgetful = (): TextStorage & { data: Map<string, string> } => {
  const data = new Map<string, string>([[KEY, 'older']]);
  return { data, getItem: (k) => data.get(k) ?? null, setItem: () => {}, removeItem: (k) => void data.delete(k) };
};

describe('page storage', () => {
  afterEach(() => localStorage.clear());

  it('gives every key its own name', () => {
    const keys = Object.values(PAGE_KEYS);
    expect(new Set(keys).size).toBe(keys.length);
  });

  it.each([
    ['no storage', () => null, null, false, false],
    ['a storage that throws on every call', refusingStorage, null, false, false],
    ['a storage without removeItem', () => ({ getItem: () => 'x', setItem: () => {} }), 'x', true, false],
  ])('answers instead of throwing with %s', (_name, make, read, written, removed) => {
    const storage = make();
    expect(readPageText(KEY, storage)).toBe(read);
    expect(writePageText(KEY, '0.1.2', storage)).toBe(written);
    expect(removePageText(KEY, storage)).toBe(removed);
  });

  it('keeps a text only when it reads back, and never leaves an older one in its place', () => {
    const memory = new MemoryStorage();
    expect(keepPageText(KEY, 'new', memory)).toBe(true);
    expect(memory.getItem(KEY)).toBe('new');
    const lossy = forgetful();
    expect(keepPageText(KEY, 'new', lossy)).toBe(false);
    expect(lossy.data.has(KEY)).toBe(false);
    memory.failWrites = true;
    expect(keepPageText(KEY, 'newer', memory)).toBe(false);
    expect(memory.getItem(KEY)).toBeNull();
  });

  it('reaches the page’s storage by default and survives a browser that blocks it', () => {
    expect(writePageText(KEY, '0.1.2')).toBe(true);
    expect(localStorage.getItem(KEY)).toBe('0.1.2');
    expect(readPageText(KEY)).toBe('0.1.2');
    expect(pageStorage('session')).toBe(sessionStorage);
    const page = Object.getOwnPropertyDescriptor(globalThis, 'localStorage')!;
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get: () => {
        throw new Error('SecurityError');
      },
    });
    try {
      expect(pageStorage()).toBeNull();
      expect(readPageText(KEY)).toBeNull();
      expect(writePageText(KEY, '0.1.3')).toBe(false);
    } finally {
      Object.defineProperty(globalThis, 'localStorage', page);
    }
  });
});
