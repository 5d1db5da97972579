#include "desktop/DesktopRead.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/Bytes.h"

namespace pelmora {

namespace {

// How a refused question about the whole desktop (its count, its arrangement) is taken:
// no item went away, so this way cannot serve it at all.
Reply WholeDesktopReply(Reply reply) { return reply == Reply::Refused ? Reply::Unsupported : reply; }

// Whether an item's reply ends a loop over the items: the shell did not answer, or this
// way cannot serve the request at all. A refused item (it went away) does not.
bool EndsItemLoop(Reply reply) { return reply == Reply::NoAnswer || reply == Reply::Unsupported; }

// One loop over the items: ask fills an item and gives its reply. An
// item that the desktop refused is no longer there.
template <typename Ask>
Reply EveryItem(DesktopIcons& way, ItemLoop loop, std::vector<ReadItem>& items, Ask ask) {
  return way.InItemLoop(loop, !items.empty(), [&items, &ask] {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Reply reply = ask(static_cast<int>(i), items[i]);
      if (EndsItemLoop(reply)) {
        return reply;
      }
      if (reply != Reply::Done) {
        items[i].there = false;
      }
    }
    return Reply::Done;
  });
}

Reply ReadPosition(DesktopIcons& way, int index, ReadItem& item) {
  const DesktopAnswer<IconPoint> answer = way.GetIconPosition(index);
  item.at = answer.value;
  return answer.reply;
}

// The label in both forms; with eightBitAnswer, its bytes as the way's own 8-bit answer
// gives them, asked for first.
Reply ReadLabel(DesktopIcons& way, int index, bool eightBitAnswer, ReadItem& item) {
  std::optional<std::string> answered;
  if (eightBitAnswer) {
    DesktopAnswer<std::string> label = way.GetIconLabel(index);
    if (label.reply != Reply::Done) {
      return label.reply;
    }
    answered = std::move(label.value);
  }
  DesktopAnswer<IconLabel> label = way.GetIconLabelAndName(index);
  if (label.reply != Reply::Done) {
    return label.reply;
  }
  item.bytes = std::string(TextBeforeZero(answered.value_or(label.value.bytes)));
  item.utf16 = std::move(label.value.utf16);
  return Reply::Done;
}

}  // namespace

std::uint16_t CutItemCount(std::int64_t count) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(count) & 0xFFFFu);
}

DesktopAnswer<std::uint16_t> CountIcons(DesktopIcons& way) {
  const DesktopAnswer<std::int64_t> count = way.GetIconCount();
  if (count.reply != Reply::Done) {
    return {WholeDesktopReply(count.reply)};
  }
  return {Reply::Done, CutItemCount(count.value)};
}

Reply ArrangementOf(DesktopIcons& way) {
  const DesktopAnswer<bool> arranges = way.ArrangesAutomatically();
  if (arranges.reply != Reply::Done) {
    return WholeDesktopReply(arranges.reply);
  }
  return arranges.value ? Reply::ArrangesItself : Reply::Done;
}

DesktopRead ReadItems(DesktopIcons& way, std::uint16_t itemCount, ItemParts parts) {
  DesktopRead read;
  ReadItem unread;
  unread.there = true;
  read.items.resize(itemCount, unread);
  if (parts.positions) {
    read.reply = EveryItem(way, ItemLoop::Positions, read.items,
                           [&way](int index, ReadItem& item) { return ReadPosition(way, index, item); });
  }
  if (read.reply == Reply::Done && parts.labels) {
    read.reply = EveryItem(way, ItemLoop::Labels, read.items, [&way, parts](int index, ReadItem& item) {
      return ReadLabel(way, index, parts.eightBitAnswers, item);
    });
  }
  // A desktop that reported icons and gave back none of them was not read: requests that
  // cannot reach the list view are refused one by one, as for icons that have gone.
  if (read.reply == Reply::Done && !read.items.empty() &&
      std::none_of(read.items.begin(), read.items.end(), [](const ReadItem& item) { return item.there; })) {
    read.reply = Reply::Unreadable;
  }
  if (read.reply != Reply::Done) {
    read.items.clear();
  }
  return read;
}

DesktopRead ReadIcons(DesktopIcons& way, ItemParts parts) {
  const DesktopAnswer<std::uint16_t> count = CountIcons(way);
  if (count.reply != Reply::Done) {
    return {count.reply, {}};
  }
  return ReadItems(way, count.value, parts);
}

}  // namespace pelmora
