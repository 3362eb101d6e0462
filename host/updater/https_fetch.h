// One HTTPS GET over libcurl, for the update feed and packages. Only https
// is spoken, redirects included; the body is capped as it arrives and never
// decompressed; stalls and trickles end in a time-out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sorvane {

struct FetchLimits {
  long connect_timeout_s = 30;  // connecting, TLS handshake included
  // Fewer than min_bytes_per_s on average over any stretch this long ends
  // the request, so a body takes at most about this long plus its size at
  // that rate: a trickle cannot hold the updater for days.
  long low_speed_time_s = 60;
  long min_bytes_per_s = 1;
  long total_timeout_s = 0;  // 0: no fixed limit
  uint64_t max_bytes = 0;    // body cap, counted as bytes arrive
};

struct FetchRequest {
  std::string url;
  std::string accept;
  std::string ca_file;  // empty: the system's certificate store
  FetchLimits limits;
  // The desktop's proxies, best first (see Shell::proxies_for); the first
  // one libcurl speaks is used. None, or "direct://" first: the
  // environment's proxy variables apply as usual.
  std::vector<std::string> proxies = {};
};

struct FetchError {
  // kConnect: resolving, connecting, a proxy or the TLS handshake (the
  // certificate's check included) failed.
  enum class Kind { kConnect, kTimeout, kStatus, kOther };
  Kind kind = Kind::kOther;
  long status = 0;  // kStatus: the non-success HTTP status
  std::string text;
};

struct FetchResponse {
  long status = 0;
  std::string body;
};

// Called for each chunk of a successful answer, before it is kept, with its
// length and the final answer's Content-Length (none when absent).
using ChunkFn = std::function<void(uint64_t length, std::optional<uint64_t> total)>;

// A 2xx answer (204 included) with its body, or the failure. A non-success
// status is a kStatus error.
std::variant<FetchResponse, FetchError> https_get(const FetchRequest& request, const ChunkFn& on_chunk = nullptr);

}  // namespace sorvane
