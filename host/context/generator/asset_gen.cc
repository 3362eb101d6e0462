// Build-time tool: turns the web build (web/dist) into a C++ source holding
// every file brotli-compressed under its absolute path, and the SHA-256
// sources of the script modules for the page policy.
//
//   sorvane_asset_gen <dist dir> <output .cc>
//
// Runs on every build. It fingerprints the dist files first and leaves the
// output alone when the fingerprint matches, so an unchanged web build costs
// neither compression nor a recompile; a changed one is rewritten whole.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string path;  // "/assets/x.js"
  std::string bytes;
  std::string stored;
};

bool read_file(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in.good() && !in.eof()) return false;
  out = ss.str();
  return true;
}

std::string base64(const unsigned char* data, size_t len) {
  std::string out(sodium_base64_encoded_len(len, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, len, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string script_source(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return "'sha256-" + base64(digest, sizeof digest) + "'";
}

bool compress(const std::string& in, std::string& out) {
  size_t size = BrotliEncoderMaxCompressedSize(in.size());
  if (size == 0) size = in.size() + 1024;
  out.resize(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const uint8_t*>(in.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    return false;
  out.resize(size);
  return true;
}

// A C++ string literal: three-digit octal escapes for everything outside
// plain printable ASCII, so no escape can swallow the character after it.
void write_literal(std::ostream& os, std::string_view bytes) {
  constexpr size_t kPerLine = 96;
  os << "\n    \"";
  size_t col = 0;
  for (unsigned char c : bytes) {
    if (col >= kPerLine) {
      os << "\"\n    \"";
      col = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      os << static_cast<char>(c);
      ++col;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      os << buf;
      col += 4;
    }
  }
  os << "\"";
}

// File names go into comments too; keep anything that could end or extend a
// line comment out of them.
std::string comment_safe(std::string_view text) {
  std::string out;
  for (unsigned char c : text) out += (c >= 0x20 && c < 0x7f && c != '\\') ? static_cast<char>(c) : '?';
  return out;
}

bool is_script(const std::string& path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sorvane_asset_gen <web dist dir> <output.cc>\n";
    return 2;
  }
  if (sodium_init() < 0) {
    std::cerr << "sorvane_asset_gen: libsodium failed to initialise\n";
    return 1;
  }
  const fs::path dist = argv[1];
  const fs::path output = argv[2];

  std::error_code ec;
  if (!fs::is_regular_file(dist / "index.html", ec)) {
    std::cerr << "sorvane_asset_gen: no web build at " << dist.string()
              << " (index.html missing): run `make web` first\n";
    return 1;
  }

  std::vector<File> files;
  for (fs::recursive_directory_iterator it(dist, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    File f;
    f.path = "/" + fs::relative(it->path(), dist, ec).generic_string();
    if (ec || !read_file(it->path(), f.bytes)) {
      std::cerr << "sorvane_asset_gen: cannot read " << it->path().string() << "\n";
      return 1;
    }
    files.push_back(std::move(f));
  }
  if (ec) {
    std::cerr << "sorvane_asset_gen: cannot list " << dist.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });

  // Fingerprint of names and contents: decides whether anything changed.
  crypto_hash_sha256_state st;
  crypto_hash_sha256_init(&st);
  for (const File& f : files) {
    std::string head = f.path + '\0' + std::to_string(f.bytes.size()) + '\0';
    crypto_hash_sha256_update(&st, reinterpret_cast<const unsigned char*>(head.data()), head.size());
    crypto_hash_sha256_update(&st, reinterpret_cast<const unsigned char*>(f.bytes.data()), f.bytes.size());
  }
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&st, digest);
  // The format tag changes whenever this tool's output changes shape.
  const std::string stamp = "// fingerprint v1 " + base64(digest, sizeof digest) + "\n";

  std::string previous;
  if (read_file(output, previous) && previous.starts_with(stamp)) return 0;

  // Quality 11 is slow; spread the files over the cores.
  std::vector<std::future<bool>> jobs;
  jobs.reserve(files.size());
  for (File& f : files) jobs.push_back(std::async(std::launch::async, [&f] { return compress(f.bytes, f.stored); }));
  for (size_t i = 0; i < files.size(); ++i) {
    if (!jobs[i].get()) {
      std::cerr << "sorvane_asset_gen: brotli failed on " << files[i].path << "\n";
      return 1;
    }
  }

  std::ostringstream os;
  os << stamp << "// Generated from the web build by sorvane_asset_gen; do not edit.\n"
     << "#include \"context/asset_table.h\"\n#include \"context/context.h\"\n\n"
     << "namespace sorvane {\nnamespace {\n\n";
  size_t stored_total = 0, raw_total = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    os << "// " << comment_safe(files[i].path) << ": " << files[i].bytes.size() << " bytes, " << files[i].stored.size()
       << " stored\nconstexpr char kFile" << i << "[] =";
    write_literal(os, files[i].stored);
    os << ";\n\n";
    stored_total += files[i].stored.size();
    raw_total += files[i].bytes.size();
  }
  os << "constexpr AssetEntry kEntries[] = {\n";
  for (size_t i = 0; i < files.size(); ++i) {
    os << "    {";
    write_literal(os, files[i].path);
    os << ", std::string_view(kFile" << i << ", sizeof kFile" << i << " - 1)},\n";
  }
  os << "};\n\nconstexpr std::string_view kScriptHashes[] = {\n";
  size_t scripts = 0;
  for (const File& f : files) {
    if (!is_script(f.path)) continue;
    os << "    \"" << script_source(f.bytes) << "\",  // " << comment_safe(f.path) << "\n";
    ++scripts;
  }
  if (scripts == 0) os << "    \"\",  // keeps the array non-empty; never used\n";
  os << "};\n\n}  // namespace\n\n"
     << "// " << files.size() << " files, " << raw_total << " bytes stored as " << stored_total << "\n"
     << "const AssetTable& embedded_assets() {\n"
     << "  static const AssetTable table{kEntries, std::span<const std::string_view>(kScriptHashes, " << scripts
     << ")};\n  return table;\n}\n\n}  // namespace sorvane\n";

  const std::string text = os.str();
  if (text == previous) return 0;
  const fs::path temp = output.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::cerr << "sorvane_asset_gen: cannot write " << temp.string() << "\n";
      return 1;
    }
  }
  fs::rename(temp, output, ec);
  if (ec) {
    std::cerr << "sorvane_asset_gen: cannot replace " << output.string() << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
