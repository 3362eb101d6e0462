// The basics: durations, the language choice and the shared dialog buttons, in German.
import type { AreaTexts } from '../areas';

export const basics: AreaTexts<'basics'> = {
  // time
  'time.m': '{m} min',
  'time.h': '{h} h',
  'time.hm': '{h} h {m} min',
  // lang
  'lang.label': 'Sprache',
  'lang.auto': 'Gerät ({name})',
  'lang.title': 'Die Sprache für Menüs und Meldungen. Zum Wechseln lädt das Café neu.',
  'lang.reviewNote': 'Vorerst maschinell übersetzt. Verbesserungen sind willkommen.',
  // common
  'common.done': 'Fertig',
  'common.close': 'Schließen',
  'common.cancel': 'Abbrechen',
};
