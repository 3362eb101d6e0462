// A new language reloads the page so every text is drawn in it. The reload
// waits until the save is really written: reloading while the write is still
// on its way would bring back the café as it was before the last changes.
import { storeLocaleChoice, type LocaleChoice } from '../../core/i18n';
import type { Settings, ReadonlySave } from '../../game/save';

export interface LanguageWatchOptions {
  engine: {
    readonly save: ReadonlySave;
    on(name: 'settings', handler: (settings: Settings) => void): () => void;
    on(name: 'reset', handler: (save: ReadonlySave) => void): () => void;
  };
  scheduler: { request(save: ReadonlySave): void; writeAll(): Promise<boolean>; cancel(): void };
  backend: { readonly kind: string; readonly protectingNewer?: boolean };
  hosted?: { flush(): Promise<void> } | null;
  reload?: () => void;
  store?: (choice: LocaleChoice) => void;
  log?: (...args: unknown[]) => void;
}

function reloadWithoutLang(): void {
  const loc = window.location;
  const url = new URL(loc.href);
  if (url.searchParams.has('lang')) {
    url.searchParams.delete('lang');
    loc.replace(url.toString());
  } else {
    loc.reload();
  }
}

/** Watches the locale setting; answers a stop function. */
export function watchLanguage(o: LanguageWatchOptions): () => void {
  let last = o.engine.save.settings.locale;
  const log = o.log ?? console.warn;
  const onSettings = async (s: Settings): Promise<void> => {
    if (s.locale === last) return;
    last = s.locale;
    (o.store ?? storeLocaleChoice)(s.locale as LocaleChoice);
    o.scheduler.request(o.engine.save);
    let written = false;
    try {
      // The game keeps changing while the write is on its way (every
      // second's tick): the reload follows the write that caught up with it.
      written = await o.scheduler.writeAll();
    } catch (err) {
      log('[language] save not written', err);
    }
    if (o.hosted) {
      try {
        await o.hosted.flush();
      } catch (err) {
        log('[language] hosted copy not written', err);
      }
      // The game went on while the hosted copy was written.
      written = written && (await o.scheduler.writeAll());
    }
    if (o.backend.kind === 'memory' || o.backend.protectingNewer === true) return;
    // A failed write stays pending; reloading now would lose it.
    if (!written) {
      log('[language] reload put off: the save is not written yet');
      return;
    }
    o.scheduler.cancel();
    (o.reload ?? reloadWithoutLang)();
  };
  const offs = [
    o.engine.on('settings', (s) => void onSettings(s)),
    o.engine.on('reset', (save) => {
      last = save.settings.locale;
    }),
  ];
  return () => offs.forEach((off) => off());
}
