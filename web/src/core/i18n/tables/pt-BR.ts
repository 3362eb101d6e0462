// Brazilian Portuguese translation table, kept by area and joined here.
import type { TranslationTable } from '../locale';
import { joinAreas } from './areas';
import { collections } from './pt-BR/collections';
import { content } from './pt-BR/content';
import { basics } from './pt-BR/basics';
import { play } from './pt-BR/play';
import { hosts } from './pt-BR/hosts';
import { hud } from './pt-BR/hud';
import { shop } from './pt-BR/shop';

const table: TranslationTable = {
  messages: joinAreas({ basics, shop, hosts, collections, hud, play }),
  content,
};
export default table;
