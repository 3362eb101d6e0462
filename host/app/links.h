// Opening web links in the user's browser: only https links without
// credentials or port to the hosts in kLinkHosts.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell.h"

namespace sorvane {

// The link in its normalised form, or the refusal text. Checks run in a
// fixed order and the first that fails names the reason.
Result<std::string> check_external_url(std::string_view url);

// Checks the link and hands the normalised form to the desktop's opener.
Status open_external(Shell& shell, std::string_view url);

}  // namespace sorvane
