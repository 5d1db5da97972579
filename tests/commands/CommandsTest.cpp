// The save and load commands against a simulated desktop, with the real slot files in a
// temporary data folder and recording stand-ins for the message box, the screen and the
// slot grid. Every request of the commands goes into one journal, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/Commands.h"
#include "commands/Messages.h"
#include "desktop/DesktopAccess.h"
#include "fakes/ExpectedTexts.h"
#include "fakes/FakeCodePage.h"
#include "fakes/RecordingServices.h"
#include "fakes/SimulatedDesktop.h"
#include "fakes/SlotBytes.h"
#include "fakes/TemporaryFolder.h"
#include "platform/Services.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"

namespace pelmora {

namespace {

using Bytes = std::vector<unsigned char>;

using expected::kAutoArrangeText;
using expected::kErrorCaption;
using expected::kHeaderCaption;
using expected::kHeaderText;
using expected::kNone;
using expected::kNotAnswering;
using expected::kUnreadableDesktop;

// Shift_JIS bytes of "ごみ箱" (three double-byte characters).
const std::string kTrashSjis = "\x82\xb2\x82\xdd\x94\xa0";

using Icon = SimulatedIcon;
using Move = SimulatedMove;

// A slot file's entry as stored: the label's bytes exactly as they stand in the file.
struct StoredEntry {
  // Holds the terminating zero byte too when the entry comes from Saved. LabelMatchTest builds one
  // entry without it on purpose, so nothing here may assume that the last byte is zero.
  std::string label;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Builds an entry the way a save stores it: the terminating zero is part of the label and counts
// in the stored length. "A" becomes two bytes, and the six Shift_JIS bytes of the trash label are
// stored with length 7.
StoredEntry Saved(std::string_view label, std::int32_t x, std::int32_t y) {
  std::string stored(label);
  stored.push_back('\0');
  return {stored, x, y};
}

// Builds a complete slot file with a fixed 800 x 600 screen in its header. A test that compares a
// saved file with this result must therefore set user_.screen to {800, 600} first, since the
// recording user otherwise reports 1024 x 768. The entry count is narrowed to 16 bits, as wide as
// its field in the file.
Bytes SlotFileBytes(const std::vector<StoredEntry>& entries) {
  SlotBytes file(800, 600, static_cast<std::uint16_t>(entries.size()));
  for (const StoredEntry& entry : entries) {
    file.Stored(entry.label, entry.x, entry.y);
  }
  return Bytes(file.Bytes().begin(), file.Bytes().end());
}

// Filters the journal by prefix and keeps its order, so that a test can compare the sequence of a
// few kinds of entries and ignore the rest. A prefix also takes longer words that start with it:
// "move" keeps "move 0" as well as "moves 3".
std::vector<std::string> Only(const Journal& journal, std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> kept;
  for (const std::string& entry : journal) {
    for (std::string_view prefix : prefixes) {
      if (entry.starts_with(prefix)) {
        kept.push_back(entry);
        // One match is enough. Without the break, an entry that fits two of the prefixes would be
        // kept twice and the expected sequence would no longer fit.
        break;
      }
    }
  }
  return kept;
}

// Positions of the first and last journal entry that starts with prefix; npos for none.
std::size_t First(const Journal& journal, std::string_view prefix) {
  // npos is the largest std::size_t. An absent entry on the left of EXPECT_LT therefore fails the
  // check, while one on the right counts as later than everything, so a test that needs the
  // right-hand entry to exist has to assert that separately.
  const auto it = std::find_if(journal.begin(), journal.end(),
                               [prefix](const std::string& entry) { return entry.starts_with(prefix); });
  return it == journal.end() ? std::string::npos : static_cast<std::size_t>(it - journal.begin());
}

std::size_t Last(const Journal& journal, std::string_view prefix) {
  // Searches from the back and turns the reverse iterator into an index from the front. With five
  // entries and a match at index 3, the iterator stands one step past rbegin, rend() - it is 4,
  // and taking off 1 gives 3.
  const auto it = std::find_if(journal.rbegin(), journal.rend(),
                               [prefix](const std::string& entry) { return entry.starts_with(prefix); });
  return it == journal.rend() ? std::string::npos : static_cast<std::size_t>(journal.rend() - it) - 1;
}

// Gives the rows of a table their names in the test output. It works for each case type with a
// name member; googletest wants these names unique within a suite and made of letters, digits and
// underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// Prefixes of the journal entries that DesktopRequests keeps. "open" and "close" cover both the
// position and the label buffer. The question "arranges?" is not among them, so the request lists
// of the load tests leave it out although a load asks it after the count; AutoArrangeTest checks
// its place through Only.
const std::vector<std::string> kDesktopRequests = {"locate", "count", "open", "position",
                                                   "label",  "close", "move", "fallback"};

// Which command a row of a table runs.
enum class Command { Save, Load };

// googletest builds a new fixture for each test, so every test starts with an empty journal, an
// empty desktop and a temporary folder of its own. A test sets up the simulated desktop, runs a
// command through Save, Restore or Run, then looks at the journal, the messages, the grid and the
// file on disk.
class CommandsTest : public ::testing::Test {
 protected:
  // Runs a command on the fixture's context.
  void Save(int slotIndex) { SaveLayout(context_, slotIndex); }
  void Restore(int slotIndex) { RestoreLayout(context_, slotIndex); }
  // Lets one test body serve saves and loads, with the command taken from the row of the table.
  void Run(Command command, int slotIndex) { command == Command::Save ? Save(slotIndex) : Restore(slotIndex); }

  // Takes the data folder from context_ at each call, so a test that changes DataFolderPath gets
  // the new path. The name comes from the same SlotFilePath function as the program uses, so a
  // wrong name would not show here; SlotNumberTest compares with names written out in full.
  std::u16string PathOf(int slotIndex) const {
    return SlotFilePath(DataFolder{PlatformFileServices(), context_.DataFolderPath}, slotIndex);
  }

  // The slot file's bytes, or nothing when it cannot be opened. Read past the journal.
  std::optional<Bytes> FileBytes(int slotIndex) const {
    // Goes to the platform's files and not to files_, so these reads leave no "read" entry that a
    // test could take for one of the command's own. The empty optional keeps a missing file apart
    // from a file of zero bytes.
    std::unique_ptr<OpenFile> file = PlatformFileServices().OpenForReading(PathOf(slotIndex));
    if (!file) {
      return std::nullopt;
    }
    Bytes content;
    std::vector<std::byte> chunk(4096);
    while (true) {
      const std::size_t got = file->Read(chunk);
      for (std::size_t i = 0; i < got; ++i) {
        content.push_back(static_cast<unsigned char>(chunk[i]));
      }
      // A chunk that is not filled marks the end of the file. A file of exactly 4096 bytes fills
      // the first chunk and needs a second read, which yields 0 bytes and ends the loop.
      if (got < chunk.size()) {
        return content;
      }
    }
  }

  // Puts a slot file in place before the command runs, without any journal entry, so that a later
  // "write" in the journal can only come from the command. An ASSERT here leaves just this method,
  // not the calling test, and it is also why the method returns void.
  void PutFile(int slotIndex, const Bytes& content) const {
    FileServices& files = PlatformFileServices();
    // The data folder does not exist at the start of a test. A second PutFile in the same test
    // finds it already there and must not try to make it again.
    if (!files.Exists(context_.DataFolderPath)) {
      ASSERT_TRUE(files.MakeFolder(context_.DataFolderPath));
    }
    std::unique_ptr<OpenFile> file = files.CreateForWriting(PathOf(slotIndex));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(std::as_bytes(std::span(content))));
    ASSERT_TRUE(file->Flush());
  }

  // Does what Only does, for the fixed list kDesktopRequests. Tests compare the whole result, so
  // an additional, missing or reordered desktop request fails them even when the command's outcome
  // is right.
  std::vector<std::string> DesktopRequests() const {
    std::vector<std::string> kept;
    for (const std::string& entry : journal_) {
      for (const std::string& prefix : kDesktopRequests) {
        if (entry.starts_with(prefix)) {
          kept.push_back(entry);
          break;
        }
      }
    }
    return kept;
  }

