export {
  formatMessage,
  parseMessage,
  type MessageParams,
  type MessageValue,
} from './format';
export {
  currentLocale,
  initLocale,
  isSupportedLocale,
  localeChoices,
  matchNavigatorLocale,
  nativeLocaleNames,
  setLocale,
  storeLocaleChoice,
  supportedLocales,
  LOCALE_STORAGE_KEY,
  type LocaleChoice,
  type LocaleCode,
  type TranslationTable,
} from './locale';
export {
  formatDate,
  formatDuration,
  formatNumber,
  formatTimeOfDay,
  hasMessage,
  installPageText,
  localizeContent,
  translate,
} from './messages';
