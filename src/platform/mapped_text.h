#pragma once
#include <cstddef>
#include <string_view>

namespace tavrune::platform {

// Text held in pages mapped for it alone, outside the allocator's heaps: for
// large text kept a while and replaced now and then (a kept answer of a few
// hundred KiB). Held in the allocator, each such block freed would raise the
// size from which it maps blocks on their own, and from then on text of that
// size would be written into per-thread heaps that keep their top once it is
// freed. Mapped here, freeing it gives the pages back at once. Grows by
// doubling (the kernel moves the pages, it copies nothing). Move-only.
class MappedText {
 public:
  MappedText() = default;
  ~MappedText();
  MappedText(MappedText&& other) noexcept;
  MappedText& operator=(MappedText&& other) noexcept;
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;

  // Throws std::bad_alloc when the pages cannot be had.
  void append(std::string_view bytes);
  void append(char c) { append(std::string_view(&c, 1)); }

  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  // The bytes mapped, whole pages (0 while empty).
  std::size_t capacity() const { return capacity_; }

 private:
  void reserve(std::size_t needed);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tavrune::platform
