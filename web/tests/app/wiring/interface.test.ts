// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { wireInterface, type BuildMenuPanel, type InterfaceWiring } from '../../../src/app/wiring/interface';
import { GameEngine } from '../../../src/game/rules';
import { copySave, newSave } from '../../../src/game/save';
import { ModalStack } from '../../../src/ui/modalStack';
import { Panels } from '../../../src/app/wiring/panels';
import type { BuildTab } from '../../../src/ui/shop';
import { liveSave } from '../../support/liveSave';

function setup(o: { seen?: boolean } = {}) {
  const save = newSave(Date.now());
  if (o.seen) {
    save.progress.firstRunSeen = true;
    save.settings.trackingEnabled = true;
  }
  const engine = new GameEngine({ save });
  const modals = new ModalStack(document);
  const log: string[] = [];
  let tab: BuildTab = 'all';
  const buildMenu = (t: BuildTab | null): BuildMenuPanel => {
    tab = t ?? 'all';
    log.push(`build:open:${tab}`);
    return {
      tab: () => tab,
      setTab: (n) => {
        tab = n ?? 'all';
        log.push(`build:tab:${tab}`);
      },
      close: () => log.push('build:close'),
    };
  };
  const panel = (name: string) => () => {
    log.push(`${name}:open`);
    return { close: () => log.push(`${name}:close`) };
  };
  let receiptDialog: { close(): void } | null = null;
  const ui = wireInterface({
    host: document.getElementById('host')!,
    engine,
    presentIds: () => [],
    feed: () => {},
    play: () => {},
    isSuspended: () => false,
    uiChanged: () => {},
    desktopNav: true,
    panels: new Panels(modals, {
      build: ({ tab: t }) => buildMenu(t ?? null),
      codex: panel('codex'),
      style: panel('style'),
      newcafe: panel('newcafe'),
      receipt: ({ onCollect }) => {
        log.push('receipt:open');
        receiptDialog = { close: () => log.push('receipt:close') };
        (receiptDialog as { collect?: () => void }).collect = onCollect;
        return receiptDialog;
      },
    }),
  });
  const nav = (p: string) => ui.nav!.button(p)!.click();
  const active = () => [...document.querySelectorAll('.sv-nav__btn.is-active')].map((b) => (b as HTMLElement).dataset.panel);
  return {
    ui,
    engine,
    modals,
    log,
    nav,
    active,
    tab: () => tab,
    receipt: () => receiptDialog as { collect?: () => void } | null,
  };
}

