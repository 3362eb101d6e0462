// Helpers for building small asset tables by hand.
#pragma once

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "context/asset_table.h"

namespace sorvane::testing {

// For contexts whose page serving a test does not use.
inline const AssetTable kNoAssets{};

inline std::string brotli(const std::string& in) {
  size_t size = BrotliEncoderMaxCompressedSize(in.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                        reinterpret_cast<const uint8_t*>(in.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

inline std::string sha256_base64(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::string out(sodium_base64_encoded_len(sizeof digest, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// Owns the bytes an AssetTable points at.
class HandTable {
 public:
  // Stores `bytes` compressed under `path`.
  HandTable& file(std::string path, const std::string& bytes) { return raw(std::move(path), brotli(bytes)); }
  // Stores `stored` as is (for bytes that are not a valid stream).
  HandTable& raw(std::string path, std::string stored) {
    strings_.push_back(std::move(path));
    std::string_view p = strings_.back();
    strings_.push_back(std::move(stored));
    entries_.push_back({p, strings_.back()});
    std::sort(entries_.begin(), entries_.end(), [](auto& a, auto& b) { return a.path < b.path; });
    return *this;
  }
  HandTable& hash(std::string source) {
    strings_.push_back(std::move(source));
    hashes_.push_back(strings_.back());
    return *this;
  }
  AssetTable table() const { return AssetTable{entries_, hashes_}; }

 private:
  std::deque<std::string> strings_;  // stable addresses
  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> hashes_;
};

// Directives of a policy text, split on "; ".
inline std::vector<std::string> directives(const std::string& policy) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= policy.size()) {
    size_t end = policy.find("; ", start);
    if (end == std::string::npos) end = policy.size();
    out.push_back(policy.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

inline std::string directive(const std::string& policy, std::string_view name) {
  for (auto& d : directives(policy))
    if (d.starts_with(std::string(name) + " ")) return d;
  return "";
}

}  // namespace sorvane::testing
