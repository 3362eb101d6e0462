/*
 * Builds the JavaScript the host runs in its page. The bridge script has to run first: it defines
 * the globals that the event and hide scripts look up, and both do without them where it returned
 * early. A call goes out through invoke as JSON text and comes back as a reply that is unwrapped
 * into a value or thrown as an error. Events go the other way: listen stores a handler under an id
 * and tells the host, and event_script later produces the call that runs the handlers stored for
 * that event name. Hiding fakes a hidden document and waits for the registered answers; showing
 * removes the fake.
 */
#include "platform/linux/page_bridge.h"

#include <string>

#include "platform/page_calls.h"

namespace sorvane {
namespace {

// Strings are made well-formed before they leave the page: a lone surrogate
// (a half of an emoji cut by a text limit) has no UTF-8 form, and the host
// would refuse every later save that carries it.
constexpr std::string_view kBridge = R"JS((() => {
  'use strict';
  if (window.top !== window || location.protocol !== 'sorvane:' || location.host !== 'localhost') return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.sorvane;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const wellFormed = typeof String.prototype.toWellFormed === 'function'
    ? (s) => s.toWellFormed()
    : (s) => s.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
  function replacer(key, value) {
    if (typeof value === 'string') return wellFormed(value);
    if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
      const keys = Object.keys(value);
      if (keys.some((k) => wellFormed(k) !== k)) {
        const copy = {};
        for (const k of keys) copy[wellFormed(k)] = value[k];
        return copy;
      }
    }
    return value;
  }
  // The host refuses a call longer than it takes; refused here, it is neither
  // written out in full nor sent. Each UTF-16 unit is at least one byte.
  const tooLong = (length) => `malformed call: at least ${length} bytes, more than the ${MAX_CALL_BYTES} a call may carry`;
  function invoke(command, args) {
    let message;
    let counted = 0;
    const measured = (key, value) => {
      if (typeof value === 'string') counted += value.length;
      if (counted > MAX_CALL_BYTES) throw tooLong(counted);
      return replacer(key, value);
    };
    try {
      message = JSON.stringify({ command: String(command), args: args === undefined ? {} : args }, measured);
    } catch (error) {
      return Promise.reject(String(error));
    }
    if (message.length > MAX_CALL_BYTES) return Promise.reject(tooLong(message.length));
    return post(message).then((reply) => {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }
  const listeners = new Map();
  let nextId = 1;
  async function listen(event, handler) {
    if (typeof handler !== 'function') throw 'listen needs a handler function';
    const id = nextId++;
    listeners.set(id, { event: String(event), handler });
    try {
      await invoke('shell.event.listen', { event: String(event), handler: id });
    } catch (error) {
      listeners.delete(id);
      throw error;
    }
    return () => {
      if (listeners.delete(id)) invoke('shell.event.unlisten', { event: String(event), eventId: id }).catch(() => {});
    };
  }
  function deliver(event, payload) {
    for (const entry of [...listeners.values()]) {
      if (entry.event !== event) continue;
      try {
        entry.handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }
  // What the page answers when the host hides it: each settles once every
  // save the page sent is answered. None registered: the page says nothing.
  const hideAnswers = new Set();
  function answerHide(lastSave) {
    if (typeof lastSave !== 'function') throw 'answerHide needs a function';
    const entry = { lastSave };
    hideAnswers.add(entry);
    return () => hideAnswers.delete(entry);
  }
  async function hidden() {
    if (hideAnswers.size === 0) return 'silent';
    await Promise.allSettled([...hideAnswers].map(async (entry) => entry.lastSave()));
    return 'written';
  }
  const fixed = { enumerable: false, configurable: false, writable: false };
  Object.defineProperty(window, '__SORVANE_SHELL__', { ...fixed, value: Object.freeze({ invoke, listen, answerHide }) });
  Object.defineProperty(window, '__SORVANE_SHELL_DELIVER__', { ...fixed, value: deliver });
  Object.defineProperty(window, '__SORVANE_SHELL_HIDDEN__', { ...fixed, value: hidden });
})();
)JS";

// A function body: the host awaits what it returns.
constexpr std::string_view kHide = R"JS(
  const doc = document;
  try {
    Object.defineProperty(doc, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(doc, 'hidden', { configurable: true, get: () => true });
  } catch (error) {}
  doc.dispatchEvent(new Event('visibilitychange'));
  window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
  const hidden = window.__SORVANE_SHELL_HIDDEN__;
  return typeof hidden === 'function' ? hidden() : 'silent';
)JS";

// The hide script put its own properties on the document, in front of the browser's inherited
// ones. Deleting them uncovers the real values, which works only because they were defined as
// configurable. The deletes come before the event, so a handler that reads visibilityState no
// longer sees the forced 'hidden'. With no hide before it, the deletes do nothing and the event is
// still sent.
constexpr std::string_view kShow = R"JS((() => {
  const doc = document;
  delete doc.visibilityState;
  delete doc.hidden;
  doc.dispatchEvent(new Event('visibilitychange'));
})();
)JS";

}  // namespace

// The text is put together on the first call and kept in a static, so the returned view stays
// valid for later callers.
std::string_view bridge_script() {
  static const std::string script = [] {
    std::string text(kBridge);
    constexpr std::string_view kMark = "MAX_CALL_BYTES";
    // Writes the host's own limit into the script, so page and host compare against the same
    // number. With a limit of 1000, "counted > MAX_CALL_BYTES" would become "counted > 1000". Each
    // search starts again from the beginning; the loop ends because the digits put in never
    // contain the mark.
    for (size_t at; (at = text.find(kMark)) != std::string::npos;) {
      text.replace(at, kMark.size(), std::to_string(kMaxCallBytes));
    }
    return text;
  }();
  return script;
}
// Has a return at its top level, so it must be run as a function body; evaluated as a plain script
// it would be a syntax error. The show script wraps itself in a function and has no such need.
std::string_view hide_script() { return kHide; }
std::string_view show_script() { return kShow; }

// Name and payload are written as JSON, so quotes in them stay inside their literals: event
// "saved" with payload {"n":1} passes "saved" and {"n":1} as the two arguments. The name must
// equal the one given to listen exactly. The && makes the script do nothing, rather than throw, in
// a page where the bridge did not install itself.
std::string event_script(std::string_view event, const Json& payload) {
  return "window.__SORVANE_SHELL_DELIVER__&&window.__SORVANE_SHELL_DELIVER__(" + json_text(Json(std::string(event))) +
         "," + json_text(payload) + ");";
}

}  // namespace sorvane
