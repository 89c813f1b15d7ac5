#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tavrune::shell {

// Strict base64 (standard alphabet, padding required, nothing else allowed);
// nullopt for any other text.
std::optional<std::string> base64_decode(std::string_view text);

// A minisign public key: the key id and the Ed25519 key.
struct UpdatePublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads a public key given as the base64 of the two-line key file (a comment
// line, then the key line), or as the key file itself.
Result<UpdatePublicKey> parse_update_public_key(std::string_view configured);

// The trusted comment a release's signature must carry: "tavrune-manager "
// followed by the version the manifest offers. Signed with the package, it
// binds the package to that version, so an older package, however validly
// signed, cannot be offered again as a newer one.
std::string release_trusted_comment(std::string_view version);

// Verifies `data` against a minisign signature file's text with `key`: the
// key ids match, the signature covers the data ("ED": its BLAKE2b-512 hash,
// "Ed": the data itself), the global signature covers the signature and the
// trusted comment, and the trusted comment is exactly `trusted_comment`.
// Nothing on success; otherwise why the package is refused.
std::optional<std::string> verify_update_signature(const UpdatePublicKey& key, std::string_view signature_file,
                                                   std::string_view data, std::string_view trusted_comment);

}  // namespace tavrune::shell
