#pragma once

// A desktop held in memory for the tests of the commands and of the check: it answers the
// requests of the program's desktop seam as its settings say, and writes every request
// into a journal, in order: "locate", "count", "arranges?", "open positions",
// "close positions", "open labels", "close labels", "position N", "label N", "move N",
// "moves N", "moves refused", "fallback".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "desktop/DesktopAccess.h"
#include "fakes/RecordingServices.h"

namespace pelmora {

struct SimulatedMove {
  int index = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const SimulatedMove&) const = default;
};

inline void PrintTo(const SimulatedMove& move, std::ostream* out) {
  *out << "item " << move.index << " to (" << move.x << ", " << move.y << ")";
}

struct SimulatedIcon {
  std::string label;
  IconPoint at;
};

// A desktop list view held in memory. Items past the listed icons (for item counts
// beyond them) all carry fillerLabel at (0, 0), so that huge counts cost nothing.
class SimulatedDesktop final : public DesktopIcons {
 public:
  explicit SimulatedDesktop(Journal& journal) : journal_(journal) {}

  std::vector<SimulatedIcon> icons;
  std::optional<std::int64_t> reportedCount;
  std::string fillerLabel = "filler";
  bool listViewFound = true;
  // The count is answered with a refusal, as a folder view's failed ItemCount is.
  bool countRefused = false;
  bool positionBufferFails = false;
  bool labelBufferFails = false;
  // Requests for these items are refused, as for items that have gone, once goneAfter
  // requests have been answered.
  std::set<int> goneItems;
  int goneAfter = 0;
  // Requests after this many (count, position, label and move requests together) are
  // not answered.
  std::optional<int> answersBeforeHanging;
  bool arrangesAutomatically = false;
  // Requests of these kinds ("count", "arranges?", "position", "label", "move") answer
  // that this way cannot serve them, as a folder view without them does.
  std::set<std::string> unsupported;
  // How many moves one MoveIcons call carries; each call with more than one is journalled
  // as "moves N" before its moves.
  std::size_t movesPerRequest = 1;
  std::vector<SimulatedMove> moves;
  // With names, the desktop gives each label in UTF-16 too, as the folder view and the
  // NT family's list view do: icon i's name is names[i].
  std::vector<std::u16string> names;
  std::function<void()> afterMove;
  // Runs at every position request, before it is answered.
  std::function<void()> atPosition;

  DesktopAnswer<std::int64_t> GetIconCount() override {
    journal_.push_back("count");
    if (Hangs()) {
      return DesktopAnswer<std::int64_t>::Unanswered();
    }
    if (unsupported.contains("count")) {
      return {Reply::Unsupported, 0};
    }
    if (countRefused) {
      return {Reply::Refused, 0};
    }
    return {Reply::Done, reportedCount.value_or(static_cast<std::int64_t>(icons.size()))};
  }

  DesktopAnswer<bool> ArrangesAutomatically() override {
    journal_.push_back("arranges?");
    if (unsupported.contains("arranges?")) {
      return {Reply::Unsupported, false};
    }
    return {Reply::Done, arrangesAutomatically};
  }

  DesktopAnswer<IconPoint> GetIconPosition(int index) override {
    journal_.push_back("position " + std::to_string(index));
    if (atPosition) {
      atPosition();
    }
    return ItemAnswer("position", positionOpen_, index, &SimulatedIcon::at);
  }

  DesktopAnswer<std::string> GetIconLabel(int index) override {
    journal_.push_back("label " + std::to_string(index));
    return ItemAnswer("label", labelOpen_, index, &SimulatedIcon::label);
  }

  DesktopAnswer<IconLabel> GetIconLabelAndName(int index) override {
    DesktopAnswer<std::string> label = GetIconLabel(index);
    DesktopAnswer<IconLabel> answer{label.reply, {std::move(label.value), std::nullopt}};
    if (label.reply == Reply::Done && !names.empty()) {
      answer.value.utf16 = index >= 0 && static_cast<std::size_t>(index) < names.size()
                               ? names[static_cast<std::size_t>(index)]
                               : std::u16string();
    }
    return answer;
  }

  std::size_t MovesPerRequest() const override { return movesPerRequest; }

