// The stream-mode section of the settings panel: the switch, the channel, the
// connection's status, how many guests at once, the block lists, a test visit,
// "send everyone home", the commands viewers type and today's counts. Viewer
// texts only ever go in as plain text.
import { joinPhrases, translate } from '../core/i18n';
import { COMMAND_LIST } from '../stream/commands';
import { CAP_MAX, CAP_MIN } from '../stream/guestBook';
import { chatStatusText, type ChatStatus } from '../stream/irc';
import { parseBlockList } from '../stream/names';
import type { StreamSession } from '../stream/session';
import { ensureStyle, el, make, makeButton, setAttr, setText } from './dom';
import { createSwitch } from './settings';

const STYLE_ID = 'sv-stream-style';
const CSS = `
.sv-stream { display: flex; flex-direction: column; gap: 6px; padding: 6px; background: var(--surface-alt); }
.sv-stream__panel { display: flex; flex-direction: column; gap: 6px; }
.sv-stream__panel[hidden] { display: none; }
.sv-stream__field { display: flex; flex-direction: column; gap: 2px; }
.sv-stream__field > span { font: 500 16px/1 var(--font-pixel); }
.sv-stream__field input { box-sizing: border-box; height: 28px; padding: 0 6px; border: 2px solid var(--outline); background: var(--surface);
  color: var(--on-surface); font: 400 13px/1 var(--font-body); }
.sv-stream__field input:focus-visible { outline: 2px solid var(--primary); outline-offset: 1px; }
.sv-stream__status { margin: 0; padding: 2px 6px; font: 700 12px/1.3 var(--font-body); border-left: 4px solid transparent; }
.sv-stream__status.is-ok { border-left-color: var(--primary); }
.sv-stream__status.is-warn { border-left-color: var(--warning); }
.sv-stream__cap { display: flex; align-items: center; gap: 6px; }
.sv-stream__cap > span:first-child { flex: 1; font: 500 16px/1 var(--font-pixel); }
.sv-stream__step { width: 28px; height: 28px; padding: 0; border: 2px solid var(--outline); background: var(--surface); color: var(--on-surface);
  font: 500 16px/1 var(--font-pixel); cursor: pointer; }
.sv-stream__step:disabled { opacity: 0.45; cursor: default; }
.sv-stream__count { min-width: 2ch; text-align: center; font: 700 13px/1 var(--font-body); font-variant-numeric: tabular-nums; }
.sv-stream__buttons { display: flex; flex-wrap: wrap; gap: 4px; }
`;

type Tone = 'ok' | 'warn' | '';

function toneOf(status: ChatStatus): Tone {
  if (status.kind === 'connected') return 'ok';
  if (status.kind === 'not-found' || status.kind === 'reconnecting') return 'warn';
  return status.kind === 'invalid' && status.input.trim() !== '' ? 'warn' : '';
}

/** A labelled text field; its value is written only while it has no focus, so typing is never overwritten. */
function field(doc: Document, label: string, max: number, placeholder: string, hint?: string) {
  const wrap = make(doc, 'label', 'sv-stream__field');
  const input = el(doc, 'input', {
    attrs: { type: 'text', maxlength: String(max), placeholder, autocapitalize: 'off', autocomplete: 'off', spellcheck: 'false' },
  });
  wrap.append(make(doc, 'span', '', label), input);
  if (hint) wrap.append(make(doc, 'small', 'sv-set__note', hint));
  const show = (value: string) => {
    if (doc.activeElement !== input && input.value !== value) input.value = value;
  };
  return { wrap, input, show };
}

