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

// Reads a call's text only as far as its first key: the page writes
// {"command": ..., "args": ...} in that order, so the command's name comes
// first and a long call's lane is known without reading its arguments.
class LeadingCommand : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::string> command;

  bool start_object(std::size_t) override { return ++depth_ == 1; }
  bool key(string_t& name) override { return depth_ == 1 && name == "command"; }
  bool string(string_t& value) override {
    if (depth_ == 1) command = std::move(value);
    return false;  // read far enough either way
  }
  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool end_object() override { return false; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  int depth_ = 0;
};

std::optional<std::string> leading_command(std::string_view message) {
  LeadingCommand head;
  Json::sax_parse(message.begin(), message.end(), &head, nlohmann::detail::input_format_t::json, /*strict=*/false);
  return std::move(head.command);
}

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
  return [answer](const Result<Json>& result) { answer->give(result); };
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
    // A long call for the worker keeps its place there; one for the main
    // thread keeps its place among the main thread's calls while it is
    // decoded, so a shorter call sent after it does not run first.
    auto head = leading_command(*message);
    if (head && runs_off_main(*head)) {
      lanes_.worker([this, expected = std::move(*head), text = std::move(*message), resolve] {
        auto call = decode(text);
        if (!call) return resolve(fail(call.error()));
        // A second "command" later in the text would move the call to another lane.
        if (call->command != expected) return resolve(fail("malformed call"));
        run(*call, resolve);
      });
      return;
    }
    uint64_t place = main_first_ + main_queue_.size();
    main_queue_.push_back(MainSlot{std::nullopt, resolve, false});
    lanes_.worker([this, place, text = std::move(*message), resolve] {
      auto call = decode(text);
      std::optional<Decoded> for_main;
      if (!call) {
        resolve(fail(call.error()));
      } else if (runs_off_main(call->command)) {
        run(*call, resolve);  // its name was not first: still in its place on the worker
      } else {
        for_main = std::move(*call);
      }
      // Moved, not copied: the arguments may be megabytes.
      auto moved = std::make_shared<std::optional<Decoded>>(std::move(for_main));
      lanes_.main([this, place, moved] { fill_main_slot(place, std::move(*moved)); });
    });
    return;
  }
  auto call = decode(*message);
  if (!call) return resolve(fail(call.error()));
  if (runs_off_main(call->command)) {
    auto moved = std::make_shared<Decoded>(std::move(*call));
    lanes_.worker([this, moved, resolve] { run(*moved, resolve); });
    return;
  }
  if (main_queue_.empty()) return run(*call, resolve);
  main_queue_.push_back(MainSlot{std::move(*call), resolve, true});
}

void PageCalls::fill_main_slot(uint64_t place, std::optional<Decoded> call) {
  MainSlot& slot = main_queue_[place - main_first_];
  slot.call = std::move(call);
  slot.ready = true;
  while (!main_queue_.empty() && main_queue_.front().ready) {
    MainSlot next = std::move(main_queue_.front());
    main_queue_.pop_front();
    ++main_first_;
    if (next.call) run(*next.call, next.resolve);
  }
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
    listens_.fetch_add(1);
  } else if (auto it = listened_.find(event); it != listened_.end() && --it->second <= 0) {
    listened_.erase(it);
  }
  resolve(Json(nullptr));
}

}  // namespace sorvane