  // Comes first because context_ takes its path from it. Members are built in the order of their
  // declaration and destroyed in reverse, so the folder is there before the other members and
  // outlasts them.
  const TemporaryFolder folder_;
  // Must stand before the fakes below, which are all built with a reference or pointer to it.
  // Because they share this one journal, a test can compare the order of events between the
  // desktop, the files, the message box and the grid.
  Journal journal_;
  SimulatedDesktop desktop_{journal_};
  SimulatedAccess access_{desktop_, journal_};
  RecordingUser user_{&journal_};
  ObservedFiles files_{&journal_};
  RecordingGrid grid_{&journal_};
  // What the commands work with: the recording services, the simulated desktop, and a
  // data folder in the temporary folder that does not exist yet.
#ifdef _WIN32
  CommandContext context_{files_, user_, access_, grid_, nullptr, folder_.Path().u16string() + u"\\Data"};
#else
  // Has to be the last member, since its initialiser uses the fakes above and the path of folder_.
  // Tests may still change its fields before they run a command, as those for the code page and
  // for a folder that cannot be made do.
  CommandContext context_{files_, user_, access_, grid_, nullptr, folder_.Path().u16string() + u"/Data"};
#endif
};

// ---- Save ----

TEST_F(CommandsTest, SaveStoresLabelsByteForByteAndReplacesTheOldFile) {
  // The old file is longer than the new one: 200 bytes against 24 for the header and 17, 18 and 11
  // for the three entries, 70 in all. If the save only wrote over the beginning, the remaining
  // 0xEE bytes would show in the comparison.
  PutFile(0, Bytes(200, 0xEE));
  // Each icon tries a different risk: bytes above 0x7F, characters that a format string or a path
  // would treat specially, and an empty label. The coordinates include negative numbers and 70000,
  // which does not fit in 16 bits.
  desktop_.icons = {{kTrashSjis, {20, -3}}, {"a%d%%\\b", {-1, 70000}}, {"", {5, 6}}};

  Save(0);

  // Numbers are stored with the low byte first: 1024 is 0x0400 and appears as 00 04 00 00, and
  // 70000 is 0x00011170 and appears as 70 11 01 00. Each label length includes the zero byte, so
  // even the empty label has length 1.
  const Bytes expected = {
      'Z',  'T',  'D',  'A',  'T',  'A',  0x00, 0x7A,              // magic
      0x01, 0x00, 0x00, 0x00, 0x02, 0x00,                          // version 1.0.2
      0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,              // 1024 x 768
      0x03, 0x00,                                                  // three entries
      0x07, 0x00, 0x82, 0xB2, 0x82, 0xDD, 0x94, 0xA0, 0x00,        // ごみ箱 in Shift_JIS
      0x14, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF,              // (20, -3)
      0x08, 0x00, 'a',  '%',  'd',  '%',  '%',  '\\', 'b',  0x00,  // per-cent signs and a backslash
      0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00,              // (-1, 70000)
      0x01, 0x00, 0x00,                                            // the empty label
      0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,              // (5, 6)
  };
  EXPECT_EQ(FileBytes(0), expected);
  EXPECT_TRUE(user_.messages.empty());
  // The listing shows the new file.
  EXPECT_NE(grid_.Cell(1, 1), kNone);
  // Column 2 shows the screen size stored in the slot, each number padded to four characters. Rows
  // count from 1, so slot 0 is in row 1.
  EXPECT_EQ(grid_.Cell(2, 1), "1024\u00d7 768");
}

TEST_F(CommandsTest, SaveReadsPositionsThenLabelsThenWritesThenRefreshes) {
  desktop_.icons = {{"A", {1, 2}}, {"B", {3, 4}}, {"A", {5, 6}}};
  user_.screen = {800, 600};

  Save(0);

  // All positions are read before the first label, each kind between the opening and closing of
  // its own buffer. The requests of one item are therefore not next to each other, and the save
  // has to match position and label by item number.
  const std::vector<std::string> expected = {"locate",     "count",      "open positions",  "position 0",
                                             "position 1", "position 2", "close positions", "open labels",
                                             "label 0",    "label 1",    "label 2",         "close labels"};
  EXPECT_EQ(DesktopRequests(), expected);
  const std::size_t write = First(journal_, "write");
  const std::size_t refresh = First(journal_, "grid");
  ASSERT_NE(write, std::string::npos);
  ASSERT_NE(refresh, std::string::npos);
  // The desktop is read to the end before the first byte is written. That order is what lets a
  // failed reading leave the old slot file as it was.
  EXPECT_LT(Last(journal_, "close labels"), write);
  EXPECT_LT(write, refresh);
  // The listing may only be refreshed after the last write; an earlier refresh could read a file
  // that is not finished.
  EXPECT_LT(Last(journal_, "write"), refresh);
  // Duplicate labels give an entry each, in item order.
  EXPECT_EQ(FileBytes(0), SlotFileBytes({Saved("A", 1, 2), Saved("B", 3, 4), Saved("A", 5, 6)}));
}

TEST_F(CommandsTest, SaveOfADesktopWithoutIconsWritesAnEmptySlot) {
  Save(0);

  // With a count of 0 both buffers are still opened and closed, just without a request in between.
  // An empty desktop is a valid result and not a failure, in contrast to a desktop that has icons
  // but gives none of them.
  const std::vector<std::string> expected = {"locate",          "count",       "open positions",
                                             "close positions", "open labels", "close labels"};
  EXPECT_EQ(DesktopRequests(), expected);
  const std::optional<Bytes> written = FileBytes(0);
  ASSERT_TRUE(written);
  // An empty slot is the header alone: 8 bytes of magic, 6 of version, 8 of screen size and 2 of
  // entry count. The count thus sits at bytes 22 and 23, which the next two lines check.
  ASSERT_EQ(written->size(), 24u);
  EXPECT_EQ((*written)[22], 0);
  EXPECT_EQ((*written)[23], 0);
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_EQ(grid_.Cell(2, 1), "1024\u00d7 768");
}

TEST_F(CommandsTest, SaveWithoutListViewCreatesNoSlotFile) {
  desktop_.listViewFound = false;

  Save(0);

  // The save ends at the failed search and asks for no item count.
  EXPECT_EQ(DesktopRequests(), std::vector<std::string>{"locate"});
  EXPECT_FALSE(PlatformFileServices().Exists(PathOf(0)));
  EXPECT_EQ(First(journal_, "write"), std::string::npos);
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{{kUnreadableDesktop, kErrorCaption, MessageButtons::Ok}}));
  // The grid is refreshed after a failed save too, and shows that slot 0 has no file.
  EXPECT_EQ(grid_.Cell(1, 1), kNone);
}

// One way in which the desktop cannot be read, together with the exact requests the command may
// make before it gives up. The failure flags do not exclude each other: LoadNoListView sets the
// label buffer to fail as well, yet only "locate" is expected because the search already ends the
// command.
struct UnreadableCase {
  const char* name;
  Command command;
  bool listViewFound;
  // Matters to a save only, as a load never opens the position buffer.
  bool positionBufferFails;
  bool labelBufferFails;
  std::vector<std::string> requests;
};

class UnreadableDesktopTest : public CommandsTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableDesktopTest, KeepsTheSlotMovesNothingAndSaysSo) {
  // Unread labels would all look empty; an empty saved label must not catch them.
  const Bytes old = SlotFileBytes({Saved("", 5, 5), Saved("A", 1, 2)});
  PutFile(4, old);
  desktop_.icons = {{"A", {1, 2}}, {"B", {3, 4}}};
  desktop_.listViewFound = GetParam().listViewFound;
  desktop_.positionBufferFails = GetParam().positionBufferFails;
  desktop_.labelBufferFails = GetParam().labelBufferFails;

  Run(GetParam().command, 4);

