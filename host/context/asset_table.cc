#include "context/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace sorvane {

std::optional<std::string> brotli_decompress(std::string_view stored) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  constexpr size_t kChunk = 4096;
  std::string out;
  out.reserve(stored.size());
  unsigned char buffer[kChunk];
  size_t offset = 0;
  for (;;) {
    // Feed at most one chunk of input per round so a large file never needs a
    // second whole-size buffer beyond its output.
    size_t in_len = std::min(kChunk, stored.size() - offset);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(stored.data()) + offset;
    size_t avail_in = in_len;
    BrotliDecoderResult result;
    do {
      uint8_t* next_out = buffer;
      size_t avail_out = kChunk;
      result = BrotliDecoderDecompressStream(state.get(), &avail_in, &in, &avail_out, &next_out, nullptr);
      out.append(reinterpret_cast<const char*>(buffer), kChunk - avail_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    offset += in_len - avail_in;

    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // A stream followed by extra bytes is not what the generator wrote.
      if (offset != stored.size()) return std::nullopt;
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    // NEEDS_MORE_INPUT: a truncated stream ends here.
    if (offset >= stored.size()) return std::nullopt;
  }
}

std::optional<std::string> AssetTable::lookup_asset(std::string_view path) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  if (it == entries.end() || it->path != path) return std::nullopt;
  return brotli_decompress(it->stored);
}

std::vector<std::string_view> AssetTable::page_script_hashes(std::string_view /*page*/) const {
  return {script_hashes.begin(), script_hashes.end()};
}

}  // namespace sorvane
