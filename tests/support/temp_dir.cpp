/*
 * Ties a directory's lifetime to an object: the constructor creates it, and the destructor
 * restores access and deletes the tree. An empty path_ marks a failed creation and keeps the
 * destructor from touching anything.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace tests::support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vyrop-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << pattern << " failed";
    return;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  // Directories a test made unreadable or unwritable inside: open them up so everything goes.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory and permissions both follow links; without the link test, a directory outside
    // the tree could have its mode changed.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      // Done before the iterator advances, because advancing is what opens this directory.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const { return platform::JoinPath({path_, name}); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tests::support
