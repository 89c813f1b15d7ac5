/*
 * Keeps a growing text in an anonymous private mapping. append() has reserve() make room, copies
 * the new bytes behind the old and then advances size_. data_ is null exactly while capacity_ is
 * 0, and size_ never exceeds capacity_. Growth may move the mapping, so a view taken before an
 * append may no longer be valid after it.
 */
#include "platform/mapped_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

namespace tavrune::platform {

namespace {

std::size_t page_size() {
  static const std::size_t size = [] {
    const long s = ::sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
  }();
  return size;
}

}  // namespace

MappedText::~MappedText() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

MappedText::MappedText(MappedText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

MappedText& MappedText::operator=(MappedText&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void MappedText::reserve(std::size_t needed) {
  if (needed <= capacity_) return;
  const std::size_t page = page_size();
  // With 4096-byte pages the first mapping is 65536 bytes; a need of 100000 doubles it to 131072.
  std::size_t want = capacity_ == 0 ? page * 16 : capacity_;
  while (want < needed) {
    // Checked before doubling, since a wrapped value could keep the loop from ending.
    if (want > SIZE_MAX / 2) throw std::bad_alloc();
    want *= 2;
  }
  void* p = capacity_ == 0 ? ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                           : ::mremap(data_, capacity_, want, MREMAP_MAYMOVE);
  // The members change only after success, so a failed growth leaves the old text intact.
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
  capacity_ = want;
}

void MappedText::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() > SIZE_MAX - size_) throw std::bad_alloc();
  reserve(size_ + bytes.size());
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

}  // namespace tavrune::platform
