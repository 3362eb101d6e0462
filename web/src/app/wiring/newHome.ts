// The café's new web address: on the older web host a browser café is offered,
// once per start and until answered, a move to the new home through a move
// link carrying its code; the More tab's move section offers the same action.
// Inside the desktop shell or the phone host there is no older address to leave.
import { encodeCafeCode } from '../../game/persistence/cafeCode';
import { hasProgress, moveLink, newHomeApplies, newHomeNoticeDue, newHomeTarget } from '../../game/persistence/moving';
import { PAGE_KEYS, readPageText, writePageText } from '../../core/pageStorage';
import type { ReadonlySave } from '../../game/save';
import type { SchedulerLike } from '../../storage';
import { showNewHomeNotice } from '../../ui/dialogs/newHomeNotice';
import type { MomentQueue } from '../../ui/moments';

export interface NewHomeOptions {
  engine: { readonly save: ReadonlySave };
  scheduler: SchedulerLike;
  appShell: boolean;
  /** The page's address (tests pass their own); none outside a browser. */
  location?: Location | null;
  navigate?: (url: string) => void;
}

export interface NewHome {
  /** The More tab's "Take my café there", where the new home applies. */
  go: (() => Promise<void>) | null;
  /** Queues the notice when it is due; `hidden` says when it must keep out of the way. */
  offer(o: { moments: MomentQueue; parent: HTMLElement; hidden: () => boolean; watch: (changed: () => void) => void }): void;
}

const NOTICE_MS = 4000;

export function wireNewHome(o: NewHomeOptions): NewHome {
  const location = o.location === undefined ? (typeof window === 'undefined' ? null : window.location) : o.location;
  const target = newHomeTarget(location);
  const applies = newHomeApplies({ target, appShell: o.appShell });
  const markSeen = () => void writePageText(PAGE_KEYS.newHomeSeen, '1');
  const navigate = o.navigate ?? ((url: string) => window.location.assign(url));

  const go = async (): Promise<void> => {
    if (!target) return;
    const code = await encodeCafeCode(o.engine.save);
    markSeen();
    o.scheduler.request(o.engine.save);
    await o.scheduler.flush();
    navigate(moveLink(target, code));
  };

  return {
    go: applies ? go : null,
    offer({ moments, parent, hidden, watch }) {
      const seen = readPageText(PAGE_KEYS.newHomeSeen) === '1';
      if (!newHomeNoticeDue({ target, appShell: o.appShell, progress: hasProgress(o.engine.save), seen })) return;
      moments.push({
        key: 'newHome',
        ms: NOTICE_MS,
        show: () => {
          const notice = showNewHomeNotice({ parent, onGo: go, onLater: markSeen });
          notice.setHidden(hidden());
          watch(() => notice.setHidden(hidden()));
        },
      });
    },
  };
}
