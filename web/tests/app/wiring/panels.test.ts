// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { PANELS, Panels, type PanelId } from '../../../src/app/wiring/panels';
import { ModalStack } from '../../../src/ui/modalStack';

/** Panels whose builders log what happens to them; `selfClose` holds each panel's own close. */
function rig() {
  const modals = new ModalStack(document);
  const log: string[] = [];
  const selfClose = new Map<string, () => void>();
  const logged = (id: PanelId, extra: { leave?: boolean; back?: boolean } = {}) => {
    return ({ onClose }: { onClose: () => void }) => {
      log.push(`${id}:open`);
      selfClose.set(id, onClose);
      return {
        close: () => log.push(`${id}:close`),
        ...(extra.leave ? { leave: () => log.push(`${id}:leave`) } : {}),
        ...(extra.back ? { back: () => (log.push(`${id}:back`), true) } : {}),
      };
    };
  };
  const panels = new Panels(modals, {
    build: logged('build', { back: true }),
    style: logged('style'),
    codex: logged('codex'),
    history: logged('history'),
    help: logged('help'),
    receipt: logged('receipt', { leave: true }),
    share: logged('share'),
  });
  const changes: string[] = [];
  panels.onChange((id) => changes.push(id));
  const stack = () => modals.open().map((e) => e.id);
  return { modals, panels, log, selfClose, changes, stack };
}

const receipt = { receipt: {} as never, onCollect: () => {} };

describe('the panel table', () => {
  it('names only its own rows in what a row closes', () => {
    const ids = Object.keys(PANELS);
    const named = Object.values(PANELS).flatMap((r) => [
      ...(('closes' in r && r.closes) || []),
      ...(('takesDown' in r && r.takesDown) || []),
    ]);
    expect(named.filter((id) => !ids.includes(id))).toEqual([]);
  });
});

describe('Panels', () => {
  it('opening closes what the row names; closing the drawer takes the codex above it down first', () => {
    const r = rig();
    r.panels.open('history');
    r.panels.open('style');
    expect(r.panels.open('build')).toBe(true);
    expect(r.log).toEqual(['history:open', 'style:open', 'history:close', 'style:close', 'build:open']);
    r.panels.open('codex');
    expect(r.stack()).toEqual(['build', 'codex']);
    expect(r.modals.top()?.scrim).toBe(true);
    r.log.length = 0;
    r.panels.close('build');
    expect(r.log).toEqual(['codex:close', 'build:close']);
    expect(r.stack()).toEqual([]);
    expect(r.panels.open('build')).toBe(true);
    expect(r.panels.open('build')).toBe(false);
    // The history opened from the drawer's More tab takes the drawer's place.
    r.log.length = 0;
    expect(r.panels.open('history')).toBe(true);
    expect(r.log).toEqual(['build:close', 'history:open']);
    expect(r.stack()).toEqual(['history']);
  });

  it('a holding dialog keeps waiting panels shut but not the rest, and Escape leaves it its own way', () => {
    const r = rig();
    r.panels.open('build');
    r.panels.open('receipt', receipt);
    expect(r.panels.held()).toBe(true);
    expect(r.panels.isOpen('build')).toBe(false);
    for (const id of ['codex', 'style', 'history'] as const) expect(r.panels.open(id)).toBe(false);
    expect(r.panels.open('share', { gazette: true })).toBe(true);
    r.modals.closeTop();
    r.modals.closeTop();
    expect(r.log.slice(-2)).toEqual(['share:close', 'receipt:leave']);
    expect(r.log).not.toContain('receipt:close');
    expect([r.panels.held(), r.stack()]).toEqual([false, []]);
  });

  it('a panel closing itself leaves the stack without being closed again; its back step comes first', () => {
    const r = rig();
    r.panels.open('build');
    r.modals.closeTop();
    expect(r.log.at(-1)).toBe('build:back');
    r.selfClose.get('build')!();
    expect(r.log).toEqual(['build:open', 'build:back']);
    expect([r.panels.isOpen('build'), r.stack()]).toEqual([false, []]);
    expect(r.changes).toEqual(['build', 'build']);
  });

  it('a panel that closes while it is built is never shown', () => {
    const r = rig();
    r.panels.provide('coach', ({ onClose }) => {
      onClose();
      return { close: () => r.log.push('coach:close') };
    });
    expect(r.panels.open('coach')).toBe(false);
    expect([r.panels.isOpen('coach'), r.stack(), r.changes]).toEqual([false, [], []]);
  });

  it('a new café closes every panel but those its row keeps; a kept one can come back on top', () => {
    const r = rig();
    r.panels.provide('newcafe', () => ({ close: () => r.log.push('newcafe:close') }));
    r.panels.provide('firstrun', () => ({ close: () => r.log.push('firstrun:close') }));
    r.panels.open('codex');
    r.panels.open('help');
    r.panels.open('newcafe');
    r.panels.open('share', { gazette: true });
    r.panels.closeForReset();
    r.panels.open('firstrun');
    expect(r.stack()).toEqual(['help', 'newcafe', 'firstrun']);
    r.panels.raise('newcafe');
    expect(r.stack()).toEqual(['help', 'firstrun', 'newcafe']);
    r.modals.closeTop();
    expect(r.stack()).toEqual(['help', 'firstrun']);
  });

  it('pins the navigation and hides the peek bar by the rows of what is open', () => {
    const r = rig();
    r.panels.open('share', { gazette: true });
    expect([r.panels.pinsNav(), r.panels.hidesPeek()]).toEqual([false, false]);
    r.panels.open('build');
    expect([r.panels.pinsNav(), r.panels.hidesPeek()]).toEqual([true, true]);
  });
});
