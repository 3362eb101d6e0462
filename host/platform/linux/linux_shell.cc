#include "platform/linux/linux_shell.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libnotify/notify.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

// Xlib defines Status as a macro; ours is a type.
#undef Status

#include <pthread.h>
#include <spawn.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "platform/linux/page_bridge.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/x11_queries.h"
#include "platform/linux/xdg_paths.h"

namespace sorvane {
namespace {

constexpr char kScheme[] = "sorvane";
constexpr char kOrigin[] = "sorvane://localhost";

bool is_own_page(const char* uri) {
  return uri != nullptr && std::strncmp(uri, "sorvane://localhost/", std::strlen("sorvane://localhost/")) == 0;
}

// Where the page may go: its own origin, blobs it made itself (downloads of
// pictures and café codes) and the inline documents of frames. Everything
// else (https, file, data, about:blank) is refused.
bool navigation_allowed(const char* uri) {
  if (uri == nullptr) return false;
  if (is_own_page(uri)) return true;
  if (std::strncmp(uri, "blob:sorvane://localhost/", std::strlen("blob:sorvane://localhost/")) == 0) return true;
  return std::strcmp(uri, "about:srcdoc") == 0;
}

// Queues fn on the GTK main loop without waiting.
void post_to_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* f = static_cast<std::function<void()>*>(data);
        try {
          (*f)();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "[sorvane] main-thread task failed: %s\n", e.what());
        }
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

bool valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (!(g_ascii_isalnum(u) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
  }
  return true;
}

// Decodes one compiled-in icon picture.
Result<GdkPixbuf*> decode_icon(const IconImage& icon) {
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  if (loader != nullptr) {
    gdk_pixbuf_loader_write(loader, icon.png.data(), icon.png.size(), &error);
    // Closed even after a failed write, which it then reports no further.
    gdk_pixbuf_loader_close(loader, error == nullptr ? &error : nullptr);
  }
  std::string why = error != nullptr ? error->message : "";
  if (error != nullptr) g_error_free(error);
  GdkPixbuf* pixbuf = loader != nullptr && why.empty() ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  if (loader != nullptr) g_object_unref(loader);
  if (pixbuf == nullptr) {
    return fail("the " + std::to_string(icon.size) + " px picture does not decode" + (why.empty() ? "" : ": " + why));
  }
  return pixbuf;
}

// The window's icon list (window switchers and docks show it even though the
// strip has no taskbar button), also the default of any later window.
Status set_window_icons(GtkWindow* window, std::span<const IconImage> icons) {
  GList* list = nullptr;
  Status result;
  for (const IconImage& icon : icons) {
    auto pixbuf = decode_icon(icon);
    if (!pixbuf) {
      result = fail(pixbuf.error());
      break;
    }
    list = g_list_append(list, *pixbuf);
  }
  if (result) {
    gtk_window_set_icon_list(window, list);
    gtk_window_set_default_icon_list(list);
  }
  g_list_free_full(list, g_object_unref);
  return result;
}

// An indicator shows an icon by name from a theme folder, so the tray's
// picture is written once to a private folder: the runtime folder when there
// is one (cleared at logout), else the data folder.
constexpr char kTrayIconName[] = "sorvane-tray";

Result<std::string> write_tray_icon(const IconImage& icon, std::string_view identifier) {
  std::string base = xdg_runtime_dir();
  if (base.empty()) {
    auto data = xdg_data_dir(identifier);
    if (!data) return fail(data.error());
    base = *data;
  }
  std::string dir = base + "/sorvane-icons";
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return fail("cannot create " + dir + ": " + std::strerror(errno));
  std::string path = dir + "/" + kTrayIconName + ".png";
  GError* error = nullptr;
  if (!g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(icon.png.data()),
                           static_cast<gssize>(icon.png.size()), &error)) {
    std::string why = error != nullptr ? error->message : "cannot write " + path;
    if (error != nullptr) g_error_free(error);
    return fail(why);
  }
  return dir;
}

// Runs a host callback from a GTK signal: an exception ends that one piece
// of work with a line, never the process.
template <class F>
void guarded(const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[sorvane] %s failed: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "[sorvane] %s failed\n", what);
  }
}

