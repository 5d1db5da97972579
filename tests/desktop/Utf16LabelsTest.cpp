// Labels read in UTF-16 from the stand-in desktop's real list view in another process
// (LVM_GETITEMW on the process-memory way): the 8-bit label made from the name is the
// list view's own 8-bit answer byte for byte, long names at the cut included, with one
// request per item; and the system code page as the slot files judge labels with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/ItemRecord.h"
#include "desktop/LabelConversionWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/LocatorWin32.h"
#include "desktop/ProcessMemoryBufferWin32.h"
#include "platform/Services.h"
#include "platform/Utf16Win32.h"
#include "slots/Utf16LabelBlock.h"
#include "standin-desktop/HexCodec.h"
#include "support/StandInDesktop.h"

namespace pelmora {

namespace {

using test_support::StandInDesktop;
using test_support::StandInOptions;

struct Name {
  const char* what;
  std::wstring text;
};

// Names whose 8-bit form is short, at the 220-byte cut, split by it, or longer than the
// text area's 259 characters.
const std::vector<Name>& Names() {
  static const std::vector<Name> names = {
      {"Ascii", L"readme"},
      {"Japanese", L"\u3054\u307f\u7bb1"},                         // ごみ箱
      {"BackslashSecondByte", L"\u30bd\u30d5\u30c8\u8868\u793a"},   // ソフト表示
      {"Sushi", L"\U0001F363\u30e1\u30e2"},                         // 🍣メモ
      {"Ramen", L"\U0001F35C\u30e1\u30e2"},                         // 🍜メモ
      {"BestFit", L"Caf\u00e9 \u00c5ngstr\u00f6m"},                 // Café Ångström
      {"Korean", L"\uba54\ubaa8"},                                   // 메모
      {"KanjiOutsideTheCodePage", L"\U00020BB7\u91ce\u5bb6"},       // 𠮷野家
      {"PercentAndBackslash", L"100% \\ %d"},
      {"Empty", L""},
      {"JustBelowTheCut", std::wstring(109, L'\u3042') + L"x"},      // 219 bytes
      {"AtTheCut", std::wstring(110, L'\u3042')},                    // 220 bytes
      {"CutInsideACharacter", L"x" + std::wstring(110, L'\u3042')},  // 221 bytes, the cut splits あ
      {"LostBeforeTheCut", L"\U0001F363" + std::wstring(120, L'\u3042')},
      {"LongerThanTheTextArea", std::wstring(300, L'a')},
      {"DoubleByteLongerThanTheTextArea", std::wstring(300, L'\u3042')},
      {"SurrogatesAcrossTheTextAreaEnd", L"a" + [] {
         std::wstring pairs;
         for (int i = 0; i < 140; ++i) pairs += L"\U0001F363";
         return pairs;
       }()},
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
std::unique_ptr<ListViewWay> LocatedListView() {
  const SystemPlatform platform = CheckPlatform();
  return ListViewWayTo(LocateDesktopListView(platform.PlatformId), platform.PlatformId);
}

}  // namespace

TEST(Utf16Labels, TheEightBitLabelFromTheNameIsTheListViewsEightBitAnswerByteForByte) {
  const StandInDesktop desktop(NameDesktop());
  const std::unique_ptr<ListViewWay> view = LocatedListView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Target().openBuffer, &ProcessMemoryBuffer::Open);
  ASSERT_EQ(view->GetIconCount().value, static_cast<std::int64_t>(Names().size()));
  ASSERT_TRUE(view->OpenLabelBuffer());
  for (std::size_t i = 0; i < Names().size(); ++i) {
    SCOPED_TRACE(Names()[i].what);
    const auto index = static_cast<int>(i);
    const DesktopAnswer<std::string> eightBit = view->GetIconLabel(index);
    const DesktopAnswer<IconLabel> both = view->GetIconLabelAndName(index);
    ASSERT_EQ(eightBit.reply, Reply::Done);
    ASSERT_EQ(both.reply, Reply::Done);
    EXPECT_EQ(standin::ToHex(both.value.bytes), standin::ToHex(eightBit.value));
    ASSERT_TRUE(both.value.utf16.has_value());
    EXPECT_EQ(*both.value.utf16, Utf16Label(ToUtf16Units(Names()[i].text)));
  }
  view->CloseLabelBuffer();
}

TEST(Utf16Labels, OneRequestPerItemWithTheCapacityInCharacters) {
  const StandInDesktop desktop(NameDesktop());
  const std::unique_ptr<ListViewWay> view = LocatedListView();
  ASSERT_NE(view, nullptr);
  desktop.ResetLog();
  const auto count = static_cast<int>(Names().size());
  ASSERT_TRUE(view->OpenLabelBuffer());
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(view->GetIconLabelAndName(i).value.utf16.has_value());
  }
  EXPECT_EQ(view->LabelBuffer().shared->Transfers().toRemote, count);
  EXPECT_EQ(view->LabelBuffer().shared->Transfers().fromRemote, count);
  view->CloseLabelBuffer();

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
  const CodePage& codePage = PlatformCodePage();
  for (const Name& name : Names()) {
    SCOPED_TRACE(name.what);
    const IconLabel label = LabelOfName(name.text);
    const std::string what = name.what;
    const bool lost = what == "Sushi" || what == "Ramen" || what == "BestFit" || what == "Korean" ||
                      what == "KanjiOutsideTheCodePage" || what == "LostBeforeTheCut" ||
                      what == "SurrogatesAcrossTheTextAreaEnd";
    EXPECT_EQ(LabelLostCharacters(label.bytes, *label.utf16, codePage, kCopiedLabelBytes), lost);
  }
}

}  // namespace pelmora
