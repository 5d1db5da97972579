/*
 * Turns the results of the checks into the text of their report lines, without asking the shell
 * for anything or keeping state between calls. The three functions that word icon comparisons
 * build one text for each mismatch and hand the list to MismatchWords, which counts and shortens
 * it. They index the reads without a bounds check, so a caller must pass the same reads, in the
 * same roles, that produced the mismatches. The WordsOf overloads give an empty text for the good
 * outcome, so callers test for that outcome first and join the words to a sentence of their own.
 */
#include "check/CheckWords.h"

#include <algorithm>

#include "check/CheckReport.h"

namespace pelmora::check {

namespace {

std::string Numbered(std::size_t index) { return "#" + std::to_string(index) + " "; }

// An index past the end of names gives an empty pair of quotes instead of an invalid read, so the
// names may be fewer than the items compared.
std::string Quoted(const std::vector<std::string>& names, std::size_t index) {
  return "\"" + (index < names.size() ? names[index] : std::string()) + "\"";
}

}  // namespace

// The division is in whole seconds: a limit of 5000 ms reads "5 s", and 5500 ms would read the
// same.
std::string NoAnswerWords() {
  return "the shell did not answer within " + std::to_string(kRequestTimeoutMs / 1000) + " s";
}

// Gives an empty text for other replies, so callers can append it unconditionally to a failure.
std::string NoAnswerSuffix(Reply reply) { return reply == Reply::NoAnswer ? ": " + NoAnswerWords() : ""; }

// Seven entries give "7 mismatches: a; b; c; d; e; and 2 more". An empty list would give "0
// mismatches: ", so callers come here only once they have a mismatch.
std::string MismatchWords(const std::vector<std::string>& listed) {
  const std::size_t count = listed.size();
  std::string text = std::to_string(count) + (count == 1 ? " mismatch: " : " mismatches: ");
  for (std::size_t i = 0; i < std::min(count, kListedMismatches); ++i) {
    text += (i == 0 ? "" : "; ") + listed[i];
  }
  if (count > kListedMismatches) {
    text += "; and " + std::to_string(count - kListedMismatches) + " more";
  }
  return text;
}

std::string WaysMismatchWords(const std::vector<Mismatch>& mismatches, const std::vector<ReadItem>& listView,
                              const std::vector<ReadItem>& folderView, const std::vector<std::string>& names) {
  std::vector<std::string> listed;
  for (const Mismatch& mismatch : mismatches) {
    const std::size_t i = mismatch.index;
    switch (mismatch.difference) {
      // A count mismatch concerns the sizes of both reads, so its index is not used.
      case Difference::Count:
        listed.push_back("count: list view " + std::to_string(listView.size()) + ", folder view " +
                         std::to_string(folderView.size()));
        break;
      case Difference::GoneFromSecond: listed.push_back(Numbered(i) + "gone from the folder view"); break;
      case Difference::GoneFromFirst: listed.push_back(Numbered(i) + "gone from the list view"); break;
      case Difference::Label:
        listed.push_back(Numbered(i) + "8-bit label: LVM_GETITEMA [" + HexBytes(listView[i].bytes) +
                         "], folder view [" + HexBytes(folderView[i].bytes) + "]");
        break;
      case Difference::Name:
        // A missing UTF-16 name is treated as an empty one, so the two look alike in the report.
        listed.push_back(Numbered(i) + "UTF-16 name: LVM_GETITEMW [" + HexUnits(listView[i].utf16.value_or(u"")) +
                         "], folder view [" + HexUnits(folderView[i].utf16.value_or(u"")) + "]");
        break;
      case Difference::Place:
        listed.push_back(Numbered(i) + Quoted(names, i) + " position: list view " + PointText(listView[i].at) +
                         ", folder view " + PointText(folderView[i].at));
        break;
    }
  }
  return MismatchWords(listed);
}

// The present read comes before the start, as in the call to CompareWithStart; both have the same
// type, so swapping them would compile and reverse the report.
std::string StartMismatchWords(const std::vector<Mismatch>& mismatches, const std::vector<ReadItem>& now,
                               const std::vector<ReadItem>& start, const std::vector<std::string>& names) {
  std::vector<std::string> listed;
  for (const Mismatch& mismatch : mismatches) {
    const std::size_t i = mismatch.index;
    if (mismatch.difference == Difference::Count) {
      listed.push_back("count: " + std::to_string(start.size()) + " at the start, " + std::to_string(now.size()) +
                       " now");
    } else {
      listed.push_back(Numbered(i) + Quoted(names, i) + " at " + PointText(now[i].at) + ", stood at " +
                       PointText(start[i].at));
    }
  }
  return MismatchWords(listed);
}

// Takes no names, so an icon is told by its number alone.
std::string SavedMismatchWords(const std::vector<Mismatch>& mismatches, const std::vector<ReadItem>& now,
                               const std::vector<ReadItem>& saved) {
  std::vector<std::string> listed;
  for (const Mismatch& mismatch : mismatches) {
    const std::size_t i = mismatch.index;
    listed.push_back("#" + std::to_string(i) + " at " + PointText(now[i].at) + ", saved at " + PointText(saved[i].at));
  }
  return MismatchWords(listed);
}

std::string SlotsDifferWords(const std::string& listView, const std::string& folderView, SlotsCompared compared) {
  // This offset may equal a save's length but not exceed it, or substr throws. If a 100-byte save
  // is the beginning of a 120-byte one and the offset is 100, the shorter shows no bytes and the
  // longer shows 16.
  const std::size_t at = compared.firstDifference;
  return "the list view's save has " + std::to_string(listView.size()) + " bytes, the folder view's " +
         std::to_string(folderView.size()) + "; first difference at byte " + std::to_string(at) + ": list view [" +
         HexBytes(std::string_view(listView).substr(at, 16)) + "], folder view [" +
         HexBytes(std::string_view(folderView).substr(at, 16)) + "]";
}

std::string WordsOf(MoveBlock block) {
  switch (block) {
    case MoveBlock::None: return "";
    case MoveBlock::ReadOnly: return "--read-only: nothing is moved";
    case MoveBlock::ShellSilent: return "the shell stopped answering";
    case MoveBlock::NotRead: return "the icons could not be read";
    case MoveBlock::NoIcon: return "the desktop has no icon";
    case MoveBlock::ArrangesItself: return "the desktop arranges its icons automatically";
    case MoveBlock::NoFreePlace: return "no free place on the primary display, one icon spacing away from every icon";
  }
  // Reached only by a value outside the named ones; with no default in the switch, compilers can
  // warn when a new enumerator has no words.
  return "";
}

std::string WordsOf(const Settling& settling) {
  switch (settling.end) {
    case SettleEnd::Settled: return "";
    case SettleEnd::NoFolderView: return "no folder view to refresh the desktop with";
    // The reply matters only here and for unreadable icons, where it tells a silent shell from
    // another failure.
    case SettleEnd::RefreshFailed: return "the refresh failed" + NoAnswerSuffix(settling.reply);
    case SettleEnd::Unreadable: return "the icons could not be read after the refresh" + NoAnswerSuffix(settling.reply);
    case SettleEnd::StillMoving:
      return "the icons were still moving " + std::to_string(kSettleLimitMs / 1000) + " s after the refresh";
  }
  return "";
}

std::string WordsOf(const MoveTaken& move) {
  switch (move.end) {
    case MoveEnd::Moved: return "";
    case MoveEnd::NotCarriedOut: return "the move was not carried out" + NoAnswerSuffix(move.reply);
    case MoveEnd::Unreadable: return "the icon could not be read after the move";
    // The place is read only in this case: MoveTarget leaves it at its default when the move
    // failed or the icon could not be read.
    case MoveEnd::Stayed: return "the icon did not leave " + PointText(move.at);
  }
  return "";
}

}  // namespace pelmora::check
