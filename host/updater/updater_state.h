// The updater's managed record.
#pragma once

namespace sorvane {

struct UpdaterState {};

}  // namespace sorvane
