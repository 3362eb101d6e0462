// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StreamPrefsStore } from '../../src/stream/prefs';
import { StreamSession } from '../../src/stream/session';
import { streamSettingsSection } from '../../src/ui/streamSettings';
import { joinChannel, socketFactory } from '../stream/fakeSocket';

function setUp() {
  const store = new StreamPrefsStore(null);
  store.write({ enabled: true, channel: 'cozy' });
  const sockets = socketFactory();
  const session = new StreamSession(store, () => 0, { socket: sockets.make });
  session.attach({ arrive() {}, dress() {}, leave() {} });
  const section = streamSettingsSection(session);
  document.body.append(section);
  const status = () => section.querySelector('[role="status"]')!;
  return { session, sockets, section, status };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('stream settings section', () => {
  it('marks the status line ok when connected and warn while reconnecting or not found', () => {
    const t = setUp();
    const tone = () => [t.status().classList.contains('is-ok'), t.status().classList.contains('is-warn')];
    expect([t.status().textContent, tone()]).toEqual(['Connecting to #cozy…', [false, false]]);
    joinChannel(t.sockets.last());
    expect([t.status().textContent, tone()]).toEqual(['Connected to #cozy. Viewers type !visit.', [true, false]]);
    t.sockets.last().drop();
    expect(tone()).toEqual([false, true]);
    t.session.setEnabled(false);
    expect([t.status().textContent, tone()]).toEqual(['Off. Nothing connects until you turn it on.', [false, false]]);
  });

  it('lets go of the session once it has been shown and is taken out of the page', () => {
    const t = setUp();
    const count = () => t.section.querySelector('.sv-stream__count')!.textContent;
    t.session.setCap(3);
    expect(count()).toBe('3');
    t.section.remove();
    t.session.setCap(4);
    document.body.append(t.section);
    t.session.setCap(5);
    expect(count()).toBe('3');
  });

  it('a section not yet in the page keeps listening', () => {
    const t = setUp();
    t.section.remove();
    const fresh = streamSettingsSection(t.session);
    t.session.setCap(2);
    expect(fresh.querySelector('.sv-stream__count')!.textContent).toBe('2');
  });
});
