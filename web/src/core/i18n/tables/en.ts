// The English message table: every interface text of the client, by key,
// kept by area. Texts keep their typographic punctuation; leading and
// trailing spaces (list separators, read-out suffixes) are part of the text.
import { joinAreas } from './areas';
import { collections } from './en/collections';
import { basics } from './en/basics';
import { play } from './en/play';
import { hosts } from './en/hosts';
import { hud } from './en/hud';
import { shop } from './en/shop';

export const en: Readonly<Record<string, string>> = joinAreas({ basics, shop, hosts, collections, hud, play });
