// Hand-drawn cat poses as character grids, facing right. Letters are body
// regions, not colours: each cat's look paints them (catsLooks in cats.ts),
// and the outline is traced around the filled shape afterwards.
//
//   .  empty                 H  head fur            ^  head fur, hat point
//   B  body fur              L  light fur (muzzle, chest, belly)
//   A  ear fur               P  pink (inner ear, nose)
//   E  eye                   K  line (pupil, mouth, closed eye)
//   F  paw                   M  open mouth
//   %  light fur, collar point   &  body fur, collar point
//   T  tail fur (tails are separate grids, drawn behind the body)
//   r  tail fur where the tail joins the body
//
// Every pose grid's last row is the row the paws stand on.

export interface Pose {
  grid: readonly string[];
  /** Where the tail's root pixel goes, in grid coordinates; none for no tail. */
  tail?: { shape: TailShape; x: number; y: number };
}

export type TailShape = keyof typeof tails;

export const tails = {
  // Raised, tip curling back.
  up: ['TT..', 'T...', 'T...', 'TT..', '.T..', '.TT.', '..Tr'],
  // Raised with the tip bent forward.
  hook: ['.TT.', 'T..T', 'T...', 'T...', 'TT..', '.TT.', '..Tr'],
  // Held out low behind.
  low: ['T.....', 'TT....', '.TTTTr'],
  // Swishing out to the side.
  swish: ['TT....', '.TT...', '..TT..', '...TTr'],
  // Resting on the floor behind a sitting cat, tip turned up.
  wrap: ['T..', 'T..', 'TTr'],
  // Lying flat behind.
  flat: ['TTTTTTr'],
  // Flicked up at the tip while lying.
  flick: ['T......', 'TTTTTTr'],
  // Curled up beside a cat lying long.
  curl: ['.TT', 'T..', 'T..', '.Tr'],
} as const;

const HEAD = [
  '.A......A.',
  '.AA....AA.',
  '.APA..APA.',
  'HHHHH^HHHH',
  'HHHHHHHHHH',
  'HHEKHHHEKH',
  'HHEKHHHEKH',
  'HHHHLPLHHH',
  'HHHLLKLLHH',
  '.HHHLLLHH.',
];

/** Lays rows of text over one another at offsets; later layers win except on '.'. */
function compose(width: number, height: number, layers: Array<[readonly string[], number, number]>): string[] {
  const out = Array.from({ length: height }, () => Array<string>(width).fill('.'));
  for (const [rows, ox, oy] of layers) {
    rows.forEach((row, y) => {
      [...row].forEach((ch, x) => {
        if (ch === '.') return;
        const yy = oy + y;
        const xx = ox + x;
        // Anchor pixels survive being covered, so a bobbing head never loses the collar point.
        if (yy >= 0 && yy < height && xx >= 0 && xx < width && !'^%&'.includes(out[yy]![xx]!)) out[yy]![xx] = ch;
      });
    });
  }
  return out.map((r) => r.join(''));
}

const BODY = [
  '.BBBBBBBBBB...',
  'BBBBBBBBBBBB..',
  'BBBBBBBBBBBB..',
  'BBBBBBBBBBBB..',
  'BBBBBBBBBBBB&L',
  'BBBBBBBBBBBBLL',
  'BBBBBBBBBBBBLL',
  '.BBBBBBBBBBBBL',
  '.BBLLLLLLLLBBB',
];

const standLegs = ['.BB.BB....BB.BB', '.BB.BB....BB.BB', '.FF.FF....FF.FF'];
const walkLegs = [
  ['BB...BB...BB..BB', 'BB....BB.BB....BB', 'FF.....FFFF.....FF'],
  ['.BB.BB....BB.BB.', '.BB.BB....BB.BB.', '.FF.FF....FF.FF.'],
  ['..BBBB....BBBB.', '..BBBB....BBBB.', '..FFFF....FFFF.'],
  ['.BB..BB..BB..BB', 'BB....BB.BB...BB', 'FF....FF.FF...FF'],
];

function standing(legs: readonly string[], headDy = 0, bodyDy = 0): string[] {
  // 26 wide, 17 high: head at columns 14-23, body 1-14, legs below.
  return compose(26, 17, [
    [BODY, 1, 5 + bodyDy],
    [legs, 1, 14],
    [HEAD, 13, 0 + headDy],
  ]);
}

