// The mapping way of the Windows 95 family against a list view of this process, where
// the view's address is valid for the list view as it is on that family for the shell.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "desktop/ListViewRequestsWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/MappedBufferWin32.h"
#include "desktop/SystemPlatform.h"
#include "platform/Services.h"
#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

using test_support::OwnListView;

// What the list view answers for item 1 in place of its own text, when active: it points
// the record's text pointer at text of its own, as a list view may.
struct Redirection {
  bool active = false;
  // Where the record is pointed; null: at no text at all.
  char* at = nullptr;
  // The bytes that the list view writes there first, as they stand; none: the text is
  // already there.
  std::string copy;
};

LRESULT CALLBACK RedirectingListView(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) {
  const auto& redirection = *reinterpret_cast<const Redirection*>(data);
  if (message == LVM_GETITEMA && redirection.active) {
    auto* item = reinterpret_cast<LVITEMA*>(lParam);
    if (item->iItem == 1) {
      std::copy(redirection.copy.begin(), redirection.copy.end(), redirection.at);
      item->pszText = redirection.at;
      return TRUE;
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

class MappingWayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWindowSubclass(listView_, RedirectingListView, 1, reinterpret_cast<DWORD_PTR>(&redirection_));
  }

  void TearDown() override { RemoveWindowSubclass(listView_, RedirectingListView, 1); }

  void AddItem(const std::wstring& label, int x, int y) {
    std::wstring text = label;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = text.data();
    const auto index = SendMessageW(listView_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    POINT point{x, y};
    SendMessageW(listView_, LVM_SETITEMPOSITION32, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&point));
  }

  // The label buffer's text area in the mapping's view, which this process shares with
  // the list view.
  char* MappedTextArea() const {
    const auto view = static_cast<std::uintptr_t>(view_.LabelBufferForTesting().shared->Address());
    return reinterpret_cast<char*>(view) + view_.TargetForTesting().record->size;
  }

  OwnListView ownListView_{600, 400};
  HWND listView_ = ownListView_.Get();
  // The way of the Windows 95 family to a list view of this process; no locate runs here.
  ListViewWay view_{TargetOf(listView_, ExchangeWay::Mapping), PlatformCodePage()};
  Redirection redirection_;
};

TEST_F(MappingWayTest, LabelsAreCutTo259BytesAndTheBufferEndsInZero) {
  AddItem(L"Documents", 10, 10);
  AddItem(L"\u3054\u307f\u7bb1", 10, 100);  // ごみ箱
  AddItem(std::wstring(259, L'c'), 10, 190);
  AddItem(std::wstring(300, L'd'), 10, 280);
  AddItem(L"", 100, 10);

  {
    const OpenIconBuffer labelBuffer = view_.OpenBuffer(IconBuffer::Labels);
    ASSERT_TRUE(labelBuffer.Usable());
    const RequestBuffer& buffer = view_.LabelBufferForTesting();
    EXPECT_NE(dynamic_cast<const MappedBuffer*>(buffer.shared.get()), nullptr);
    EXPECT_EQ(view_.TargetForTesting().record, &NativeRecordLayout());
    const ItemRecordLayout& record = *view_.TargetForTesting().record;
    ASSERT_EQ(buffer.local.size(), record.size + 260);

    const std::string expected[] = {"Documents",
                                    test_support::InSystemCodePage("\u3054\u307f\u7bb1", "\x82\xB2\x82\xDD\x94\xA0"),
                                    std::string(259, 'c'), std::string(259, 'd'), ""};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(view_.GetIconLabel(i).value, expected[i]) << "item " << i;
    }
    EXPECT_EQ(buffer.local.back(), std::byte{0});
    // The text pointer still points at the text area: the label was read there.
    EXPECT_EQ(ReadRecordTextAddress(buffer.local, record), buffer.shared->Address() + record.size);
    // The mapping way copies nothing across.
    EXPECT_EQ(buffer.shared->TransfersForTesting().toRemote + buffer.shared->TransfersForTesting().fromRemote, 0);
  }
  // Given back with its owner.
  EXPECT_EQ(view_.LabelBufferForTesting().shared, nullptr);
  EXPECT_TRUE(view_.LabelBufferForTesting().local.empty());
  EXPECT_EQ(view_.GetIconLabel(0).reply, Reply::Refused);
}

