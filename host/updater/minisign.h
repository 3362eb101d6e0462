// Checks update packages against our minisign public key. Both key and
// signature arrive as standard base64 of the minisign file: a public key is
// an "untrusted comment:" line and a key line ("Ed", 8-byte key id, Ed25519
// key); a signature file is an untrusted comment, a signature line ("ED":
// Ed25519 over the BLAKE2b-512 of the package, or legacy "Ed": over the
// package itself; the key id; 64 bytes), a "trusted comment:" line and the
// global signature over the signature and that comment.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

// Ok when the package, the signature and its trusted comment all verify
// against the key; otherwise the reason as one line.
Status verify_minisign(std::string_view package, std::string_view signature_base64, std::string_view key_base64);

// Standard base64 with padding; none on anything else.
Result<std::string> decode_base64(std::string_view text);

}  // namespace sorvane
