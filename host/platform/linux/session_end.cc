#include "platform/linux/session_end.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace sorvane {
namespace {

constexpr char kManagerName[] = "org.gnome.SessionManager";
constexpr char kManagerPath[] = "/org/gnome/SessionManager";
constexpr char kManagerInterface[] = "org.gnome.SessionManager";
constexpr char kClientInterface[] = "org.gnome.SessionManager.ClientPrivate";
constexpr char kLogindName[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kLogindManager[] = "org.freedesktop.login1.Manager";
// How long the last word to the session manager may take as the process ends.
constexpr int kLastWordMs = 2000;

SessionEndWatch* watch_of(gpointer data) { return static_cast<SessionEndWatch*>(data); }

// A reply that did not come: no such service, no bus, or the watch is
// gone. None of them is the café's trouble.
GVariant* finish_quietly(GObject* source, GAsyncResult* result) {
  return g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
}

}  // namespace

SessionEndWatch::SessionEndWatch(SessionEndNames names, std::function<void()> on_end)
    : names_(std::move(names)), on_end_(std::move(on_end)), cancellable_(g_cancellable_new()) {
  // The buses are reached on a GIO worker thread. GLib's type system can
  // deadlock when that thread registers the socket types while this one
  // initialises a class that asks for them (WebKit's data manager does, for
  // one): they are registered here first.
  for (GType type : {G_TYPE_INET_ADDRESS, G_TYPE_INET_SOCKET_ADDRESS, G_TYPE_UNIX_SOCKET_ADDRESS, G_TYPE_PROXY_ADDRESS,
                     G_TYPE_NETWORK_ADDRESS, G_TYPE_SOCKET, G_TYPE_SOCKET_CLIENT, G_TYPE_SOCKET_CONNECTION,
                     G_TYPE_UNIX_CONNECTION, G_TYPE_TCP_CONNECTION, G_TYPE_CREDENTIALS, G_TYPE_UNIX_FD_LIST,
                     G_TYPE_DBUS_CONNECTION, G_TYPE_DBUS_MESSAGE, G_TYPE_DBUS_AUTH_OBSERVER}) {
    g_type_ensure(type);
  }
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_, on_session_bus, this);
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_, on_system_bus, this);
}

// Unlocked: nothing else uses the watch as it goes (the shell's end).
SessionEndWatch::~SessionEndWatch() NO_THREAD_SAFETY_ANALYSIS {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  GDBusConnection* session_bus = std::exchange(session_bus_, nullptr);
  if (session_bus != nullptr) {
    if (client_signals_ != 0) g_dbus_connection_signal_unsubscribe(session_bus, client_signals_);
    g_object_unref(session_bus);
  }
  if (system_bus_ != nullptr) {
    if (logind_signals_ != 0) g_dbus_connection_signal_unsubscribe(system_bus_, logind_signals_);
    g_object_unref(system_bus_);
  }
  if (shutdown_delay_ >= 0) close(shutdown_delay_);
}

void SessionEndWatch::on_session_bus(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) return;  // no session bus: no session manager either
  SessionEndWatch* self = watch_of(data);
  {
    MutexLock lock(self->mu_);
    self->session_bus_ = bus;
  }
  // The id the session manager gave the program it started; ours alone, so
  // no program we start (the next update) registers with it.
  const char* startup = std::getenv("DESKTOP_AUTOSTART_ID");
  std::string startup_id = startup != nullptr ? startup : "";
  g_unsetenv("DESKTOP_AUTOSTART_ID");
  // Listening before registering: a query may follow the answer at once,
  // and only the session manager's own client hears its private signals.
  self->client_signals_ =
      g_dbus_connection_signal_subscribe(bus, kManagerName, kClientInterface, nullptr, nullptr, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_client_signal, self, nullptr);
  g_dbus_connection_call(bus, kManagerName, kManagerPath, kManagerInterface, "RegisterClient",
                         g_variant_new("(ss)", self->names_.app_id.c_str(), startup_id.c_str()), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->cancellable_, on_registered, self);
}

