// The strip's web view: the page scheme, what the page may do, and the bytes
// of its calls and events. What the calls mean is PageCalls' business.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/linux_shell_impl.h"
#include "platform/linux/option_popup.h"
#include "platform/linux/page_bridge.h"
#include "platform/linux/web_view_mode.h"
#include "platform/linux/xdg_paths.h"

namespace sorvane {
namespace {

constexpr double kPageMemoryCheckSeconds = 120;

// Holds the WebKit objects of one call until its answer is back; they are
// touched and released only on the main thread.
struct CallReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;  // the answer is made in the context the call came from

  CallReply(WebKitScriptMessageReply* r, JSCContext* context)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(context))) {}
  ~CallReply() {
    WebKitScriptMessageReply* r = reply;
    JSCContext* context = js;
    post_to_main([r, context] {
      webkit_script_message_reply_unref(r);
      g_object_unref(context);
    });
  }
  void give(const std::string& text) const {
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

const char* view_uri(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? uri : "";
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = impl_of(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<AssetResponse> asset;
  if (uri != nullptr && is_own_page(uri) && path != nullptr) asset = serve_asset(impl->context, path);
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GBytes* bytes = g_bytes_new(asset->body.data(), asset->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->body.size()));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : asset->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || !navigation_allowed(uri)) {
      std::fprintf(stderr, "[sorvane] navigation refused: %s\n", uri ? uri : "");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

GtkWidget* on_create_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;  // a game strip, not a browser
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) impl_of(data)->page_calls->page_changed();
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* impl = impl_of(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "ended by the host"
                                                                       : "crash";
  std::fprintf(stderr, "[sorvane] the page's process ended (%s)\n", why);
  // A few reloads bring the café back; a page that keeps dying stays down.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && ++impl->crashes <= 3) webkit_web_view_reload(view);
}

// The length of a page's text in UTF-16 units, asked of the page's own engine
// without copying the text.
size_t string_length(JSCValue* text) {
  JSCValue* measure = jsc_context_evaluate(jsc_value_get_context(text), "(s) => s.length", -1);
  JSCValue* length = jsc_value_function_call(measure, JSC_TYPE_VALUE, text, G_TYPE_NONE);
  double units = jsc_value_is_number(length) ? jsc_value_to_double(length) : 0;
  g_object_unref(length);
  g_object_unref(measure);
  return static_cast<size_t>(units);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* raw_reply,
                           gpointer data) {
  auto* impl = impl_of(data);
  auto reply = std::make_shared<CallReply>(raw_reply, jsc_value_get_context(value));
  AnswerSink answer = [reply](std::string text) {
    post_to_main([reply, text = std::move(text)] { reply->give(text); });
  };
  std::optional<std::string> message;
  if (jsc_value_is_string(value)) {
    // Copying a text out of the page costs the main thread its whole length:
    // one longer than a call may carry is refused by its length alone.
    if (size_t length = string_length(value); length > kMaxCallBytes) {
      answer(encode_answer(Result<Json>(fail(oversized_call_text(length)))));
      return TRUE;
    }
    char* raw = jsc_value_to_string(value);
    message = raw ? raw : "";
    g_free(raw);
  }
  impl->page_calls->handle(view_uri(impl->view), std::move(message), std::move(answer));
  return TRUE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) { return impl_of(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* impl = impl_of(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, impl->context.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), impl);
}

WebKitWebContext* make_web_context(LinuxShell::Impl* impl) {
  WebKitWebsiteDataManager* data_manager = nullptr;
  if (auto dir = xdg_data_dir(impl->context.identifier); dir) {
    // Web storage and IndexedDB live beside the save files and survive
    // restarts. The folder is made private before WebKit makes it (0755)
    // and fills it with files anyone could read: what is stored under a
    // 0700 folder is the user's alone, whatever WebKit's own modes.
    if (auto made = make_private_dir(*dir); !made) {
      std::fprintf(stderr, "[sorvane] data folder: %s\n", made.error().c_str());
    }
    std::string base = *dir + "/webview";
    std::string cache = *dir + "/webview-cache";
    data_manager = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                                   cache.c_str(), nullptr);
  } else {
    data_manager = webkit_website_data_manager_new_ephemeral();
  }
  // WebKit measures the page's memory by reading /proc/self/smaps, about 17 ms
  // for this page, by default every 30 s: a twentieth of a per cent of a core,
  // a good part of what a café at rest costs. The page's memory stays flat, so
  // a look every two minutes is enough.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kPageMemoryCheckSeconds);
  auto* web_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                      "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data_manager);
  webkit_web_context_register_uri_scheme(web_context, kPageScheme, on_scheme_request, impl, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  if (impl->options.automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), impl);
  }
  return web_context;
}

