// The basics: durations, the language choice and the shared dialog buttons, in French.
import type { AreaTexts } from '../areas';

export const basics: AreaTexts<'basics'> = {
  // time
  'time.m': '{m} min',
  'time.h': '{h} h',
  'time.hm': '{h} h {m} min',
  // lang
  'lang.label': 'Langue',
  'lang.auto': 'Appareil ({name})',
  'lang.title': 'La langue des menus et des messages. Le café se recharge pour changer.',
  'lang.reviewNote': 'Traduit automatiquement pour l’instant. Les corrections sont bienvenues.',
  // common
  'common.done': 'Terminé',
  'common.close': 'Fermer',
  'common.cancel': 'Annuler',
};