export function streamSettingsSection(session: StreamSession, doc: Document = document): HTMLElement {
  ensureStyle(doc, STYLE_ID, CSS);
  const root = make(doc, 'section', 'sv-stream');
  const toggle = createSwitch(doc, translate('streamSettings.title'));
  toggle.addEventListener('click', () => session.setEnabled(!session.prefs.enabled));
  const panel = make(doc, 'div', 'sv-stream__panel');
  root.append(toggle, make(doc, 'p', 'sv-set__note', translate('streamSettings.blurb')), panel);

  const channel = field(doc, translate('streamSettings.channel'), 80, translate('streamSettings.channelPlaceholder'));
  channel.input.addEventListener('change', () => session.setChannel(channel.input.value));
  channel.input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') session.setChannel(channel.input.value);
  });
  const status = el(doc, 'p', { className: 'sv-stream__status', attrs: { role: 'status', 'aria-live': 'polite' } });

  const cap = make(doc, 'div', 'sv-stream__cap');
  const fewer = el(doc, 'button', { className: 'sv-stream__step', text: '−', attrs: { type: 'button' } });
  const more = el(doc, 'button', { className: 'sv-stream__step', text: '+', attrs: { type: 'button' } });
  fewer.setAttribute('aria-label', translate('streamSettings.fewer'));
  more.setAttribute('aria-label', translate('streamSettings.more'));
  const count = make(doc, 'span', 'sv-stream__count');
  fewer.addEventListener('click', () => session.setCap(session.prefs.cap - 1));
  more.addEventListener('click', () => session.setCap(session.prefs.cap + 1));
  cap.append(make(doc, 'span', '', translate('streamSettings.cap')), fewer, count, more);

  const hint = translate('streamSettings.listHint');
  const words = field(doc, translate('streamSettings.blockedWords'), 2000, translate('streamSettings.wordsPlaceholder'), hint);
  const users = field(doc, translate('streamSettings.blockedUsers'), 2000, translate('streamSettings.usersPlaceholder'), hint);
  words.input.addEventListener('change', () =>
    session.setBlocked({ words: parseBlockList(words.input.value), users: session.prefs.blockedUsers }),
  );
  users.input.addEventListener('change', () =>
    session.setBlocked({ words: session.prefs.blockedWords, users: parseBlockList(users.input.value) }),
  );

  const test = makeButton(doc, 'sv-set__btn', translate('streamSettings.test'));
  const home = makeButton(doc, 'sv-set__btn', translate('streamSettings.home'));
  test.addEventListener('click', () => session.testVisit());
  home.addEventListener('click', () => session.sendHome());
  const buttons = make(doc, 'div', 'sv-stream__buttons');
  buttons.append(test, home);

  const commands = make(doc, 'p', 'sv-set__note', translate('streamSettings.commands', { commands: joinPhrases(COMMAND_LIST) }));
  const counts = make(doc, 'p', 'sv-set__note sv-stream__counts');
  panel.append(channel.wrap, status, cap, words.wrap, users.wrap, buttons, commands, counts);

  const render = () => {
    const prefs = session.prefs;
    setAttr(toggle, 'aria-checked', String(prefs.enabled));
    panel.hidden = !prefs.enabled;
    channel.show(prefs.channel);
    setText(status, chatStatusText(session.status));
    const tone = toneOf(session.status);
    status.classList.toggle('is-ok', tone === 'ok');
    status.classList.toggle('is-warn', tone === 'warn');
    setText(count, String(prefs.cap));
    fewer.disabled = prefs.cap <= CAP_MIN;
    more.disabled = prefs.cap >= CAP_MAX;
    words.show(prefs.blockedWords.join(', '));
    users.show(prefs.blockedUsers.join(', '));
    const here = session.guests.length;
    home.disabled = here === 0 && session.waiting === 0;
    const parts = [translate('streamSettings.today', { n: session.guestsToday })];
    if (here > 0) parts.push(translate('streamSettings.hereNow', { n: here }));
    if (session.waiting > 0) parts.push(translate('streamSettings.waiting', { n: session.waiting }));
    setText(counts, joinPhrases(parts));
  };

  // Listens while in the page; once shown and then taken out, it lets go of the session.
  let shown = false;
  const unsubscribe = session.subscribe(() => {
    if (root.isConnected) shown = true;
    else if (shown) {
      unsubscribe();
      return;
    }
    render();
  });
  render();
  return root;
}
