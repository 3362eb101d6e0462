// The desktop session's end, or the machine's shutdown, taken as a quit:
// the café registers with the session manager on the session bus and takes
// a logind delay for shutdown, so it can write its last save before the
// session goes. Neither service has to be there: without one the café runs
// as before, and says nothing.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace sorvane {

struct SessionEndNames {
  std::string app_id;   // the desktop file's id
  std::string display;  // the product name, shown beside the delay
};

class SessionEndWatch {
 public:
  // Starts in the background on the main thread: nothing here waits for a
  // bus. on_end runs on the main thread when the session manager ends the
  // session (its EndSession or Stop) or the machine prepares to shut down.
  SessionEndWatch(SessionEndNames names, std::function<void()> on_end);
  ~SessionEndWatch();
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;

  // Just before the process ends, on any thread: answers the session
  // manager's EndSession (the café is done, the session may end) or, on a
  // plain quit, leaves it; the shutdown delay goes with the process.
  void let_go();

 private:
  static void on_session_bus(GObject* source, GAsyncResult* result, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer self);
  static void on_client_signal(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                               const char* member, GVariant* params, gpointer self);
  static void on_system_bus(GObject* source, GAsyncResult* result, gpointer self);
  static void on_inhibited(GObject* source, GAsyncResult* result, gpointer self);
  static void on_logind_signal(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                               const char* member, GVariant* params, gpointer self);

  SessionEndNames names_;
  std::function<void()> on_end_;
  GCancellable* cancellable_;
  Mutex mu_;
  GDBusConnection* session_bus_ GUARDED_BY(mu_) = nullptr;
  std::string client_path_ GUARDED_BY(mu_);  // empty until registered
  bool end_asked_ GUARDED_BY(mu_) = false;
  bool let_go_ GUARDED_BY(mu_) = false;
  // The rest is touched on the main thread only.
  guint client_signals_ = 0;
  guint logind_signals_ = 0;
  GDBusConnection* system_bus_ = nullptr;
  int shutdown_delay_ = -1;  // held until the process ends
};

}  // namespace sorvane
