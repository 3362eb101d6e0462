// The desktop's proxy settings, through GIO's resolver (GNOME's settings,
// libproxy or the environment, whichever GIO was built with).
#include <gio/gio.h>

#include "platform/linux/linux_shell.h"

namespace sorvane {

std::vector<std::string> LinuxShell::proxies_for(std::string_view url) {
  std::vector<std::string> proxies;
  GProxyResolver* resolver = g_proxy_resolver_get_default();  // owned by GIO
  if (!resolver) return proxies;
  GError* error = nullptr;
  // Blocking by design: the updater asks from its own threads, never the main one.
  gchar** found = g_proxy_resolver_lookup(resolver, std::string(url).c_str(), nullptr, &error);
  if (!found) {
    if (error) g_error_free(error);
    return proxies;  // no answer: the environment's settings apply
  }
  for (gchar** p = found; *p; ++p) proxies.emplace_back(*p);
  g_strfreev(found);
  return proxies;
}

}  // namespace sorvane
