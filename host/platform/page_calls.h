// What the host decides about its pages, whatever web view carries the
// bytes: which pages may call it and where they may go, how a posted call is
// decoded and answered, and which events each page listens to. The shell
// only moves texts between its web view and PageCalls.
//
// The page posts each call as the JSON text {command, args}; every call is
// answered exactly once with the JSON text {ok: true, value} or
// {ok: false, error}.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/shell.h"

namespace sorvane {

// The app's own pages: the scheme the shell serves them under, and their origin.
inline constexpr char kPageScheme[] = "sorvane";
inline constexpr std::string_view kPageOrigin = "sorvane://localhost";

// The most one posted call may carry: twice the largest café a café code
// holds (4 MiB of JSON), and a picture of 6 MiB as base64. It is the most a
// stored file may hold, so no save a call brings is one the store could not
// read back. Calls are parsed at some 15 MB a second (a long one on the
// worker, not the main thread), and anything longer is refused unread: a
// 100 MB call once held the window, tray and ticks for 30 s.
inline constexpr size_t kMaxCallBytes = kMaxFileBytes;
// The refusal of a call of at least `length` bytes, more than kMaxCallBytes.
// Shells that can learn a call's length before copying it (a text of n
// UTF-16 units has at least n UTF-8 bytes) refuse it with this unread.
std::string oversized_call_text(size_t length);

// A document of the app's own origin.
bool is_own_page(std::string_view uri);
// Where the page may go: its own origin, blobs it made itself (downloads of
// pictures and café codes) and the inline documents of frames. Everything
// else (https, file, data, about:blank) is refused.
bool navigation_allowed(std::string_view uri);

// Serialises a value for a page; invalid UTF-8 in texts is replaced rather
// than failing the answer.
std::string json_text(const Json& value);
// The JSON text of one answer.
std::string encode_answer(const Result<Json>& answer);

// Event names: letters, digits, '-', '/', ':' and '_', for listening and emitting alike.
bool valid_event_name(std::string_view name);
// The refusal of a name valid_event_name turns down.
inline constexpr std::string_view kEventNameRule =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Page-side shell commands are named "shell.<plugin>.<command>"; the calls
// answer the two event commands themselves, once the grant allows them.
inline constexpr std::string_view kListenCommand = "shell.event.listen";
inline constexpr std::string_view kUnlistenCommand = "shell.event.unlisten";
bool is_plugin_command(std::string_view command);
// Whether a page of window_label (served locally or not) may use a shell
// command; the refusal text names the command.
using ShellGrant = std::function<Status(std::string_view command, std::string_view window_label, bool local_origin)>;

// Takes the JSON text of the answer to one call; called once, from any thread.
using AnswerSink = std::function<void(std::string answer_text)>;

// A resolver that answers through sink at most once. When the last copy goes
// without having answered (a handler dropped the call), the page still gets
// "the command ended without an answer" instead of waiting forever.
Resolver answer_once(AnswerSink sink);

// A call this long is decoded off the main thread: a save of several MB
// once held the main loop for over a second while it was parsed and written.
inline constexpr size_t kDecodeOffMainBytes = size_t{64} * 1024;

// Where calls run besides the main thread. Without a worker every call is
// decoded and run on the main thread.
struct CallLanes {
  using Post = std::function<void(std::function<void()>)>;
  // Runs tasks on one worker thread, one after the other, in order.
  Post worker;
  // Runs a task on the main thread, later.
  Post main;
  // The host commands that run on the worker (the save files'): they must
  // not need the main thread.
  std::function<bool(std::string_view command)> off_main;
};

class PageCalls {
 public:
  using Invoke = std::function<bool(std::string_view command, const Json& args, Resolver resolve)>;

  // invoke is the host's command handler (false: not a host command); grant
  // decides the shell commands.
  PageCalls(std::string window_label, Invoke invoke, ShellGrant grant, CallLanes lanes = {});

  // One call posted by the document at page_uri; message is the posted text,
  // or none when the page posted something other than a string. Main thread.
  // A call of kDecodeOffMainBytes or more is decoded on the worker, the rest
  // here. Each runs where its command belongs, after every call the page
  // sent before it to the same place: a long call still being decoded holds
  // back the shorter main-thread calls sent after it.
  void handle(std::string_view page_uri, std::optional<std::string> message, AnswerSink answer);
  // A new document took the view: the old one's subscriptions are gone.
  void page_changed() { listened_.clear(); }
  // Whether the current document listens to event. Main thread.
  bool listening(std::string_view event) const { return listened_.find(event) != listened_.end(); }
  // How many listens pages have made since start. Any thread.
  uint64_t listens() const { return listens_.load(); }

 private:
  struct Decoded {
    std::string command;
    Json args;
  };
  static Result<Decoded> decode(std::string_view message);
  // A call bound for the main thread, in the order the page sent it; one of
  // kDecodeOffMainBytes or more is not ready until the worker has decoded it.
  struct MainSlot {
    std::optional<Decoded> call;  // none: it ran on the worker, or failed to decode
    Resolver resolve;
    bool ready = false;
  };
  // Fills the slot at place with what the worker decoded and runs every
  // ready call at the front. Main thread.
  void fill_main_slot(uint64_t place, std::optional<Decoded> call);
  void run(const Decoded& call, const Resolver& resolve);
  void subscription(std::string_view command, const Json& args, const Resolver& resolve);
  bool runs_off_main(std::string_view command) const {
    return lanes_.worker && lanes_.off_main && !is_plugin_command(command) && lanes_.off_main(command);
  }

  std::string window_label_;
  Invoke invoke_;
  ShellGrant grant_;
  CallLanes lanes_;
  std::map<std::string, int, std::less<>> listened_;  // event → subscriptions
  // The main thread's calls held back behind one still being decoded, and
  // the place of the first of them among all that ever queued.
  std::deque<MainSlot> main_queue_;
  uint64_t main_first_ = 0;
  std::atomic<uint64_t> listens_{0};
};

}  // namespace sorvane
