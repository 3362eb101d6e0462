// The built-in name filter's word lists. Patterns match anywhere in a folded
// name with every letter allowed to repeat ("faaagggot"), so they are only
// words no harmless name contains; short words that hide inside ordinary
// names ("raccoon") are matched as whole words only.

export const SLUR_PATTERNS: readonly string[] = [
  'nigger',
  'nigga',
  'faggot',
  'tranny',
  'retard',
  'wetback',
  'towelhead',
  'raghead',
  'chingchong',
  'shemale',
  'golliwog',
  'porchmonkey',
  'junglebunny',
];

export const SLUR_WORDS: readonly string[] = [
  'fag',
  'fags',
  'dyke',
  'dykes',
  'kike',
  'kikes',
  'spic',
  'spics',
  'chink',
  'chinks',
  'gook',
  'gooks',
  'coon',
  'coons',
  'paki',
  'pakis',
  'beaner',
  'beaners',
  'nig',
  'nigs',
];
