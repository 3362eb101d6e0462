// Picking a language in the real strip: the player opens the settings,
// picks German from the drop-down with the pointer (a WebDriver click on the
// option, as the web view's pop-up delivers it), and the page comes back in
// German with the café as it was saved just before.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HostSession, requireHost, pastFirstRun, stripMounted, waitFor, waitForElement } from '../support/host';

const GERMAN = 'option[value="de"]';

requireHost();

describe('language switch in the real strip', () => {
  let host: HostSession;

  beforeAll(async () => {
    host = await HostSession.start();
    await pastFirstRun(host);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('German picked with the pointer: the page is German within 2 s and the save before it is intact', async () => {
    const beans = await host.execute<number>(
      `const h = window.__sorvaneStrip.handle; h.addBeansForTesting(4321); return h.engine.save.beans`,
    );
    const saved = await waitFor(
      'save.json with the new beans',
      async () => {
        const text = await host.readData('save.json');
        const s = text ? (JSON.parse(text) as { beans: number }) : null;
        return s && s.beans >= beans ? s.beans : undefined;
      },
      20_000,
    );
    await host.execute('window.__sorvaneStrip.handle.togglePanel("settings")');
    await waitForElement(host, `.sv-set__lang ${GERMAN}`, 'the language row');
    await host.execute('window.__beforeSwitch = true');
    await host.execute('document.querySelector(".sv-set__lang select").scrollIntoView({ block: "center" })');
    await host.click(`.sv-set__lang ${GERMAN}`);
    await waitFor(
      'the reload',
      () => host.execute<boolean>('return window.__beforeSwitch !== true').then((gone) => (gone ? true : undefined)),
      2_000,
    );
    await stripMounted(host);
    const after = await waitFor('the German page', async () => {
      const state = await host.execute<{ lang: string; more: string; beans: number }>(
        `return { lang: document.documentElement.lang,
                  more: document.querySelector('.sv-nav__btn[data-panel="settings"]')?.textContent ?? '',
                  beans: window.__sorvaneStrip.handle.engine.save.beans }`,
      );
      return state.lang === 'de' ? state : undefined;
    });
    expect(after.more).toMatch(/Mehr/);
    expect(after.beans).toBeGreaterThanOrEqual(saved);
    const stored = JSON.parse((await host.readData('save.json')) ?? '{}') as { beans: number; settings: { locale: string } };
    expect(stored.settings.locale).toBe('de');
    expect(stored.beans).toBeGreaterThanOrEqual(saved);
  }, 90_000);
});