// The quit signals. They stay blocked in every thread but one that only
// waits for them, and in every process started from a blocked thread: the
// page's WebKit processes must outlive a Ctrl-C or a logout's SIGTERM sent
// to the whole group, long enough for the page to write its last save.
sigset_t quit_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Runs fn on a short-lived thread that takes the quit signals, so a program
// it starts (the browser for a link) gets them as usual.
template <class F>
void with_quit_signals(F&& fn) {
  std::thread([&fn] {
    sigset_t set = quit_signals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    fn();
  }).join();
}

// The record clock_gettime fills, named through the function itself.
template <class F>
struct FilledBy;
template <class R, class Id, class T>
struct FilledBy<R (*)(Id, T*) noexcept> {
  using type = T;
};
using ClockReading = FilledBy<decltype(&clock_gettime)>::type;

int64_t clock_ms(clockid_t id) {
  ClockReading now{};
  clock_gettime(id, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// One page call waiting for its answer. The resolver may run on any thread;
// the WebKit objects are touched only on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;  // the answer is made in the context the call came from
  std::atomic<bool> answered{false};

  PendingReply(WebKitScriptMessageReply* r, JSCContext* context)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    WebKitScriptMessageReply* r = reply;
    JSCContext* context = js;
    bool done = answered.load();
    post_to_main([r, context, done] {
      if (!done) {
        // A handler dropped the call; the page must not wait forever.
        return_text(r, context, encode_answer(Result<Json>(fail("the command ended without an answer"))));
      }
      webkit_script_message_reply_unref(r);
      g_object_unref(context);
    });
  }

  static void return_text(WebKitScriptMessageReply* r, JSCContext* context, const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(r, value);
    g_object_unref(value);
  }
};

struct TrayEntry {
  std::string id;
  TrayItem::Kind kind;
  GtkWidget* widget;
  gulong handler;
};

struct LinuxShell::Impl {
  LinuxShell* self = nullptr;
  LinuxShellOptions options;
  std::thread::id main_thread;
  AppContext context;
  ShellHandlers handlers;
  std::unique_ptr<InstanceGuard> guard;
  guint knock_source = 0;

  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* web_context = nullptr;
  std::atomic<uint32_t> xid{0};
  int logical_width = 0;  // what the window was last sized to
  int logical_height = 0;
  std::optional<bool> ignoring_cursor;
  std::optional<std::pair<int, int>> last_position;
  int last_scale = 1;
  std::map<std::string, int> listened;  // event → subscriptions of the current page
  int crashes = 0;

  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  std::vector<TrayEntry> tray;
  bool notify_ready = false;

  bool on_main() const { return std::this_thread::get_id() == main_thread; }
  int scale() const { return window ? gtk_widget_get_scale_factor(window) : 1; }

