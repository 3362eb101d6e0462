// Season tests come from the content module so its season clock override
// moves the rules together with everything else.
export { inSeason, isSeasonallyAvailable, keepSeasonalItem } from '../content';
