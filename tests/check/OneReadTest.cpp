// The one read of the desktop: the same answers of a desktop mean the same to the save,
// to the load and to the testers' check, so that the check judges what the program does.
// Each reader meets a simulated desktop of its own that answers alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "check/CheckReads.h"
#include "commands/Commands.h"
#include "desktop/DesktopAccess.h"
#include "fakes/ExpectedTexts.h"
#include "fakes/RecordingServices.h"
#include "fakes/SimulatedDesktop.h"
#include "fakes/TemporaryFolder.h"
#include "platform/Services.h"
#include "slots/IconLayout.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"

namespace pelmora {
namespace {

struct AnswersCase {
  const char* name;
  // How the desktop answers, set on a desktop of three icons.
  std::function<void(SimulatedDesktop&)> answers;
  Reply expected;
  // The icons that each reader takes as there when the read is Done: the save's entries,
  // the load's paired icons, the check's items.
  std::size_t there = 0;
};

void PrintTo(const AnswersCase& c, std::ostream* out) { *out << c.name; }

const char* NameOf(Reply reply) {
  switch (reply) {
    case Reply::Done: return "Done";
    case Reply::Refused: return "Refused";
    case Reply::NoAnswer: return "NoAnswer";
    case Reply::Unsupported: return "Unsupported";
    case Reply::Unreadable: return "Unreadable";
    case Reply::ArrangesItself: return "ArrangesItself";
  }
  return "?";
}

// A desktop of three icons, answering as the case says, with its own journal.
struct AnsweringDesktop {
  explicit AnsweringDesktop(const AnswersCase& c) {
    icons.icons = {{"A", {10, 20}}, {"B", {30, 40}}, {"C", {50, 60}}};
    c.answers(icons);
  }
  Journal journal;
  SimulatedDesktop icons{journal};
  SimulatedAccess access{icons, journal};
};

class OneRead : public ::testing::TestWithParam<AnswersCase> {
 protected:
  // Runs a command on the desktop; returns the reply it took from the desktop, as the
  // user and the desktop saw it: a way that cannot serve the command is handed on to the
  // desktop's other way (there is none here), any other reply but Done is told.
  Reply Run(void (*command)(CommandContext&, int), AnsweringDesktop& desktop, int slotIndex) {
    RecordingUser user;
    RecordingGrid grid;
    CommandContext context{PlatformFileServices(), user, desktop.access, grid, nullptr, folder_};
    command(context, slotIndex);
    if (std::find(desktop.journal.begin(), desktop.journal.end(), "fallback") != desktop.journal.end()) {
      return Reply::Unsupported;
    }
    if (user.messages.empty()) {
      return Reply::Done;
    }
    EXPECT_EQ(user.messages.size(), 1u);
    if (user.messages[0].text == expected::kNotAnswering) {
      return Reply::NoAnswer;
    }
    EXPECT_EQ(user.messages[0].text, expected::kUnreadableDesktop);
    return Reply::Unreadable;
  }

  // The entries of the slot that the save wrote; none when it wrote none.
  std::size_t SavedEntries() const {
    IconLayout layout;
    ReadSlotFile(DataFolder{PlatformFileServices(), folder_}, kSaveSlot, layout);
    return layout.entries.size();
  }

  // The save's slot, and the load's, which a save of a desktop that answers every request
  // fills with the three icons: every icon that the load reads is paired and moved twice.
  static constexpr int kSaveSlot = 0;
  static constexpr int kLoadSlot = 1;
  const TemporaryFolder temporary_;
#ifdef _WIN32
  const std::u16string folder_ = temporary_.Path().u16string() + u"\\Data";
#else
  const std::u16string folder_ = temporary_.Path().u16string() + u"/Data";
#endif
};

TEST_P(OneRead, GivesTheSameReplyToTheSaveTheLoadAndTheCheck) {
  const AnswersCase& c = GetParam();
  const std::size_t there = c.expected == Reply::Done ? c.there : 0;

  AnsweringDesktop saved(c);
  EXPECT_STREQ(NameOf(Run(SaveLayout, saved, kSaveSlot)), NameOf(c.expected)) << "save";
  EXPECT_EQ(SavedEntries(), there) << "save";

  AnsweringDesktop healthy({"Healthy", [](SimulatedDesktop&) {}, Reply::Done, 3});
  ASSERT_STREQ(NameOf(Run(SaveLayout, healthy, kLoadSlot)), "Done");
  AnsweringDesktop loaded(c);
  EXPECT_STREQ(NameOf(Run(RestoreLayout, loaded, kLoadSlot)), NameOf(c.expected)) << "load";
  EXPECT_EQ(loaded.icons.moves.size(), 2 * there) << "load";

  AnsweringDesktop checked(c);
  const std::shared_ptr<DesktopIcons> way = checked.access.Locate().way;
  ASSERT_NE(way, nullptr);
  const DesktopRead read = check::ReadWay(*way, check::kPlacesAndLabels);
  EXPECT_STREQ(NameOf(read.reply), NameOf(c.expected)) << "check";
  EXPECT_EQ(static_cast<std::size_t>(
                std::count_if(read.items.begin(), read.items.end(), [](const ReadItem& item) { return item.there; })),
            there)
      << "check";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OneRead,
    ::testing::Values(
        AnswersCase{"EveryRequestAnswered", [](SimulatedDesktop&) {}, Reply::Done, 3},
        // No item went away: this way cannot serve the command, which is handed on.
        AnswersCase{"CountRefused", [](SimulatedDesktop& d) { d.countRefused = true; }, Reply::Unsupported},
        AnswersCase{"LabelBufferNotMade", [](SimulatedDesktop& d) { d.labelBufferFails = true; }, Reply::Unreadable},
        // Only the low 16 bits count: 65,537 items are item 0 alone.
        AnswersCase{"CountOfSeventeenBits", [](SimulatedDesktop& d) { d.reportedCount = 65537; }, Reply::Done, 1},
        AnswersCase{"ItemWentAway", [](SimulatedDesktop& d) { d.goneItems = {1}; }, Reply::Done, 2},
        // Requests that cannot reach the desktop are refused one by one.
        AnswersCase{"EveryItemRefused",
                    [](SimulatedDesktop& d) {
                      d.goneItems = {0, 1, 2};
                    },
                    Reply::Unreadable},
        // The count is answered, the first request about an item is not.
        AnswersCase{"NoAnswer", [](SimulatedDesktop& d) { d.answersBeforeHanging = 1; }, Reply::NoAnswer}),
    [](const ::testing::TestParamInfo<AnswersCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace pelmora
