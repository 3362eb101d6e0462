// The diorama page: the café room on its own, without the game. A furnished
// size-6 demo café at scale 3 with two walking cats, and a bar of buttons for
// edit mode, placing every piece, room sizes and scales. Nothing is saved.
import { cafeSizes } from '../game/content/souvenirs';
import type { PlacedItem } from '../game/save/cafe';
import { usableDemoLayout } from '../room/demoLayout';
import { createRoom, type IsoRoom } from '../room/room';
import { CatActor } from '../stage/catActor';
import { loadCatSheets } from '../stage/catSheets';
import { registerBundledOutfitImages } from '../stage/outfitPictures';
import type { CatSheet } from '../stage/catSheet';
import { mulberry32 } from '../stage/random';
import { Stage } from '../stage/stage';

// No name tooltips here: their style sheet is injected at run time, which the
// page's nonce policy would refuse; the page's one inline style is all it has.

declare global {
  interface Window {
    room?: IsoRoom;
    stage?: Stage;
    cats?: CatActor[];
  }
}

const SCALES = [2, 3, 4] as const;

function button(label: string, action: () => void, refresh: () => void): HTMLButtonElement {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = label;
  b.addEventListener('click', (e) => {
    e.stopPropagation();
    action();
    refresh();
  });
  return b;
}

function group(bar: HTMLElement, label: string, buttons: HTMLButtonElement[]): void {
  const g = document.createElement('div');
  g.className = 'group';
  g.setAttribute('role', 'group');
  g.setAttribute('aria-label', label);
  const l = document.createElement('span');
  l.className = 'group-label';
  l.textContent = label;
  g.append(l, ...buttons);
  bar.append(g);
}

function describe(name: string, item?: PlacedItem | null): string {
  if (!item) return name;
  let s = `${name}: ${item.defId} @ ${item.gx},${item.gy}`;
  if (item.wall) s += ` (${item.wall} wall)`;
  if (item.on) s += ' on host';
  return s;
}

async function start(): Promise<void> {
  const bar = document.getElementById('bar')!;
  const status = document.getElementById('status')!;
  const holder = document.getElementById('stage')!;

  const stage = await Stage.create({ parent: holder, baseWidth: 200, baseHeight: 200, scaleOverride: 3 });
  const room = await createRoom({ stage, size: 6, rng: mulberry32(7) });
  stage.world.addChild(room.view);
  stage.setBaseSize(room.baseWidth, room.baseHeight);
  room.setPlaced(usableDemoLayout((id) => room.spriteDefs().find((d) => d.id === id)));
  window.room = room;
  window.stage = stage;

  const sheetsLoad = await loadCatSheets();
  registerBundledOutfitImages();
  if (sheetsLoad.errors.length > 0) console.warn('[iso] cat sheets failed to load', sheetsLoad.errors);
  const sheets: CatSheet[] = sheetsLoad.sheets;
  const cats: CatActor[] = [];
  window.cats = cats;
  const addCat = (n: number, enter: 'spawn' | 'door') => {
    if (sheets.length === 0) return;
    const sheet = sheets[n % sheets.length]!;
    const actor = new CatActor(sheet, {
      rng: mulberry32(100 + n),
      minX: 0,
      maxX: room.baseWidth,
      id: `${sheet.name}-${n}`,
      initial: 'walk',
      stage,
      tooltip: null,
    });
    cats.push(actor);
    room.addCat(actor, { enter });
  };
  addCat(0, 'spawn');
  addCat(1, 'door');

  let debug = false;
  let lastEvent = '';
  const refs: {
    edit?: HTMLButtonElement;
    debug?: HTMLButtonElement;
    sizes: Map<number, HTMLButtonElement>;
    scales: Map<number, HTMLButtonElement>;
  } = { sizes: new Map(), scales: new Map() };
  const refresh = () => {
    refs.edit?.setAttribute('aria-pressed', String(room.editMode));
    refs.debug?.setAttribute('aria-pressed', String(debug));
    for (const [n, b] of refs.sizes) b.setAttribute('aria-pressed', String(n === room.size));
    for (const [n, b] of refs.scales) b.setAttribute('aria-pressed', String(n === stage.size.scale));
    let text = `${room.getPlaced().length} items · ${cats.filter((c) => room.catIds.includes(c.id)).length} cats`;
    const warnings = room.spriteErrors.length;
    if (warnings > 0) text += ` · ${warnings} sprite warnings (console)`;
    if (lastEvent) text += ` · ${lastEvent}`;
    status.textContent = text;
  };

  refs.edit = button('edit mode', () => room.setEditMode(!room.editMode), refresh);
  refs.debug = button(
    'debug grid',
    () => {
      debug = !debug;
      room.setDebug(debug);
    },
    refresh,
  );
  group(bar, 'Edit', [
    refs.edit,
    button('turn (R)', () => room.turnCurrent(), refresh),
    button('remove (Del)', () => room.removeSelected(), refresh),
    button('cancel (Esc)', () => room.cancelPlacement(), refresh),
    refs.debug,
    button('cat at door', () => addCat(cats.length, 'door'), refresh),
  ]);
  group(
    bar,
    'Place',
    room.spriteDefs().map((def) => {
      const b = button(def.id, () => room.beginPlacement(def.id), refresh);
      if (room.thumbnail(def.id))
        b.title = `${def.placement} ${def.footprint.w}×${def.footprint.d}${room.isPlaceholder(def.id) ? ' (placeholder)' : ''}`;
      return b;
    }),
  );
  group(
    bar,
    'Size',
    cafeSizes.map((n) => {
      const b = button(
        String(n),
        () => {
          room.setSize(n);
          stage.setBaseSize(room.baseWidth, room.baseHeight);
        },
        refresh,
      );
      refs.sizes.set(n, b);
      return b;
    }),
  );
  group(
    bar,
    'Scale',
    SCALES.map((n) => {
      const b = button(`${n}×`, () => stage.setScaleOverride(n), refresh);
      refs.scales.set(n, b);
      return b;
    }),
  );

  for (const name of ['placed', 'moved', 'removed', 'cancelled', 'select'] as const) {
    room.on(name, (...args: unknown[]) => {
      lastEvent = describe(name, args[0] as PlacedItem | null | undefined);
      refresh();
    });
  }
  room.on('rejected', (reason) => {
    lastEvent = `rejected: ${reason}`;
    refresh();
  });
  refresh();
  setInterval(() => {
    document.title = `iso · ${stage.sampleFps()} fps · ${stage.running ? 'ticking' : 'asleep'}`;
    refresh();
  }, 1000);
}

void start().catch((err: unknown) => {
  console.error('[iso] start failed', err);
  const status = document.getElementById('status');
  if (status) status.textContent = `failed: ${err instanceof Error ? err.message : String(err)}`;
});
