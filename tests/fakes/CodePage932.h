#pragma once

// For the tests whose subject is code page 932 itself (Shift_JIS bytes, a double-byte
// character whose second byte is 0x5C): natively the platform's code page always is 932,
// standing in for the system's; on Windows it is the system's own, which may be another
// (1252 on most Windows of Western Europe and the Americas, and on the Windows runners).

#include "platform/Services.h"

namespace pelmora {

// Whether the platform's code page reads Shift_JIS: 0x82 0xB2 as "ご" and 0x83 0x5C as "ソ".
inline bool PlatformCodePageIs932() { return PlatformCodePage().ToUtf16("\x82\xb2\x83\x5c") == u"\u3054\u30bd"; }

}  // namespace pelmora

// Skips a test of code page 932, saying so, where the system's code page is another.
#define PELMORA_SKIP_UNLESS_CODE_PAGE_932() \
  if (!::pelmora::PlatformCodePageIs932())  \
  GTEST_SKIP() << "its subject is code page 932 (Shift_JIS), and the system code page here is another"
