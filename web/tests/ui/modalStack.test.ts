// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { Panels } from '../../src/app/wiring/panels';
import { ModalStack } from '../../src/ui/modalStack';

function escape(init: KeyboardEventInit = {}): KeyboardEvent {
  const e = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true, ...init });
  document.dispatchEvent(e);
  return e;
}

function fresh(): ModalStack {
  document.body.replaceChildren();
  return new ModalStack(document);
}

describe('panels and focus', () => {
  it('Escape gives focus back to the button that opened a panel that took focus while it was built', () => {
    const stack = fresh();
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const panels = new Panels(stack, {
      build: () => {
        const panel = document.createElement('div');
        const done = document.createElement('button');
        panel.append(done);
        document.body.append(panel);
        done.focus();
        return { close: () => panel.remove() };
      },
    });
    panels.open('build');
    expect(document.activeElement).not.toBe(opener);
    escape();
    expect(panels.isOpen('build')).toBe(false);
    expect(document.activeElement).toBe(opener);
  });
});

describe('ModalStack', () => {
  it('Escape with an empty stack does nothing and leaves the key alone', () => {
    const stack = fresh();
    stack.push({ id: 'help', close: () => undefined })();
    expect(escape().defaultPrevented).toBe(false);
  });

  it('steps back inside the top panel first, then closes it', () => {
    const stack = fresh();
    let steps = 1;
    const close = vi.fn();
    stack.push({ id: 'move', close, back: () => steps-- > 0 });
    expect(escape().defaultPrevented).toBe(true);
    expect(close).not.toHaveBeenCalled();
    expect(stack.top()?.id).toBe('move');
    escape();
    expect(close).toHaveBeenCalledOnce();
    expect(stack.open()).toEqual([]);
  });

  it('returns focus to the opener when focus fell to the body, with "sv:focusreturn"', () => {
    const stack = fresh();
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const panel = document.createElement('input');
    stack.push({ id: 'codex', close: () => panel.remove() });
    document.body.append(panel);
    panel.focus();
    const returned = vi.fn();
    document.body.addEventListener('sv:focusreturn', returned);
    escape();
    expect(returned).toHaveBeenCalledOnce();
    expect(returned.mock.calls[0]![0].target).toBe(opener);
  });

  it('leaves focus alone when it already went somewhere else', () => {
    const stack = fresh();
    const opener = document.createElement('button');
    const other = document.createElement('button');
    document.body.append(opener, other);
    opener.focus();
    stack.push({ id: 'help', close: () => other.focus() });
    const returned = vi.fn();
    document.body.addEventListener('sv:focusreturn', returned);
    escape();
    expect(returned).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(other);
  });

  it('pushing an id again keeps one entry, on top; removers are idempotent and listeners hear every change', () => {
    const stack = fresh();
    const changes = vi.fn();
    stack.onChange(changes);
    stack.push({ id: 'build', close: () => undefined });
    const removeStyle = stack.push({ id: 'style', close: () => undefined });
    const removeBuild = stack.push({ id: 'build', close: () => undefined });
    expect(stack.open().map((e) => e.id)).toEqual(['style', 'build']);
    removeBuild();
    removeBuild();
    removeStyle();
    expect(stack.open()).toEqual([]);
    expect(changes).toHaveBeenCalledTimes(5);
  });

  it('ignores Escape while an input method composes, or once someone else handled it', () => {
    const stack = fresh();
    const close = vi.fn();
    stack.push({ id: 'help', close });
    escape({ isComposing: true });
    const handled = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    handled.preventDefault();
    document.dispatchEvent(handled);
    expect(close).not.toHaveBeenCalled();
  });
});
