// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../src/core/i18n';
import { defaultSettings, type Settings } from '../../src/game/save';
import { createSettingsPanel, languageLabel, startsWithSession, type SettingsPanelOptions } from '../../src/ui/settings';

/** A panel over a settings record that takes every change, like the engine does. */
function panelWith(overrides: Partial<Settings> = {}, options: Partial<SettingsPanelOptions> = {}) {
  const settings: Settings = { ...defaultSettings, ...overrides };
  const changes: Partial<Settings>[] = [];
  const panel = createSettingsPanel({
    get: () => settings,
    onChange: (patch) => {
      changes.push(patch);
      Object.assign(settings, patch);
    },
    desktopApp: false,
    ...options,
  });
  document.body.append(panel.el);
  const switches = () => [...panel.el.querySelectorAll<HTMLElement>('[role="switch"]')];
  const radios = (group: string) =>
    [...panel.el.querySelectorAll<HTMLElement>(`[role="radiogroup"][aria-label="${group}"] [role="radio"]`)].map((b) => [
      b.textContent,
      b.getAttribute('aria-checked'),
    ]);
  return { panel, settings, changes, switches, radios };
}

beforeEach(() => document.body.replaceChildren());
afterEach(() => vi.restoreAllMocks());

describe('switches', () => {
  it.each([
    [
      'a browser page',
      { desktopApp: false, music: false },
      [
        'Count my activity',
        'Stretch nudge',
        'Mute sounds',
        'Bean pop animation',
        'Calmer motion',
        'Larger text',
        'High contrast',
      ],
    ],
    [
      'a browser page with music',
      { desktopApp: false, music: true },
      [
        'Count my activity',
        'Stretch nudge',
        'Mute sounds',
        'Bean pop animation',
        'Calmer motion',
        'Larger text',
        'High contrast',
        'Music',
      ],
    ],
    [
      'the desktop strip on Windows',
      { desktopApp: true, music: false, sessionStart: false },
      [
        'Count my activity',
        'Hide on fullscreen',
        'Stretch nudge',
        'Start with my PC',
        'Mute sounds',
        'Bean pop animation',
        'Calmer motion',
        'Larger text',
        'High contrast',
      ],
    ],
    [
      'the desktop strip on Linux',
      { desktopApp: true, music: false, sessionStart: true },
      [
        'Count my activity',
        'Hide on fullscreen',
        'Stretch nudge',
        'Start when I log in',
        'Mute sounds',
        'Bean pop animation',
        'Calmer motion',
        'Larger text',
        'High contrast',
      ],
    ],
  ])('%s shows its switch rows in order', (_name, options, labels) => {
    const { switches } = panelWith({}, options);
    expect(switches().map((s) => s.textContent)).toEqual(labels);
  });

  it('show the save, send only their own key, and a second click sends the opposite', () => {
    const { switches, changes, panel } = panelWith({ trackingEnabled: true, highContrast: true });
    expect(switches().map((s) => s.getAttribute('aria-checked'))).toEqual([
      'true',
      'true',
      'false',
      'true',
      'false',
      'false',
      'true',
    ]);
    const mute = switches().find((s) => s.textContent === 'Mute sounds')!;
    mute.click();
    panel.refresh();
    expect(mute.getAttribute('aria-checked')).toBe('true');
    mute.click();
    expect(changes).toEqual([{ muted: true }, { muted: false }]);
  });
});

