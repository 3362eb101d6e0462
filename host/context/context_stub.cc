// Placeholder bodies until the asset table and grant land.
#include "context/constants.h"
#include "context/context.h"

namespace sorvane {

struct AssetTable {};

const AssetTable& embedded_assets() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // pointer generated_context keeps to it stays valid.
  static AssetTable table;
  return table;
}

AppContext generated_context(const AssetTable& assets) {
  AppContext c;
  c.product_name = std::string(kProductName);
  c.version = std::string(kAppVersion);
  c.identifier = std::string(kIdentifier);
  // The values fill the fields in declaration order, from label to height; the rest keep their
  // defaults, so the window starts hidden and undecorated.
  c.window = WindowConfig{std::string(kWindowLabel), "overlay.html", std::string(kProductName), 864, 144};
  c.assets = &assets;
  return c;
}

std::optional<AssetResponse> serve_asset(const AppContext& context, std::string_view path) { return std::nullopt; }

bool is_plugin_command(std::string_view command) { return command.starts_with("shell."); }

Status check_plugin_command(std::string_view command, std::string_view window_label, bool local_origin) {
  bool granted = command == kListenCommand || command == kUnlistenCommand;
  // All three conditions must hold: a granted command from another window still ends in the
  // refusal.
  if (granted && window_label == kWindowLabel && local_origin) return {};
  return fail(std::string(command) + " not allowed on window " + std::string(window_label));
}

}  // namespace sorvane
