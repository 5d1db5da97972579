#pragma once

// What the report says of the checks' decisions (CheckRules): their named results become
// words here and nowhere else; each check's function puts them into its line. Portable;
// texts are UTF-8.

#include <string>
#include <vector>

#include "check/CheckRules.h"

namespace pelmora::check {

// Mismatches listed in a line before the rest are only counted.
inline constexpr std::size_t kListedMismatches = 5;

// "the shell did not answer within 5 s": a shell that let a request wait out its limit.
std::string NoAnswerWords();
// ": " and NoAnswerWords after a reply that was no answer; nothing after any other.
std::string NoAnswerSuffix(Reply reply);

// "2 mismatches: first; second", listing the first kListedMismatches and counting the rest.
std::string MismatchWords(const std::vector<std::string>& listed);

// The mismatches of the list view's read against the folder view's (CompareWays). names:
// each item's label as a tester reads it, by index of the list view's read.
std::string WaysMismatchWords(const std::vector<Mismatch>& mismatches, const std::vector<ReadItem>& listView,
                              const std::vector<ReadItem>& folderView, const std::vector<std::string>& names);
// The mismatches of the icons now against the start (CompareWithStart); names as above,
// by index of the start.
std::string StartMismatchWords(const std::vector<Mismatch>& mismatches, const std::vector<ReadItem>& now,
                               const std::vector<ReadItem>& start, const std::vector<std::string>& names);
// The mismatches of the icons after a load against the saved ones (CompareWithSaved).
std::string SavedMismatchWords(const std::vector<Mismatch>& mismatches, const std::vector<ReadItem>& now,
                               const std::vector<ReadItem>& saved);
// Where two slots first differ (CompareSlots), and the 16 bytes from there of each.
std::string SlotsDifferWords(const std::string& listView, const std::string& folderView, SlotsCompared compared);

std::string WordsOf(MoveBlock block);
// Why a refresh did not leave the icons settled; empty for Settled.
std::string WordsOf(const Settling& settling);
// Why a move did not take the icon elsewhere; empty for Moved.
std::string WordsOf(const MoveTaken& move);

}  // namespace pelmora::check