describe('interface wiring', () => {
  let live: InterfaceWiring[] = [];
  let stacks: ModalStack[] = [];
  beforeEach(() => {
    vi.useFakeTimers();
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
    document.documentElement.className = '';
  });
  afterEach(() => {
    for (const m of stacks) while (m.closeTop());
    for (const w of live) w.destroy();
    live = [];
    stacks = [];
    vi.useRealTimers();
  });
  const make = (o?: { seen?: boolean }) => {
    const s = setup(o);
    live.push(s.ui);
    stacks.push(s.modals);
    return s;
  };

  it('the first run blocks panels; acknowledging turns tracking on and starts the tour on the stack', () => {
    const s = make();
    s.ui.start();
    expect(s.modals.top()?.id).toBe('firstrun');
    s.nav('codex');
    s.ui.togglePanel('history');
    expect(s.log).toEqual([]);
    expect(document.querySelector('.sv-hist')).toBeNull();
    document.querySelector<HTMLButtonElement>('.sv-firstrun__ok')!.click();
    expect(s.engine.save.settings.trackingEnabled).toBe(true);
    expect(s.engine.save.beans).toBe(25);
    // The tour starts at the acknowledgement itself.
    expect(s.modals.top()?.id).toBe('coach');
    expect(s.ui.peek.el.classList.contains('is-open')).toBe(true);
    expect(document.querySelector('.sv-nav__btn[data-panel="build"]')).not.toBeNull();
    s.modals.closeTop();
    expect(s.ui.coachRunning()).toBe(false);
    expect(document.querySelector('.sv-coach-wrap')).toBeNull();
  });

  it('a new café shows its welcome only after its own "fresh café" card closes', () => {
    const s = make({ seen: true });
    s.ui.start();
    s.ui.openPanel('newcafe');
    s.engine.replaceSave(newSave(Date.now()));
    // The card that says the café is new (with its Undo) stays alone on top.
    expect(s.modals.open().map((e) => e.id)).toEqual(['newcafe']);
    expect(document.querySelector('.sv-firstrun-wrap')).toBeNull();
    s.ui.closePanel('newcafe');
    expect(s.modals.top()?.id).toBe('firstrun');
    expect(document.querySelector('.sv-firstrun-wrap')).not.toBeNull();
  });

  it('an undone new café closes its card without a welcome', () => {
    const s = make({ seen: true });
    s.ui.start();
    s.ui.openPanel('newcafe');
    const kept = s.engine.save;
    s.engine.replaceSave(newSave(Date.now()));
    s.engine.replaceSave(copySave(kept));
    s.ui.closePanel('newcafe');
    expect(s.modals.open()).toEqual([]);
  });

  it('navigation: wardrobe toggles its tab, Cats closes the drawer and shows as active, nothing active at rest', () => {
    const s = make({ seen: true });
    expect(s.active()).toEqual([]);
    s.nav('wardrobe');
    expect(s.log).toEqual(['build:open:wardrobe']);
    expect(s.active()).toEqual(['wardrobe']);
    s.nav('wardrobe');
    expect(s.log.at(-1)).toBe('build:close');
    s.nav('build');
    s.nav('settings');
    expect(s.log.slice(-2)).toEqual(['build:open:all', 'build:tab:more']);
    s.nav('settings');
    expect(s.log.at(-1)).toBe('build:close');
    s.nav('wardrobe');
    s.nav('build');
    expect(s.log.slice(-2)).toEqual(['build:open:wardrobe', 'build:tab:all']);
    s.nav('codex');
    expect(s.log.slice(-2)).toEqual(['build:close', 'codex:open']);
    expect(s.active()).toEqual(['codex']);
    expect(s.ui.peek.el.classList.contains('is-nav-only')).toBe(true);
  });

  it('a receipt blocks every panel until collected; a reset closes it without collecting', () => {
    const s = make({ seen: true });
    liveSave(s.engine).pendingReceipt = { beans: 12, minutesAway: 30, visitors: [], gifts: [] } as never;
    s.ui.start();
    expect(s.log).toEqual(['receipt:open']);
    for (const p of ['codex', 'style', 'build']) s.nav(p);
    s.ui.togglePanel('history');
    expect(s.log).toEqual(['receipt:open']);
    s.receipt()!.collect!();
    expect(s.engine.save.pendingReceipt).toBeUndefined();
    s.ui.togglePanel('history');
    expect(document.querySelector('.sv-hist')).not.toBeNull();

    const r = make({ seen: true });
    liveSave(r.engine).pendingReceipt = { beans: 12, minutesAway: 30, visitors: [], gifts: [] } as never;
    r.ui.start();
    const collect = vi.spyOn(r.engine, 'collect');
    r.engine.replaceSave({ ...newSave(Date.now()), progress: { ...newSave(Date.now()).progress, firstRunSeen: true } });
    expect(r.log).toContain('receipt:close');
    expect(collect).not.toHaveBeenCalled();
    expect(r.ui.blocked()).toBe(false);
  });

  it('history and help: H then ? swaps them, Escape closes the top one, ? then H swaps them back', () => {
    const s = make({ seen: true });
    s.ui.start();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'h', bubbles: true, cancelable: true }));
    expect(document.querySelector('.sv-hist')).not.toBeNull();
    expect(s.modals.top()?.id).toBe('history');
    document.dispatchEvent(
      new KeyboardEvent('keydown', { key: '?', code: 'Slash', shiftKey: true, bubbles: true, cancelable: true }),
    );
    expect(document.querySelector('.sv-hist')).toBeNull();
    expect(s.modals.top()?.id).toBe('help');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    expect(document.querySelector('.sv-help')).toBeNull();
    expect(s.modals.open()).toEqual([]);
    document.dispatchEvent(
      new KeyboardEvent('keydown', { key: '?', code: 'Slash', shiftKey: true, bubbles: true, cancelable: true }),
    );
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'h', bubbles: true, cancelable: true }));
    expect(document.querySelector('.sv-help')).toBeNull();
    expect(s.modals.open().map((e) => e.id)).toEqual(['history']);
  });

  it('the first piece ever bought gets its cheer when placed; other pieces only a cue', () => {
    const s = make({ seen: true });
    s.ui.start();
    vi.advanceTimersByTime(10_000);
    liveSave(s.engine).beans = 500;
    const rug = s.engine.content.furniture.find((f) => !f.starter && f.price > 0)!;
    const lamp = s.engine.content.furniture.find((f) => !f.starter && f.price > 0 && f.id !== rug.id)!;
    expect(s.engine.buy(rug.id)).toBe(true);
    expect(s.engine.buy(lamp.id)).toBe(true);
    s.ui.placed(lamp.id, 'Lamp');
    expect(s.ui.moments.pending()).toBe(0);
    s.ui.placed(rug.id, 'Rug');
    vi.advanceTimersByTime(100);
    expect([...document.querySelectorAll('.sv-grow--cheer .sv-toast__head')].map((e) => e.textContent)).toContain(
      'Your first piece',
    );
  });

  it('holds the first-cat achievement until the moved-in cheer is over', () => {
    const s = make({ seen: true });
    s.ui.start();
    vi.advanceTimersByTime(10_000);
    liveSave(s.engine).cats.mochi!.name = 'Mochi';
    const deliver = (s.engine as unknown as { deliver(n: string, p: unknown): void }).deliver.bind(s.engine);
    deliver('visit', { catId: 'mochi', reason: 'roll', isNew: true, becameResident: true });
    deliver('achievement', 'FIRST_CAT');
    expect(document.querySelector('.sv-ach')).toBeNull();
    expect(document.querySelector('.sv-grow--cheer')).not.toBeNull();
    vi.advanceTimersByTime(6000);
    expect(document.querySelector('.sv-ach .sv-toast__head')?.textContent).toBe('Achievement');
  });

  it('a visit waits for its cat to walk in, then the room cheers it before the toast', () => {
    const save = newSave(Date.now());
    save.progress.firstRunSeen = true;
    const engine = new GameEngine({ save });
    const modals = new ModalStack(document);
    stacks.push(modals);
    const onScreen = new Set<string>();
    const hearts: number[] = [];
    const ui = wireInterface({
      host: document.getElementById('host')!,
      engine,
      presentIds: () => [],
      feed: () => {},
      play: () => {},
      isSuspended: () => false,
      uiChanged: () => {},
      panels: new Panels(modals),
      catOnScreen: (id) => onScreen.has(id),
      cheerCat: (_id, n, land) => {
        hearts.push(n);
        land();
      },
    });
    live.push(ui);
    ui.start();
    vi.advanceTimersByTime(10_000);
    const deliver = (engine as unknown as { deliver(n: string, p: unknown): void }).deliver.bind(engine);
    deliver('visit', { catId: 'mochi', reason: 'roll', isNew: true, becameResident: false });
    expect(hearts).toEqual([]);
    ui.catArrived('mochi', 'load');
    expect(hearts).toEqual([]);
    ui.catArrived('mochi', 'visit');
    expect(hearts).toEqual([3]);
    expect(document.querySelector('.sv-grow--cheer .sv-toast__head')?.textContent).toBe('A new face');
  });
});
