#pragma once

// The forms a path takes on its way to the file functions. Portable: the rules read only
// the path's characters.

#include <string>
#include <string_view>

namespace pelmora {

namespace path_form {

inline bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

inline bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace path_form

// The "\\?\" form of a full path, which the wide file functions take at any length: a
// drive path gets "\\?\" in front, a share's "\\server\share\..." becomes
// "\\?\UNC\server\share\...". The system does not normalise that form, so the path must
// be normalised already. A path already in that form, a device path ("\\.\") and a
// relative one come back as they are.
inline std::u16string ExtendedLengthForm(std::u16string_view path) {
  using path_form::IsDriveLetter;
  using path_form::IsSeparator;
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
      IsSeparator(path[3])) {
    return std::u16string(path);
  }
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) {
    return u"\\\\?\\" + std::u16string(path);
  }
  if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
    return u"\\\\?\\UNC\\" + std::u16string(path.substr(2));
  }
  return std::u16string(path);
}

}  // namespace pelmora
