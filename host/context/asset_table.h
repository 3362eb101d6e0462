// The embedded web client: every built file by absolute path ("/index.html",
// "/assets/..."), stored brotli-compressed, plus the SHA-256 sources of the
// script modules for the page policy. The build generates the one real table
// (embedded_assets(), in the sorvane_assets library); tests build their own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct AssetEntry {
  std::string_view path;    // absolute, e.g. "/overlay.html"
  std::string_view stored;  // the file's bytes, brotli-compressed
};

struct AssetTable {
  // Entries sorted by path in byte order (the generator writes them so);
  // script_hashes are complete sources, e.g. "'sha256-<base64>'".
  std::span<const AssetEntry> entries;
  std::span<const std::string_view> script_hashes;

  // The file's bytes for an exact (case-sensitive) path; none when the path
  // is absent or its stored bytes do not decompress.
  std::optional<std::string> lookup_asset(std::string_view path) const;
  // Every entry as stored, in table order.
  std::span<const AssetEntry> all_assets() const { return entries; }
  // The script sources a page's policy admits. No page has an inline script,
  // so every page gets exactly the module hashes.
  std::vector<std::string_view> page_script_hashes(std::string_view page) const;
};

// Streams a brotli stream through small buffers; none when the input is not
// one complete, valid stream (trailing bytes included).
std::optional<std::string> brotli_decompress(std::string_view stored);

}  // namespace sorvane
