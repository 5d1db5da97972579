// The image's load configuration, for its dependent-load flags: the DLLs that the system
// resolves while it loads the program, before its first line runs, and their own imports,
// come from the system folder only (honoured from Windows 10 1607; older systems pass the
// field over). Linked into each program directly; the build writes the load configuration
// directory of the image to point here (cmake/load-configuration.py), since the GNU linker
// leaves it empty.

#include <windows.h>

#include <cstddef>

namespace {

// Older headers do not know the flag.
constexpr WORD kSearchSystem32 = 0x0800;

// The structure's own size, which is also the directory's: the whole 64-bit structure up
// to the exception handler table; for x86 the 64 bytes that Windows XP requires, which end
// with the security cookie and hold the flags.
#ifdef _WIN64
constexpr DWORD kSize = 112;
#else
constexpr DWORD kSize = 64;
#endif
static_assert(sizeof(IMAGE_LOAD_CONFIG_DIRECTORY) >= kSize);
// The flags lie inside what the size covers: at 78 in the 64-bit structure, 54 in the x86 one.
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, Reserved1) + sizeof(WORD) <= kSize);

constexpr IMAGE_LOAD_CONFIG_DIRECTORY LoadConfiguration() {
  IMAGE_LOAD_CONFIG_DIRECTORY configuration{};
  configuration.Size = kSize;
  // The dependent-load flags; older headers name the field Reserved1.
  configuration.Reserved1 = kSearchSystem32;
  return configuration;
}

}  // namespace

// The name the system's tools look for (the x86 compiler adds the leading underscore).
extern "C" __attribute__((used)) const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used = LoadConfiguration();