export function blink(grid: readonly string[]): string[] {
  const g = grid.map((r) => [...r]);
  for (let y = 0; y < g.length; y++) {
    for (let x = 0; x < g[y]!.length; x++) {
      if (g[y]![x] !== 'E' && !(g[y]![x] === 'K' && g[y]![x - 1] === 'E')) continue;
      const below = g[y + 1]?.[x];
      const isTop = below === 'E' || (below === 'K' && g[y + 1]?.[x - 1] === 'E');
      g[y]![x] = isTop ? 'H' : 'K';
    }
  }
  return g.map((r) => r.join(''));
}

const stand = standing(standLegs);
const standDip = standing(standLegs, 1);

// Sitting, haunch at the back, front legs straight, head up.
const sit = compose(22, 21, [
  [
    [
      '.......BBBBB..',
      '.....BBBBBBBB.',
      '....BBBBBBBBB.',
      '...BBBBBBBBBB&',
      '..BBBBBBBBBBLL',
      '..BBBBBBBBBBLL',
      '.BBBBBBBBBBLLL',
      '.BBBBBBBBBBLLB',
      'BBBBBBBBBBBBBB',
      'BBBBBBBBBBBBBB',
      'BBBBBBBBBB.BB.',
      '.BBBBBBBBB.BB.',
      'FFFFFBBBB.FFFF',
    ],
    2,
    8,
  ],
  [HEAD, 9, 0],
]);

// Curled up asleep: a loaf with the head tucked down at the front.
const SLEEP_HEAD = ['.A.....A..', '.APA..APA.', 'HHHHH^HHHH', 'HHHHHHHHHH', 'HHKKHHHKKH', 'HHHHLPLHHH', '.HHHLLLHH.'];
function sleeping(breath: number): string[] {
  const body = [
    '....BBBBBBBBB...',
    '..BBBBBBBBBBBBB.',
    '.BBBBBBBBBBBBBBB',
    'BBBBBBBBBBBBBBBB',
    'BBBBBBBBBBBBBBBB',
    'BBBBBBBBBBBBBBB&',
    'BBBBBBBBBBBBBBBB',
    'FFFBBBBBBBBBBFFF',
  ];
  const rows = breath ? body : ['................', ...body.slice(1, 2), ...body.slice(1)];
  return compose(25, 10, [
    [rows, 1, 2],
    [SLEEP_HEAD, 14, 3],
  ]);
}

// Front low, rear up: the long morning stretch.
const bow = compose(27, 15, [
  [
    [
      'BBBBBB.......',
      'BBBBBBBB.....',
      'BBBBBBBBBB...',
      'BBBBBBBBBBBB.',
      '.BBBBBBBBBBBB',
      '.BBBLLLLBBBB&',
      '.BB.BB....LLL',
      '.BB.BB.....BBBBBBB',
      '.BB.BB.....FFFFFFF',
    ],
    0,
    6,
  ],
  [HEAD, 13, 4],
]);
const bowDeep = compose(27, 15, [
  [
    [
      'BBBBBB........',
      'BBBBBBBBB.....',
      'BBBBBBBBBBB...',
      'BBBBBBBBBBBBB.',
      '.BBBBBBBBBBBBB',
      '.BBBLLLLBBBBB&',
      '.BB.BB.....LLL',
      '.BB.BB.....BBBBBBBBB',
      '.BB.BB.....FFFFFFFFF',
    ],
    0,
    6,
  ],
  [HEAD, 14, 5],
]);

// Play: a crouch and a swipe with one paw up.
const crouch = compose(26, 14, [
  [
    [
      '..BBBBBBBBBB..',
      '.BBBBBBBBBBBB.',
      'BBBBBBBBBBBBB.',
      'BBBBBBBBBBBB&L',
      'BBBBBBBBBBBBLL',
      '.BBLLLLLLLLBBL',
      'BB.BB....BB.BB',
      'FF.FF....FF.FF',
    ],
    1,
    6,
  ],
  [HEAD, 13, 1],
]);
const swipe = compose(26, 16, [
  [
    [
      '..BBBBBBBBBB......',
      '.BBBBBBBBBBBB.....',
      'BBBBBBBBBBBBB.....',
      'BBBBBBBBBBBB&L....',
      'BBBBBBBBBBBBLLBBBF',
      '.BBLLLLLLLLBLLBB..',
      'BB.BB....BB.B.....',
      'FF.FF....FF.F.....',
    ],
    1,
    8,
  ],
  [HEAD, 12, 2],
]);
const hop = compose(26, 17, [
  [
    [
      '..BBBBBBBBBB..FF',
      '.BBBBBBBBBBBB.BB',
      'BBBBBBBBBBBBB.BB',
      'BBBBBBBBBBBB&LBB',
      'BBBBBBBBBBBBLLB.',
      '.BBLLLLLLLLBBL..',
      'BB.BB...........',
      'FF.FF...........',
    ],
    1,
    7,
  ],
  [HEAD, 12, 0],
]);

