/*
 * Makes the signed packages and the HTTPS server that the updater tests run against, with new keys
 * and certificates on each run. A generated key signs a package's bytes; the package and its
 * signature text can then be served as routes. The server's constructor writes its certificate to
 * a file for the client to trust, lets the system choose a port and starts one thread, which
 * answers connections one at a time. That thread and the tests share the route table under a
 * mutex, so a route can be replaced while the server runs.
 */
#include "update_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tavrune::test_support {

namespace {

// Signs the bytes as they are: Ed25519 takes no digest name and must get the whole message in one
// call. The seed is 32 bytes, the result 64.
std::string ed25519_sign(const std::string& seed, const std::string& message) {
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(seed.data()), seed.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char sig[64];
  size_t len = sizeof sig;
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
  EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  return std::string(reinterpret_cast<char*>(sig), 64);
}

}  // namespace

std::string base64(const std::string& raw) {
  // Four characters for each started group of three bytes, plus the zero byte EVP_EncodeBlock
  // appends: 10 bytes need 17, of which the resize keeps 16.
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

SigningKey SigningKey::generate() {
  SigningKey k;
  k.secret.resize(32);
  k.key_id.resize(8);
  RAND_bytes(reinterpret_cast<unsigned char*>(k.secret.data()), 32);
  RAND_bytes(reinterpret_cast<unsigned char*>(k.key_id.data()), 8);
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(k.secret.data()), 32);
  unsigned char pub[32];
  size_t len = 32;
  EVP_PKEY_get_raw_public_key(key, pub, &len);
  EVP_PKEY_free(key);
  k.pub.assign(reinterpret_cast<char*>(pub), 32);
  return k;
}

std::string SigningKey::public_key_file() const {
  // The encoded line holds 42 bytes: the tag "Ed", 8 bytes of key id and 32 of public key.
  return "untrusted comment: minisign public key\n" + base64("Ed" + key_id + pub) + "\n";
}

std::string SigningKey::configured_public_key() const { return base64(public_key_file()); }

std::string SigningKey::sign(const std::string& data, const std::string& algorithm,
                             const std::string& trusted_comment) const {
  std::string message = data;
  // Only the tag "ED" signs the hash; any other value signs the data itself, and the tag is
  // written into the file as given.
  if (algorithm == "ED") {
    unsigned char digest[64];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_blake2b512(), nullptr);
    message.assign(reinterpret_cast<char*>(digest), 64);
  }
  std::string sig = ed25519_sign(secret, message);
  // The second signature covers the raw 64 bytes of the first followed by the comment without its
  // label, so editing the comment breaks it.
  std::string global = ed25519_sign(secret, sig + trusted_comment);
  return "untrusted comment: signature from test key\n" + base64(algorithm + key_id + sig) +
         "\ntrusted comment: " + trusted_comment + "\n" + base64(global) + "\n";
}

std::string make_package(const std::vector<TarEntry>& entries) {
  std::string tar;
  for (const auto& e : entries) {
    char h[512] = {0};
    std::snprintf(h, 100, "%s", e.name.c_str());
    std::snprintf(h + 100, 8, "%07o", 0755);
    std::snprintf(h + 108, 8, "%07o", 0);
    std::snprintf(h + 116, 8, "%07o", 0);
    std::snprintf(h + 124, 12, "%011lo", static_cast<unsigned long>(e.content.size()));
    std::snprintf(h + 136, 12, "%011o", 0);
    h[156] = e.type;
    // The literal is split because a zero escape followed by "00" would be read as one octal
    // escape.
    std::memcpy(h + 257,
                "ustar\0"
                "00",
                8);
    // The checksum counts its own field as eight blanks, so this must come before the sum, and the
    // sum after every other field is filled.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::snprintf(h + 148, 8, "%06o", sum);
    tar.append(h, 512);
    tar += e.content;
    // Fills the last block: 300 bytes get 212 zeros, and the outer remainder turns 512 into 0 for
    // content that ends on a block.
    tar.append((512 - e.content.size() % 512) % 512, '\0');
  }
  tar.append(1024, '\0');

  z_stream z{};
  // Adding 16 to the window bits asks zlib for a gzip wrapper.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // With this much room a single deflate call can finish the stream.
  std::string out(deflateBound(&z, tar.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(tar.data());
  z.avail_in = static_cast<uInt>(tar.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TestHttpsServer::TestHttpsServer(const std::string& folder) {
  // The client under test hangs up in the middle of answers it refuses.
  std::signal(SIGPIPE, SIG_IGN);
  // A self-signed certificate for localhost, made for this run only.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The value 2 stands for version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  // Clients match the host name against the alternative names, and CA:TRUE lets the certificate
  // serve as its own trust root.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers the extensions.
  X509_sign(cert, key, EVP_sha256());
  ca_file_ = folder + "/test-ca.pem";
  FILE* f = std::fopen(ca_file_.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  ctx_ = ctx;

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0, so the system picks a free one, which getsockname then reports.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0) {
    throw std::runtime_error("test server cannot listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

TestHttpsServer::~TestHttpsServer() {
  // The flag is set first, then the shutdown wakes the blocked accept. The listener and the TLS
  // context are released only after the thread has ended.
  stop_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string TestHttpsServer::url(const std::string& path) const {
  return "https://localhost:" + std::to_string(port_) + path;
}

void TestHttpsServer::set(const std::string& path, Route route) {
  std::lock_guard lock(mu_);
  routes_[path] = std::move(route);
}

void TestHttpsServer::serve() {
  while (!stop_) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stop_) return;
      continue;
    }
    answer(fd);
    ::close(fd);
  }
}

void TestHttpsServer::answer(int fd) {
  // Five seconds a read keep a silent client from holding up the only thread, and with it the
  // destructor's join.
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    return;
  }
  std::string req;
  char buf[4096];
  while (req.find("\r\n\r\n") == std::string::npos) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) break;
    req.append(buf, static_cast<std::size_t>(n));
  }
  std::string path;
  // "GET /pkg.tar.gz HTTP/1.1" has its blanks at 3 and 15, so the 11 characters from 4 on are the
  // path.
  if (auto sp = req.find(' '); sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
  Route r;
  {
    // The route is copied out so that the lock is not held during a slow answer.
    std::lock_guard lock(mu_);
    auto it = routes_.find(path);
    if (it == routes_.end()) r = Route{404, "not found"};
    else r = it->second;
  }
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
  if (r.content_length && r.status != 204) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  for (const auto& h : r.headers) head += h + "\r\n";
  head += "\r\n";
  std::string out = head + (r.status == 204 ? "" : r.body);
  std::size_t off = 0;
  const std::size_t piece = r.drip_bytes > 0 ? r.drip_bytes : 16384;
  while (off < out.size() && !stop_) {
    // The head goes out as one piece even when the body drips, so the headers arrive at once.
    const std::size_t size = off == 0 ? head.size() : std::min(out.size() - off, piece);
    int n = SSL_write(ssl, out.data() + off, static_cast<int>(size));
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
    if (r.drip_bytes > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.drip_pause_ms));
  }
  SSL_shutdown(ssl);
  SSL_free(ssl);
}

}  // namespace tavrune::test_support