  void handle_message(JSCValue* value, WebKitScriptMessageReply* raw_reply);
  GtkWidget* make_tray_widget(const TrayItem& item);
  TrayEntry* tray_entry(std::string_view id);
  Status build_window();
  void apply_size() {
    if (!context.window.resizable) {
      GdkGeometry hints{};
      hints.min_width = hints.max_width = logical_width;
      hints.min_height = hints.max_height = logical_height;
      gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints,
                                    static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    gtk_window_resize(GTK_WINDOW(window), logical_width, logical_height);
  }
};

namespace {

LinuxShell::Impl* impl_of(gpointer data) { return static_cast<LinuxShell::Impl*>(data); }

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = impl_of(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<AssetResponse> asset;
  if (is_own_page(uri) && path != nullptr) asset = serve_asset(impl->context, path);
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
    if (!navigation_allowed(uri)) {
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
  if (event == WEBKIT_LOAD_COMMITTED) impl_of(data)->listened.clear();
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* impl = impl_of(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? "ended by the host"
                                                                      : "crash";
  std::fprintf(stderr, "[sorvane] the page's process ended (%s)\n", why);
  // A few reloads bring the café back; a page that keeps dying stays down.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && ++impl->crashes <= 3) webkit_web_view_reload(view);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  impl_of(data)->handle_message(value, reply);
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

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* impl = impl_of(data);
  WindowEvent event{WindowEvent::Kind::kCloseRequested, {}, 1.0};
  if (impl->handlers.window_event) {
    guarded("window close", [&] { impl->handlers.window_event(impl->context.window.label, event); });
  } else {
    impl->self->exit(0);
  }
  return TRUE;  // the handler decides when the process ends
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* impl = impl_of(data);
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  if (impl->last_position != std::make_pair(x, y)) {
    impl->last_position = std::make_pair(x, y);
    if (impl->handlers.window_event) {
      int s = impl->scale();
      WindowEvent event{WindowEvent::Kind::kMoved, PointI{int64_t{x} * s, int64_t{y} * s}, 1.0};
      guarded("window move", [&] { impl->handlers.window_event(impl->context.window.label, event); });
    }
  }
  return FALSE;
}

void on_scale_changed(GObject*, gpointer /*property*/, gpointer data) {
  auto* impl = impl_of(data);
  int s = impl->scale();
  if (s == impl->last_scale) return;
  impl->last_scale = s;
  if (impl->handlers.window_event) {
    WindowEvent event{WindowEvent::Kind::kScaleChanged, {}, static_cast<double>(s)};
    guarded("scale change", [&] { impl->handlers.window_event(impl->context.window.label, event); });
  }
}

// Without a compositor the clear shows black; with one the strip floats.
gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

gboolean on_signal(gpointer data) {
  auto* impl = impl_of(data);
  if (impl->handlers.quit_requested) {
    guarded("quit", [&] { impl->handlers.quit_requested(); });
  } else {
    impl->self->exit(0);
  }
  return G_SOURCE_CONTINUE;
}

gboolean on_knock(gint, GIOCondition, gpointer data) {
  auto* impl = impl_of(data);
  if (impl->guard && impl->guard->take_knock() && impl->handlers.second_instance) {
    guarded("second launch", [&] { impl->handlers.second_instance(); });
  }
  return G_SOURCE_CONTINUE;
}

void on_tray_activate(GtkMenuItem* item, gpointer data) {
  auto* impl = impl_of(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "sorvane-id"));
  if (id != nullptr && impl->handlers.tray_event) guarded("tray item", [&] { impl->handlers.tray_event(id); });
}

bool server_reads_body_markup() {
  GList* caps = notify_get_server_caps();
  bool markup = g_list_find_custom(caps, "body-markup", reinterpret_cast<GCompareFunc>(g_strcmp0)) != nullptr;
  g_list_free_full(caps, g_free);
  return markup;
}

void on_toast_action(NotifyNotification*, char*, gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  if (*fn) guarded("notification", [&] { (*fn)(); });
}

}  // namespace

void LinuxShell::Impl::handle_message(JSCValue* value, WebKitScriptMessageReply* raw_reply) {
  auto pending = std::make_shared<PendingReply>(raw_reply, jsc_value_get_context(value));
  Resolver resolve = [pending](Result<Json> answer) {
    if (pending->answered.exchange(true)) return;
    std::string text = encode_answer(answer);
    post_to_main([pending, text] { PendingReply::return_text(pending->reply, pending->js, text); });
  };
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!is_own_page(uri)) {
    resolve(fail("calls to the host are accepted only from the app's own pages"));
    return;
  }
  std::string text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw ? raw : "";
    g_free(raw);
  }
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    resolve(fail("malformed call"));
    return;
  }
  std::string command = message["command"].get<std::string>();
  Json args = message.contains("args") ? message["args"] : Json::object();

  if (is_plugin_command(command)) {
    if (auto allowed = check_plugin_command(command, context.window.label, true); !allowed) {
      resolve(fail(allowed.error()));
      return;
    }
    std::string event = args.is_object() && args.contains("event") && args["event"].is_string()
                            ? args["event"].get<std::string>()
                            : std::string();
    if (!valid_event_name(event)) {
      resolve(fail("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
      return;
    }
    if (command == kListenCommand) {
      ++listened[event];
    } else if (auto it = listened.find(event); it != listened.end() && --it->second <= 0) {
      listened.erase(it);
    }
    resolve(Json(nullptr));
    return;
  }

  bool taken = false;
  try {
    taken = handlers.invoke && handlers.invoke(command, args, resolve);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[sorvane] command %s failed: %s\n", command.c_str(), e.what());
    resolve(fail(e.what()));
    return;
  }
  if (!taken) resolve(fail("Command " + command + " not found"));
}

GtkWidget* LinuxShell::Impl::make_tray_widget(const TrayItem& item) {
  GtkWidget* widget = nullptr;
  switch (item.kind) {
    case TrayItem::Kind::kSeparator:
      widget = gtk_separator_menu_item_new();
      break;
    case TrayItem::Kind::kCheck:
      widget = gtk_check_menu_item_new_with_label(item.text.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
      break;
    case TrayItem::Kind::kNormal:
      widget = gtk_menu_item_new_with_label(item.text.c_str());
      break;
  }
  gtk_widget_set_sensitive(widget, item.enabled);
  g_object_set_data_full(G_OBJECT(widget), "sorvane-id", g_strdup(item.id.c_str()), g_free);
  gtk_widget_show(widget);
  return widget;
}

TrayEntry* LinuxShell::Impl::tray_entry(std::string_view id) {
  for (auto& entry : tray) {
    if (entry.id == id && entry.kind != TrayItem::Kind::kSeparator) return &entry;
  }
  return nullptr;
}

Status LinuxShell::Impl::build_window() {
  const WindowConfig& config = context.window;

  WebKitWebsiteDataManager* data_manager = nullptr;
  if (auto dir = xdg_data_dir(context.identifier); dir) {
    // Web storage and IndexedDB live beside the save files and survive restarts.
    std::string base = *dir + "/webview";
    std::string cache = *dir + "/webview-cache";
    data_manager = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                                   cache.c_str(), nullptr);
  } else {
    data_manager = webkit_website_data_manager_new_ephemeral();
  }
  web_context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  webkit_web_context_register_uri_scheme(web_context, kScheme, on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const char* allow[] = {"sorvane://localhost/*", nullptr};
  std::string bridge(bridge_script());
  WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kBridgeHandler).c_str(),
                   G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.automation);

  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                      content, "settings", settings, "is-controlled-by-automation",
                                      options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (config.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create_view), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, config.title.c_str());
  if (!context.icons.empty()) {
    if (auto set = set_window_icons(w, context.icons); !set) {
      std::fprintf(stderr, "[sorvane] cannot set the window icon: %s\n", set.error().c_str());
    }
  }
  gtk_window_set_role(w, config.label.c_str());
  gtk_window_set_decorated(w, config.decorations);
  // GTK sizes a window that is not resizable to its content's natural size,
  // which for a web view is the page's own width: the strip could grow but
  // never shrink. The window is sized by request instead, with the minimum
  // and maximum pinned to that size when the user may not resize it.
  gtk_window_set_resizable(w, TRUE);
  gtk_window_set_skip_taskbar_hint(w, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(w, config.skip_taskbar);
  gtk_window_set_focus_on_map(w, config.focus);
  if (config.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
      gtk_widget_set_visual(window, rgba);
    }
    gtk_widget_set_app_paintable(window, TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(on_draw), this);
  }
  logical_width = config.width > 0 ? config.width : 1;
  logical_height = config.height > 0 ? config.height : 1;
  apply_size();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_changed), this);
  // Realized but not shown: the window has its X id before the first fit.
  gtk_widget_realize(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return fail("the window has no X11 window");
  xid = static_cast<uint32_t>(GDK_WINDOW_XID(gdk_window));
  last_scale = scale();
  return {};
}

