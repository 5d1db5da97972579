// The portable parts of a save and a load at their largest: writing and reading a slot
// file of 65,535 entries through the program's own slot code (real files in a temporary
// folder), and pairing 10,000 desktop labels with 10,000 saved entries as a load does.
//
// Peak memory: each benchmark starts this program again in a fresh process that builds
// the same input and runs the operation once, and reports that process's peak resident
// set (VmHWM of /proc/self/status):
//   peak_KiB    input and operation together
//   op_KiB      what the operation adds to the peak of a process that only builds the input
//
// Usage: pelmora_native_bench [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "bench/RepeatedLabels.h"
#include "fakes/RecordingServices.h"
#include "fakes/TemporaryFolder.h"
#include "commands/LabelPairing.h"
#include "slots/IconLayout.h"
#include "platform/Services.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"

namespace pelmora {

namespace {

constexpr std::size_t kLargestSlot = 65535;
constexpr std::size_t kPairedItems = 10000;

// Slot 1 of a data folder in folder, written and read through the slot code with the
// platform's files and the tests' recording screen.
class SlotSetting {
 public:
  explicit SlotSetting(const std::filesystem::path& folder) : path_((folder / "Data").u16string()) {}

  // Whether the layout's file is in place.
  bool Write(const IconLayout& layout) { return WriteSlotFile(Folder(), 0, layout, user_, nullptr, 0).written; }
  // Whether the file was read whole.
  bool Read(IconLayout& layout) const { return ReadSlotFile(Folder(), 0, layout) == SlotRead::Read; }

 private:
  DataFolder Folder() const { return {PlatformFileServices(), path_}; }

  RecordingUser user_;
  std::u16string path_;
};

// Shift_JIS texts, as the list view of a Japanese system answers them.
constexpr std::string_view kNewFolderSjis = "\x90\x56\x82\xb5\x82\xa2\x83\x74\x83\x48\x83\x8b\x83\x5f\x81\x5b";
constexpr std::string_view kEstimateSjis = "\x8c\xa9\x90\xcf\x8f\x91";  // 見積書
constexpr std::string_view kShortcutSjis = "\x83\x56\x83\x87\x81\x5b\x83\x67\x83\x4a\x83\x62\x83\x67";

// Labels of the lengths that desktops carry: a few characters to a few dozen, some
// Japanese, a few long ones, and a tenth of them shared in pairs and threes
// (LabelSource).
std::vector<std::string> MakeLabels(std::size_t count) {
  std::uint32_t state = 0x2545F491u;
  const auto next = [&state](std::uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % bound;
  };
  std::vector<std::string> labels;
  labels.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    if (const std::size_t source = bench::LabelSource(i); source != i) {
      labels.push_back(labels[source]);
      continue;
    }
    switch (next(8)) {
      case 0: labels.push_back(std::string(kNewFolderSjis) + " (" + n + ")"); break;
      case 1: labels.push_back(std::string(kEstimateSjis) + "_" + n + "_sample.xlsx"); break;
      case 2: labels.push_back("Report " + n + " final.docx"); break;
      case 3: labels.push_back("Screenshot 2024-05-01 " + n + ".png"); break;
      case 4: labels.push_back("IMG_" + n + ".JPG"); break;
      case 5: labels.push_back(n + ".txt"); break;
      case 6: labels.push_back("Quarterly budget review for the regional sales teams, draft " + n + ".pptx"); break;
      default: labels.push_back(std::string(kShortcutSjis) + " " + n); break;
    }
  }
  return labels;
}

IconLayout MakeLayout(const std::vector<std::string>& labels) {
  IconLayout layout;
  layout.entries.resize(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    IconEntry& entry = layout.entries[i];
    entry.label.assign(labels[i].begin(), labels[i].end());
    entry.label.push_back('\0');
    entry.x = static_cast<std::int32_t>(i % 100) * 10;
    entry.y = static_cast<std::int32_t>(i / 100) * 75;
  }
  return layout;
}

// Every twentieth icon of the desktop at load time has been renamed since the save.
constexpr std::size_t kRenamedEvery = 20;

// The desktop at load time: the saved icons in their order, with one in twenty renamed
// since, so that it finds no partner. No renamed icon is one of those that share a label.
std::vector<std::string> DesktopLabels(const std::vector<std::string>& saved) {
  std::vector<std::string> labels = saved;
  for (std::size_t i = 0; i < labels.size(); i += kRenamedEvery) {
    labels[i] += " - Copy";
  }
  return labels;
}

// One load's pairing, as RestoreLayout makes it: item by item in item order.
std::vector<std::int32_t> Pair(const IconLayout& layout, const std::vector<std::string>& desktop) {
  SavedLabels saved(layout);
  std::vector<std::int32_t> labelMap(desktop.size(), -1);
  for (std::size_t i = 0; i < desktop.size(); ++i) {
    labelMap[i] = saved.TakePartnerOf(desktop[i], nullptr);
  }
  return labelMap;
}

// Whether every icon that kept its label took its own saved entry, those that share a
// label too, and every renamed icon none.
bool EachPairedWithItsOwnEntry(const std::vector<std::int32_t>& labelMap) {
  for (std::size_t i = 0; i < labelMap.size(); ++i) {
    const std::int32_t own = i % kRenamedEvery == 0 ? -1 : static_cast<std::int32_t>(i);
    if (labelMap[i] != own) {
      return false;
    }
  }
  return true;
}

// What the peak-memory process runs. The operations run on their input once; the
// "input" forms only build it.
int RunOnce(const std::string& operation, const std::filesystem::path& folder) {
  if (operation == "write-input" || operation == "write") {
    const TemporaryFolder own;
    SlotSetting setting(own.Path());
    // The labels stay alive, so that the input's peak is not freed memory that the
    // write would merely reuse.
    const std::vector<std::string> labels = MakeLabels(kLargestSlot);
    const IconLayout layout = MakeLayout(labels);
    if (operation == "write" && !setting.Write(layout)) {
      return 1;
    }
    return 0;
  }
  if (operation == "read-input" || operation == "read") {
    const SlotSetting setting(folder);
    IconLayout layout;
    if (operation == "read" && (!setting.Read(layout) || layout.count() != kLargestSlot)) {
      return 1;
    }
    return 0;
  }
  if (operation == "pairing-input" || operation == "pairing") {
    const std::vector<std::string> saved = MakeLabels(kPairedItems);
    const IconLayout layout = MakeLayout(saved);
    const std::vector<std::string> desktop = DesktopLabels(saved);
    if (operation == "pairing") {
      benchmark::DoNotOptimize(Pair(layout, desktop));
    }
    return 0;
  }
  return 2;
}

// The peak resident set of this process so far, in KiB.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

struct PipeCloser {
  void operator()(std::FILE* pipe) const { ::pclose(pipe); }
};

// Runs one operation in a fresh copy of this program and returns its peak, in KiB.
long MeasurePeak(const std::string& operation, const std::filesystem::path& folder) {
  static std::map<std::string, long> measured;
  if (const auto found = measured.find(operation); found != measured.end()) {
    return found->second;
  }
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --peak-memory " +
                              operation + " '" + folder.string() + "'";
  long peak = -1;
  {
    const std::unique_ptr<std::FILE, PipeCloser> pipe(::popen(command.c_str(), "r"));
    if (pipe == nullptr || std::fscanf(pipe.get(), "%ld", &peak) != 1) {
      peak = -1;
    }
  }
  measured[operation] = peak;
  return peak;
}

void ReportPeak(benchmark::State& state, const std::string& operation, const std::filesystem::path& folder) {
  const long total = MeasurePeak(operation, folder);
  const long input = MeasurePeak(operation + "-input", folder);
  if (total < 0 || input < 0) {
    state.SkipWithError("the peak-memory process failed");
    return;
  }
  state.counters["peak_KiB"] = static_cast<double>(total);
  state.counters["op_KiB"] = static_cast<double>(total - input);
}

void BM_WriteSlotFile65535(benchmark::State& state) {
  const TemporaryFolder folder;
  SlotSetting setting(folder.Path());
  const IconLayout layout = MakeLayout(MakeLabels(kLargestSlot));
  bool written = true;
  for (auto _ : state) {
    written = setting.Write(layout) && written;
  }
  if (!written) {
    state.SkipWithError("the slot file could not be written");
    return;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kLargestSlot));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder.Path() / "Data" / "zt001.ztd"));
  ReportPeak(state, "write", folder.Path());
}

