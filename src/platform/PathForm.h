#pragma once

// The forms a path takes on its way to the file functions. Portable: the rules read only
// the path's characters.

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

namespace path_form {

inline bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

inline bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

inline bool IsDrivePath(std::u16string_view path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2]);
}

}  // namespace path_form

// Whether the path is in the "\\?\" form, or is a device path ("\\.\").
inline bool IsExtendedLengthForm(std::u16string_view path) {
  using path_form::IsSeparator;
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
         IsSeparator(path[3]);
}

// The "\\?\" form of a full path, which the wide file functions take at any length: a
// drive path gets "\\?\" in front, a share's "\\server\share\..." becomes
// "\\?\UNC\server\share\...". The system does not normalise that form, so the path must
// be normalised already. A path already in that form, a device path ("\\.\") and a
// relative one come back as they are.
inline std::u16string ExtendedLengthForm(std::u16string_view path) {
  using path_form::IsDrivePath;
  using path_form::IsSeparator;
  if (IsExtendedLengthForm(path)) {
    return std::u16string(path);
  }
  if (IsDrivePath(path)) {
    return u"\\\\?\\" + std::u16string(path);
  }
  if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
    return u"\\\\?\\UNC\\" + std::u16string(path.substr(2));
  }
  return std::u16string(path);
}

// A path in the "\\?\" form as it reads without the prefix, so that it can be normalised
// as any other and put back into that form (ExtendedLengthForm): "\\?\C:\x" is "C:\x",
// "\\?\UNC\server\share\x" is "\\server\share\x". Nothing for a path in another form, and
// for one in that form that names neither a drive's path nor a share (a volume's, say),
// which has no other form.
inline std::optional<std::u16string> WithoutExtendedLengthPrefix(std::u16string_view path) {
  using path_form::IsDrivePath;
  using path_form::IsSeparator;
  if (!IsExtendedLengthForm(path) || path[2] != u'?') {
    return std::nullopt;
  }
  const std::u16string_view rest = path.substr(4);
  if (IsDrivePath(rest)) {
    return std::u16string(rest);
  }
  if (rest.size() > 4 && (rest[0] == u'U' || rest[0] == u'u') && (rest[1] == u'N' || rest[1] == u'n') &&
      (rest[2] == u'C' || rest[2] == u'c') && IsSeparator(rest[3]) && !IsSeparator(rest[4])) {
    return u"\\\\" + std::u16string(rest.substr(4));
  }
  return std::nullopt;
}

}  // namespace pelmora