// Flopped on the side, stretched long, one hind paw kicking in a dream.
const LYING_HEAD_SHUT = [
  '.A......A.',
  '.AA....AA.',
  '.APA..APA.',
  'HHHHH^HHHH',
  'HHHHHHHHHH',
  'HHKKHHHKKH',
  'HHHHLPLHHH',
  '.HHHLLLHH.',
];
function sprawling(kick: number): string[] {
  const body = [
    kick ? '..FF............' : '................',
    kick ? '..BB............' : '................',
    '...BBBBBBBBBBBB..',
    '.BBBBBBBBBBBBBBB&',
    'BBBLLLLLLLLLLLLLL',
    'BBLLLLLLLLLLLLLLL',
    kick ? '.BBBBBBBBBBBBFFFFFF' : 'FFBBBBBBBBBBBFFFFFF',
  ];
  return compose(27, 10, [
    [body, 0, 3],
    [LYING_HEAD_SHUT, 15, 1],
  ]);
}

// Rolling: on the back with all paws up, then over onto the side.
function rolling(phase: number): string[] {
  // On the back the belly faces up.
  const back = [
    '...FF......FF....',
    '...BB......BB....',
    '..LLLLLLLLLLLL...',
    '.BLLLLLLLLLLLLB..',
    'BBBBBBBBBBBBBBBB&',
    '.BBBBBBBBBBBBBB..',
  ];
  const side = [
    '.................',
    '.................',
    '...BBBBBBBBBBBB..',
    '.BBBBBBBBBBBBBBB&',
    'BBBLLLLLLLLLLLLLL',
    'FFBBBBBBBBBBBFFFF',
  ];
  return compose(27, 10, [
    [phase % 2 === 0 ? back : side, 0, 4],
    [phase % 2 === 0 ? blink(HEAD.slice(0, 8)) : HEAD.slice(0, 8), 15, 2],
  ]);
}

function yawnFace(open: number): string[] {
  const head = HEAD.map((r) => r);
  if (open === 0) return blink(sit);
  const mouth = open === 1 ? ['HHHLKKLHHH', '.HHHLMLHH.'] : ['HHHKMMKHHH', '.HHKMMKHH.'];
  const g = compose(22, 21, [
    [sit.slice(0), 0, 0],
    [[...head.slice(0, 5), 'HHKKHHHKKH', 'HHHHHHHHHH', 'HHHHLPLHHH', ...mouth], 9, 0],
  ]);
  return g;
}

export interface ClipPoses {
  frames: Pose[];
}

const T = (shape: TailShape, x: number, y: number) => ({ shape, x, y });

export const clipPoses: Record<string, Pose[]> = {
  idle: [
    { grid: stand, tail: T('up', 1, 6) },
    { grid: standDip, tail: T('hook', 1, 6) },
    { grid: blink(standDip), tail: T('hook', 1, 6) },
    { grid: stand, tail: T('up', 1, 6) },
  ],
  walk: walkLegs.map((legs, i) => ({
    grid: standing(legs, i % 2, 0),
    tail: T(i % 2 ? 'swish' : 'low', 1, 6),
  })),
  sit: [
    { grid: sit, tail: T('wrap', 2, 20) },
    { grid: sit, tail: T('wrap', 2, 20) },
    { grid: blink(sit), tail: T('wrap', 2, 20) },
    { grid: sit, tail: T('wrap', 2, 20) },
  ],
  sleep: [0, 1, 1, 0].map((b) => ({ grid: sleeping(b), tail: T('flat', 1, 8) })),
  stretch: [
    { grid: stand, tail: T('up', 1, 6) },
    { grid: bow, tail: T('up', 0, 7) },
    { grid: bowDeep, tail: T('hook', 0, 7) },
    { grid: bow, tail: T('up', 0, 7) },
  ],
  play: [
    { grid: crouch, tail: T('low', 1, 8) },
    { grid: swipe, tail: T('swish', 1, 10) },
    { grid: hop, tail: T('swish', 1, 9) },
    { grid: crouch, tail: T('flat', 1, 9) },
  ],
  sprawl: [0, 1, 1, 0].map((p) => ({ grid: sprawling(p), tail: T('curl', 1, 7) })),
  roll: [0, 1, 2, 3].map((p) => ({ grid: rolling(p), tail: T('curl', 1, 8) })),
  yawn: [0, 1, 2, 1].map((o) => ({ grid: yawnFace(o), tail: T('wrap', 2, 20) })),
};
