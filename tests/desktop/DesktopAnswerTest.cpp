// A desktop's answer keeps what a request gave only when the request was carried out, so
// that no reader can take a failed request's leftovers for a value.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "desktop/DesktopAccess.h"

namespace pelmora {

namespace {

TEST(DesktopAnswer, KeepsAValueBesideDoneOnly) {
  for (const Reply reply :
       {Reply::Refused, Reply::NoAnswer, Reply::Unsupported, Reply::Unreadable, Reply::ArrangesItself}) {
    const DesktopAnswer<std::int64_t> count(reply, 42);
    EXPECT_EQ(count.reply, reply);
    EXPECT_EQ(count.value, 0);
    const DesktopAnswer<std::string> label(reply, "left over");
    EXPECT_EQ(label.value, "");
  }
  const DesktopAnswer<std::int64_t> count(Reply::Done, 42);
  EXPECT_EQ(count.value, 42);
  EXPECT_EQ(DesktopAnswer<std::string>::Unanswered().reply, Reply::NoAnswer);
}

}  // namespace

}  // namespace pelmora
