// The compiled-in application context: identity, the one window, the page
// policy, the permission grant, updater settings and the embedded client.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace sorvane {

struct AssetTable;  // the embedded web client (generated at build time)
const AssetTable& embedded_assets();

struct WindowConfig {
  std::string label;
  std::string page;
  std::string title;
  int width = 0;   // logical pixels
  int height = 0;  // logical pixels
  bool transparent = true;
  bool decorations = false;
  bool visible = false;
  bool focus = false;
  bool resizable = false;
  bool skip_taskbar = true;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowConfig window;
  std::string csp;  // the policy without script hashes or nonces
  const AssetTable* assets = nullptr;
};

AppContext generated_context(const AssetTable& assets);

// One response of the page scheme.
struct AssetResponse {
  std::string body;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // includes Content-Security-Policy for pages
};

// Answers a request path with its fallbacks; none when nothing matches.
std::optional<AssetResponse> serve_asset(const AppContext& context, std::string_view path);

// Page-side shell commands are named "shell.<plugin>.<command>"; only the
// grant's two event commands pass, from the "overlay" window on a local page.
inline constexpr std::string_view kListenCommand = "shell.event.listen";
inline constexpr std::string_view kUnlistenCommand = "shell.event.unlisten";
bool is_plugin_command(std::string_view command);
Status check_plugin_command(std::string_view command, std::string_view window_label, bool local_origin);

}  // namespace sorvane