LinuxShell::LinuxShell(LinuxShellOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->options = options;
  impl_->main_thread = std::this_thread::get_id();
  // The polling threads open X connections of their own.
  XInitThreads();
  // Before any thread exists, so every later thread and child inherits it.
  sigset_t set = quit_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

LinuxShell::~LinuxShell() = default;

Status LinuxShell::build(const AppContext& context, ShellHandlers handlers) {
  Impl& m = *impl_;
  m.context = context;
  m.handlers = std::move(handlers);

  std::string guard_dir = xdg_runtime_dir();
  if (guard_dir.empty()) {
    if (auto dir = xdg_data_dir(context.identifier); dir) guard_dir = *dir;
  }
  // Without any folder for the lock the set-up hook fails right after.
  if (!guard_dir.empty()) {
    auto guard = acquire_instance(guard_dir, context.identifier);
    if (!guard) {
      std::fprintf(stderr, "[sorvane] single-instance guard unavailable: %s\n", guard.error().c_str());
    } else if (!*guard) {
      exit(0);  // the running café has been told to show itself
    } else {
      m.guard = std::move(*guard);
    }
  }

  g_set_prgname(context.identifier.c_str());
  g_set_application_name(context.product_name.c_str());
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the X display");
  x11::set_display_name(gdk_display_get_name(gdk_display_get_default()));
  if (auto built = m.build_window(); !built) return built;

  if (m.guard) m.knock_source = g_unix_fd_add(m.guard->listen_fd(), G_IO_IN, on_knock, &m);
  g_unix_signal_add(SIGTERM, on_signal, &m);
  g_unix_signal_add(SIGINT, on_signal, &m);
  g_unix_signal_add(SIGHUP, on_signal, &m);
  // The one thread that takes the quit signals; GLib's handler runs there and
  // wakes the main loop.
  std::thread([] {
    pthread_setname_np(pthread_self(), "signals");
    sigset_t signals = quit_signals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    for (;;) pause();
  }).detach();
  return {};
}

int LinuxShell::run() {
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* impl = impl_of(data);
        Status ready;
        try {
          if (impl->handlers.setup) ready = impl->handlers.setup();
        } catch (const std::exception& e) {
          // A host thread that could not start: fatal, with its starter's text.
          std::fprintf(stderr, "%s\n", e.what());
          impl->self->exit(101);
        }
        if (!ready) {
          std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", ready.error().c_str());
          impl->self->exit(101);
        }
        std::string uri = std::string(kOrigin) + "/" + impl->context.window.page;
        webkit_web_view_load_uri(impl->view, uri.c_str());
        return G_SOURCE_REMOVE;
      },
      impl_.get());
  gtk_main();
  exit(0);
}

