#include "platform/Services.h"

namespace pelmora {

namespace {

// Null: the platform's own service is in use.
FileServices* filesOverride = nullptr;
UserServices* userOverride = nullptr;

}  // namespace

FileServices& Files() {
  return filesOverride != nullptr ? *filesOverride : PlatformFileServices();
}

UserServices& User() {
  return userOverride != nullptr ? *userOverride : PlatformUserServices();
}

void SetServices(FileServices* files, UserServices* user) {
  filesOverride = files;
  userOverride = user;
}

}  // namespace pelmora