  EXPECT_EQ(DesktopRequests(), GetParam().requests);
  EXPECT_EQ(FileBytes(4), old);
  // Equal file contents alone would not show that nothing was written, as the same bytes could
  // have been written again. The journal settles that.
  EXPECT_EQ(First(journal_, "write"), std::string::npos);
  EXPECT_TRUE(desktop_.moves.empty());
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{{kUnreadableDesktop, kErrorCaption, MessageButtons::Ok}}));
  if (GetParam().command == Command::Save) {
    // The listing is refreshed all the same, and still shows the old file.
    EXPECT_LT(First(journal_, "message"), First(journal_, "grid"));
    // Slot 4 is in row 5, and 800 x 600 is the size in the header of the old file. A new save
    // would have shown the simulated screen's 1024 x 768.
    EXPECT_EQ(grid_.Cell(2, 5), " 800\u00d7 600");
  } else {
    // A load reads its slot file before it looks for the desktop, so "read" is in the journal even
    // when the list view is not found.
    EXPECT_LT(First(journal_, "read"), First(journal_, "locate"));
    EXPECT_EQ(First(journal_, "grid"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, UnreadableDesktopTest,
    ::testing::Values(
        UnreadableCase{"SaveNoListView", Command::Save, false, false, false, {"locate"}},
        UnreadableCase{"SavePositionBuffer",
                       Command::Save,
                       true,
                       true,
                       false,
                       {"locate", "count", "open positions", "close positions"}},
        UnreadableCase{"SaveLabelBuffer",
                       Command::Save,
                       true,
                       false,
                       true,
                       {"locate", "count", "open positions", "position 0", "position 1", "close positions",
                        "open labels", "close labels"}},
        UnreadableCase{"LoadNoListView", Command::Load, false, false, true, {"locate"}},
        UnreadableCase{
            "LoadLabelBuffer", Command::Load, true, false, true, {"locate", "count", "open labels", "close labels"}}),
    CaseName<UnreadableCase>);

// A row for a list view that goes silent partway through a command. The rows stop the count, a
// position, a label and a move of either pass in turn, so each kind of request is seen to end the
// command.
struct HangCase {
  const char* name;
  Command command;
  // Requests answered before the list view stops answering.
  int answered;
  // Every desktop request of the command; nothing follows the unanswered one but the
  // closing of its buffer.
  std::vector<std::string> requests;
};

class HangTest : public CommandsTest, public ::testing::WithParamInterface<HangCase> {};

TEST_P(HangTest, StopsAtTheUnansweredRequestAndKeepsTheSlot) {
  const Bytes old = SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40)});
  PutFile(0, old);
  desktop_.icons = {{"B", {0, 0}}, {"A", {0, 0}}};
  // Only requests sent to the list view use up this number; locating, opening, closing and the
  // auto-arrange question do not. With 3, a save gets its count and both positions, and "label 0"
  // is the request without an answer. With 5, a load gets the count, two labels and both moves of
  // the first pass, and hangs at the second pass's "move 0".
  desktop_.answersBeforeHanging = GetParam().answered;

  Run(GetParam().command, 0);

  EXPECT_EQ(DesktopRequests(), GetParam().requests);
  EXPECT_EQ(FileBytes(0), old);
  EXPECT_EQ(First(journal_, "write"), std::string::npos);
  // A silent desktop has a message of its own, different from the one for a desktop that cannot be
  // read. Just one message comes, however far the command had got.
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{{kNotAnswering, kErrorCaption, MessageButtons::Ok}}));
  if (GetParam().command == Command::Save) {
    EXPECT_LT(First(journal_, "message"), First(journal_, "grid"));
  } else {
    EXPECT_EQ(First(journal_, "grid"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HangTest,
    ::testing::Values(HangCase{"SaveCount", Command::Save, 0, {"locate", "count"}},
                      HangCase{"SaveSecondPosition",
                               Command::Save,
                               2,
                               {"locate", "count", "open positions", "position 0", "position 1", "close positions"}},
                      HangCase{"SaveFirstLabel",
                               Command::Save,
                               3,
                               {"locate", "count", "open positions", "position 0", "position 1", "close positions",
                                "open labels", "label 0", "close labels"}},
                      HangCase{"LoadCount", Command::Load, 0, {"locate", "count"}},
                      HangCase{"LoadSecondLabel",
                               Command::Load,
                               2,
                               {"locate", "count", "open labels", "label 0", "label 1", "close labels"}},
                      HangCase{
                          "LoadFirstPassMove",
                          Command::Load,
                          4,
                          {"locate", "count", "open labels", "label 0", "label 1", "close labels", "move 0", "move 1"}},
                      HangCase{"LoadSecondPassMove",
                               Command::Load,
                               5,
                               {"locate", "count", "open labels", "label 0", "label 1", "close labels", "move 0",
                                "move 1", "move 0"}}),
    CaseName<HangCase>);

// A row for items that the desktop refuses from some moment on. SaveGoneItemTest uses it for one
// item out of three, SaveEveryItemRefusedTest for all the items.
struct GoneCase {
  const char* name;
  // Requests answered before item 1 goes.
  int goneAfter;
};

class SaveGoneItemTest : public CommandsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(SaveGoneItemTest, LeavesTheItemOutInsteadOfRepeatingItsNeighbour) {
  desktop_.icons = {{"A", {1, 2}}, {"B", {3, 4}}, {"C", {5, 6}}};
  desktop_.goneItems = {1};
  // The answered requests are the count, then the positions, then the labels. With 0, item 1 is
  // refused from its position on; with 4, the count and all three positions have been answered, so
  // item 1 has a position but no label.
  desktop_.goneAfter = GetParam().goneAfter;
  user_.screen = {800, 600};

  Save(0);

  // The same requests as for any desktop of three icons.
  const std::vector<std::string> expected = {"locate",     "count",      "open positions",  "position 0",
                                             "position 1", "position 2", "close positions", "open labels",
                                             "label 0",    "label 1",    "label 2",         "close labels"};
  EXPECT_EQ(DesktopRequests(), expected);
  // The entry count drops to 2, and C keeps its own place (5, 6). If the item were removed from
  // only one of the two readings, C would be stored with B's place (3, 4); if a stale buffer were
  // used, A would appear twice.
  EXPECT_EQ(FileBytes(0), SlotFileBytes({Saved("A", 1, 2), Saved("C", 5, 6)}));
  EXPECT_TRUE(user_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(When, SaveGoneItemTest,
                         ::testing::Values(GoneCase{"BeforeItsPosition", 0}, GoneCase{"BeforeItsLabel", 4}),
                         CaseName<GoneCase>);

class SaveEveryItemRefusedTest : public CommandsTest, public ::testing::WithParamInterface<GoneCase> {};

// When not one item can be read, the save treats the desktop as unreadable. Without this rule it
// would replace a good slot by an empty one, as it rightly does for a desktop that really has no
// icons.
TEST_P(SaveEveryItemRefusedTest, KeepsTheOldSlotAndSaysTheIconsCannotBeRead) {
  const Bytes old = SlotFileBytes({Saved("Kept", 7, 8)});
  PutFile(0, old);
  desktop_.icons = {{"A", {1, 2}}, {"B", {3, 4}}};
  desktop_.goneItems = {0, 1};
  desktop_.goneAfter = GetParam().goneAfter;

  Save(0);

  EXPECT_EQ(FileBytes(0), old);
  EXPECT_EQ(First(journal_, "write"), std::string::npos);
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{{kUnreadableDesktop, kErrorCaption, MessageButtons::Ok}}));
}

// Refused from the first position on, or only the labels (after the count and both
// positions).
INSTANTIATE_TEST_SUITE_P(When, SaveEveryItemRefusedTest,
                         ::testing::Values(GoneCase{"FromThePositions", 0}, GoneCase{"FromTheLabels", 3}),
                         CaseName<GoneCase>);

// ---- Restore ----

TEST_F(CommandsTest, RestoreReadsThenPairsThenMovesInTwoPassesWithoutRefreshing) {
  PutFile(0, SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40)}));
  desktop_.icons = {{"B", {0, 0}}, {"A", {0, 0}}};

  Restore(0);

  // A load needs the labels only, so no position buffer is opened. Each paired item is moved
  // twice, and the second pass starts after the first has moved every paired item.
  const std::vector<std::string> expected = {"locate",       "count",  "open labels", "label 0", "label 1",
                                             "close labels", "move 0", "move 1",      "move 0",  "move 1"};
  EXPECT_EQ(DesktopRequests(), expected);
  EXPECT_LT(First(journal_, "read"), First(journal_, "locate"));
  EXPECT_EQ(First(journal_, "grid"), std::string::npos);
  EXPECT_EQ(First(journal_, "write"), std::string::npos);
  // A load changes no slot file, so the listing has nothing new to show and the grid stays
  // untouched.
  EXPECT_TRUE(grid_.cells.empty());
}