TEST_F(MappingWayTest, LabelsStayEightBitWithoutAUtf16Name) {
  AddItem(L"\U0001F363\u30e1\u30e2", 10, 10);  // 🍣メモ
  AddItem(L"\u3054\u307f\u7bb1", 10, 100);     // ごみ箱
  const OpenIconBuffer labelBuffer = view_.OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());
  EXPECT_EQ(view_.LabelBufferForTesting().local.size(), view_.TargetForTesting().record->size + 260);
  for (int i = 0; i < 2; ++i) {
    const DesktopAnswer<IconLabel> label = view_.GetIconLabelAndName(i);
    ASSERT_EQ(label.reply, Reply::Done);
    // The family's list view answers in 8 bits: no name in UTF-16, so a save writes no
    // UTF-16 labels.
    EXPECT_FALSE(label.value.utf16.has_value()) << "item " << i;
    EXPECT_EQ(label.value.bytes, view_.GetIconLabel(i).value) << "item " << i;
  }
  EXPECT_EQ(view_.GetIconLabelAndName(1).value.bytes,
            test_support::InSystemCodePage("\u3054\u307f\u7bb1", "\x82\xB2\x82\xDD\x94\xA0"));
}

TEST_F(MappingWayTest, PositionsArriveInTheView) {
  AddItem(L"one", 30, 40);
  AddItem(L"two", -50, 700);
  const OpenIconBuffer positionBuffer = view_.OpenBuffer(IconBuffer::Positions);
  ASSERT_TRUE(positionBuffer.Usable());
  DesktopAnswer<IconPoint> point = view_.GetIconPosition(1);
  EXPECT_EQ(point.reply, Reply::Done);
  EXPECT_EQ(point.value.x, -50);
  EXPECT_EQ(point.value.y, 700);
  point = view_.GetIconPosition(0);
  EXPECT_EQ(point.reply, Reply::Done);
  EXPECT_EQ(point.value.x, 30);
  EXPECT_EQ(point.value.y, 40);
  EXPECT_EQ(view_.GetIconPosition(2).reply, Reply::Refused) << "no item 2";
}

TEST_F(MappingWayTest, LabelIsReadWhereTheListViewPointsTheTextPointer) {
  AddItem(L"own text", 10, 10);
  AddItem(L"stored text", 10, 100);
  const OpenIconBuffer labelBuffer = view_.OpenBuffer(IconBuffer::Labels);
  ASSERT_TRUE(labelBuffer.Usable());

  const std::string redirected = "redirected %s \\ text";
  redirection_ = {true, MappedTextArea() + 20, redirected + '\0'};
  EXPECT_EQ(view_.GetIconLabel(1).value, redirected);
  // Another item is answered in the text area again, after the redirection.
  EXPECT_EQ(view_.GetIconLabel(0).value, "own text");

  // No further than the mapping: a text that runs to its end without a zero.
  redirection_ = {true, MappedTextArea() + 200, std::string(60, 'r')};
  EXPECT_EQ(view_.GetIconLabel(1).value, std::string(60, 'r'));

  // Text outside the mapping may be the shell's own memory on that family, which this
  // process cannot read safely: it is not read.
  std::string elsewhere = "text of the list view's own";
  redirection_ = {true, elsewhere.data(), {}};
  const DesktopAnswer<std::string> outside = view_.GetIconLabel(1);
  EXPECT_EQ(outside.reply, Reply::Done);
  EXPECT_EQ(outside.value, "");

  redirection_ = {true, nullptr, {}};
  EXPECT_EQ(view_.GetIconLabel(1).value, "");

  redirection_ = {};
  EXPECT_EQ(view_.GetIconLabel(1).value, "stored text");
}

TEST_F(MappingWayTest, MovesNeedNoBuffer) {
  AddItem(L"one", 30, 40);
  EXPECT_EQ(SetIconPosition(listView_, 0, -1, 2), Reply::Done);
  POINT point{};
  SendMessageW(listView_, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&point));
  EXPECT_EQ(point.x, -1);
  EXPECT_EQ(point.y, 2);
  EXPECT_EQ(SetIconPosition(listView_, 5, 1, 1), Reply::Refused) << "no item 5";
}

}  // namespace

}  // namespace pelmora
