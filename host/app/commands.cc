#include "app/commands.h"

namespace sorvane {

bool handle_invoke(App& app, std::string_view command, const Json& args, Resolver resolve) {
  if (command == "steam_available") {
    resolve(Json(false));
    return true;
  }
  return false;
}

}  // namespace sorvane
