// @vitest-environment happy-dom
// The lines the panels build from phrases themselves (links, counts, a
// legend, a note): each " · " is tied to the phrase after it, so a wrapped
// line never ends on the dot.
import { beforeEach, describe, expect, it } from 'vitest';
import { legalLine } from '../../src/app/external';
import { defaultCoat } from '../../src/game/content';
import { StreamPrefsStore } from '../../src/stream/prefs';
import { StreamSession } from '../../src/stream/session';
import { createCoatDesigner } from '../../src/ui/coatDesigner';
import { createHistoryPanel } from '../../src/ui/history';
import { languageLabel } from '../../src/ui/settings';
import { streamSettingsSection } from '../../src/ui/streamSettings';
import { socketFactory } from '../stream/fakeSocket';

const host = () => document.getElementById('host')!;

function streamNotes(): string {
  const store = new StreamPrefsStore(null);
  store.write({ enabled: true, channel: 'cozy' });
  const session = new StreamSession(store, () => 0, { socket: socketFactory().make });
  session.attach({ arrive() {}, dress() {}, leave() {} });
  host().append(streamSettingsSection(session));
  session.testVisit();
  return [...host().querySelectorAll('.sv-set__note')].map((n) => n.textContent).join('\n');
}

const LINES: [string, () => string][] = [
  ['the terms and privacy links', () => legalLine('x', document)!.textContent!],
  ['the stream commands and guest counts', streamNotes],
  [
    'a coat designer legend',
    () => {
      createCoatDesigner({
        host: host(),
        mode: 'create',
        design: { ...defaultCoat },
        name: '',
        look: () => null,
        css: () => '#000000',
        onSave: () => {},
        onClose: () => {},
      });
      return host().querySelector('.sv-coat__legend')!.textContent!;
    },
  ],
  [
    "the history panel's paper link",
    () => {
      const transactions = { hourly: [], daily: [], entries: [], lifetimeSpent: 0, lifetimeRefunded: 0 };
      const paper = { label: 'This week’s paper', note: 'No. 3 is out', onOpen: () => {} };
      createHistoryPanel(host(), { transactions, lifetimeBeansEarned: 0 }, { paper });
      return host().querySelector('.sv-hist__paperText')!.textContent!;
    },
  ],
  ['the language label', () => languageLabel('Sprache')],
];

describe('phrases joined on a line', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });

  it.each(LINES)('%s tie each " · " to the phrase after it', (_name, line) => {
    const text = line();
    expect(text).toContain(' ·\u00a0');
    expect(text).not.toMatch(/·[^\S\u00a0]/);
  });
});
