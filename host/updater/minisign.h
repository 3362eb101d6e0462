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

// The trusted comment when the package, the signature and that comment all
// verify against the key; otherwise the reason as one line.
Result<std::string> verify_minisign(std::string_view package, std::string_view signature_base64,
                                    std::string_view key_base64);

// A release's trusted comment names what it was signed for, as white-space
// separated fields "version:<version>" and "platform:<feed key>", each once
// (other fields, such as minisign's "timestamp:", are ignored). Ok when it
// names exactly this version and platform: a signature made for another
// release cannot vouch for a package offered as this one.
Status check_release_comment(std::string_view comment, std::string_view version, std::string_view platform);

}  // namespace sorvane
