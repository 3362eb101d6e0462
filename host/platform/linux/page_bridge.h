// The scripts the shell runs in its pages: the page-side interface injected
// before any of the page's modules, event delivery and the hide path.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell.h"

namespace sorvane {

// Name of the script message handler the page posts its calls to.
inline constexpr char kBridgeHandler[] = "sorvane";

// Defines window.__SORVANE_SHELL__ {invoke, listen, answerHide} in the top
// frame of our own origin. Calls travel as JSON text {command, args} and
// come back as {ok: true, value} or {ok: false, error}. answerHide(fn)
// registers what the page answers its hide with: fn's promise settles once
// every save the page sent is answered.
std::string_view bridge_script();
// Delivers one event to the page's listeners.
std::string event_script(std::string_view event, const Json& payload);
// The body of a function that runs the page's "visibilitychange" (now
// hidden) and "pagehide" handlers, then answers, once the page's answers
// have settled, kHideWrittenAnswer; or something else when the page
// registered none.
std::string_view hide_script();
inline constexpr char kHideWrittenAnswer[] = "written";
// Undoes hide_script: the page is visible again, and told so.
std::string_view show_script();

}  // namespace sorvane