TEST_F(CommandsTest, RestoreReadsTheScreenWidthForEveryFirstMove) {
  PutFile(0, SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40), Saved("A", 50, 60)}));
  desktop_.icons = {{"A", {}}, {"B", {}}, {"A", {}}};
  user_.screen = {1000, 700};
  // Makes the screen one pixel wider after each move. The first pass asks at widths 1000, 1001 and
  // 1002 and so moves to x = -1000, -1001 and -1002; a width read once would give -1000 three
  // times. The second pass uses saved places and asks for no width.
  desktop_.afterMove = [this] { user_.screen.width += 1; };

  Restore(0);

  const std::vector<Move> expected = {{0, -1000, 20}, {1, -1001, 40}, {2, -1002, 60},
                                      {0, 10, 20},    {1, 30, 40},    {2, 50, 60}};
  EXPECT_EQ(desktop_.moves, expected);
  // The screen questions are held once around both passes.
  const std::vector<std::string> order = {"hold screen", "screen", "move 0", "screen", "move 1",        "screen",
                                          "move 2",      "move 0", "move 1", "move 2", "release screen"};
  // "hold screen" and "release screen" do not start with "screen", so they need prefixes of their
  // own here. Exactly one of each may appear, before the first question and after the last move.
  EXPECT_EQ(Only(journal_, {"hold", "release", "screen", "move"}), order);
}

// One icon label against the four entries saved in the test. Where no pairing is expected, the
// label differs in case, is the beginning of a saved label, or goes on past its end.
struct LabelCase {
  const char* name;
  std::string desktopLabel;
  std::optional<Move> secondMove;  // where the item ends, or nothing when it is not paired
};

class LabelMatchTest : public CommandsTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelMatchTest, PairsOnlyTheExactSameBytes) {
  // The last entry is written without Saved and so has no zero byte: "Dock" is stored with length
  // 4. A comparison that relied on the terminator would cut it short or run on into the
  // coordinates behind it.
  PutFile(
      0, SlotFileBytes({Saved("Readme", 1, 2), Saved(kTrashSjis, 3, 4), Saved("", 5, 6), {std::string("Dock"), 7, 8}}));
  desktop_.icons = {{GetParam().desktopLabel, {100, 100}}};

  Restore(0);

  if (GetParam().secondMove) {
    // One paired icon gives one move in each pass. The second move holds the saved place and is
    // the one compared; the ASSERT keeps moves[1] within the list.
    ASSERT_EQ(desktop_.moves.size(), 2u);
    EXPECT_EQ(desktop_.moves[1], *GetParam().secondMove);
  } else {
    EXPECT_TRUE(desktop_.moves.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelMatchTest,
                         ::testing::Values(LabelCase{"Same", "Readme", Move{0, 1, 2}},
                                           LabelCase{"LowerCase", "readme", std::nullopt},
                                           LabelCase{"UpperCase", "README", std::nullopt},
                                           LabelCase{"BeginningOfSaved", "Read", std::nullopt},
                                           LabelCase{"SavedIsBeginning", "Readme.txt", std::nullopt},
                                           LabelCase{"ShiftJis", kTrashSjis, Move{0, 3, 4}},
                                           LabelCase{"ShiftJisFirstCharacter", "\x82\xb2", std::nullopt},
                                           LabelCase{"Empty", "", Move{0, 5, 6}},
                                           // A damaged saved label without its zero byte compares as its bytes.
                                           LabelCase{"UnterminatedSaved", "Dock", Move{0, 7, 8}},
                                           LabelCase{"LongerThanUnterminated", "Docks", std::nullopt}),
                         CaseName<LabelCase>);

struct NothingToRestoreCase {
  const char* name;
  // No value means that no file is put in place, which is different from a file with zero entries.
  std::optional<Bytes> file;
  std::optional<std::string> messageCaption;
};

class NothingToRestoreTest : public CommandsTest, public ::testing::WithParamInterface<NothingToRestoreCase> {};

TEST_P(NothingToRestoreTest, FetchesTheLabelsAndMovesNothing) {
  if (GetParam().file) {
    PutFile(2, *GetParam().file);
  }
  // An icon with an empty label is included so that a slot without entries cannot be mistaken for
  // one with a blank entry.
  desktop_.icons = {{"", {}}, {"A", {}}};

  Restore(2);

  // The labels are fetched although there is nothing to pair them with. The load takes the same
  // path through the desktop whatever the slot holds.
  const std::vector<std::string> expected = {"locate", "count", "open labels", "label 0", "label 1", "close labels"};
  EXPECT_EQ(DesktopRequests(), expected);
  EXPECT_TRUE(desktop_.moves.empty());
  if (GetParam().messageCaption) {
    ASSERT_EQ(user_.messages.size(), 1u);
    EXPECT_EQ(user_.messages[0].text, kHeaderText);
    EXPECT_EQ(user_.messages[0].caption, *GetParam().messageCaption);
    EXPECT_LT(First(journal_, "message"), First(journal_, "locate"));
  } else {
    EXPECT_TRUE(user_.messages.empty());
  }
}

// Only the last letter of the "ZTDATA" magic is changed; the version and the entry for "A" stay
// valid. Since the desktop in the tests has an icon "A", a load that overlooked the header would
// move it.
Bytes WrongHeader() {
  Bytes bytes = SlotFileBytes({Saved("A", 1, 2)});
  bytes[5] = 'B';
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Slots, NothingToRestoreTest,
                         ::testing::Values(NothingToRestoreCase{"Missing", std::nullopt, std::nullopt},
                                           NothingToRestoreCase{"ZeroEntries", SlotFileBytes({}), std::nullopt},
                                           NothingToRestoreCase{"WrongHeader", WrongHeader(), kHeaderCaption}),
                         CaseName<NothingToRestoreCase>);

TEST_F(CommandsTest, RestoreOfADesktopThatGaveNoneOfItsLabelsMovesNothingAndSaysSo) {
  PutFile(0, SlotFileBytes({Saved("", 5, 5), Saved("A", 1, 2)}));
  desktop_.icons = {{"A", {}}, {"B", {}}};
  // Every label request is refused, as where they cannot reach the list view at all.
  desktop_.goneItems = {0, 1};

  Restore(0);

  // One refused label does not end the reading: each item is asked, and only when none has
  // answered is the desktop reported as unreadable.
  EXPECT_EQ(DesktopRequests(),
            (std::vector<std::string>{"locate", "count", "open labels", "label 0", "label 1", "close labels"}));
  EXPECT_TRUE(desktop_.moves.empty());
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{{kUnreadableDesktop, kErrorCaption, MessageButtons::Ok}}));
}

TEST_F(CommandsTest, RestoreSkipsItemsThatAreGone) {
  // A refused label must not pair with the saved empty label; a refused move does not
  // stop the others.
  PutFile(0, SlotFileBytes({Saved("", 5, 5), Saved("A", 1, 2), Saved("B", 3, 4)}));
  desktop_.icons = {{"A", {}}, {"", {}}, {"B", {}}};
  desktop_.goneItems = {1};
  user_.screen = {640, 480};

  Restore(0);

  // Item 0 takes entry 1 and item 2 takes entry 2, so the first pass moves them to x = -640 at y =
  // 2 and y = 4, and the second to (1, 2) and (3, 4). The saved empty entry at (5, 5) stays
  // unused, because a label that could not be read is not the same as an empty one.
  const std::vector<Move> expected = {{0, -640, 2}, {2, -640, 4}, {0, 1, 2}, {2, 3, 4}};
  EXPECT_EQ(desktop_.moves, expected);
  // Item 1 already drops out at the pairing, so no move is even requested for it.
  EXPECT_EQ(First(journal_, "move 1"), std::string::npos);
  EXPECT_TRUE(user_.messages.empty());
}

// ---- Item counts beyond 16 bits ----

struct CountCase {
  std::int64_t reported;
  // The reported count modulo 65536: 65536 leaves 0 items and 65537 leaves 1.
  std::size_t itemsUsed;
};

class ItemCountTest : public CommandsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ItemCountTest, SaveKeepsTheLow16Bits) {
  desktop_.icons = {{"A", {7, 8}}};
  desktop_.reportedCount = GetParam().reported;
  user_.screen = {800, 600};

  Save(0);

  std::vector<StoredEntry> entries;
  std::vector<std::string> requests = {"locate", "count", "open positions"};
  // Even when 65537 items are reported, only item 0 is asked for. With 65536 the command behaves
  // as on an empty desktop: both buffers are opened and closed and the slot has no entries.
  if (GetParam().itemsUsed == 1) {
    entries.push_back(Saved("A", 7, 8));
    requests.push_back("position 0");
  }
  requests.insert(requests.end(), {"close positions", "open labels"});
  if (GetParam().itemsUsed == 1) {
    requests.push_back("label 0");
  }
  requests.push_back("close labels");
  EXPECT_EQ(DesktopRequests(), requests);
  EXPECT_EQ(FileBytes(0), SlotFileBytes(entries));
}