  Reply MoveIcons(std::span<const IconMove> batch) override {
    if (batch.size() > 1) {
      journal_.push_back("moves " + std::to_string(batch.size()));
    }
    if (unsupported.contains("move")) {
      journal_.push_back("moves refused");
      return Reply::Unsupported;
    }
    for (const IconMove& move : batch) {
      if (SetIconPosition(move.index, move.x, move.y) == Reply::NoAnswer) {
        return Reply::NoAnswer;
      }
    }
    return Reply::Done;
  }

  // Buffers as the list view's way has them, so that the commands' loops can be followed.
  Reply InItemLoop(ItemLoop loop, bool anyItems, const std::function<Reply()>& body) override {
    const bool positions = loop == ItemLoop::Positions;
    bool& open = positions ? positionOpen_ : labelOpen_;
    if (positions) {
      journal_.push_back(labelOpen_ ? "open positions while labels open" : "open positions");
    } else {
      journal_.push_back(positionOpen_ ? "open labels while positions open" : "open labels");
    }
    open = !(positions ? positionBufferFails : labelBufferFails);
    const Reply reply = !open && anyItems ? Reply::Unreadable : body();
    journal_.push_back(positions ? "close positions" : "close labels");
    open = false;
    return reply;
  }

 private:
  Reply SetIconPosition(int index, std::int32_t x, std::int32_t y) {
    journal_.push_back("move " + std::to_string(index));
    if (Hangs()) {
      return Reply::NoAnswer;
    }
    if (Gone(index)) {
      return Reply::Refused;
    }
    moves.push_back({index, x, y});
    if (index >= 0 && static_cast<std::size_t>(index) < icons.size()) {
      icons[static_cast<std::size_t>(index)].at = {x, y};
    }
    if (afterMove) {
      afterMove();
    }
    return Reply::Done;
  }

  // An item request of a kind ("position", "label") through a buffer that is open or not:
  // unanswered, unsupported, refused, or the icon's field.
  template <typename Value>
  DesktopAnswer<Value> ItemAnswer(const std::string& kind, bool bufferOpen, int index, Value SimulatedIcon::*field) {
    if (Hangs()) {
      return DesktopAnswer<Value>::Unanswered();
    }
    if (unsupported.contains(kind)) {
      return {Reply::Unsupported, {}};
    }
    if (!bufferOpen || Gone(index)) {
      return {Reply::Refused, {}};
    }
    return {Reply::Done, IconAt(index).*field};
  }

  SimulatedIcon IconAt(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < icons.size()) {
      return icons[static_cast<std::size_t>(index)];
    }
    return {fillerLabel, {}};
  }

  bool Gone(int index) const { return requests_ > goneAfter && goneItems.contains(index); }

  // Counts a request; true when it goes unanswered.
  bool Hangs() {
    ++requests_;
    return answersBeforeHanging && requests_ > *answersBeforeHanging;
  }

  Journal& journal_;
  bool positionOpen_ = false;
  bool labelOpen_ = false;
  int requests_ = 0;
};

// What the commands' locate finds: the simulated list view, lent for one command, or none.
// With a second desktop, the first one's fallback is that one: the desktop's other way.
class SimulatedAccess final : public DesktopAccess {
 public:
  SimulatedAccess(SimulatedDesktop& desktop, Journal& journal) : desktop_(desktop), journal_(journal) {}

  SimulatedDesktop* otherWay = nullptr;
  // What the locate finds the platform to be: the NT family's Windows 10, or one that the
  // program does not know (platform 0, as a failed query leaves it).
  SystemPlatform platform{kNtFamily, 10, 0};

  LocatedDesktop Locate() override {
    journal_.push_back("locate");
    LocatedDesktop located;
    located.platform = platform;
    if (!desktop_.listViewFound) {
      return located;
    }
    located.way = Lent(desktop_);
    located.fallback = [this]() -> std::shared_ptr<DesktopIcons> {
      journal_.push_back("fallback");
      if (otherWay == nullptr) {
        return nullptr;
      }
      return Lent(*otherWay);
    };
    return located;
  }

 private:
  // The simulated desktop handed to one command without handing it over: the test keeps it.
  static std::shared_ptr<DesktopIcons> Lent(SimulatedDesktop& desktop) {
    return std::shared_ptr<DesktopIcons>(std::shared_ptr<void>(), &desktop);
  }

  SimulatedDesktop& desktop_;
  Journal& journal_;
};

}  // namespace pelmora