// --- strip window ---

bool LinuxShell::has_window(std::string_view label) {
  bool exists = false;
  run_on_main([&] { exists = impl_->window != nullptr && label == impl_->context.window.label; });
  return exists;
}

Status LinuxShell::set_always_on_top(bool on) {
  run_on_main([&] { gtk_window_set_keep_above(GTK_WINDOW(impl_->window), on); });
  return {};
}

Status LinuxShell::set_ignore_cursor_events(bool ignore) {
  run_on_main([&] {
    Impl& m = *impl_;
    if (m.ignoring_cursor == ignore) return;
    m.ignoring_cursor = ignore;
    // An empty input shape lets every click through to the window below;
    // no shape at all catches them over the whole window.
    if (ignore) {
      cairo_region_t* empty = cairo_region_create();
      gtk_widget_input_shape_combine_region(m.window, empty);
      cairo_region_destroy(empty);
    } else {
      gtk_widget_input_shape_combine_region(m.window, nullptr);
    }
  });
  return {};
}

Status LinuxShell::show_window() {
  run_on_main([&] { gtk_widget_show(impl_->window); });
  return {};
}

Status LinuxShell::hide_window() {
  run_on_main([&] { gtk_widget_hide(impl_->window); });
  return {};
}

Status LinuxShell::focus_window() {
  run_on_main([&] {
    GtkWidget* window = impl_->window;
    // Focusing must never show a window the visibility rule keeps hidden.
    if (!gtk_widget_get_visible(window)) return;
    gtk_window_present_with_time(GTK_WINDOW(window), gdk_x11_get_server_time(gtk_widget_get_window(window)));
  });
  return {};
}

Result<bool> LinuxShell::window_visible() {
  bool visible = false;
  run_on_main([&] { visible = gtk_widget_get_visible(impl_->window); });
  return visible;
}

Result<PointI> LinuxShell::outer_position() {
  PointI p;
  run_on_main([&] {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(impl_->window), &x, &y);
    int s = impl_->scale();
    p = PointI{int64_t{x} * s, int64_t{y} * s};
  });
  return p;
}

Result<PointI> LinuxShell::inner_position() {
  PointI p;
  run_on_main([&] {
    GtkWidget* window = impl_->window;
    int x = 0, y = 0;
    if (gtk_widget_get_mapped(window)) {
      gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
    } else {
      gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    }
    int s = impl_->scale();
    p = PointI{int64_t{x} * s, int64_t{y} * s};
  });
  return p;
}

Result<SizeU> LinuxShell::outer_size() {
  SizeU size;
  run_on_main([&] {
    Impl& m = *impl_;
    int w = m.logical_width, h = m.logical_height;
    if (gtk_widget_get_mapped(m.window)) {
      GdkWindow* gdk_window = gtk_widget_get_window(m.window);
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk_window, &frame);
      w += std::max(0, frame.width - gdk_window_get_width(gdk_window));
      h += std::max(0, frame.height - gdk_window_get_height(gdk_window));
    }
    int s = m.scale();
    size = SizeU{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  });
  return size;
}

