// Labels read in UTF-16 from the stand-in desktop's real list view in another process
// (LVM_GETITEMW on the process-memory way): the 8-bit label made from the name is the
// list view's own 8-bit answer byte for byte, long names at the cut included, with one
// request per item; and the system code page as the slot files judge labels with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/ItemRecord.h"
#include "desktop/LabelConversionWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "desktop/ProcessMemoryBufferWin32.h"
#include "platform/Services.h"
#include "platform/Utf16Win32.h"
#include "slots/Utf16LabelBlock.h"
#include "standin/HexCodec.h"
#include "support/StandInDesktop.h"

namespace pelmora {

namespace {

using test_support::StandInDesktop;
using test_support::StandInOptions;

struct Name {
  const char* what;
  std::wstring text;
  // The UTF-16 label that a slot keeps, written out where it is not the whole name.
  std::u16string cut = {};
};

// count times the pair for 🍣, 0xD83C 0xDF63.
std::wstring Sushis(int count) {
  std::wstring pairs;
  for (int i = 0; i < count; ++i) pairs += L"\xD83C\xDF63";
  return pairs;
}
std::u16string SushiUnits(int count) {
  std::u16string pairs;
  for (int i = 0; i < count; ++i) pairs += u"\xD83C\xDF63";
  return pairs;
}

// Names whose 8-bit form is short, at the 220-byte cut, split by it, or longer than the
// text area's 259 characters.
const std::vector<Name>& Names() {
  static const std::vector<Name> names = {
      {"Ascii", L"readme"},
      {"Japanese", L"\u3054\u307f\u7bb1"},                         // ごみ箱
      {"BackslashSecondByte", L"\u30bd\u30d5\u30c8\u8868\u793a"},  // ソフト表示
      {"Sushi", L"\U0001F363\u30e1\u30e2"},                        // 🍣メモ
      {"Ramen", L"\U0001F35C\u30e1\u30e2"},                        // 🍜メモ
      {"BestFit", L"Caf\u00e9 \u00c5ngstr\u00f6m"},                // Café Ångström
      {"Korean", L"\uba54\ubaa8"},                                 // 메모
      {"KanjiOutsideTheCodePage", L"\U00020BB7\u91ce\u5bb6"},      // 𠮷野家
      {"PercentAndBackslash", L"100% \\ %d"},
      {"Empty", L""},
      {"JustBelowTheCut", std::wstring(109, L'\u3042') + L"x"},      // 219 bytes
      {"AtTheCut", std::wstring(110, L'\u3042')},                    // 220 bytes
      {"CutInsideACharacter", L"x" + std::wstring(110, L'\u3042')},  // 221 bytes, the cut splits あ
      {"LostBeforeTheCut", L"\U0001F363" + std::wstring(120, L'\u3042')},
      {"LongerThanTheTextArea", std::wstring(300, L'a'), std::u16string(259, u'a')},
      {"DoubleByteLongerThanTheTextArea", std::wstring(300, L'\u3042'), std::u16string(259, u'\u3042')},
      // 1 + 2 * 129 = 259 code units: the cut falls between two pairs.
      {"SurrogatesAcrossTheTextAreaEnd", L"a" + Sushis(140), u"a" + SushiUnits(129)},
      // 2 + 2 * 128 = 258 code units, then the high half of the next pair: dropped.
      {"HighSurrogateAtTheCut", L"ab" + Sushis(140), u"ab" + SushiUnits(128)},
  };
  return names;
}

StandInOptions NameDesktop() {
  StandInOptions options;
  std::int32_t y = 10;
  for (const Name& name : Names()) {
    options.icons.push_back(test_support::DesktopIcon{20, y, ToUtf8(name.text)});
    y += 30;
  }
  return options;
}

// The list view as the program's list-view way finds it.
std::shared_ptr<ListViewWay> LocatedListView() {
  return LocateShellDesktop(PlatformCodePage(), WayChoice::ListViewOnly).listViewWay;
}

}  // namespace

TEST(Utf16Labels, TheEightBitLabelFromTheNameIsTheListViewsEightBitAnswerByteForByte) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const StandInDesktop desktop(NameDesktop());
  const std::shared_ptr<ListViewWay> view = LocatedListView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->TargetForTesting().openBuffer, &ProcessMemoryBuffer::Open);
  ASSERT_EQ(view->GetIconCount().value, static_cast<std::int64_t>(Names().size()));
  const OpenIconBuffer labelBuffer = view->OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());
  for (std::size_t i = 0; i < Names().size(); ++i) {
    SCOPED_TRACE(Names()[i].what);
    const auto index = static_cast<int>(i);
    const DesktopAnswer<std::string> eightBit = view->GetIconLabel(index);
    const DesktopAnswer<IconLabel> both = view->GetIconLabelAndName(index);
    ASSERT_EQ(eightBit.reply, Reply::Done);
    ASSERT_EQ(both.reply, Reply::Done);
    EXPECT_EQ(standin::ToHex(both.value.bytes), standin::ToHex(eightBit.value));
    ASSERT_TRUE(both.value.utf16.has_value());
    const Name& name = Names()[i];
    EXPECT_EQ(*both.value.utf16, name.cut.empty() ? ToUtf16Units(name.text) : name.cut);
  }
}

