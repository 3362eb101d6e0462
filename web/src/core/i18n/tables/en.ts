// The English message table: every interface text of the client, by key.
export const en: Readonly<Record<string, string>> = {
  'time.m': '{m}m',
  'time.h': '{h}h',
  'time.hm': '{h}h {m}m',
  'lang.label': 'Language',
  'lang.auto': 'Device ({name})',
  'lang.title': 'The language for menus and messages. The café reloads to switch.',
  'lang.reviewNote': 'Translated by machine for now. Corrections are welcome.',
  'common.done': 'Done',
  'common.close': 'Close',
  'common.cancel': 'Cancel',
  'errorBoundary.hiccup': 'Something hiccuped. Your café is safe; if anything looks off, reload.',
  'swRegister.updateBar': 'New version · Tap to refresh',
  'peekBar.feedCost': 'Feeding costs {cost, plural, one {# bean} other {# beans}}. {left} more to go.',
};