Result<SizeU> LinuxShell::inner_size() {
  SizeU size;
  run_on_main([&] {
    int s = impl_->scale();
    size = SizeU{static_cast<uint32_t>(impl_->logical_width * s), static_cast<uint32_t>(impl_->logical_height * s)};
  });
  return size;
}

Status LinuxShell::set_position(PointI physical) {
  run_on_main([&] {
    int s = impl_->scale();
    gtk_window_move(GTK_WINDOW(impl_->window), static_cast<int>(physical.x / s), static_cast<int>(physical.y / s));
  });
  return {};
}

Status LinuxShell::set_size(SizeU physical) {
  run_on_main([&] {
    Impl& m = *impl_;
    int s = m.scale();
    // Round up so the page never gets less than it asked for.
    m.logical_width = std::max(1, static_cast<int>((physical.w + s - 1) / s));
    m.logical_height = std::max(1, static_cast<int>((physical.h + s - 1) / s));
    m.apply_size();
  });
  return {};
}

Result<double> LinuxShell::window_scale_factor() {
  int s = 1;
  run_on_main([&] { s = impl_->scale(); });
  return static_cast<double>(s);
}

Status LinuxShell::start_move_drag() {
  auto pointer = x11::query_pointer();
  if (!pointer) return fail(pointer.error());
  if (!pointer->left_down) return fail("the left mouse button is not down");
  run_on_main([&] {
    int s = impl_->scale();
    gtk_window_begin_move_drag(GTK_WINDOW(impl_->window), 1, static_cast<int>(pointer->x / s),
                               static_cast<int>(pointer->y / s), GDK_CURRENT_TIME);
  });
  return {};
}

// --- monitors and pointer ---

Result<std::vector<PlatformMonitor>> LinuxShell::monitors() {
  std::vector<PlatformMonitor> list;
  run_on_main([&] {
    GdkDisplay* display = gdk_display_get_default();
    int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle geometry, work;
      gdk_monitor_get_geometry(monitor, &geometry);
      gdk_monitor_get_workarea(monitor, &work);
      int s = gdk_monitor_get_scale_factor(monitor);
      PlatformMonitor m;
      // GDK reports the RandR output (connector) name as the model on X11.
      const char* model = gdk_monitor_get_model(monitor);
      m.name = model ? model : "";
      m.rect = RectI{int64_t{geometry.x} * s, int64_t{geometry.y} * s, int64_t{geometry.width} * s,
                     int64_t{geometry.height} * s};
      m.work_area = RectI{int64_t{work.x} * s, int64_t{work.y} * s, int64_t{work.width} * s, int64_t{work.height} * s};
      m.scale_factor = s;
      m.primary = gdk_monitor_is_primary(monitor);
      list.push_back(std::move(m));
    }
  });
  if (list.empty()) return fail("no monitors");
  return list;
}

Result<PointF> LinuxShell::cursor_position() {
  auto pointer = x11::query_pointer();
  if (!pointer) return fail(pointer.error());
  return PointF{static_cast<double>(pointer->x), static_cast<double>(pointer->y)};
}

bool LinuxShell::left_button_down() {
  auto pointer = x11::query_pointer();
  return pointer && pointer->left_down;
}

// --- pages ---