TEST_P(ItemCountTest, RestoreKeepsTheLow16Bits) {
  PutFile(0, SlotFileBytes({Saved("A", 7, 8)}));
  // The desktop has no icons of its own here, so its items answer with this label. If more than
  // the low 16 bits were used, further items would be asked for and "label 1" would be in the
  // journal.
  desktop_.fillerLabel = "A";
  desktop_.reportedCount = GetParam().reported;

  Restore(0);

  std::vector<Move> expected;
  if (GetParam().itemsUsed == 1) {
    // The screen is not set in this test, so the first move goes to x = -1024, the width the
    // recording user starts with.
    expected = {{0, -1024, 8}, {0, 7, 8}};
  }
  EXPECT_EQ(desktop_.moves, expected);
  EXPECT_EQ(First(journal_, "label 1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Counts, ItemCountTest, ::testing::Values(CountCase{65536, 0}, CountCase{65537, 1}),
                         [](const ::testing::TestParamInfo<CountCase>& param) {
                           // This case type has no name member, so the reported count serves as
                           // the name of the test.
                           return std::to_string(param.param.reported);
                         });

// ---- Slot numbers ----

struct SlotCase {
  // Slot indexes start at 0, while rows and file numbers start at 1: index 99 is row 100 and file
  // zt100. The file number is padded to three digits.
  int slotIndex;
  int row;
  const char16_t* fileName;
  // The file and row of the other case must stay empty. Testing both ends of the range this way
  // shows a slot that lands on the wrong file or row.
  const char16_t* otherFileName;
  int otherRow;
};

class SlotNumberTest : public CommandsTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotNumberTest, SlotIndexNamesFileAndRow) {
  const int slotIndex = GetParam().slotIndex;
  desktop_.icons = {{"A", {7, 8}}};

  Save(slotIndex);

  EXPECT_TRUE(PlatformFileServices().Exists(context_.DataFolderPath + GetParam().fileName));
  EXPECT_FALSE(PlatformFileServices().Exists(context_.DataFolderPath + GetParam().otherFileName));
  EXPECT_EQ(grid_.Cell(2, GetParam().row), "1024\u00d7 768");
  EXPECT_EQ(grid_.Cell(1, GetParam().otherRow), kNone);

  // The same slot gives the icon its place back.
  desktop_.icons[0].at = {0, 0};
  // The desktop really moves its icons, so after the icon was put at (0, 0) only the second pass
  // of the load can bring it back to (7, 8).
  Restore(slotIndex);
  EXPECT_EQ(desktop_.icons[0].at.x, 7);
  EXPECT_EQ(desktop_.icons[0].at.y, 8);
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotNumberTest,
                         ::testing::Values(SlotCase{0, 1, u"\\zt001.ztd", u"\\zt100.ztd", 100},
                                           SlotCase{99, 100, u"\\zt100.ztd", u"\\zt001.ztd", 1}),
                         [](const ::testing::TestParamInfo<SlotCase>& param) {
                           return "Row" + std::to_string(param.param.row);
                         });

TEST_F(CommandsTest, RestoreUsesItsOwnSlotOnly) {
  PutFile(0, SlotFileBytes({Saved("A", 1, 1)}));
  PutFile(99, SlotFileBytes({Saved("A", 99, 99)}));
  desktop_.icons = {{"A", {}}};

  Restore(99);
  // moves keeps growing over both loads, so back() is the last move of the latest one. With the
  // same label in both slots, only the coordinates tell which file was used.
  EXPECT_EQ(desktop_.moves.back(), (Move{0, 99, 99}));
  Restore(0);
  EXPECT_EQ(desktop_.moves.back(), (Move{0, 1, 1}));
}

// ---- Labels in UTF-16 ----

// "🍣メ" and "🍜メ": the fake code page spells both as "??" and メ (0x82 0xE1).
const std::string kDishBytes = "??\x82\xE1";
// The dish lies outside the 16-bit range and takes two UTF-16 units, so this label is three units
// long. It differs from kRamen in the first character only, which the 8-bit spelling loses.
const std::u16string kSushi = u"\U0001F363\u30E1";
const std::u16string kRamen = u"\U0001F35C\u30E1";

// The block after the records for labels, byte by byte.
Bytes Utf16Block(const std::vector<std::u16string>& labels) {
  // The labels must be in the order of the entry records, because the block is matched with them
  // by position.
  const std::string block = SlotBytes::Utf16LabelBlock(labels);
  return Bytes(block.begin(), block.end());
}

// Takes first by value and appends to the copy, so the caller's records stay as they were.
Bytes Joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_F(CommandsTest, SaveWritesTheUtf16LabelsOnlyWhenALabelLostCharacters) {
  const FakeCodePage codePage;
  // context_ keeps only a pointer, so codePage has to live until the last command of the test.
  context_.codePage = &codePage;
  user_.screen = {800, 600};
  desktop_.icons = {{"readme", {1, 2}}, {"Caf\xE9", {3, 4}}};
  // names runs parallel to icons, index by index, and has to be replaced together with them.
  desktop_.names = {u"readme", u"Caf\u00E9"};

  Save(0);
  // "é" is the single byte E9 in the code page and can be turned back without loss. Nothing is
  // missing from the 8-bit labels, so the file ends after its records.
  const Bytes spelled = SlotFileBytes({Saved("readme", 1, 2), Saved("Caf\xE9", 3, 4)});
  EXPECT_EQ(FileBytes(0), spelled);

  desktop_.icons = {{kDishBytes, {10, 20}}, {kDishBytes, {30, 40}}, {"readme", {1, 2}}};
  desktop_.names = {kSushi, kRamen, u"readme"};
  Save(1);
  const Bytes records = SlotFileBytes({Saved(kDishBytes, 10, 20), Saved(kDishBytes, 30, 40), Saved("readme", 1, 2)});
  // One label that lost characters is enough for the block to be written, and it then holds every
  // label, "readme" included, although that one lost nothing.
  EXPECT_EQ(FileBytes(1), Joined(records, Utf16Block({kSushi, kRamen, u"readme"})));
  // Still one label request per item.
  EXPECT_EQ(Only(journal_, {"label 0"}).size(), 2u);
  EXPECT_TRUE(user_.messages.empty());
}

// ---- Pairing: the k-th icon of a label with the k-th saved entry of it ----

struct PairingCase {
  const char* name;
  std::vector<StoredEntry> saved;
  // The slot's UTF-16 labels after its records; empty: a slot of 8-bit labels only.
  std::vector<std::u16string> savedNames;
  std::vector<std::string> desktop;
  // The desktop's names in UTF-16, item by item; empty: a desktop that gives its 8-bit
  // labels only (the Windows 95 family).
  std::vector<std::u16string> desktopNames;
  // For each desktop item, the index of the saved entry it is paired with; -1: none.
  std::vector<std::int32_t> labelMap;
};

// googletest finds this function through the namespace of the case type and prints the name for a
// failed row. Without it, the raw bytes of the structure would be printed.
void PrintTo(const PairingCase& c, std::ostream* out) { *out << c.name; }

class PairingTest : public CommandsTest, public ::testing::WithParamInterface<PairingCase> {};

TEST_P(PairingTest, EachIconOfALabelTakesTheNextSavedPlaceOfIt) {
  const PairingCase& c = GetParam();
  const Bytes records = SlotFileBytes(c.saved);
  // The block is added only when the case has names, so a case without them gives a file that ends
  // after its records, as with slots from before the block existed.
  PutFile(0, c.savedNames.empty() ? records : Joined(records, Utf16Block(c.savedNames)));
  for (std::size_t i = 0; i < c.desktop.size(); ++i) {
    // Each icon starts at a place of its own, to the right of and below the saved ones: item 0 at
    // (500, 500), item 1 at (501, 500).
    desktop_.icons.push_back({c.desktop[i], {500 + static_cast<std::int32_t>(i), 500}});
  }
  desktop_.names = c.desktopNames;
  user_.screen = {800, 600};

  Restore(0);

  // The moves that the label map stands for: in each pass the paired items in item
  // order, first to the left of the screen at the saved y, then to the saved place.
  std::vector<Move> expected;
  // For the map {1, -1, 0, 2} of WorkedExample, the first pass gives (-800, 40) for item 0, (-800,
  // 20) for item 2 and (-800, 60) for item 3. The second gives (30, 40), (10, 20) and (50, 60).
  // Item 1 has -1 and appears in neither.
  for (const bool toSavedPlace : {false, true}) {
    for (std::size_t i = 0; i < c.labelMap.size(); ++i) {
      if (c.labelMap[i] >= 0) {
        const StoredEntry& entry = c.saved[static_cast<std::size_t>(c.labelMap[i])];
        expected.push_back({static_cast<int>(i), toSavedPlace ? entry.x : -800, entry.y});
      }
    }
  }
  EXPECT_EQ(desktop_.moves, expected);
  // Icons without a saved place, and saved places without an icon, are normal. The load says
  // nothing about them.
  EXPECT_TRUE(user_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairingTest,
    ::testing::Values(
        // Item 1 is never moved; each "A" takes an "A" place of its own.
        PairingCase{"WorkedExample",
                    {Saved("A", 10, 20), Saved("B", 30, 40), Saved("A", 50, 60)},
                    {},
                    {"B", "C", "A", "A"},
                    {},
                    {1, -1, 0, 2}},
        // The third "A" finds no saved place left and stays where it is.
        PairingCase{"MoreDesktopItemsThanSaved",
                    {Saved("A", 10, 20), Saved("B", 30, 40), Saved("A", 50, 60)},
                    {},
                    {"A", "A", "B", "A", "B"},
                    {},
                    {0, 2, 1, -1, -1}},
        // The saved places past the desktop's items of a label are never used.
        PairingCase{"FewerDesktopItemsThanSaved",
                    {Saved("A", 10, 20), Saved("B", 30, 40), Saved("A", 50, 60), Saved("A", 70, 80)},
                    {},
                    {"B", "A", "A"},
                    {},
                    {1, 0, 2}},
        // Three names that the code page spells alike: the sushi and the ramen each take
        // their own name's place; the second ramen finds none left.
        PairingCase{"SameBytesOtherUtf16",
                    {Saved(kDishBytes, 10, 20), Saved(kDishBytes, 30, 40)},
                    {kSushi, kRamen},
                    {kDishBytes, kDishBytes, kDishBytes},
                    {kRamen, kSushi, kRamen},
                    {1, 0, -1}},
        PairingCase{"SameUtf16",
                    {Saved(kDishBytes, 10, 20), Saved(kDishBytes, 30, 40), Saved(kDishBytes, 50, 60)},
                    {kSushi, kRamen, kSushi},
                    {kDishBytes, kDishBytes, kDishBytes},
                    {kSushi, kSushi, kRamen},
                    {0, 2, 1}},
        // A slot of an earlier version has no UTF-16 labels: the dishes pair by their
        // 8-bit labels, in order.
        PairingCase{"EarlierSlotByBytes",
                    {Saved(kDishBytes, 10, 20), Saved(kDishBytes, 30, 40)},
                    {},
                    {kDishBytes, kDishBytes},
                    {kRamen, kSushi},
                    {0, 1}},
        // A desktop that gives 8-bit labels only pairs by them, in order.
        PairingCase{"EightBitDesktopByBytes",
                    {Saved(kDishBytes, 10, 20), Saved(kDishBytes, 30, 40)},
                    {kSushi, kRamen},
                    {kDishBytes, kDishBytes},
                    {},
                    {0, 1}},
        PairingCase{"EmptyLabelTwice",
                    {Saved("", 10, 20), Saved("A", 30, 40), Saved("", 50, 60)},
                    {},
                    {"", "A", "", ""},
                    {},
                    {0, 1, 2, -1}}),
    CaseName<PairingCase>);

// ---- A desktop that arranges its icons automatically ----

struct AutoArrangeCase {
  const char* name;
  bool arranges;
  std::optional<Bytes> file;
  std::vector<Icon> icons;
  // The command's steps: file openings, desktop requests, screen queries and messages.
  std::vector<std::string> steps;
  // The captions in the order in which the messages came. A wrong header is told first, from
  // reading the file, and the auto-arrange message follows after the count.
  std::vector<std::string> captions;
};

void PrintTo(const AutoArrangeCase& param, std::ostream* out) { *out << param.name; }

class AutoArrangeTest : public CommandsTest, public ::testing::WithParamInterface<AutoArrangeCase> {};

TEST_P(AutoArrangeTest, RestoreAsksBeforeAnyLabelOrMove) {
  if (GetParam().file) {
    PutFile(0, *GetParam().file);
  }
  desktop_.icons = GetParam().icons;
  desktop_.arrangesAutomatically = GetParam().arranges;

  Restore(0);

  // Uses its own list of prefixes because DesktopRequests leaves out "arranges?" and everything
  // that is not a desktop request. "grid" and "write" are in the list although no case expects
  // them, so that a load which did either would fail.
  EXPECT_EQ(Only(journal_, {"read", "locate", "count", "arranges?", "open", "label", "close", "move", "screen",
                            "message", "grid", "write"}),
            GetParam().steps);
  std::vector<std::string> captions;
  for (const ShownMessage& message : user_.messages) {
    captions.push_back(message.caption);
  }
  EXPECT_EQ(captions, GetParam().captions);
  if (GetParam().arranges) {
    EXPECT_TRUE(desktop_.moves.empty());
    // The ASSERT comes before back(), which must not be called on an empty list.
    ASSERT_FALSE(user_.messages.empty());
    EXPECT_EQ(user_.messages.back().text, kAutoArrangeText);
    EXPECT_EQ(user_.messages.back().buttons, MessageButtons::Ok);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, AutoArrangeTest,
    ::testing::Values(AutoArrangeCase{"Arranges",
                                      true,
                                      SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40)}),
                                      {{"B", {1, 1}}, {"A", {2, 2}}},
                                      {"read", "locate", "count", "arranges?", "message"},
                                      {kErrorCaption}},
                      // Whatever the slot holds, the load cannot work: the user is told all the same.
                      AutoArrangeCase{"ArrangesWithEmptySlot",
                                      true,
                                      std::nullopt,
                                      {{"A", {2, 2}}},
                                      {"locate", "count", "arranges?", "message"},
                                      {kErrorCaption}},
                      AutoArrangeCase{"ArrangesWithoutIcons",
                                      true,
                                      SlotFileBytes({Saved("A", 10, 20)}),
                                      {},
                                      {"read", "locate", "count", "arranges?", "message"},
                                      {kErrorCaption}},
                      AutoArrangeCase{"ArrangesWithWrongHeader",
                                      true,
                                      WrongHeader(),
                                      {{"A", {2, 2}}},
                                      {"read", "message", "locate", "count", "arranges?", "message"},
                                      {kHeaderCaption, kErrorCaption}},
                      AutoArrangeCase{"FreePlacement",
                                      false,
                                      SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40)}),
                                      {{"B", {1, 1}}, {"A", {2, 2}}},
                                      {"read", "locate", "count", "arranges?", "open labels", "label 0", "label 1",
                                       "close labels", "screen", "move 0", "screen", "move 1", "move 0", "move 1"},
                                      {}}),
    CaseName<AutoArrangeCase>);

