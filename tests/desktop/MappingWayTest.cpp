// The mapping way of the Windows 95 family against a list view of this process, where
// the view's address is valid for the list view as it is on that family for the shell.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/ExchangeBufferWin32.h"
#include "desktop/ListViewRequestsWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/LocatorWin32.h"
#include "desktop/PlatformId.h"
#include "support/WindowsProcess.h"

namespace pelmora {

namespace {

using test_support::OwnListView;

// What the list view answers for item 1 in place of its own text, when set: it points
// the record's text pointer at this text, as a list view may.
struct Redirection {
  const char* text = nullptr;
  bool active = false;
};

LRESULT CALLBACK RedirectingListView(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) {
  const auto& redirection = *reinterpret_cast<const Redirection*>(data);
  if (message == LVM_GETITEMA && redirection.active) {
    auto* item = reinterpret_cast<LVITEMA*>(lParam);
    if (item->iItem == 1) {
      item->pszText = const_cast<char*>(redirection.text);
      return TRUE;
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

class MappingWayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPlatform_ = PlatformId;
    // TargetOf takes the way from the platform id when a buffer's target is made; no
    // locate runs here.
    PlatformId = 1;
    SetWindowSubclass(listView_, RedirectingListView, 1, reinterpret_cast<DWORD_PTR>(&redirection_));
  }

  void TearDown() override {
    RemoveWindowSubclass(listView_, RedirectingListView, 1);
    PlatformId = savedPlatform_;
  }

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

  std::int32_t savedPlatform_ = 0;
  OwnListView ownListView_{600, 400};
  HWND listView_ = ownListView_.Get();
  Redirection redirection_;
};

TEST_F(MappingWayTest, LabelsAreCutTo259BytesAndTheBufferEndsInZero) {
  AddItem(L"Documents", 10, 10);
  AddItem(L"\u3054\u307f\u7bb1", 10, 100);  // ごみ箱
  AddItem(std::wstring(259, L'c'), 10, 190);
  AddItem(std::wstring(300, L'd'), 10, 280);
  AddItem(L"", 100, 10);

  ExchangeBuffer buffer(TargetOf(listView_), kLabelBufferSize);
  ASSERT_TRUE(buffer.Usable());
  EXPECT_EQ(buffer.Way(), ExchangeWay::Mapping);
  EXPECT_EQ(&buffer.Record(), &NativeRecordLayout());
  const std::span<std::byte> local = buffer.Local();
  ASSERT_EQ(local.size(), buffer.Record().size + 260);

  const std::string expected[] = {"Documents", "\x82\xB2\x82\xDD\x94\xA0", std::string(259, 'c'),
                                  std::string(259, 'd'), ""};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(buffer.GetIconLabel(i, kLabelTextCapacity).value, expected[i]) << "item " << i;
  }
  EXPECT_EQ(local.back(), std::byte{0});
  // The text pointer still points at the text area: the label was read there.
  EXPECT_EQ(ReadRecordTextAddress(local, buffer.Record()), buffer.RemoteAddress() + buffer.Record().size);
  // The mapping way copies nothing.
  EXPECT_EQ(buffer.Transfers().toRemote + buffer.Transfers().fromRemote, 0);

  buffer.Close();
  EXPECT_FALSE(buffer.Usable());
  EXPECT_TRUE(buffer.Local().empty());
}

TEST_F(MappingWayTest, LabelsStayEightBitWithoutAUtf16Name) {
  AddItem(L"\U0001F363\u30e1\u30e2", 10, 10);  // 🍣メモ
  AddItem(L"\u3054\u307f\u7bb1", 10, 100);     // ごみ箱
  ListViewWay view(TargetOf(listView_));
  ASSERT_TRUE(view.OpenLabelBuffer());
  EXPECT_EQ(view.LabelBuffer().Local().size(), view.LabelBuffer().Record().size + 260);
  for (int i = 0; i < 2; ++i) {
    const DesktopAnswer<IconLabel> label = view.GetIconLabelAndName(i);
    ASSERT_EQ(label.reply, Reply::Done);
    // The family's list view answers in 8 bits: no name in UTF-16, so a save writes no
    // UTF-16 labels.
    EXPECT_FALSE(label.value.utf16.has_value()) << "item " << i;
    EXPECT_EQ(label.value.bytes, view.GetIconLabel(i).value) << "item " << i;
  }
  EXPECT_EQ(view.GetIconLabelAndName(1).value.bytes, "\x82\xB2\x82\xDD\x94\xA0");
  view.CloseLabelBuffer();
}

TEST_F(MappingWayTest, PositionsArriveInTheView) {
  AddItem(L"one", 30, 40);
  AddItem(L"two", -50, 700);
  ExchangeBuffer buffer(TargetOf(listView_), kPositionBufferSize);
  ASSERT_TRUE(buffer.Usable());
  EXPECT_EQ(buffer.GetIconPosition(1), Reply::Done);
  IconPoint point = ReadPoint(buffer.Local());
  EXPECT_EQ(point.x, -50);
  EXPECT_EQ(point.y, 700);
  EXPECT_EQ(buffer.GetIconPosition(0), Reply::Done);
  point = ReadPoint(buffer.Local());
  EXPECT_EQ(point.x, 30);
  EXPECT_EQ(point.y, 40);
  EXPECT_EQ(buffer.GetIconPosition(2), Reply::Refused) << "no item 2";
}

TEST_F(MappingWayTest, LabelIsReadWhereTheListViewPointsTheTextPointer) {
  AddItem(L"own text", 10, 10);
  AddItem(L"stored text", 10, 100);
  ExchangeBuffer buffer(TargetOf(listView_), kLabelBufferSize);
  ASSERT_TRUE(buffer.Usable());

  const std::string redirected = "redirected %s \\ text";
  redirection_ = {redirected.c_str(), true};
  EXPECT_EQ(buffer.GetIconLabel(1, kLabelTextCapacity).value, redirected);
  // Another item is answered in the text area again, after the redirection.
  EXPECT_EQ(buffer.GetIconLabel(0, kLabelTextCapacity).value, "own text");

  // No longer than the text area would have held it.
  const std::string longText(400, 'r');
  redirection_ = {longText.c_str(), true};
  EXPECT_EQ(buffer.GetIconLabel(1, kLabelTextCapacity).value, std::string(259, 'r'));

  redirection_ = {nullptr, true};
  EXPECT_EQ(buffer.GetIconLabel(1, kLabelTextCapacity).value, "");

  redirection_ = {};
  EXPECT_EQ(buffer.GetIconLabel(1, kLabelTextCapacity).value, "stored text");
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
