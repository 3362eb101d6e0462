// Seeded randomness for cats: callers make one generator per cat so a cat's
// life replays the same way from the same seed. The generator is the rules'
// own, so both sides draw the same sequences.
export { mulberry32, type Rng } from '../game/rules/random';