describe('sliders and choices', () => {
  it('volume shows the save as a percentage and stores input as a fraction; a focused slider keeps its value', () => {
    const { panel, settings, changes } = panelWith({ volume: 0.4 });
    const slider = panel.el.querySelector<HTMLInputElement>('input[aria-label="Sound volume"]')!;
    const percent = () => slider.parentElement!.querySelector('output')!.textContent;
    expect([slider.value, slider.min, slider.max, slider.step, percent()]).toEqual(['40', '0', '100', '5', '40%']);
    slider.value = '55';
    slider.dispatchEvent(new Event('input'));
    expect(changes).toEqual([{ volume: 0.55 }]);
    slider.focus();
    settings.volume = 0.2;
    panel.refresh();
    expect([slider.value, percent()]).toEqual(['55', '20%']);
    expect(panel.el.querySelector('input[aria-label="Music volume"]')).toBeNull();
  });

  it('music adds its own slider', () => {
    const { panel } = panelWith({ musicVolume: 0.35 }, { music: true });
    expect(panel.el.querySelector<HTMLInputElement>('input[aria-label="Music volume"]')!.value).toBe('35');
  });

  it('the radio groups mark the saved choice; an intention that is not a choice marks none', () => {
    const { radios, panel, settings, changes } = panelWith({ beanPopSound: 'every', theme: 'night', intentionMinutes: 45 });
    expect(radios('Bean pop sound')).toEqual([
      ['Every bean', 'true'],
      ['Occasionally', 'false'],
      ['Off', 'false'],
    ]);
    expect(radios('Theme').filter(([, on]) => on === 'true')).toEqual([['Night', 'true']]);
    expect(radios('Daily intention').map(([label]) => label)).toEqual(['Off', '30m', '1h', '2h', '4h']);
    expect(radios('Daily intention').filter(([, on]) => on === 'true')).toEqual([]);
    const names = [...panel.el.querySelectorAll('[aria-label="Daily intention"] [role="radio"]')].map((b) =>
      b.getAttribute('aria-label'),
    );
    expect(names).toEqual(['No daily intention', '30 minutes a day', '1 hour a day', '2 hours a day', '4 hours a day']);
    panel.el.querySelector<HTMLElement>('[aria-label="2 hours a day"]')!.click();
    panel.refresh();
    expect(changes).toEqual([{ intentionMinutes: 120 }]);
    expect(settings.intentionMinutes).toBe(120);
    expect(radios('Daily intention').filter(([, on]) => on === 'true')).toEqual([['2h', 'true']]);
  });
});

it("arrow keys move a radio group's choice and its one tab stop", () => {
  const { panel, radios } = panelWith({ theme: 'auto' });
  const group = panel.el.querySelector<HTMLElement>('[role="radiogroup"][aria-label="Theme"]')!;
  const choices = [...group.querySelectorAll<HTMLElement>('[role="radio"]')];
  expect(choices.map((b) => b.tabIndex)).toEqual([0, -1, -1]);
  choices[0]!.focus();
  group.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true }));
  panel.refresh();
  expect(radios('Theme').filter(([, on]) => on === 'true')).toEqual([['Night', 'true']]);
  expect(document.activeElement).toBe(choices[2]);
  expect(choices.map((b) => b.tabIndex)).toEqual([-1, -1, 0]);
});

describe('language', () => {
  afterEach(async () => {
    await setLocale('en');
  });

  it.each([
    ['Language', 'Language'],
    ['Sprache', 'Sprache ·\u00a0Language'],
  ])('the label %s reads %s', (text, label) => {
    expect(languageLabel(text)).toBe(label);
  });

  it('in English: "Language", the device choice first, no review note; a change sends the locale', () => {
    vi.spyOn(navigator, 'languages', 'get').mockReturnValue(['de-AT', 'en']);
    const { panel, changes } = panelWith({ locale: 'fr' });
    const row = panel.el.querySelector('.sv-set__lang')!;
    const select = row.querySelector('select')!;
    expect(row.querySelector('label')!.textContent).toBe('Language');
    expect(select.options[0]!.textContent).toBe('Device (Deutsch)');
    expect([...select.options].map((o) => o.value)).toEqual(['auto', 'en', 'ja', 'zh-CN', 'ko', 'es-419', 'pt-BR', 'de', 'fr']);
    expect(select.value).toBe('fr');
    expect(row.querySelector('.sv-set__note')).toBeNull();
    select.value = 'ja';
    select.dispatchEvent(new Event('change'));
    expect(changes).toEqual([{ locale: 'ja' }]);
  });

  it('in German: the German word with " · Language" and the review note', async () => {
    await setLocale('de');
    const { panel } = panelWith({ locale: 'de' });
    const row = panel.el.querySelector('.sv-set__lang')!;
    expect(row.querySelector('label')!.textContent).toBe('Sprache ·\u00a0Language');
    expect(row.querySelector('.sv-set__note')!.textContent).toBe('Vorerst maschinell übersetzt. Verbesserungen sind willkommen.');
  });
});

