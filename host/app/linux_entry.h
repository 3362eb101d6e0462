// The executable's main over the Linux shell, shared by the shipped program
// and the updater's test build.
#pragma once

#include "app/startup.h"

namespace sorvane {

int linux_entry(int argc, char** argv, SetupStarters starters);

}  // namespace sorvane
