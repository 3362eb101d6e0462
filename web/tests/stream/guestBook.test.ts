import { describe, expect, it } from 'vitest';
import { GuestBook, type VisitRequest } from '../../src/stream/guestBook';

const viewer = (login: string, test = false): VisitRequest => ({ login, name: login, tag: login.toUpperCase(), test });
const MIN = 60_000;

describe('GuestBook', () => {
  it('with cap 1 the second viewer waits until the first leaves 3 to 5 minutes later', () => {
    const book = new GuestBook(() => 0, 1);
    expect(book.request(viewer('a'), 0)).toEqual({ kind: 'queued', position: 1 });
    expect(book.step(0).arrived.map((g) => g.login)).toEqual(['a']);
    expect(book.request(viewer('b'), 10)).toEqual({ kind: 'queued', position: 1 });
    expect(book.step(10).arrived).toEqual([]);
    expect(book.guest('a')).toMatchObject({ arrivedAt: 0, leavesAt: 180_000 });
    expect(book.nextWakeAt(10)).toBe(180_000);
    const later = book.step(180_000);
    expect([later.departed.map((g) => g.login), later.arrived.map((g) => g.login)]).toEqual([['a'], ['b']]);
  });

  it.each([
    [0, 180_000],
    [0.5, 240_000],
    [1 - 1e-12, 300_000],
  ])('with random %f a guest stays %i ms', (r, stay) => {
    const book = new GuestBook(() => r);
    book.request(viewer('a'), 1000);
    book.step(1000);
    expect(book.guest('a')!.leavesAt - 1000).toBe(stay);
  });

  it('three queued viewers with cap 6 arrive 3 seconds apart, one per step', () => {
    const book = new GuestBook(() => 0.5, 6);
    for (const login of ['a', 'b', 'c']) book.request(viewer(login), 0);
    const arrivals: [string, number][] = [];
    for (let now = 0; now <= 10_000; now += 500) for (const g of book.step(now).arrived) arrivals.push([g.login, now]);
    expect(arrivals).toEqual([
      ['a', 0],
      ['b', 3000],
      ['c', 6000],
    ]);
  });

  it('answers here, waiting, cooldown and full, and never cools a test visit down', () => {
    const book = new GuestBook(() => 0, 1);
    book.request(viewer('a'), 0);
    book.step(0);
    expect(book.request(viewer('a'), 1)).toEqual({ kind: 'here' });
    book.request(viewer('b'), 1);
    expect(book.request(viewer('b'), 2)).toEqual({ kind: 'waiting' });
    book.remove('a');
    expect(book.request(viewer('a'), 9 * MIN)).toEqual({ kind: 'cooldown', msLeft: MIN });
    expect(book.request(viewer('a'), 10 * MIN)).toMatchObject({ kind: 'queued' });

    const tests = new GuestBook(() => 0, 1);
    tests.request(viewer('t', true), 0);
    tests.step(0);
    tests.remove('t');
    expect(tests.request(viewer('t', true), 1000)).toEqual({ kind: 'queued', position: 1 });
  });

  it('the thirteenth queued viewer is turned away; one who waited 10 minutes drops out with the outfit it asked for', () => {
    const book = new GuestBook(() => 0, 1);
    book.request(viewer('here'), 0);
    book.step(0);
    for (let i = 1; i <= 12; i++) expect(book.request(viewer(`q${i}`), i)).toEqual({ kind: 'queued', position: i });
    expect(book.request(viewer('q13'), 20)).toEqual({ kind: 'full' });
    expect(book.dress('q1', { head: 'rose_hat' }, 30)).toBe('remembered');
    expect(book.outfitOf('q1')).toEqual({ head: 'rose_hat' });
    expect(book.request(viewer('q13'), 1 + 10 * MIN)).toEqual({ kind: 'queued', position: 12 });
    expect(book.waiting).toBe(12);
    expect(book.outfitOf('q1')).toEqual({});
  });

  it('dresses present guests, remembers outfits for queued ones, once per 3 seconds', () => {
    const book = new GuestBook(() => 0, 1);
    book.request(viewer('a'), 0);
    book.step(0);
    book.request(viewer('b'), 0);
    expect(book.dress('nobody', { head: 'x' }, 0)).toBe('absent');
    expect(book.dress('a', { head: 'rose_hat' }, 100)).toBe('dressed');
    expect(book.dress('a', { head: 'beanie' }, 3099)).toBe('too-soon');
    expect(book.guest('a')!.outfit).toEqual({ head: 'rose_hat' });
    expect(book.dress('a', { head: 'beanie' }, 3100)).toBe('dressed');
    const copy = book.outfitOf('a');
    copy.head = 'changed';
    expect(book.outfitOf('a')).toEqual({ head: 'beanie' });
    expect(book.dress('b', { neck: 'scarf' }, 200)).toBe('remembered');
    book.remove('a');
    expect(book.step(200_000).arrived[0]).toMatchObject({ login: 'b', outfit: { neck: 'scarf' } });
  });

  it('lowering the cap sends nobody away; new arrivals wait until fewer are present', () => {
    const book = new GuestBook(() => 0, 3);
    for (const [i, login] of ['a', 'b', 'c'].entries()) {
      book.request(viewer(login), i * 3000);
      book.step(i * 3000);
    }
    expect(book.setCap(1)).toBe(1);
    book.request(viewer('d'), 7000);
    expect(book.step(7000)).toEqual({ arrived: [], departed: [] });
    expect(book.present).toHaveLength(3);
    expect(book.nextWakeAt(7000)).toBe(180_000);
  });

  it.each([
    [0, 1],
    [13, 12],
    [2.6, 3],
    [Number.NaN, 6],
    [Number.POSITIVE_INFINITY, 6],
  ])('setCap(%f) keeps %i', (n, kept) => {
    expect(new GuestBook(() => 0).setCap(n)).toBe(kept);
  });

  it('nextWakeAt is none with nothing pending and the gap after an arrival while others wait', () => {
    const book = new GuestBook(() => 0);
    expect(book.nextWakeAt(0)).toBeNull();
    book.request(viewer('a'), 0);
    expect(book.nextWakeAt(5)).toBe(5);
    book.step(5);
    book.request(viewer('b'), 6);
    expect(book.nextWakeAt(6)).toBe(3005);
  });

  it('clear empties the room, the queue and pending outfits; dropQueued forgets the picked viewers', () => {
    const book = new GuestBook(() => 0, 1);
    book.request(viewer('a'), 0);
    book.step(0);
    book.request(viewer('b'), 0);
    book.request(viewer('c'), 0);
    book.dress('c', { head: 'rose_hat' }, 0);
    book.dropQueued((e) => e.login === 'c');
    expect([book.waiting, book.outfitOf('c')]).toEqual([1, {}]);
    expect(book.clear().map((g) => g.login)).toEqual(['a']);
    expect([book.present, book.waiting]).toEqual([[], 0]);
  });
});
