#pragma once

// The services that the checks use, handed to them by the check's main. Portable.

#include "platform/Services.h"

namespace pelmora::check {

// The files that hold the checks' slots, the screen, and the system code page in which
// labels are read and names are made into labels.
struct CheckServices {
  FileServices& files;
  UserServices& user;
  const CodePage& codePage;
};

}  // namespace pelmora::check
