#pragma once

// The program's version and its release date, written once: the resource script's version
// block, the slot files' version words, CMake (cmake/Version.cmake), the release zips'
// names and the package manifests take them from here. It stands in the lowest layer so
// that every layer may read it. Only preprocessor definitions may stand here: the resource
// compiler reads this file too.

#define PELMORA_VERSION_MAJOR 1
#define PELMORA_VERSION_MINOR 0
#define PELMORA_VERSION_PATCH 2
#define PELMORA_VERSION_BUILD 0

// The day this version is published, year-month-day: the readme's date of publication, its
// newest change-log entry and the winget manifest's ReleaseDate say this day (the readme's
// test holds them to it). Set it with the version, to the day of the release's tag.
#define PELMORA_RELEASE_DATE "2027-01-04"

#define PELMORA_STRINGIFY_(x) #x
#define PELMORA_STRINGIFY(x) PELMORA_STRINGIFY_(x)

// "1.0.2.0", as the version block shows it.
#define PELMORA_VERSION_TEXT                                                                                       \
  PELMORA_STRINGIFY(PELMORA_VERSION_MAJOR)                                                                         \
  "." PELMORA_STRINGIFY(PELMORA_VERSION_MINOR) "." PELMORA_STRINGIFY(PELMORA_VERSION_PATCH) "." PELMORA_STRINGIFY( \
      PELMORA_VERSION_BUILD)
