#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune::shell {

// One embedded file: its key ("/assets/x.js") and its bytes as one raw brotli stream.
struct EmbeddedAsset {
  const char* key;
  const std::uint8_t* data;
  std::size_t size;
};

struct ServedAsset {
  std::string body;  // decompressed bytes
  std::string mime;
};

// The table of embedded user-interface files. Fixed at build time.
class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(const EmbeddedAsset* entries, std::size_t count) : entries_(entries), count_(count) {}

  std::size_t size() const { return count_; }
  const EmbeddedAsset& at(std::size_t i) const { return entries_[i]; }
  bool contains(std::string_view key) const;

  // Serves a request path: the query and fragment are ignored, "/" is
  // "/index.html". nullopt when the key is missing (a 404) or the stream
  // does not decompress.
  std::optional<ServedAsset> serve(std::string_view request_path) const;

 private:
  const EmbeddedAsset* entries_ = nullptr;
  std::size_t count_ = 0;
};

// The MIME type for a path, by extension; scripts are text/javascript.
std::string mime_for_path(std::string_view path);

// Decompresses one raw brotli stream; nullopt when it is not one.
std::optional<std::string> brotli_decompress(const std::uint8_t* data, std::size_t size);

// The table compiled into this program.
const AssetTable& embedded_assets();

}  // namespace tavrune::shell