Status LinuxShell::emit(std::string_view event, const Json& payload) {
  std::string name(event);
  std::string script = event_script(event, payload);  // serialised here, off the main thread
  Impl* m = impl_.get();
  post_to_main([m, name, script] {
    if (m->view == nullptr || !m->listened.contains(name)) return;
    if (!is_own_page(webkit_web_view_get_uri(m->view))) return;
    webkit_web_view_evaluate_javascript(m->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
  return {};
}

Status LinuxShell::hide_page() {
  Impl* m = impl_.get();
  post_to_main([m] {
    if (m->view == nullptr || !is_own_page(webkit_web_view_get_uri(m->view))) return;
    std::string_view script = hide_script();
    webkit_web_view_evaluate_javascript(m->view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
  return {};
}

// --- tray and toasts ---

Status LinuxShell::create_tray(const std::vector<TrayItem>& items, std::string_view title) {
  Status result;
  run_on_main([&] {
    Impl& m = *impl_;
    if (m.indicator != nullptr) {
      result = fail("the tray icon already exists");
      return;
    }
    m.menu = gtk_menu_new();
    for (const TrayItem& item : items) {
      GtkWidget* widget = m.make_tray_widget(item);
      gulong handler = 0;
      if (item.kind != TrayItem::Kind::kSeparator) {
        handler = g_signal_connect(widget, "activate", G_CALLBACK(on_tray_activate), &m);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(m.menu), widget);
      m.tray.push_back(TrayEntry{item.id, item.kind, widget, handler});
    }
    std::string id(m.context.identifier);
    // Without a picture the indicator is still built, with an empty name.
    std::string icon_dir;
    if (const IconImage* icon = closest_icon(m.context.icons, kTrayIconSize)) {
      if (auto dir = write_tray_icon(*icon, m.context.identifier); dir) {
        icon_dir = *dir;
      } else {
        std::fprintf(stderr, "[sorvane] cannot set the tray icon: %s\n", dir.error().c_str());
      }
    }
    m.indicator = icon_dir.empty()
                      ? app_indicator_new(id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
                      : app_indicator_new_with_path(id.c_str(), kTrayIconName,
                                                    APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str());
    if (m.indicator == nullptr) {
      result = fail("cannot create the tray icon");
      return;
    }
    app_indicator_set_menu(m.indicator, GTK_MENU(m.menu));
    // An indicator has no tooltip; its title is what hosts show instead.
    app_indicator_set_title(m.indicator, std::string(title).c_str());
    app_indicator_set_status(m.indicator, APP_INDICATOR_STATUS_ACTIVE);
  });
  return result;
}

Status LinuxShell::set_tray_item_text(std::string_view id, std::string_view text) {
  Status result;
  run_on_main([&] {
    TrayEntry* entry = impl_->tray_entry(id);
    if (!entry) {
      result = fail("no tray item " + std::string(id));
      return;
    }
    gtk_menu_item_set_label(GTK_MENU_ITEM(entry->widget), std::string(text).c_str());
  });
  return result;
}

Status LinuxShell::set_tray_item_checked(std::string_view id, bool checked) {
  Status result;
  run_on_main([&] {
    TrayEntry* entry = impl_->tray_entry(id);
    if (!entry || entry->kind != TrayItem::Kind::kCheck) {
      result = fail("no check item " + std::string(id));
      return;
    }
    // Setting the mark activates the item; that is not the user's choice.
    g_signal_handler_block(entry->widget, entry->handler);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry->widget), checked);
    g_signal_handler_unblock(entry->widget, entry->handler);
  });
  return result;
}

Result<bool> LinuxShell::tray_item_checked(std::string_view id) {
  Result<bool> result = fail("no check item " + std::string(id));
  run_on_main([&] {
    TrayEntry* entry = impl_->tray_entry(id);
    if (entry && entry->kind == TrayItem::Kind::kCheck) {
      result = static_cast<bool>(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entry->widget)));
    }
  });
  return result;
}

Status LinuxShell::set_tray_item_enabled(std::string_view id, bool enabled) {
  Status result;
  run_on_main([&] {
    TrayEntry* entry = impl_->tray_entry(id);
    if (!entry) {
      result = fail("no tray item " + std::string(id));
      return;
    }
    gtk_widget_set_sensitive(entry->widget, enabled);
  });
  return result;
}

Status LinuxShell::insert_tray_item(size_t position, const TrayItem& item) {
  Status result;
  run_on_main([&] {
    Impl& m = *impl_;
    if (m.menu == nullptr || position > m.tray.size()) {
      result = fail("no tray menu position " + std::to_string(position));
      return;
    }
    GtkWidget* widget = m.make_tray_widget(item);
    gulong handler = 0;
    if (item.kind != TrayItem::Kind::kSeparator) {
      handler = g_signal_connect(widget, "activate", G_CALLBACK(on_tray_activate), &m);
    }
    gtk_menu_shell_insert(GTK_MENU_SHELL(m.menu), widget, static_cast<int>(position));
    m.tray.insert(m.tray.begin() + static_cast<long>(position), TrayEntry{item.id, item.kind, widget, handler});
  });
  return result;
}

Status LinuxShell::remove_tray_item(size_t position) {
  Status result;
  run_on_main([&] {
    Impl& m = *impl_;
    if (position >= m.tray.size()) {
      result = fail("no tray menu position " + std::to_string(position));
      return;
    }
    gtk_widget_destroy(m.tray[position].widget);
    m.tray.erase(m.tray.begin() + static_cast<long>(position));
  });
  return result;
}

Status LinuxShell::set_tray_title(std::string_view title) {
  Status result;
  run_on_main([&] {
    if (impl_->indicator == nullptr) {
      result = fail("no tray icon");
      return;
    }
    app_indicator_set_title(impl_->indicator, std::string(title).c_str());
  });
  return result;
}

Status LinuxShell::show_toast(std::string_view app_id, std::string_view title, std::string_view body,
                              std::function<void()> on_activate) {
  Status result;
  run_on_main([&] {
    Impl& m = *impl_;
    if (!m.notify_ready) {
      if (!notify_init(std::string(app_id).c_str())) {
        result = fail("cannot reach the notification service");
        return;
      }
      m.notify_ready = true;
    }
    // A server that reads markup in the body would take "&" or "<" in our
    // plain text as markup; it gets the text escaped.
    std::string text(body);
    if (server_reads_body_markup()) {
      gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
      text = escaped;
      g_free(escaped);
    }
    NotifyNotification* note = notify_notification_new(std::string(title).c_str(), text.c_str(), nullptr);
    auto* callback = new std::function<void()>(std::move(on_activate));
    notify_notification_add_action(note, "default", "Open", on_toast_action, callback,
                                   [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    GError* error = nullptr;
    if (!notify_notification_show(note, &error)) {
      result = fail(error ? error->message : "cannot show the notification");
      if (error) g_error_free(error);
      g_object_unref(note);
      return;
    }
    // Kept until the server closes it, so its action can still arrive.
    g_signal_connect(note, "closed", G_CALLBACK(+[](NotifyNotification* n, gpointer) { g_object_unref(n); }), nullptr);
  });
  return result;
}

// --- process ---

void LinuxShell::run_on_main(const std::function<void()>& fn) {
  if (impl_->on_main()) {
    fn();
    return;
  }
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::exception_ptr error;
  post_to_main([&] {
    try {
      fn();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(mu);
    done = true;
    cv.notify_one();
  });
  std::unique_lock lock(mu);
  cv.wait(lock, [&] { return done; });
  if (error) std::rethrow_exception(error);
}

void LinuxShell::spawn_task(std::function<void()> task) {
  std::thread([task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[sorvane] task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[sorvane] task failed\n");
    }
  }).detach();
}

void LinuxShell::exit(int code) {
  // Saves are already on disk (written and synced before they are
  // answered); nothing else needs the process's destructors, which would
  // race the threads still running.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

Status LinuxShell::release_instance_lock() {
  run_on_main([this] {
    Impl& m = *impl_;
    if (m.knock_source != 0) g_source_remove(m.knock_source);
    m.knock_source = 0;
    m.guard.reset();  // closes the lock and removes the knock socket
  });
  return {};
}

Status LinuxShell::start_detached(const std::string& path) {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_init(&actions);
  // Its own session: a signal to our group or the end of our terminal is
  // not its end. The quit signals we keep blocked are its own again.
  sigset_t none, defaults = quit_signals();
  sigemptyset(&none);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return fail("cannot start " + path + ": " + std::strerror(rc));
  return {};
}

// --- OS ---

Result<uint64_t> LinuxShell::idle_ms() { return x11::idle_ms(); }

std::optional<ForegroundWindow> LinuxShell::foreground_window() { return x11::foreground(impl_->xid.load()); }

Status LinuxShell::open_url(std::string_view url) {
  Status result;
  std::string address(url);
  with_quit_signals([&] {
    GError* error = nullptr;
    // The address goes to the default handler as it is; no shell ever sees it.
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
      result = fail(error ? error->message : "cannot open the link");
      if (error) g_error_free(error);
    }
  });
  return result;
}

Result<std::string> LinuxShell::data_dir() { return xdg_data_dir(impl_->context.identifier); }

Result<std::string> LinuxShell::autostart_dir() { return xdg_autostart_dir(); }

Result<std::string> LinuxShell::executable_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n < 0) return fail(std::string("cannot read /proc/self/exe: ") + std::strerror(errno));
  return std::string(buf, static_cast<size_t>(n));
}

// --- clock ---

int64_t LinuxShell::monotonic_ms() { return clock_ms(CLOCK_MONOTONIC); }
int64_t LinuxShell::boottime_ms() { return clock_ms(CLOCK_BOOTTIME); }
int64_t LinuxShell::wall_ms() { return clock_ms(CLOCK_REALTIME); }
void LinuxShell::sleep_ms(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace sorvane
