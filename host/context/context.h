// The compiled-in application context: identity, the one window, the page
// policy, the permission grant, updater settings and the embedded client.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/asset_table.h"
#include "context/icons.h"
#include "platform/page_calls.h"
#include "platform/result.h"

namespace sorvane {

// The embedded web client (generated at build time; link sorvane_assets).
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
  // The user cannot maximise or minimise the strip, but may close it.
  bool maximizable = false;
  bool minimizable = false;
  bool closable = true;
  bool shadow = false;
  bool always_on_top = false;  // applied later from the stored layout
  bool centered = false;       // the host places the window itself
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // update feed addresses
  std::string public_key;              // base64 of a minisign public-key file
  std::string install_mode;            // "passive": progress only, no questions
};

// One grant of a page-side shell command: who may call it.
struct CommandGrant {
  std::string_view command;
  std::string_view window;  // exact window label
  bool local_only;          // only pages served from the embedded table
};

// The one capability, "default": the strip page may subscribe to host events
// and end a subscription; no other shell command is granted to any page.
struct Capability {
  std::string_view identifier;
  std::span<const CommandGrant> grants;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  PackageInfo package;
  WindowConfig window;
  std::string csp;  // the policy without script hashes or nonces
  UpdaterSettings updater;
  Capability capability;
  const AssetTable* assets = nullptr;
  // The window's default icon and the tray's picture; empty means none.
  std::span<const IconImage> icons;
};

AppContext generated_context(const AssetTable& assets);
AppContext generated_context(const AssetTable&& assets) = delete;  // the context keeps a pointer

// The page policy text, directives in a fixed order joined by "; ".
std::string content_security_policy();

// One response of the page scheme.
struct AssetResponse {
  std::string body;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // includes Content-Security-Policy for pages
};

// Pages carry this token as the nonce attribute of their inline style
// elements (<style nonce="__SORVANE_STYLE_NONCE__">); each response replaces
// every occurrence with its own random decimal nonce and admits it in
// style-src.
inline constexpr std::string_view kStyleNoncePlaceholder = "__SORVANE_STYLE_NONCE__";

// Answers a request path with its fallbacks; none when nothing matches.
std::optional<AssetResponse> serve_asset(const AppContext& context, std::string_view path);

// Of the page-side shell commands only the grant's two event commands pass,
// from the "overlay" window on a local page. Checks against the compiled-in
// grant; the refusal text names the command.
Status check_plugin_command(std::string_view command, std::string_view window_label, bool local_origin);
Status check_plugin_command(const Capability& capability, std::string_view command, std::string_view window_label,
                            bool local_origin);
// The compiled-in capability (also in generated_context().capability).
const Capability& default_capability();
// A capability as the page calls ask it; the capability must outlive them.
ShellGrant shell_grant(const Capability& capability);

}  // namespace sorvane
