/*
 * Checks that a package was signed by the holder of the configured key and for the expected
 * release. Key and signature texts are split into lines and their base64 lines decoded into fixed
 * layouts, whose sizes are tested before bytes are copied or compared. Verification then makes two
 * Ed25519 checks with the same key, one over the package and one over the first signature joined
 * with the trusted comment. Only after both pass is the comment compared with the one the caller
 * expects.
 */
#include "shell/facilities/update_signature.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tavrune::shell {

namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The lines of a text, each without its "\n" or "\r\n".
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text, which must outlive them. A final line end adds no
  // empty line: "a\r\nb\n" gives "a" and "b".
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The signature pointer must lead to 64 readable bytes. A failure inside OpenSSL counts as a
// failed verification, so an error cannot pass for success.
bool ed25519_verify(const std::array<std::uint8_t, 32>& key, const std::uint8_t* sig, std::string_view message) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so OpenSSL wants no digest here and takes the message in a
  // single call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), sig, 64, reinterpret_cast<const unsigned char*>(message.data()), message.size()) ==
         1;
}

bool blake2b512(std::string_view data, unsigned char out[64]) {
  unsigned int len = 0;
  return EVP_Digest(data.data(), data.size(), out, &len, EVP_blake2b512(), nullptr) == 1 && len == 64;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

// Works in groups of four characters, each giving three bytes less one for each padding sign.
// Empty text decodes to an empty string, so callers check the length they need.
std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // Padding only in the last group's last two places, and nothing after it.
        if (i + 4 != text.size() || k < 2) return std::nullopt;
        ++pad;
        v[k] = 0;
        continue;
      }
      // A character after a padding sign, as in "TQ=A", makes the text invalid.
      if (pad > 0) return std::nullopt;
      v[k] = base64_value(c);
      if (v[k] < 0) return std::nullopt;
    }
    // Joins four 6-bit values into 24 bits. "TWFu" has the values 19, 22, 5 and 46 and gives the
    // bytes 77, 97 and 110, "Man"; "TQ==" gives only the first byte.
    std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>((n >> 16) & 0xff));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xff));
  }
  return out;
}

// The comment prefix tells the two accepted forms apart: text that starts with it is the key file
// itself, and anything else must be base64 of one.
Result<UpdatePublicKey> parse_update_public_key(std::string_view configured) {
  std::string file(configured);
  if (file.rfind(kUntrusted, 0) != 0) {
    auto decoded = base64_decode(configured);
    if (!decoded) return Error{"the update key is not valid base64"};
    file = *decoded;
  }
  auto lines = lines_of(file);
  if (lines.size() < 2 || lines[0].rfind(kUntrusted, 0) != 0) return Error{"the update key is not a key file"};
  auto raw = base64_decode(lines[1]);
  // The key line holds 2 algorithm bytes, 8 of key id and 32 of key, 42 in all. The copies below
  // rely on this size.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) return Error{"the update key is malformed"};
  UpdatePublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

// The version text goes in unchanged, so "v1.2.0" and "1.2.0" give different comments and the
// signer must use the manifest's spelling.
std::string release_trusted_comment(std::string_view version) { return "tavrune-manager " + std::string(version); }

// The signature file is passed as text, already freed of the base64 that the manifest wraps around
// it. Its four lines are a comment, the signature, the trusted comment and the global signature;
// further lines are ignored.
std::optional<std::string> verify_update_signature(const UpdatePublicKey& key, std::string_view signature_file,
                                                   std::string_view data, std::string_view trusted_comment) {
  auto lines = lines_of(signature_file);
  if (lines.size() < 4 || lines[0].rfind(kUntrusted, 0) != 0 || lines[2].rfind(kTrusted, 0) != 0) {
    return "the signature is malformed";
  }
  auto sig = base64_decode(lines[1]);
  // The layout is 2 algorithm bytes, 8 of key id and 64 of signature, 74 in all, so the signature
  // starts at offset 10.
  if (!sig || sig->size() != 74) return "the signature is malformed";
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return "the signature is malformed";
  std::string_view algorithm(sig->data(), 2);
  if (algorithm != "ED" && algorithm != "Ed") return "the signature uses an unknown algorithm";
  // The key id only selects the error message for a wrong key; the proof is the Ed25519 check that
  // follows.
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0) {
    return "the package was signed with another key than the configured one";
  }
  const auto* signature = reinterpret_cast<const std::uint8_t*>(sig->data() + 10);

  bool ok = false;
  // In this form the 64 raw bytes of the hash are the signed message, not their hex text.
  if (algorithm == "ED") {
    unsigned char digest[64];
    if (!blake2b512(data, digest)) return "the package could not be hashed";
    ok = ed25519_verify(key.key, signature, std::string_view(reinterpret_cast<const char*>(digest), 64));
  } else {
    ok = ed25519_verify(key.key, signature, data);
  }
  if (!ok) return "the package's signature does not match its content";

  // The trusted comment is bound to the signature by the global signature.
  const std::string_view comment = lines[2].substr(kTrusted.size());
  // The signed message is the 64 signature bytes followed by the comment without its prefix or
  // line end. Including either would make a genuine signature fail.
  std::string signed_comment(sig->data() + 10, 64);
  signed_comment.append(comment);
  if (!ed25519_verify(key.key, reinterpret_cast<const std::uint8_t*>(global->data()), signed_comment)) {
    return "the signature's trusted comment was altered";
  }
  // Compared only now, when the global signature has shown that the key's holder wrote this
  // comment.
  if (comment != trusted_comment) {
    return "the signature is not for this release: its trusted comment is not \"" + std::string(trusted_comment) + "\"";
  }
  return std::nullopt;
}

}  // namespace tavrune::shell
