#include "platform/page_calls.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>

#include "platform/json_describe.h"
#include "platform/json_limits.h"
#include "platform/page_json.h"

namespace sorvane {
namespace {

constexpr std::string_view kOwnPrefix = "sorvane://localhost/";
constexpr std::string_view kOwnBlobPrefix = "blob:sorvane://localhost/";

// The one answer of a call, shared by every copy of its resolver.
struct Answer {
  AnswerSink sink;
  std::atomic<bool> answered{false};

  explicit Answer(AnswerSink s) : sink(std::move(s)) {}
  ~Answer() {
    if (!answered.load()) sink(encode_answer(Result<Json>(fail("the command ended without an answer"))));
  }
  void give(const Result<Json>& answer) {
    if (!answered.exchange(true)) sink(encode_answer(answer));
  }
};

}  // namespace

bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
  }
  return true;
}

bool is_plugin_command(std::string_view command) { return command.starts_with("shell."); }

bool is_own_page(std::string_view uri) { return uri.starts_with(kOwnPrefix); }

bool navigation_allowed(std::string_view uri) {
  return is_own_page(uri) || uri.starts_with(kOwnBlobPrefix) || uri == "about:srcdoc";
}

std::string json_text(const Json& value) { return page_json_text(value); }

std::string oversized_call_text(size_t length) {
  return "malformed call: at least " + std::to_string(length) + " bytes, more than the " +
         std::to_string(kMaxCallBytes) + " a call may carry";
}

std::string encode_answer(const Result<Json>& answer) {
  // Spliced as text: the value may be ready-made JSON.
  if (answer.ok()) return "{\"ok\":true,\"value\":" + json_text(*answer) + "}";
  return json_text(Json{{"ok", false}, {"error", answer.error()}});
}

Resolver answer_once(AnswerSink sink) {
  auto answer = std::make_shared<Answer>(std::move(sink));
  return [answer](Result<Json> result) { answer->give(result); };
}

PageCalls::PageCalls(std::string window_label, Invoke invoke, ShellGrant grant, CallLanes lanes)
    : window_label_(std::move(window_label)),
      invoke_(std::move(invoke)),
      grant_(std::move(grant)),
      lanes_(std::move(lanes)) {}

void PageCalls::handle(std::string_view page_uri, std::optional<std::string> message, AnswerSink answer) {
  Resolver resolve = answer_once(std::move(answer));
  if (!is_own_page(page_uri)) {
    resolve(fail("calls to the host are accepted only from the app's own pages"));
    return;
  }
  if (message && message->size() > kMaxCallBytes) {
    resolve(fail(oversized_call_text(message->size())));
    return;
  }
  if (!message) {
    resolve(fail("malformed call"));
    return;
  }
  if (lanes_.worker && message->size() >= kDecodeOffMainBytes) {
    lanes_.worker([this, text = std::move(*message), resolve] {
      auto call = decode(text);
      if (!call) return resolve(fail(call.error()));
      dispatch(std::move(*call), resolve, /*on_worker=*/true);
    });
    return;
  }
  auto call = decode(*message);
  if (!call) return resolve(fail(call.error()));
  dispatch(std::move(*call), resolve, /*on_worker=*/false);
}

Result<PageCalls::Decoded> PageCalls::decode(std::string_view message) {
  auto parsed = parse_json_bounded(message);
  if (!parsed && parsed.error() == too_deep_text()) return fail("malformed call: " + parsed.error());
  const Json* call = parsed ? &*parsed : nullptr;
  if (!call || !call->is_object() || !call->contains("command") || !(*call)["command"].is_string()) {
    return fail("malformed call");
  }
  Json args = call->contains("args") ? std::move((*parsed)["args"]) : Json::object();
  return Decoded{(*call)["command"].get<std::string>(), std::move(args)};
}

void PageCalls::dispatch(Decoded call, Resolver resolve, bool on_worker) {
  bool off_main = runs_off_main(call.command);
  if (off_main == on_worker) return run(call, resolve);
  // Moved, not copied: the arguments may be megabytes.
  auto moved = std::make_shared<Decoded>(std::move(call));
  (off_main ? lanes_.worker : lanes_.main)([this, moved, resolve] { run(*moved, resolve); });
}

void PageCalls::run(const Decoded& call, const Resolver& resolve) {
  if (is_plugin_command(call.command)) {
    subscription(call.command, call.args, resolve);
    return;
  }
  bool taken = false;
  try {
    taken = invoke_ && invoke_(call.command, call.args, resolve);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[sorvane] command %s failed: %s\n", named_text(call.command).c_str(), e.what());
    resolve(fail(e.what()));
    return;
  }
  // A name is echoed only in part: a page once sent one of 100 KB.
  if (!taken) resolve(fail("Command " + named_text(call.command) + " not found"));
}

// The shell's own event listen and unlisten commands, checked against the grant.
void PageCalls::subscription(std::string_view command, const Json& args, const Resolver& resolve) {
  if (auto allowed = grant_(command, window_label_, true); !allowed) {
    resolve(fail(allowed.error()));
    return;
  }
  std::string event = args.is_object() && args.contains("event") && args["event"].is_string()
                          ? args["event"].get<std::string>()
                          : std::string();
  if (!valid_event_name(event)) {
    resolve(fail(std::string(kEventNameRule)));
    return;
  }
  if (command == kListenCommand) {
    ++listened_[event];
  } else if (auto it = listened_.find(event); it != listened_.end() && --it->second <= 0) {
    listened_.erase(it);
  }
  resolve(Json(nullptr));
}

}  // namespace sorvane
