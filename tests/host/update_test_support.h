#pragma once
// Test-side tools for the updater: keys and minisign-format signatures made
// at run time with OpenSSL, update packages (gzip tar archives) built in
// memory, and a loopback HTTPS server with a certificate made at run time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavrune::test_support {

// An Ed25519 key pair with a minisign key id.
struct SigningKey {
  std::string secret;  // raw 32-byte seed
  std::string pub;     // raw 32-byte public key
  std::string key_id;  // 8 bytes

  static SigningKey generate();
  // The public key file's text, and the base64 of it (the configured form).
  std::string public_key_file() const;
  std::string configured_public_key() const;
  // A signature file's text: "ED" signs the BLAKE2b-512 hash, "Ed" the data.
  // The trusted comment is by default the one a release of 1.0.17 carries.
  std::string sign(const std::string& data, const std::string& algorithm = "ED",
                   const std::string& trusted_comment = "tavrune-manager 1.0.17") const;
};

std::string base64(const std::string& raw);

struct TarEntry {
  std::string name;
  std::string content;
  char type = '0';
};
// A gzip-compressed tar archive of the entries.
std::string make_package(const std::vector<TarEntry>& entries);

// A loopback HTTPS server. Each route answers with a status, optional extra
// headers and a body; without Content-Length the body ends with the connection.
class TestHttpsServer {
 public:
  struct Route {
    Route(int status_ = 200, std::string body_ = {}, bool content_length_ = true,
          std::vector<std::string> headers_ = {})
        : status(status_), body(std::move(body_)), content_length(content_length_), headers(std::move(headers_)) {}
    int status;
    std::string body;
    bool content_length;
    std::vector<std::string> headers;  // "Name: value"
    // When set, the body is sent `drip_bytes` at a time with `drip_pause_ms`
    // between pieces, as a slow server sends it.
    std::size_t drip_bytes = 0;
    int drip_pause_ms = 0;
  };
  explicit TestHttpsServer(const std::string& folder);
  ~TestHttpsServer();
  std::string url(const std::string& path) const;
  const std::string& ca_file() const { return ca_file_; }
  void set(const std::string& path, Route route);

 private:
  void serve();
  void answer(int fd);

  std::string ca_file_;
  void* ctx_ = nullptr;  // SSL_CTX
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::thread thread_;
};

}  // namespace tavrune::test_support