TEST(Utf16Labels, OneRequestPerItemWithTheCapacityInCharacters) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  const StandInDesktop desktop(NameDesktop());
  const std::shared_ptr<ListViewWay> view = LocatedListView();
  ASSERT_NE(view, nullptr);
  desktop.ResetLog();
  const auto count = static_cast<int>(Names().size());
  const OpenIconBuffer labelBuffer = view->OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(view->GetIconLabelAndName(i).value.utf16.has_value());
  }
  EXPECT_EQ(view->LabelBufferForTesting().shared->TransfersForTesting().toRemote, count);
  EXPECT_EQ(view->LabelBufferForTesting().shared->TransfersForTesting().fromRemote, count);

  const test_support::StandInDump dump = desktop.Dump();
  EXPECT_EQ(dump.received.getItem, count);
  ASSERT_EQ(dump.records.size(), static_cast<std::size_t>(count));
  // The record of the stand-in's process, as the shell's.
  const ItemRecordLayout& record = desktop.Is64Bit() ? kItemRecord64 : kItemRecord32;
  for (std::size_t r = 0; r < dump.records.size(); ++r) {
    const std::vector<std::byte>& bytes = dump.records[r].bytes;
    ASSERT_GE(bytes.size(), record.size);
    EXPECT_EQ(dump.records[r].U32At(record.itemOffset), static_cast<std::uint32_t>(r)) << "iItem";
    EXPECT_EQ(ReadRecordTextAddress(bytes, record), dump.records[r].address + record.size);
    // 260 characters: the text area holds 520 bytes.
    EXPECT_EQ(dump.records[r].U32At(record.textMaxOffset), 260u) << "cchTextMax";
  }
}

TEST(Utf16Labels, TheSystemCodePageTellsWhichLabelsLostCharacters) {
  PELMORA_SKIP_WHERE_THE_SHELL_HOLDS_THE_DESKTOP();
  // The names whose 8-bit form loses characters within the bytes that a label keeps,
  // written out for each code page that the tests run on.
  std::set<std::string> lostNames;
  switch (::GetACP()) {
    case 932:
      lostNames = {"Sushi",
                   "Ramen",
                   "BestFit",
                   "Korean",
                   "KanjiOutsideTheCodePage",
                   "LostBeforeTheCut",
                   "SurrogatesAcrossTheTextAreaEnd",
                   "HighSurrogateAtTheCut"};
      break;
    case 1252:
      lostNames = {"Japanese",
                   "BackslashSecondByte",
                   "Sushi",
                   "Ramen",
                   "Korean",
                   "KanjiOutsideTheCodePage",
                   "JustBelowTheCut",
                   "AtTheCut",
                   "CutInsideACharacter",
                   "LostBeforeTheCut",
                   "DoubleByteLongerThanTheTextArea",
                   "SurrogatesAcrossTheTextAreaEnd",
                   "HighSurrogateAtTheCut"};
      break;
    default:
      GTEST_SKIP() << "which names lose characters is written out for code pages 932 and 1252, not " << ::GetACP();
  }
  const CodePage& codePage = PlatformCodePage();
  for (const Name& name : Names()) {
    SCOPED_TRACE(name.what);
    const IconLabel label = LabelOfName(name.text, codePage);
    EXPECT_EQ(LabelLostCharacters(label.bytes, *label.utf16, codePage, kCopiedLabelBytes),
              lostNames.contains(name.what));
  }
}

}  // namespace pelmora
