// Semantic versions (MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]) and their
// precedence: build metadata is ignored, a pre-release sorts before its
// release, pre-release identifiers compare numerically or by ASCII.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
};

// Longest version text the updater accepts from a feed.
inline constexpr size_t kMaxVersionLength = 64;

// None unless the whole text is a semantic version of at most
// kMaxVersionLength characters (no leading "v", no leading zeros).
std::optional<SemVer> parse_semver(std::string_view text);
std::strong_ordering compare_semver(const SemVer& a, const SemVer& b);

}  // namespace sorvane