TEST_F(CommandsTest, SaveOnAnAutoArrangingDesktopRecordsEveryIconWithoutAsking) {
  desktop_.icons = {{"A", {1, 2}}, {"B", {3, 4}}};
  desktop_.arrangesAutomatically = true;
  user_.screen = {800, 600};

  Save(0);

  // Positions are recorded as they stand.
  EXPECT_EQ(FileBytes(0), SlotFileBytes({Saved("A", 1, 2), Saved("B", 3, 4)}));
  // A save does not even ask the question, so the setting cannot change its result.
  EXPECT_EQ(First(journal_, "arranges?"), std::string::npos);
  EXPECT_TRUE(user_.messages.empty());
}

// ---- Two ways to the desktop ----

// A desktop reached on a way that may not serve everything (the shell's folder view),
// whose fallback is the list view of the same desktop.
class TwoWaysTest : public CommandsTest {
 protected:
  // The other way is set here and not in CommandsTest, so the tests on the plain fixture have
  // nothing to fall back on. The screen of 800 x 600 fits the header that SlotFileBytes writes.
  void SetUp() override {
    CommandsTest::SetUp();
    access_.otherWay = &listView_;
    user_.screen = {800, 600};
  }

  // Writes to the same journal as desktop_, so the requests of both ways stand in one sequence.
  // Which way answered has to be told from the "fallback" entry or from the moves each desktop
  // keeps.
  SimulatedDesktop listView_{journal_};
};

