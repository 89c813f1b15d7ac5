/*
 * Makes the scratch folder behind TempDir and deletes it again with its content.
 */
#include "fake_backend.h"

#include <cstdlib>
#include <filesystem>

namespace tavrune::test_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavrune-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Without owner rights the folder could not be emptied. Errors go to ec, so the destructor does
  // not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tavrune::test_support
