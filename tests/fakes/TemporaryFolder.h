#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes: one per test, so that nothing lands in the working folder. Its name is
// new: a part drawn at random once per process (Wine hands out process ids again) and a
// count within the process; a name that an earlier, interrupted run left is skipped.
// Header-only and portable, so that the native tests, the tests under Wine, the Windows
// test support and the benchmarks share it.

#include <atomic>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pelmora {

class TemporaryFolder {
 public:
  TemporaryFolder() {
    static std::atomic<unsigned> counter{0};
    static const unsigned processPart = std::random_device{}();
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
      path_ = base / ("pelmora-test-" + std::to_string(processPart) + "-" + std::to_string(counter++));
      std::error_code error;
      // False without an error: the name is taken.
      if (std::filesystem::create_directory(path_, error)) {
        return;
      }
      if (error) {
        break;
      }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace pelmora