TEST_F(TwoWaysTest, SaveStartsAgainOnTheListViewWhenAPositionIsUnsupported) {
  desktop_.icons = {{"A", {1, 2}}, {"B", {3, 4}}};
  desktop_.unsupported = {"position"};
  // The places differ from those of desktop_ and there is a third icon, so any mixture of the two
  // readings would show in the saved file.
  listView_.icons = {{"A", {10, 20}}, {"B", {30, 40}}, {"C", {50, 60}}};

  Save(0);

  // Nothing of the first way's reading is left in the slot.
  EXPECT_EQ(FileBytes(0), SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40), Saved("C", 50, 60)}));
  // The refused position ends the first reading at once, and its buffer is closed before the
  // change. The second reading begins with a new count and not with a new "locate"; it finds 3
  // items where the first way had 2.
  const std::vector<std::string> expected = {
      "locate",      "count",          "open positions", "position 0", "close positions", "fallback",
      "count",       "open positions", "position 0",     "position 1", "position 2",      "close positions",
      "open labels", "label 0",        "label 1",        "label 2",    "close labels"};
  EXPECT_EQ(DesktopRequests(), expected);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(TwoWaysTest, SaveStartsAgainWhenALabelIsUnsupported) {
  desktop_.icons = {{"A", {1, 2}}};
  // Here the first way has already given its count and position. They are dropped all the same,
  // and the slot holds the list view's icon only.
  desktop_.unsupported = {"label"};
  listView_.icons = {{"B", {3, 4}}};

  Save(0);

  EXPECT_EQ(FileBytes(0), SlotFileBytes({Saved("B", 3, 4)}));
}

TEST_F(TwoWaysTest, UnsupportedWithoutAnotherWayKeepsTheSlotAndSaysSo) {
  // Without another way, an unsupported request is told to the user like any desktop that cannot
  // be read.
  access_.otherWay = nullptr;
  const Bytes old = SlotFileBytes({Saved("Old", 1, 1)});
  PutFile(0, old);
  desktop_.icons = {{"A", {1, 2}}};
  desktop_.unsupported = {"count"};

  Save(0);

  EXPECT_EQ(FileBytes(0), old);
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{{kUnreadableDesktop, kErrorCaption, MessageButtons::Ok}}));
}

struct FallbackCase {
  const char* name;
  // The start of the journal entry for the request that the first way refuses. The four values
  // follow the course of a load, from the count to the first moves.
  std::string unsupported;
};

void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class LoadFallbackTest : public TwoWaysTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LoadFallbackTest, LoadStartsAgainOnTheListViewBeforeAnythingMoved) {
  PutFile(0, SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40)}));
  desktop_.icons = {{"B", {1, 1}}, {"A", {2, 2}}};
  desktop_.unsupported = {GetParam().unsupported};
  // Both moves of the first pass fit into one request. When that request is refused, nothing has
  // been moved yet, and the load can still start again on the other way.
  desktop_.movesPerRequest = 100;
  listView_.icons = desktop_.icons;
  user_.screen = {800, 600};

  Restore(0);

  EXPECT_TRUE(desktop_.moves.empty());
  // Item 0 is "B" and item 1 is "A", so the y values come as 40, then 20. The complete first pass
  // is made on the list view and none of it on the first way.
  const std::vector<Move> expected = {{0, -800, 40}, {1, -800, 20}, {0, 30, 40}, {1, 10, 20}};
  EXPECT_EQ(listView_.moves, expected);
  // The other way is taken at most once in a command.
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "fallback"), 1);
  // The other way is asked everything afresh, from its item count on.
  EXPECT_LT(Last(journal_, "fallback"), Last(journal_, "count"));
  EXPECT_LT(Last(journal_, "count"), Last(journal_, "arranges?"));
  EXPECT_TRUE(user_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, LoadFallbackTest,
                         ::testing::Values(FallbackCase{"Count", "count"}, FallbackCase{"AutoArrange", "arranges?"},
                                           FallbackCase{"Label", "label"}, FallbackCase{"FirstMoves", "move"}),
                         CaseName<FallbackCase>);

TEST_F(TwoWaysTest, LoadCarriesAsManyMovesPerRequestAsTheWayTakesWithoutMixingThePasses) {
  PutFile(0, SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40), Saved("A", 50, 60), Saved("B", 70, 80),
                            Saved("A", 90, 100)}));
  desktop_.icons = {{"A", {}}, {"B", {}}, {"C", {}}, {"A", {}}, {"B", {}}, {"A", {}}};
  // Five paired items make requests of three and two moves. The second of them has room for one
  // more, but the next move belongs to the second pass and starts a new request; otherwise an icon
  // could get its final place before the first pass was complete.
  desktop_.movesPerRequest = 3;
  user_.screen = {1000, 700};

  Restore(0);

  // Items 0, 1, 3, 4 and 5 are paired: three moves and two in each pass; the screen is
  // still asked before every move of the first pass.
  const std::vector<std::string> expected = {"screen", "screen", "screen",  "moves 3", "move 0", "move 1",  "move 3",
                                             "screen", "screen", "moves 2", "move 4",  "move 5", "moves 3", "move 0",
                                             "move 1", "move 3", "moves 2", "move 4",  "move 5"};
  // "move" keeps both the "moves 3" entry of a request and the "move 0" entries for its items.
  // Item 2 has no saved place and is skipped, so the item numbers in a request need not follow one
  // another.
  EXPECT_EQ(Only(journal_, {"screen", "move"}), expected);
  const std::vector<Move> moved = {{0, -1000, 20}, {1, -1000, 40}, {3, -1000, 60}, {4, -1000, 80}, {5, -1000, 100},
                                   {0, 10, 20},    {1, 30, 40},    {3, 50, 60},    {4, 70, 80},    {5, 90, 100}};
  EXPECT_EQ(desktop_.moves, moved);
  EXPECT_EQ(First(journal_, "fallback"), std::string::npos);
}

TEST_F(TwoWaysTest, MovesUnsupportedAfterSomeWereMadeDoNotStartAgain) {
  PutFile(0, SlotFileBytes({Saved("A", 10, 20), Saved("A", 30, 40)}));
  desktop_.icons = {{"A", {}}, {"A", {}}};
  // The first pass goes through; the second finds the way refusing moves.
  desktop_.afterMove = [this] {
    // Two moves are the whole first pass for these two icons, so the first request refused is the
    // second pass's "move 0".
    if (desktop_.moves.size() == 2) {
      desktop_.unsupported = {"move"};
    }
  };

  Restore(0);

  // Once an icon has moved, the load no longer changes to the other way. It ends with the two
  // moves already made and shows no message.
  EXPECT_EQ(First(journal_, "fallback"), std::string::npos);
  EXPECT_TRUE(listView_.moves.empty());
  EXPECT_EQ(desktop_.moves.size(), 2u);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(TwoWaysTest, ANoAnswerIsNotTriedOnTheOtherWay) {
  PutFile(0, SlotFileBytes({Saved("A", 10, 20)}));
  desktop_.icons = {{"A", {}}};
  // The count is answered and the first label is not. Only an unsupported request leads to the
  // other way; silence ends the command with its own message.
  desktop_.answersBeforeHanging = 1;

  Restore(0);

  EXPECT_EQ(First(journal_, "fallback"), std::string::npos);
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{{kNotAnswering, kErrorCaption, MessageButtons::Ok}}));
}

// ---- One command at a time ----

TEST_F(CommandsTest, ACommandStartedWhileAnotherRunsDoesNothing) {
  PutFile(1, SlotFileBytes({Saved("A", 10, 20)}));
  desktop_.icons = {{"A", {1, 2}}, {"B", {3, 4}}};
  user_.screen = {800, 600};
  // A click that reaches the window while the save waits for the desktop, once.
  bool clicked = false;
  // Runs inside a position request, while the save is still under way. The flag makes it act at
  // the first position only, since the save asks for one position per icon.
  desktop_.atPosition = [&] {
    if (!clicked) {
      clicked = true;
      RestoreLayout(context_, 1);
      SaveLayout(context_, 2);
    }
  };

  Save(0);

  // No slot file was read before the save wrote its own (the listing reads them after).
  EXPECT_GT(First(journal_, "read"), First(journal_, "write"));
  EXPECT_TRUE(desktop_.moves.empty());
  // A second command that got as far as the desktop would have located it again.
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "locate"), 1);
  EXPECT_FALSE(PlatformFileServices().Exists(PathOf(2)));
  EXPECT_EQ(FileBytes(0), SlotFileBytes({Saved("A", 1, 2), Saved("B", 3, 4)}));

  // Once it has ended, the next command runs.
  Restore(1);
  // Slot 1 has one entry, "A", which gives one move in each pass. The count also shows that the
  // commands refused earlier were not kept and run later.
  EXPECT_EQ(desktop_.moves.size(), 2u);
}

