// Whether a downloaded package is a program this computer can run, judged
// against the running program's own ELF header before anything is replaced.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

inline constexpr size_t kElfHeaderBytes = 64;

// Ok when the package is an ELF executable (or position-independent
// executable) with the same class, byte order and machine as `own_header`,
// the first bytes of the running program.
Status check_runs_here(std::string_view package, std::string_view own_header);

// The first kElfHeaderBytes of the running program's own image.
Result<std::string> read_own_header();

// check_runs_here against the running program's own header.
Status runs_like_this_program(std::string_view package);

}  // namespace sorvane
