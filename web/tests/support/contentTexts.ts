// The English of every content text, by the key its translations use, read
// from the content data itself (cats, furniture, outfits, errand places,
// souvenirs, seasons and café styles).
import { catCatalog, furnitureCatalog } from '../../src/game/content/catalog';
import { outfitCatalog } from '../../src/game/content/outfits';
import { seasonTable } from '../../src/game/content/seasons';
import { souvenirCatalog } from '../../src/game/content/souvenirs';
import { styleCatalog } from '../../src/game/content/styles';

export function contentEnglish(): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const c of catCatalog) {
    texts[`cat.${c.id}.bio`] = c.bio;
    texts[`cat.${c.id}.hint`] = c.hint;
  }
  for (const f of furnitureCatalog) texts[`furniture.${f.id}.name`] = f.name;
  for (const o of outfitCatalog) {
    texts[`outfit.${o.id}.name`] = o.name;
    for (const v of o.variants) texts[`outfit.${o.id}.variant.${v.id}`] = v.name;
    if (o.blurb) texts[`outfit.${o.id}.blurb`] = o.blurb;
  }
  for (const p of souvenirCatalog.places) {
    texts[`place.${p.id}.name`] = p.name;
    texts[`place.${p.id}.doing`] = p.doing;
  }
  for (const s of souvenirCatalog.souvenirs) {
    texts[`souvenir.${s.id}.name`] = s.name;
    texts[`souvenir.${s.id}.line`] = s.line;
  }
  for (const s of seasonTable) {
    const { name, adjective, months, tagline, receipt } = s;
    Object.assign(texts, {
      [`season.${s.id}.name`]: name,
      [`season.${s.id}.adjective`]: adjective,
      [`season.${s.id}.months`]: months,
      [`season.${s.id}.tagline`]: tagline,
      [`season.${s.id}.greeting.head`]: s.greeting.head,
      [`season.${s.id}.greeting.title`]: s.greeting.title,
      [`season.${s.id}.greeting.blurb`]: s.greeting.blurb,
      [`season.${s.id}.receipt`]: receipt,
    });
  }
  for (const s of styleCatalog) {
    texts[`theme.${s.id}.name`] = s.name;
    texts[`theme.${s.id}.blurb`] = s.blurb;
  }
  return texts;
}
