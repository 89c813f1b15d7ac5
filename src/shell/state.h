#pragma once
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tavrune::shell {

// Managed state: at most one value per type, handed over once and shared by
// every command that asks for it.
class StateStore {
 public:
  // Returns false (and keeps the first value) when a value of T is already managed.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mu_);
    return values_.emplace(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(value))).second;
  }

  // The managed T, or null when none was handed over.
  template <typename T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mu_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tavrune::shell
