// The basics: durations, the language choice and the shared dialog buttons, in Brazilian Portuguese.
import type { AreaTexts } from '../areas';

export const basics: AreaTexts<'basics'> = {
  // time
  'time.m': '{m} min',
  'time.h': '{h} h',
  'time.hm': '{h} h {m} min',
  // lang
  'lang.label': 'Idioma',
  'lang.auto': 'Dispositivo ({name})',
  'lang.title': 'O idioma dos menus e mensagens. O café recarrega para trocar.',
  'lang.reviewNote': 'Por enquanto, traduzido por máquina. Correções são bem-vindas.',
  // common
  'common.done': 'Pronto',
  'common.close': 'Fechar',
  'common.cancel': 'Cancelar',
};