describe('startsWithSession', () => {
  it.each([
    ['the Linux desktop program', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', true],
    ['Windows', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko)', false],
    ['an Android phone', 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko)', false],
  ])('%s', (_name, agent, want) => {
    expect(startsWithSession(agent)).toBe(want);
  });
});

describe('building', () => {
  it('puts its rows in order, the heads-up switch inside the Updates block, and covers itself for the hit mask', () => {
    const rowEl = (name: string) => Object.assign(document.createElement('div'), { className: name });
    const refresh = vi.fn();
    const { panel } = panelWith(
      {},
      {
        desktopApp: true,
        music: true,
        onHelp: () => {},
        onNewCafe: () => {},
        extraSections: () => [rowEl('x-stream')],
        rows: {
          updates: () => rowEl('x-updates'),
          notifyToggle: () => ({ el: rowEl('x-notify'), refresh }),
          shelter: () => rowEl('x-shelter'),
          getApp: () => rowEl('x-app'),
          tip: () => rowEl('x-tip'),
          legal: () => rowEl('x-legal'),
        },
      },
    );
    expect([...panel.el.children].map((c) => c.className)).toEqual([
      'sv-set__help',
      'sv-set__lang',
      'sv-set__grid',
      'sv-set__slider',
      'sv-set__slider',
      'sv-set__choices',
      'sv-set__choices',
      'sv-set__choices',
      'sv-settings-row sv-newcafe-row',
      'x-stream',
      'x-updates',
      'x-shelter',
      'sv-set__note sv-set__privacy',
      'x-app',
      'x-tip',
      'x-legal',
    ]);
    expect(panel.el.querySelector('.x-updates > .x-notify')).not.toBeNull();
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(panel.el.hasAttribute('data-hit-solid')).toBe(true);
    expect(document.getElementById('sv-set-style')!.textContent).toContain('max-height: 220px');
  });

  it('without an Updates block the switch goes into the panel, and the desktop rows stay out of a browser page', () => {
    const updates = vi.fn(() => document.createElement('div'));
    const notify = document.createElement('div');
    const { panel } = panelWith(
      {},
      { desktopApp: false, rows: { updates, notifyToggle: () => ({ el: notify, refresh: () => {} }) } },
    );
    expect(updates).not.toHaveBeenCalled();
    expect(notify.parentElement).toBe(panel.el);
    expect(panel.el.querySelector('.sv-set__privacy')!.textContent).toBe(
      'We only count that you’re active. Never keys, apps or what’s on screen.',
    );
  });
});

describe('the move card', () => {
  it('opens the export or import view; without the callback there is no card', () => {
    const views: string[] = [];
    const { panel } = panelWith({}, { onMoveCafe: (v) => views.push(v) });
    const card = panel.moveCard!;
    const head = card.querySelector('h3')!;
    expect(head.textContent).toBe('Move your café');
    expect(head.id).toMatch(/^sv-set-move-[0-9a-z]{6}$/);
    expect(card.getAttribute('aria-labelledby')).toBe(head.id);
    for (const b of card.querySelectorAll('button')) b.click();
    expect(views).toEqual(['export', 'import']);
    expect(panelWith().panel.moveCard).toBeNull();
    document.body.append(card);
    panel.destroy();
    expect([panel.el.isConnected, card.isConnected]).toEqual([false, false]);
  });

  it('a failed hand-off to the new home enables the button again and says so', async () => {
    let fail: (e: Error) => void = () => {};
    const { panel } = panelWith({}, { onMoveCafe: () => {}, onNewHome: () => new Promise((_, no) => (fail = no)) });
    const go = [...panel.moveCard!.querySelectorAll('button')].find((b) => b.textContent === 'Take my café there')!;
    go.click();
    expect(go.disabled).toBe(true);
    fail(new Error('offline'));
    await new Promise((ok) => setTimeout(ok, 0));
    expect(go.disabled).toBe(false);
    expect(panel.moveCard!.querySelector('[role="status"]')!.textContent).toBe(
      'Couldn’t pack your café just now. Try again in a moment.',
    );
  });
});
