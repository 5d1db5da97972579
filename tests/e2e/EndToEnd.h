#pragma once

// What the end-to-end tests work with: pelmora.exe and the stand-in desktop, each in a
// process of its own, a temporary folder for the program's copy and its slots, the bytes
// of slot files, and the texts that the program shows.

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/ExpectedTexts.h"
#include "fakes/SlotBytes.h"
#include "support/PelmoraProcess.h"
#include "support/StandInDesktop.h"
#include "support/WindowsProcess.h"

namespace e2e {

using pelmora::SlotBytes;
using test_support::DesktopIcon;
using test_support::FileExists;
using test_support::PelmoraProcess;
using test_support::ReadFileBytes;
using test_support::ShownMessage;
using test_support::StandInDesktop;
using test_support::StandInDump;
using test_support::StandInMove;
using test_support::StandInOptions;
using test_support::TemporaryFolder;
using test_support::WriteFileBytes;

using pelmora::expected::utf16::kAutoArrangeText;
using pelmora::expected::utf16::kErrorCaption;
using pelmora::expected::utf16::kNone;
using pelmora::expected::utf16::kNotAnswering;
using pelmora::expected::utf16::kUnreadableDesktop;

// The virtual screen that the test scripts give Wine.
inline constexpr std::int32_t kScreenWidth = 1024;
inline constexpr std::int32_t kScreenHeight = 768;

// Adds to an expected slot of the stand-in's items the UTF-16 labels that a save writes
// after the records when one of their labels lost characters in the system code page
// (its 8-bit label reads back as another name); nothing where the code page spells them all.
inline void AddUtf16LabelsWhereLost(SlotBytes& slot, const StandInDump& dump) {
  std::vector<std::u16string> labels;
  bool lost = false;
  for (const auto& item : dump.items) {
    const std::wstring name = test_support::ToWide(item.utf8);
    labels.push_back(pelmora::ToUtf16Units(name));
    lost = lost || pelmora::WideFromCodePage(item.label, CP_ACP).value_or(std::wstring()) != name;
  }
  if (lost) slot.Utf16Labels(labels);
}

}  // namespace e2e
