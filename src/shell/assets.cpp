/*
 * Serves files from a table of Brotli-compressed entries. A request path loses its query and
 * fragment, is matched by a linear search, and its body is decompressed anew for each request,
 * with the MIME type taken from the extension.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <cstring>

namespace tavrune::shell {

namespace {
std::string_view strip_query(std::string_view p) {
  // Cuts at whichever mark comes first: "/a.js?v=2#top" becomes "/a.js".
  auto cut = p.find_first_of("?#");
  return cut == std::string_view::npos ? p : p.substr(0, cut);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
}  // namespace

bool AssetTable::contains(std::string_view key) const {
  for (std::size_t i = 0; i < count_; ++i) {
    // Compares the key as given; unlike serve, it strips no query and does not map "/" to the
    // index page.
    if (key == entries_[i].key) return true;
  }
  return false;
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  std::string_view key = strip_query(request_path);
  // Tested after stripping, so "/?x=1" also gives the index page.
  if (key.empty() || key == "/") key = "/index.html";
  for (std::size_t i = 0; i < count_; ++i) {
    if (key == entries_[i].key) {
      auto body = brotli_decompress(entries_[i].data, entries_[i].size);
      // A body that fails to decompress looks the same to the caller as an unknown path.
      if (!body) return std::nullopt;
      return ServedAsset{std::move(*body), mime_for_path(key)};
    }
  }
  return std::nullopt;
}

std::string mime_for_path(std::string_view path) {
  path = strip_query(path);
  struct Entry {
    const char* ext;
    const char* mime;
  };
  static const Entry table[] = {
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/vnd.microsoft.icon"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
  };
  for (const auto& e : table) {
    // The dot is part of the suffix, so ".js" does not match "a.mjs" and the table's order does
    // not matter. Case counts: "a.PNG" falls through to the default.
    if (ends_with(path, e.ext)) return e.mime;
  }
  return "application/octet-stream";
}

std::optional<std::string> brotli_decompress(const std::uint8_t* data, std::size_t size) {
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (st == nullptr) return std::nullopt;
  std::string out;
  std::size_t avail_in = size;
  const std::uint8_t* next_in = data;
  std::uint8_t buf[1 << 16];
  BrotliDecoderResult r;
  do {
    std::size_t avail_out = sizeof buf;
    std::uint8_t* next_out = buf;
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // avail_out is the space left over, so the difference is what this round wrote.
    out.append(reinterpret_cast<const char*>(buf), sizeof buf - avail_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(st);
  // Since all input is given at once, a request for more means a cut stream and fails. Bytes left
  // after the stream's end fail too.
  if (r != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

}  // namespace tavrune::shell
