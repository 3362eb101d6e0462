/*
 * Turns a release feed's answer into an offer and fetches the offered package. check() requests
 * the feed and passes the body to read_release(), which yields a descriptor only for a version
 * newer than the running one. download() takes such a descriptor and returns the bytes only after
 * verify() and the optional accepts_package hook have passed them. Failures travel as values: a
 * FetchError becomes an UpdateError, whose kind failure_reason() reduces to a status word.
 */
#include "updater/update_client.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "context/constants.h"
#include "updater/elf_check.h"
#include "updater/minisign.h"
#include "updater/semver.h"

namespace sorvane {
namespace {

// Only a status failure takes `what` as its prefix; the other kinds keep their text unchanged.
// Kinds not listed become kOther, which failure_reason() calls "error" rather than "offline".
UpdateError from_fetch(const FetchError& e, std::string_view what) {
  switch (e.kind) {
    case FetchError::Kind::kConnect:
      return {UpdateError::Kind::kConnect, e.text};
    case FetchError::Kind::kTimeout:
      return {UpdateError::Kind::kTimeout, e.text};
    case FetchError::Kind::kStatus:
      return {UpdateError::Kind::kOther, std::string(what) + e.text};
    default:
      return {UpdateError::Kind::kOther, e.text};
  }
}

// The exact key wins over a suffixed one. Otherwise the first match in the object's sorted key
// order is taken, so "linux-x86_64-a" comes before "linux-x86_64-b". The pointer leads into
// `platforms` and lives only as long as it does.
const nlohmann::json* platform_entry(const nlohmann::json& platforms) {
  if (!platforms.is_object()) return nullptr;
  if (auto it = platforms.find(kPlatformKey); it != platforms.end()) return &*it;
  std::string prefix = std::string(kPlatformKey) + "-";
  for (auto it = platforms.begin(); it != platforms.end(); ++it) {
    if (it.key().starts_with(prefix)) return &*it;
  }
  return nullptr;
}

// A field of another type counts as absent, so a numeric version gives none instead of making
// get() throw.
std::optional<std::string> text_field(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

UpdaterConfig product_updater_config() {
  UpdaterConfig config;
  config.feed_url = "https://" + std::string(kProductHost) + std::string(kUpdateFeedPath);
  config.public_key = std::string(kUpdaterPublicKey);
  config.periodic_checks = std::getenv("SORVANE_NO_UPDATE") == nullptr;
  config.skip_first_wait = std::getenv("SORVANE_UPDATE_NOW") != nullptr;
  config.autoinstall = [] { return std::getenv("SORVANE_UPDATE_AUTOINSTALL") != nullptr; };
  config.accepts_package = runs_like_this_program;
  return config;
}

// A 404 for a package is kDownloadStatus and gives "offline"; a 404 from the feed is kOther and
// gives "error".
std::string_view failure_reason(const UpdateError& error) {
  return error.kind == UpdateError::Kind::kOther ? "error" : "offline";
}

Result<std::optional<UpdateDescriptor>> read_release(std::string_view body, std::string_view current) {
  auto record = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (record.is_discarded() || !record.is_object()) return fail("the update feed's answer is not a release record");
  auto version = text_field(record, "version");
  if (!version) return fail("the release record has no version");
  auto offered = parse_semver(*version);
  if (!offered) return fail("the release record's version is not a semantic version");
  auto running = parse_semver(current);
  if (!running) return fail("the running version is not a semantic version");
  // Equal precedence is no update either: 1.2.0+5 is not offered over 1.2.0. This comes before the
  // package lookup, so a release that is not newer needs no entry for this platform.
  if (std::is_lteq(compare_semver(*offered, *running))) return std::optional<UpdateDescriptor>();

  const nlohmann::json* entry = &record;
  // Once "platforms" is present, a "url" at the top of the record is no longer a fallback.
  if (auto platforms = record.find("platforms"); platforms != record.end()) {
    entry = platform_entry(*platforms);
    if (!entry) return fail("the release record has no package for " + std::string(kPlatformKey));
  }
  if (!entry->is_object()) return fail("the release record has no package for " + std::string(kPlatformKey));
  auto url = text_field(*entry, "url");
  auto signature = text_field(*entry, "signature");
  if (!url || !signature) return fail("the release record has no package for " + std::string(kPlatformKey));
  if (!url->starts_with("https://")) return fail("the package address is not https");
  return std::optional<UpdateDescriptor>(UpdateDescriptor{*version, *url, *signature});
}

UpdateClient::UpdateClient(UpdaterConfig config) : config_(std::move(config)) {}

FetchRequest UpdateClient::request(std::string url, std::string accept, long timeout_s, uint64_t max_bytes) const {
  FetchRequest r{
      std::move(url), std::move(accept), config_.ca_file,
      FetchLimits{config_.connect_timeout_s, config_.low_speed_time_s, config_.min_bytes_per_s, timeout_s, max_bytes}};
  // Asks with r.url because `url` has already been moved from.
  if (config_.proxies) r.proxies = config_.proxies(r.url);
  return r;
}

CheckOutcome UpdateClient::check(std::string_view current) const {
  if (config_.feed_url.empty()) return UpdateError{UpdateError::Kind::kOther, "no update feed is configured"};
  auto answer =
      https_get(request(config_.feed_url, "application/json", config_.feed_timeout_s, config_.feed_max_bytes));
  if (auto* e = std::get_if<FetchError>(&answer)) return from_fetch(*e, "the update feed answered with ");
  auto& response = std::get<FetchResponse>(answer);
  // 204 carries no body, which read_release() would report as a malformed record.
  if (response.status == 204) return NoUpdate{};
  auto release = read_release(response.body, current);
  if (!release) return UpdateError{UpdateError::Kind::kOther, release.error()};
  // Two layers: the outer result holds a bad record's error, the inner optional is empty when
  // nothing newer is out.
  if (!*release) return NoUpdate{};
  return std::move(**release);
}

std::variant<std::string, UpdateError> UpdateClient::download(const UpdateDescriptor& update,
                                                              const ChunkFn& on_chunk) const {
  auto answer = https_get(request(update.url, "application/octet-stream", 0, config_.package_max_bytes), on_chunk);
  if (auto* e = std::get_if<FetchError>(&answer)) {
    // Caught before from_fetch(), which would turn it into kOther and so into "error".
    if (e->kind == FetchError::Kind::kStatus) {
      return UpdateError{UpdateError::Kind::kDownloadStatus,
                         "Download request failed with status: " + std::to_string(e->status)};
    }
    return from_fetch(*e, "");
  }
  std::string bytes = std::move(std::get<FetchResponse>(answer).body);
  // The chunks were reported before this point, so full progress does not yet mean a verified
  // package. The signature check runs first, and accepts_package sees only bytes that passed it.
  if (auto ok = verify(update, bytes); !ok) return UpdateError{UpdateError::Kind::kOther, ok.error()};
  // A package of the wrong kind would be announced as ready and fail at every install.
  if (config_.accepts_package) {
    if (auto ok = config_.accepts_package(bytes); !ok) return UpdateError{UpdateError::Kind::kOther, ok.error()};
  }
  return bytes;
}

Status UpdateClient::verify(const UpdateDescriptor& update, std::string_view bytes) const {
  auto comment = verify_minisign(bytes, update.signature, config_.public_key);
  if (!comment) return fail(comment.error());
  return check_release_comment(*comment, update.version, kPlatformKey);
}

}  // namespace sorvane
