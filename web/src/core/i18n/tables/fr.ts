// fr translation table. Until its texts arrive every lookup falls back
// to English.
import type { TranslationTable } from '../locale';

const table: TranslationTable = { messages: {}, content: {} };
export default table;
