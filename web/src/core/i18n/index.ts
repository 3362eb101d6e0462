export { initLocale, setLocale, storeLocaleChoice, type LocaleChoice } from './locale';
export { formatDate, formatDuration, formatNumber, formatTimeOfDay, hasMessage, installPageText, translate } from './messages';
export { joinPhrases, PHRASE_SEPARATOR } from './phrases';