// Without a GPU the page's WebGL is a software rasteriser, which WebKit masks
// from the page; this tells the stage so it can draw on Canvas 2D instead.
// SORVANE_STAGE_RENDERER (webgl, canvas) names the back end outright.
std::string graphics_script(bool software) {
  Json info = Json::object();
  info["softwareGl"] = software;
  const char* renderer = std::getenv("SORVANE_STAGE_RENDERER");
  if (renderer != nullptr && (std::strcmp(renderer, "webgl") == 0 || std::strcmp(renderer, "canvas") == 0)) {
    info["renderer"] = renderer;
  }
  return "window.__SORVANE_GRAPHICS__=" + info.dump() + ";";
}

// A compositor shows the clear parts of a transparent window; without one
// they are cut away.
Compositing compositing_mode(bool software, bool transparent) {
  bool shows_through = transparent && gdk_screen_is_composited(gdk_screen_get_default());
  return choose_compositing(std::getenv("SORVANE_COMPOSITING"), software, shows_through);
}

WebKitUserContentManager* make_content_manager(LinuxShell::Impl* impl, bool software) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string own_pages = std::string(kPageOrigin) + "/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  std::string bridge(bridge_script());
  WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  std::string graphics = graphics_script(software);
  script = webkit_user_script_new(graphics.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kBridgeHandler).c_str(),
                   G_CALLBACK(on_script_message), impl);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, nullptr);
  return content;
}

void evaluate(WebKitWebView* view, std::string_view script) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Runs done on the main thread once the page has run script, or failed to:
// every call the page posted before the script ended has reached the host.
void evaluate_then(WebKitWebView* view, std::string_view script, std::function<void()> done) {
  auto finished = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::function<void()>> then(static_cast<std::function<void()>*>(data));
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
    if (value != nullptr) g_object_unref(value);
    guarded("page script", *then);
  };
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, finished, new std::function<void()>(std::move(done)));
}

// What the page said once its hide path ran: a failed script (a web
// process gone) or any other answer is no word.
PageHide hide_answer(JSCValue* value) {
  if (value == nullptr || !jsc_value_is_string(value)) return PageHide::kNoWord;
  char* text = jsc_value_to_string(value);
  bool written = std::string_view(text) == kHideWrittenAnswer;
  g_free(text);
  return written ? PageHide::kLastSaveWritten : PageHide::kNoWord;
}

// Runs the page's hide path and, on the main thread, done with its answer
// once the promise it returned has settled, or the script failed.
void run_hide(WebKitWebView* view, std::function<void(PageHide)> done) {
  auto finished = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::function<void(PageHide)>> then(static_cast<std::function<void(PageHide)>*>(data));
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
    PageHide answer = hide_answer(value);
    if (value != nullptr) g_object_unref(value);
    guarded("page hide", [&] { (*then)(answer); });
  };
  std::string_view body = hide_script();
  webkit_web_view_call_async_javascript_function(view, body.data(), static_cast<gssize>(body.size()), nullptr, nullptr,
                                                 nullptr, nullptr, finished,
                                                 new std::function<void(PageHide)>(std::move(done)));
}

}  // namespace

void LinuxShell::Impl::build_web_view() {
  web_context = make_web_context(this);
  bool software = software_gl(std::getenv("LIBGL_ALWAYS_SOFTWARE"), has_render_node());
  Compositing mode = compositing_mode(software, context.window.transparent);
  WebKitUserContentManager* content = make_content_manager(this, software);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.automation);
  // WebKit's own default composites; see web_view_mode.h for when the page paints directly.
  if (mode == Compositing::kDirect) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content,
                                      "settings", settings, "is-controlled-by-automation",
                                      options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (context.window.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create_view), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  draw_option_menus(view);
}

Status LinuxShell::emit(std::string_view event, const Json& payload) {
  std::string name(event);
  std::string script = event_script(event, payload);  // serialised here, off the main thread
  Impl* m = impl_.get();
  post_to_main([m, name, script] {
    if (m->view == nullptr || !m->page_calls->listening(name)) return;
    if (!is_own_page(view_uri(m->view))) return;
    evaluate(m->view, script);
  });
  return {};
}

Status LinuxShell::show_page() {
  Impl* m = impl_.get();
  post_to_main([m] {
    if (m->view == nullptr || !is_own_page(view_uri(m->view))) return;
    evaluate_then(m->view, show_script(), [] {});
  });
  return {};
}

uint64_t LinuxShell::page_listens() { return impl_->page_calls ? impl_->page_calls->listens() : 0; }

Status LinuxShell::hide_page(std::function<void(PageHide)> hidden) {
  Impl* m = impl_.get();
  post_to_main([m, hidden = std::move(hidden)]() mutable {
    // Queued behind the calls the page sent so far: when it runs on the
    // worker, every one of them bound there has run.
    auto after_calls = [m, hidden = std::move(hidden)](PageHide answer) mutable {
      m->call_worker.post([hidden = std::move(hidden), answer] { hidden(answer); });
    };
    if (m->view == nullptr || !is_own_page(view_uri(m->view))) return after_calls(PageHide::kNoWord);
    run_hide(m->view, std::move(after_calls));
  });
  return {};
}

}  // namespace sorvane
