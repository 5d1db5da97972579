// The Japanese readme as it ships: it quotes every message box of the program exactly, with
// its title; it is the text Notepad shows right on every Windows (UTF-8 with a byte-order
// mark, CR LF, no line wider than a fixed-width window of 76 columns, no character that
// older Windows draw as a box); its first line names this version; and its date of
// publication, its newest change-log entry and the winget manifest's ReleaseDate are the
// one release date of src/platform/Version.h.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/Messages.h"
#include "platform/Version.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kMaxColumns = 76;

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string ReadmeText() { return FileText(PELMORA_SOURCE_DIR "/docs/readme.txt"); }

// The readme's lines without their CR LF, the byte-order mark taken off the first.
std::vector<std::string> LinesOf(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The code points of a UTF-8 text; nullopt when it is not UTF-8.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

// Columns in a fixed-width Japanese font: ASCII and the half-width katakana take one, every
// other character two (the symbols whose width depends on the font, ■ → ×, are wide in the
// Japanese ones).
std::size_t ColumnsOf(const std::vector<char32_t>& points) {
  std::size_t columns = 0;
  for (const char32_t point : points) columns += point < 0x80 || (point >= 0xFF61 && point <= 0xFF9F) ? 1 : 2;
  return columns;
}

// "2027/01/04" in a line as "2027-01-04".
std::optional<std::string> DateIn(const std::string& line) {
  static const std::regex date(R"((\d{4})/(\d{2})/(\d{2}))");
  std::smatch found;
  if (!std::regex_search(line, found, date)) return std::nullopt;
  return found[1].str() + "-" + found[2].str() + "-" + found[3].str();
}

std::string VersionText() {
  return PELMORA_STRINGIFY(PELMORA_VERSION_MAJOR) "." PELMORA_STRINGIFY(PELMORA_VERSION_MINOR) "." PELMORA_STRINGIFY(
      PELMORA_VERSION_PATCH);
}

TEST(Readme, QuotesEveryMessageBoxWithItsTitleAsTheProgramShowsIt) {
  const std::string readme = ReadmeText();
  ASSERT_FALSE(pelmora::EveryMessage().empty());
  for (const pelmora::UserMessage& message : pelmora::EveryMessage()) {
    // 「text」（タイトル：caption）
    const std::string quoted = "\u300c" + std::string(message.text) + "\u300d\uff08\u30bf\u30a4\u30c8\u30eb\uff1a" +
                               std::string(message.caption) + "\uff09";
    EXPECT_TRUE(readme.find(quoted) != std::string::npos)
        << "docs/readme.txt does not quote the message box \u300c" << message.text << "\u300d (title \u300c"
        << message.caption << "\u300d) as the program shows it: it needs the line\n    " << quoted;
  }
}

TEST(Readme, IsUtf8WithAByteOrderMarkAndCrLfLineEnds) {
  const std::string readme = ReadmeText();
  ASSERT_TRUE(std::string_view(readme).starts_with(kByteOrderMark)) << "Notepad of Windows 7 and older needs the BOM";
  ASSERT_FALSE(readme.empty());
  EXPECT_EQ(readme.back(), '\n') << "the last line ends with CR LF too";
  std::size_t lineNumber = 1;
  for (std::size_t i = 0; i < readme.size(); ++i) {
    if (readme[i] == '\n') {
      EXPECT_TRUE(i > 0 && readme[i - 1] == '\r') << "line " << lineNumber << " ends with LF alone";
      ++lineNumber;
    } else if (readme[i] == '\r') {
      EXPECT_TRUE(i + 1 < readme.size() && readme[i + 1] == '\n') << "line " << lineNumber << " holds a lone CR";
    }
  }
  EXPECT_TRUE(CodePoints(readme).has_value()) << "docs/readme.txt is not UTF-8";
}

TEST(Readme, FitsSeventySixColumnsWithCharactersEveryWindowsDraws) {
  const std::vector<std::string> lines = LinesOf(ReadmeText());
  ASSERT_FALSE(lines.empty());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto points = CodePoints(lines[n]);
    ASSERT_TRUE(points.has_value()) << "line " << n + 1 << " is not UTF-8";
    EXPECT_LE(ColumnsOf(*points), kMaxColumns)
        << "line " << n + 1 << " is " << ColumnsOf(*points) << " columns wide: " << lines[n];
    for (const char32_t point : *points) {
      // Beyond the Basic Multilingual Plane (emoji) Windows XP and 7 draw boxes; U+301C
      // (a wave dash) code page 932 cannot hold, U+FF5E is the one it can.
      EXPECT_TRUE(point <= 0xFFFF && point != 0x301C && point != '\t')
          << "line " << n + 1 << " holds U+" << std::hex << static_cast<unsigned long>(point) << std::dec << ": "
          << lines[n];
    }
  }
}

TEST(Readme, FirstLineEndsWithThisVersion) {
  const std::vector<std::string> lines = LinesOf(ReadmeText());
  ASSERT_FALSE(lines.empty());
  // バージョン 1.0.2
  EXPECT_TRUE(lines.front().ends_with("\u30d0\u30fc\u30b8\u30e7\u30f3 " + VersionText())) << lines.front();
}

TEST(Readme, PublicationDateNewestChangeAndWingetReleaseDateAreTheReleaseDate) {
  const std::vector<std::string> lines = LinesOf(ReadmeText());
  // 公開日, in the header block before the first section.
  std::optional<std::string> published;
  for (const std::string& line : lines) {
    if (line.starts_with("\u25a0")) break;
    if (line.starts_with("\u516c\u958b\u65e5")) published = DateIn(line);
  }
  ASSERT_TRUE(published.has_value()) << "no line \u516c\u958b\u65e5 with a date YYYY/MM/DD before the first \u25a0";
  EXPECT_EQ(*published, PELMORA_RELEASE_DATE) << "\u516c\u958b\u65e5";

  // ■ 更新履歴: its first dated line is this version's.
  const std::string history = "\u25a0 \u66f4\u65b0\u5c65\u6b74";
  std::size_t n = 0;
  while (n < lines.size() && lines[n] != history) ++n;
  ASSERT_LT(n, lines.size()) << "no section " << history;
  std::optional<std::string> newest;
  for (++n; n < lines.size() && !lines[n].starts_with("\u25a0") && !newest; ++n) {
    if (DateIn(lines[n])) {
      newest = DateIn(lines[n]);
      EXPECT_NE(lines[n].find(VersionText()), std::string::npos)
          << "the newest change is not " << VersionText() << "'s: " << lines[n];
    }
  }
  ASSERT_TRUE(newest.has_value()) << "no dated line in " << history;
  EXPECT_EQ(*newest, PELMORA_RELEASE_DATE) << "the newest line of " << history;

  const std::string installer = FileText(PELMORA_SOURCE_DIR "/packaging/winget/Pelmora.Pelmora.installer.yaml");
  static const std::regex releaseDate(R"re((?:^|\n)ReleaseDate: "?(\d{4}-\d{2}-\d{2})"?)re");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(installer, found, releaseDate)) << "the winget installer manifest has no ReleaseDate";
  EXPECT_EQ(found[1].str(), PELMORA_RELEASE_DATE) << "packaging/winget's ReleaseDate (scripts/package-manifests.sh)";
}

}  // namespace