void SessionEndWatch::on_registered(GObject* source, GAsyncResult* result, gpointer data) {
  GVariant* reply = finish_quietly(source, result);
  if (reply == nullptr) return;  // no session manager
  SessionEndWatch* self = watch_of(data);
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  {
    MutexLock lock(self->mu_);
    self->client_path_ = path;
  }
  g_variant_unref(reply);
}

// The session manager first asks whether the session may end (the café
// never holds it up), then ends it: the café quits, and answers once its
// last save is written (let_go). Stop, sent to a client that should go
// now, is a quit too.
void SessionEndWatch::on_client_signal(GDBusConnection* bus, const char* /*sender*/, const char* path,
                                       const char* /*interface*/, const char* member, GVariant* /*params*/,
                                       gpointer data) {
  SessionEndWatch* self = watch_of(data);
  std::string_view signal(member);
  if (signal == "QueryEndSession") {
    g_dbus_connection_call(bus, kManagerName, path, kClientInterface, "EndSessionResponse",
                           g_variant_new("(bs)", TRUE, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                           nullptr);
    return;
  }
  if (signal == "EndSession") {
    MutexLock lock(self->mu_);
    self->end_asked_ = true;
    self->client_path_ = path;  // the same as registering gave, perhaps not yet read
  } else if (signal != "Stop") {
    return;  // CancelEndSession: the café had changed nothing
  }
  self->on_end_();
}

void SessionEndWatch::on_system_bus(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) return;  // no system bus: no logind either
  SessionEndWatch* self = watch_of(data);
  self->system_bus_ = bus;
  self->logind_signals_ =
      g_dbus_connection_signal_subscribe(bus, kLogindName, kLogindManager, "PrepareForShutdown", kLogindPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_logind_signal, self, nullptr);
  g_dbus_connection_call_with_unix_fd_list(
      bus, kLogindName, kLogindPath, kLogindManager, "Inhibit",
      g_variant_new("(ssss)", "shutdown", self->names_.display.c_str(), "The café writes its last save", "delay"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, self->cancellable_, on_inhibited, self);
}

void SessionEndWatch::on_inhibited(GObject* source, GAsyncResult* result, gpointer data) {
  GUnixFDList* fds = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), &fds, result, nullptr);
  if (reply == nullptr) return;  // no logind, or it refused
  gint32 index = -1;
  g_variant_get(reply, "(h)", &index);
  if (fds != nullptr) {
    watch_of(data)->shutdown_delay_ = g_unix_fd_list_get(fds, index, nullptr);
    g_object_unref(fds);
  }
  g_variant_unref(reply);
}

void SessionEndWatch::on_logind_signal(GDBusConnection* /*bus*/, const char* /*sender*/, const char* /*path*/,
                                       const char* /*interface*/, const char* /*member*/, GVariant* params,
                                       gpointer data) {
  gboolean starting = FALSE;
  g_variant_get(params, "(b)", &starting);
  if (starting) watch_of(data)->on_end_();
}

void SessionEndWatch::let_go() {
  GDBusConnection* bus = nullptr;
  std::string path;
  bool end_asked = false;
  {
    MutexLock lock(mu_);
    if (let_go_ || session_bus_ == nullptr || client_path_.empty()) return;
    let_go_ = true;
    bus = G_DBUS_CONNECTION(g_object_ref(session_bus_));
    path = client_path_;
    end_asked = end_asked_;
  }
  GVariant* reply = end_asked
                        ? g_dbus_connection_call_sync(bus, kManagerName, path.c_str(), kClientInterface,
                                                      "EndSessionResponse", g_variant_new("(bs)", TRUE, ""), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, kLastWordMs, nullptr, nullptr)
                        : g_dbus_connection_call_sync(bus, kManagerName, kManagerPath, kManagerInterface,
                                                      "UnregisterClient", g_variant_new("(o)", path.c_str()), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, kLastWordMs, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  g_object_unref(bus);
}

}  // namespace sorvane
