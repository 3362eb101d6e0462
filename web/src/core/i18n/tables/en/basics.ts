// The basics: durations, the language choice and the shared dialog buttons.
export const basics = {
  // time
  'time.m': '{m}m',
  'time.h': '{h}h',
  'time.hm': '{h}h {m}m',
  // lang
  'lang.label': 'Language',
  'lang.auto': 'Device ({name})',
  'lang.title': 'The language for menus and messages. The café reloads to switch.',
  'lang.reviewNote': 'Translated by machine for now. Corrections are welcome.',
  // common
  'common.done': 'Done',
  'common.close': 'Close',
  'common.cancel': 'Cancel',
};