// ---- An error of the program ----

TEST_F(CommandsTest, AnErrorInsideADesktopRequestReachesTheCallerAndNothingElseIsTold) {
  // An error inside a request (out of memory in the shell's call, say) is no silence of
  // the shell: it goes on to the window, which shows it as every error of the program.
  PutFile(0, SlotFileBytes({Saved("A", 10, 20)}));
  // Taken before the save so that the comparison below uses what was really on disk.
  const std::optional<Bytes> before = FileBytes(0);
  desktop_.icons = {{"A", {1, 2}}};
  user_.screen = {800, 600};
  desktop_.atPosition = [] { throw std::runtime_error("no memory left"); };

  EXPECT_THROW(Save(0), std::runtime_error);

  // The error comes while positions are being read, before anything is written, so the slot is
  // unchanged.
  EXPECT_EQ(FileBytes(0), before);
  EXPECT_TRUE(user_.messages.empty());
  // The command is over: the next one runs.
  desktop_.atPosition = nullptr;
  // Runs only if the command that ended with an exception gave up its claim to be the one running.
  // If that were released on the normal way out alone, every later command would do nothing.
  Save(0);
  EXPECT_EQ(FileBytes(0), SlotFileBytes({Saved("A", 1, 2)}));
}

// ---- What the user is told ----

TEST(Messages, EveryFailureHasItsTextCaptionAndButtons) {
  struct Case {
    Failure failure;
    std::string text;
    std::string caption;
    MessageButtons buttons;
  };
  // The texts come from the expected constants and not from the program's own table, so a changed
  // message has to be changed in both places.
  const Case cases[] = {
      {Failure::UnknownPlatform, expected::kUnknownPlatformText, expected::kVersionErrorCaption,
       MessageButtons::OkCancel},
      {Failure::DataFolderNotMade, expected::kCannotMakeDataFolder, kErrorCaption, MessageButtons::Ok},
      {Failure::SlotNotWritten, expected::kWriteFailedText, expected::kWriteFailedCaption, MessageButtons::OkCancel},
      {Failure::SlotHeaderWrong, kHeaderText, kHeaderCaption, MessageButtons::OkCancel},
      {Failure::SlotNotRead, expected::kReadFailedText, expected::kReadFailedCaption, MessageButtons::OkCancel},
      {Failure::DesktopUnreadable, kUnreadableDesktop, kErrorCaption, MessageButtons::Ok},
      {Failure::DesktopNotAnswering, kNotAnswering, kErrorCaption, MessageButtons::Ok},
      {Failure::DesktopArrangesItself, kAutoArrangeText, kErrorCaption, MessageButtons::Ok},
  };
  for (const Case& c : cases) {
    const UserMessage& message = MessageFor(c.failure);
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.caption, c.caption);
    EXPECT_EQ(message.buttons, c.buttons);
  }
}

const ShownMessage kPlatformMessage{expected::kUnknownPlatformText, expected::kVersionErrorCaption,
                                    MessageButtons::OkCancel};
const ShownMessage kFolderMessage{expected::kCannotMakeDataFolder, kErrorCaption, MessageButtons::Ok};
const ShownMessage kWriteMessage{expected::kWriteFailedText, expected::kWriteFailedCaption, MessageButtons::OkCancel};
const ShownMessage kReadMessage{expected::kReadFailedText, expected::kReadFailedCaption, MessageButtons::OkCancel};
const ShownMessage kUnreadableMessage{kUnreadableDesktop, kErrorCaption, MessageButtons::Ok};

TEST_F(CommandsTest, ASaveOnAnUnknownPlatformSaysSoThenThatTheDesktopCannotBeRead) {
  access_.platform = {};
  desktop_.listViewFound = false;

  Save(0);

  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{kPlatformMessage, kUnreadableMessage}));
  EXPECT_FALSE(PlatformFileServices().Exists(PathOf(0)));
  // Each command asks again: the message comes once per command.
  Restore(0);
  EXPECT_EQ(user_.messages,
            (std::vector<ShownMessage>{kPlatformMessage, kUnreadableMessage, kPlatformMessage, kUnreadableMessage}));
}

TEST_F(CommandsTest, ASaveWhoseDataFolderCannotBeMadeSaysBothThenRefreshes) {
  // A folder whose parent is missing: only the last part of the path is ever made.
#ifdef _WIN32
  context_.DataFolderPath = folder_.Path().u16string() + u"\\missing\\Data";
#else
  // The folder "missing" is not there, so making "Data" inside it fails.
  context_.DataFolderPath = folder_.Path().u16string() + u"/missing/Data";
#endif
  desktop_.icons = {{"A", {1, 2}}};

  Save(0);

  // The save goes on after the folder could not be made and then fails to write the slot, hence
  // two messages, the cause before its effect.
  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{kFolderMessage, kWriteMessage}));
  EXPECT_LT(Last(journal_, "message"), First(journal_, "grid"));
}

// A window that outlived a start without its own path has no data folder: neither command
// asks the desktop or touches a file, and each says that the folder is not there.
TEST_F(CommandsTest, ACommandWithoutADataFolderSaysSoAndDoesNothing) {
  desktop_.icons = {{"A", {1, 2}}};
  context_.DataFolderPath.clear();

  Save(0);
  Restore(0);

  EXPECT_EQ(user_.messages, (std::vector<ShownMessage>{kFolderMessage, kFolderMessage}));
  EXPECT_EQ(DesktopRequests(), std::vector<std::string>{});
  EXPECT_EQ(Only(journal_, {"read", "write", "grid"}), std::vector<std::string>{});
  EXPECT_TRUE(desktop_.moves.empty());
}

TEST_F(CommandsTest, ASaveThatCannotReplaceTheSlotSaysSoAndKeepsIt) {
  const Bytes old = SlotFileBytes({Saved("Old", 1, 1)});
  PutFile(0, old);
  desktop_.icons = {{"A", {1, 2}}};
  // Makes the step fail that puts the new file in place of the old one. That the old bytes are
  // still there afterwards depends on the new content not being written straight over the slot
  // file.
  files_.failReplace = true;

  Save(0);

  EXPECT_EQ(user_.messages, std::vector<ShownMessage>{kWriteMessage});
  EXPECT_EQ(FileBytes(0), old);
}

TEST_F(CommandsTest, ALoadOfADamagedSlotSaysSoFirstAndStillMovesWhatItKept) {
  Bytes damaged = SlotFileBytes({Saved("A", 10, 20), Saved("B", 30, 40)});
  // The file has 24 bytes of header and two records of 12 bytes each, 48 in all. Cut to 45, it
  // ends inside the y of B, while the record of A, which ends at byte 36, is whole.
  damaged.resize(damaged.size() - 3);
  PutFile(0, damaged);
  desktop_.icons = {{"B", {}}, {"A", {}}};
  user_.screen = {800, 600};

  Restore(0);

  EXPECT_EQ(user_.messages, std::vector<ShownMessage>{kReadMessage});
  EXPECT_LT(First(journal_, "message"), First(journal_, "locate"));
  // Only the complete record of A was kept.
  EXPECT_EQ(desktop_.moves, (std::vector<Move>{{1, -800, 20}, {1, 10, 20}}));
}

}  // namespace

// ---- The exception display ----

TEST(ErrorDisplay, SaysInJapaneseThatTheWorkStoppedWithTheErrorsOwnTextAfterIt) {
  // エラーが発生したため、処理を中止しました。
  const std::string stopped =
      "\u30a8\u30e9\u30fc\u304c\u767a\u751f\u3057\u305f"
      "\u305f\u3081\u3001\u51e6\u7406\u3092\u4e2d\u6b62"
      "\u3057\u307e\u3057\u305f\u3002";
  // 詳細:
  EXPECT_EQ(ErrorDisplayText("bad allocation"), stopped + "\r\n\r\n\u8a73\u7d30: bad allocation");
  // With an empty error text the sentence stands alone, without the blank line and the word for
  // details.
  EXPECT_EQ(ErrorDisplayText(""), stopped);
}

}  // namespace pelmora
