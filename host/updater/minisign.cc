/*
 * Checks a package against a minisign signature with libsodium. The key and the signature each
 * arrive as base64 around a small text file whose lines hold base64 again, so both are decoded
 * twice. verify_minisign returns the trusted comment only after the package's signature and the
 * one over the comment both hold. check_release_comment does no cryptography, so its answer means
 * something only for a comment that came from there.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <array>
#include <optional>
#include <vector>

#include "platform/base64.h"

namespace sorvane {
namespace {

constexpr size_t kKeyIdBytes = 8;
constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

struct PublicKey {
  std::string key_id;
  std::string key;  // crypto_sign_PUBLICKEYBYTES
};

// The lines are views into text, which must outlive them. A last newline adds no empty line, but
// blank lines in between are kept, so the callers' fixed indexes hold.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

Result<PublicKey> read_public_key(std::string_view key_base64) {
  auto file = decode_base64(key_base64);
  if (!file) return fail("the update key is not base64");
  auto lines = lines_of(*file);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return fail("the update key is not a minisign public key");
  auto line = decode_base64(lines[1]);
  // Exactly 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key. The two substr
  // calls below rely on it.
  if (!line || line->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || line->compare(0, 2, "Ed") != 0) {
    return fail("the update key is not a minisign public key");
  }
  return PublicKey{line->substr(2, kKeyIdBytes), line->substr(2 + kKeyIdBytes)};
}

// No lengths are tested here: libsodium reads 64 bytes of signature and 32 of key, sizes the
// callers have checked beforehand.
bool ed25519_ok(std::string_view signature, std::string_view message, const std::string& key) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

std::string blake2b_512(std::string_view data) {
  // The full 64 bytes, without a key. The length goes into BLAKE2b's result, so a shorter hash
  // would not be a prefix of this one.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     nullptr, 0);
  return std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
}

}  // namespace

Status check_release_comment(std::string_view comment, std::string_view version, std::string_view platform) {
  std::optional<std::string_view> named_version, named_platform;
  bool twice = false;
  while (!comment.empty()) {
    size_t start = comment.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    comment.remove_prefix(start);
    size_t end = comment.find_first_of(" \t");
    std::string_view field = comment.substr(0, end);
    comment.remove_prefix(end == std::string_view::npos ? comment.size() : end);
    auto take = [&](std::string_view key, std::optional<std::string_view>& into) {
      if (!field.starts_with(key)) return;
      // A repeated field is refused even if both values agree, so it never matters which one would
      // count.
      twice = twice || into.has_value();
      into = field.substr(key.size());
    };
    take("version:", named_version);
    take("platform:", named_platform);
  }
  if (twice || named_version != version || named_platform != platform) {
    return fail("the update signature is not for version " + std::string(version) + " on " + std::string(platform));
  }
  return {};
}

Result<std::string> verify_minisign(std::string_view package, std::string_view signature_base64,
                                    std::string_view key_base64) {
  // sodium_init gives 1 when it has run before, so only a negative result is a failure.
  if (sodium_init() < 0) return fail("the signature library cannot start");
  auto key = read_public_key(key_base64);
  if (!key) return fail(key.error());
  auto file = decode_base64(signature_base64);
  if (!file) return fail("the update signature is not base64");
  auto lines = lines_of(*file);
  // Four lines: untrusted comment, signature, trusted comment, global signature. The first is
  // covered by neither signature, so only its prefix is looked at.
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return fail("the update signature is not a minisign signature");
  }
  auto sig_line = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!sig_line || sig_line->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global ||
      global->size() != crypto_sign_BYTES) {
    return fail("the update signature is not a minisign signature");
  }
  std::string_view algorithm = std::string_view(*sig_line).substr(0, 2);
  std::string_view key_id = std::string_view(*sig_line).substr(2, kKeyIdBytes);
  std::string_view signature = std::string_view(*sig_line).substr(2 + kKeyIdBytes);
  // This gives a clearer message for a wrong key; the id itself proves nothing, the checks below
  // do.
  if (key_id != key->key_id) return fail("the update was signed with another key");
  bool ok = false;
  // The two names differ only in case: "ED" signs the package's BLAKE2b hash, "Ed" the package
  // itself.
  if (algorithm == "ED") {
    ok = ed25519_ok(signature, blake2b_512(package), key->key);
  } else if (algorithm == "Ed") {
    ok = ed25519_ok(signature, package, key->key);
  } else {
    return fail("the update signature uses an unknown algorithm");
  }
  if (!ok) return fail("the update package's signature does not verify");
  std::string comment(lines[2].substr(kTrusted.size()));
  // The global signature covers the 64 signature bytes followed by the comment without its prefix.
  // This binds the comment to this signature, so one taken from another release fails here.
  if (!ed25519_ok(*global, std::string(signature) + comment, key->key)) {
    return fail("the update signature's trusted comment does not verify");
  }
  return comment;
}

}  // namespace sorvane
