// The basics: durations, the language choice and the shared dialog buttons, in Latin-American Spanish.
import type { AreaTexts } from '../areas';

export const basics: AreaTexts<'basics'> = {
  // time
  'time.m': '{m} min',
  'time.h': '{h} h',
  'time.hm': '{h} h {m} min',
  // lang
  'lang.label': 'Idioma',
  'lang.auto': 'Dispositivo ({name})',
  'lang.title': 'El idioma de los menús y mensajes. El café se recarga para cambiarlo.',
  'lang.reviewNote': 'Por ahora, traducido a máquina. Se agradecen las correcciones.',
  // common
  'common.done': 'Listo',
  'common.close': 'Cerrar',
  'common.cancel': 'Cancelar',
};