void BM_ReadSlotFile65535(benchmark::State& state) {
  const TemporaryFolder folder;
  SlotSetting setting(folder.Path());
  bool whole = setting.Write(MakeLayout(MakeLabels(kLargestSlot)));
  std::size_t entries = 0;
  for (auto _ : state) {
    IconLayout layout;
    whole = setting.Read(layout) && whole;
    entries = layout.count();
  }
  if (!whole || entries != kLargestSlot) {
    state.SkipWithError("the slot file did not read back whole");
    return;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kLargestSlot));
  ReportPeak(state, "read", folder.Path());
}

void BM_Pairing10000(benchmark::State& state) {
  const std::vector<std::string> saved = MakeLabels(kPairedItems);
  const IconLayout layout = MakeLayout(saved);
  const std::vector<std::string> desktop = DesktopLabels(saved);
  std::vector<std::int32_t> labelMap;
  for (auto _ : state) {
    labelMap = Pair(layout, desktop);
    benchmark::DoNotOptimize(labelMap.data());
  }
  if (!EachPairedWithItsOwnEntry(labelMap)) {
    state.SkipWithError("the pairing found the wrong partners");
    return;
  }
  state.counters["paired"] =
      static_cast<double>(std::count_if(labelMap.begin(), labelMap.end(), [](std::int32_t j) { return j >= 0; }));
  const TemporaryFolder folder;
  ReportPeak(state, "pairing", folder.Path());
}

BENCHMARK(BM_WriteSlotFile65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSlotFile65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pairing10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace pelmora

int main(int argc, char** argv) {
  using namespace pelmora;
  // The peak-memory process: one operation, then its peak on standard output.
  if (argc == 4 && std::string_view(argv[1]) == "--peak-memory") {
    const int failed = RunOnce(argv[2], argv[3]);
    if (failed != 0) {
      return failed;
    }
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
