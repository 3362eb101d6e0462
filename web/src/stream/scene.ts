// Guests in the room: each one a cat actor in a coat chosen from its login,
// wearing what it asked for, walking in and out by the door, with its name
// plate floating above it. The plates live in their own layer that takes no
// pointer input, and are placed again on every stage tick.
import { Container, type Sprite } from 'pixi.js';
import { contentCatalog } from '../game/content/catalog';
import { fnv1a32, mulberry32 } from '../game/rules/random';
import type { IsoRoom } from '../room/room';
import { CatActor } from '../stage/catActor';
import type { CatSheet } from '../stage/catSheet';
import { outfitSpriteKeys } from '../game/content/outfitKeys';
import type { Stage } from '../stage/stage';
import type { Guest } from './guestBook';
import { drawNamePlate, spreadTags } from './namePlate';
import { StreamPrefsStore } from './prefs';
import { StreamSession, type GuestScene, type StreamSessionOptions } from './session';

const GUEST_SEED_SALT = 28247;

export interface StreamGuestsOptions {
  stage: Stage;
  room: IsoRoom;
  /** Every loaded sheet; guests wear only those of catalogue cats. */
  coats: readonly CatSheet[];
  onCatsChanged?: () => void;
  /** The page's cats by id: guests join it while they are in the room, so the strip treats them as cats. */
  actors?: Map<string, CatActor>;
  session?: StreamSessionOptions;
  store?: StreamPrefsStore;
}

export interface StreamGuests {
  session: StreamSession;
  destroy(): void;
}

/** The same viewer always wears the same coat: FNV-1a of the login picks among the sheet names. */
export function pickCoat(login: string, sheets: readonly CatSheet[]): CatSheet | undefined {
  const names = [...new Set(sheets.map((s) => s.name))].sort();
  if (names.length === 0) return undefined;
  const name = names[fnv1a32(login.toLowerCase()) % names.length];
  return sheets.find((s) => s.name === name) ?? sheets[0];
}

interface Shown {
  actor: CatActor;
  plate: Sprite;
}

export const guestActorId = (login: string) => `guest:${login}`;

export function createStreamGuests(options: StreamGuestsOptions): StreamGuests {
  const { stage, room } = options;
  const catalogueSheets = new Set(contentCatalog.cats.map((c) => c.sheet));
  const coats = options.coats.filter((s) => catalogueSheets.has(s.name));
  const session = new StreamSession(options.store ?? new StreamPrefsStore(), Math.random, options.session);
  const shown = new Map<string, Shown>();
  let tags: Container | null = null;
  let untick: (() => void) | null = null;

  const changed = () => {
    options.onCatsChanged?.();
    stage.setAnimating(true);
    stage.requestRender();
  };
  const tagLayer = (): Container => {
    if (!tags) {
      tags = new Container({ label: 'guest-tags' });
      tags.eventMode = 'none';
      room.view.addChild(tags);
    }
    return tags;
  };
  const placeTags = () => {
    const layer = tagLayer();
    const live: Shown[] = [];
    for (const s of shown.values()) {
      const on = !s.actor.view.destroyed && s.actor.view.visible && s.actor.view.parent !== null;
      s.plate.visible = on;
      if (on) live.push(s);
    }
    const spots = live.map(({ actor, plate }) => {
      const b = actor.hitBounds();
      const tip = layer.toLocal({ x: b.x + b.width / 2, y: b.y - 1 }, actor.view.parent!);
      const w = plate.texture.width;
      return { x: tip.x, y: tip.y, w, h: plate.texture.height, tipX: Math.floor(w / 2) };
    });
    spreadTags(spots, room.baseWidth).forEach((p, i) => live[i]!.plate.position.set(p.x, p.y));
  };
  const cleanUp = (login: string) => {
    const s = shown.get(login);
    if (!s) return;
    shown.delete(login);
    if (options.actors?.get(s.actor.id) === s.actor) options.actors.delete(s.actor.id);
    s.plate.destroy({ texture: true, textureSource: true });
    s.actor.destroy();
    if (shown.size === 0) {
      untick?.();
      untick = null;
    }
  };

  const scene: GuestScene = {
    arrive(guest: Guest) {
      if (shown.has(guest.login)) {
        room.removeCat(guestActorId(guest.login));
        cleanUp(guest.login);
      }
      const sheet = pickCoat(guest.login, coats);
      if (!sheet) return;
      const actor = new CatActor(sheet, {
        rng: mulberry32((fnv1a32(guest.login) ^ GUEST_SEED_SALT) >>> 0),
        minX: 0,
        maxX: room.baseWidth,
        initial: 'walk',
        id: guestActorId(guest.login),
        displayName: guest.name,
        stage,
      });
      actor.setOutfit(outfitSpriteKeys(guest.outfit));
      const plate = drawNamePlate(guest.tag);
      tagLayer().addChild(plate);
      shown.set(guest.login, { actor, plate });
      options.actors?.set(actor.id, actor);
      room.addCat(actor, { enter: 'door' });
      untick ??= stage.onTick(placeTags);
      placeTags();
      changed();
    },
    dress(guest: Guest) {
      shown.get(guest.login)?.actor.setOutfit(outfitSpriteKeys(guest.outfit));
      stage.requestRender();
    },
    leave(guest: Guest, immediately: boolean) {
      const s = shown.get(guest.login);
      if (!s) return;
      if (options.actors?.get(s.actor.id) === s.actor) options.actors.delete(s.actor.id);
      const gone = () => {
        if (shown.get(guest.login) === s) cleanUp(guest.login);
        changed();
      };
      if (immediately) {
        room.removeCat(s.actor.id);
        gone();
      } else room.removeCat(s.actor.id, { exit: 'door', onGone: gone });
      changed();
    },
  };
  session.attach(scene);

  return {
    session,
    destroy() {
      session.destroy();
      for (const [login, s] of [...shown]) {
        room.removeCat(s.actor.id);
        cleanUp(login);
      }
      tags?.destroy({ children: true });
      tags = null;
    },
  };
}
