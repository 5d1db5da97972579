/*
 * Saves and loads layouts through a data folder on disk and compares the resulting files byte for
 * byte with ones built apart from the encoder. The fixture's layout_ is what Write saves and also
 * what Read fills, so a round trip clears it in between, or the comparison would prove nothing.
 * Outcomes come back as values: a read names what it met, and a write tells separately whether the
 * folder was there and whether the file was written. The fixture's file layer can be told to fail,
 * which shows that an old slot survives a failed save.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SlotTestSupport.h"
#include "fakes/SlotBytes.h"
#include "platform/Version.h"
#include "slots/SlotFile.h"
#include "slots/SlotFolder.h"

namespace pelmora {

namespace {

const std::vector<std::byte> kTrashFile = SlotBytes(1024, 768, 1).Entry("Trash", 20, -3).ByteVector();

// "50% off" appears twice at different positions, so a lookup by label that merged equal names
// would lose an entry.
IconLayout Various() {
  return Layout({Entry(std::string("\x82\xB2\x82\xDD\x94\xA0\0", 7), 10, 20),  // "ごみ箱" in Shift_JIS
                 Entry(std::string("\x83\x5C\x83\x74\x83\x67\0", 7), 30, 40),  // "ソフト"
                 Entry(std::string("50% off\0", 8), -75, 1200), Entry(std::string("a\\b\\\0", 6), 0, 0),
                 Entry(std::string("\0", 1), 1, 1), Entry(std::string("50% off\0", 8), 80, 90)});
}

// Various() as its slot file on a 1024 x 768 screen, written out apart from the encoder.
std::vector<std::byte> VariousFile() {
  return SlotBytes(1024, 768, 6)
      .Stored(std::string("\x82\xB2\x82\xDD\x94\xA0\0", 7), 10, 20)
      .Stored(std::string("\x83\x5C\x83\x74\x83\x67\0", 7), 30, 40)
      .Stored(std::string("50% off\0", 8), -75, 1200)
      .Stored(std::string("a\\b\\\0", 6), 0, 0)
      .Stored(std::string("\0", 1), 1, 1)
      .Stored(std::string("50% off\0", 8), 80, 90)
      .ByteVector();
}

// The program's version as three little-endian words, as every header holds it.
std::vector<std::byte> VersionBytes() {
  std::vector<std::byte> bytes;
  // Low byte first: a word of 258 would give 2, then 1.
  for (const unsigned word : {PELMORA_VERSION_MAJOR, PELMORA_VERSION_MINOR, PELMORA_VERSION_PATCH}) {
    bytes.push_back(static_cast<std::byte>(word & 0xFF));
    bytes.push_back(static_cast<std::byte>(word >> 8));
  }
  return bytes;
}

}  // namespace

TEST_F(SlotFolderTest, WritesTheSlotFileByteForByte) {
  layout_ = Layout({Entry(std::string("Trash\0", 6), 20, -3)});
  const IconLayout before = layout_;
  // Write and Read take an index from 0, while SlotPath and the file name use the number from 1:
  // index 4 is slot 5, zt005.ztd.
  Write(4);

  EXPECT_EQ(ReadBytes(SlotPath(5)), kTrashFile);
  // The temporary file is gone, and the layout is as it was.
  EXPECT_EQ(NamesIn(DataFolderOnDisk()), std::vector<std::string>{"zt005.ztd"});
  ExpectSameLayout(layout_, before);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(SlotFolderTest, AnEmptyListGivesTheBareHeaderAndReadsBackEmpty) {
  user_.screen = {800, 600};
  Write(99);
  // The magic, the version, 800 and 600 as little-endian longs, no entries.
  const std::vector<std::byte> bareHeader = Concat({TextBytes(std::string_view("ZTDATA\0z", 8)), VersionBytes(),
                                                    TextBytes(std::string_view("\x20\x03\0\0\x58\x02\0\0\0\0", 10))});
  // The expected pieces need string views with an explicit length, as a plain literal would end at
  // its first zero byte. 20 03 is 0x0320 = 800 and 58 02 is 0x0258 = 600.
  EXPECT_EQ(ReadBytes(SlotPath(100)), bareHeader);

  Read(99);
  EXPECT_EQ(layout_.count(), 0);
  EXPECT_TRUE(layout_.entries.empty());
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(SlotFolderTest, ReadsBackWhatItWrote) {
  layout_ = Various();
  Write(2);
  EXPECT_EQ(ReadBytes(SlotPath(3)), VariousFile());
  ClearLayout(layout_);
  Read(2);
  ExpectSameLayout(layout_, Various());
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(SlotFolderTest, ASaveReplacesTheWholeOldFile) {
  // The longer layout goes first on purpose: its file has 121 bytes and the second one 40, so a
  // save that wrote over the old file without shortening it would leave a tail.
  layout_ = Various();
  Write(0);
  ClearLayout(layout_);
  layout_ = Layout({Entry(std::string("Trash\0", 6), 20, -3)});
  Write(0);
  EXPECT_EQ(ReadBytes(SlotPath(1)), kTrashFile);
  EXPECT_EQ(NamesIn(DataFolderOnDisk()), std::vector<std::string>{"zt001.ztd"});
}

TEST_F(SlotFolderTest, AMissingSlotIsNoError) {
  // Neither the folder nor the file exists.
  EXPECT_EQ(Read(0), SlotRead::Missing);
  std::filesystem::create_directory(DataFolderOnDisk());
  EXPECT_EQ(Read(1), SlotRead::Missing);
  EXPECT_EQ(layout_.count(), 0);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(SlotFolderTest, AFolderUnderTheSlotsNameCannotBeReadOrReplaced) {
  // Creates the data folder as well, with a folder in the place of the slot file. It exists, so
  // the answer is NotOpened and not Missing.
  std::filesystem::create_directories(SlotPath(3));
  EXPECT_EQ(Read(2), SlotRead::NotOpened);
  EXPECT_EQ(layout_.count(), 0);

  layout_ = Various();
  const SlotWrite written = Write(2);
  EXPECT_TRUE(written.dataFolderThere);
  EXPECT_FALSE(written.written);
  // The slots say what happened; the commands tell the user.
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_TRUE(std::filesystem::is_directory(SlotPath(3)));
  // The single name also shows that the failed save left no temporary file behind.
  EXPECT_EQ(NamesIn(DataFolderOnDisk()), std::vector<std::string>{"zt003.ztd"});
}

TEST_F(SlotFolderTest, APlainFileNamedDataGivesTheWriteFailure) {
  WriteBytes(DataFolderOnDisk(), TextBytes("in the way"));
  layout_ = Various();
  const SlotWrite written = Write(0);
  // A plain file counts as the folder; the slot file then cannot be made in it.
  EXPECT_TRUE(written.dataFolderThere);
  EXPECT_FALSE(written.written);
  EXPECT_EQ(ReadBytes(DataFolderOnDisk()), TextBytes("in the way"));
}

TEST_F(SlotFolderTest, ADataFolderThatCannotBeMadeFailsTheFolderAndTheFile) {
  // The parent folder does not exist. A save makes at most the data folder itself, so it fails
  // here instead of building the whole path, as the last check confirms.
  DataFolderPath = RootText() + u"\\missing\\Data";
  const SlotWrite written = Write(0);
  EXPECT_FALSE(written.dataFolderThere);
  EXPECT_FALSE(written.written);
  EXPECT_FALSE(std::filesystem::exists(Root() / "missing"));
}

TEST_F(SlotFolderTest, AFailedSaveKeepsTheOldSlot) {
  struct Case {
    const char* name;
    std::optional<std::size_t> failWritesAfter;
    bool failFlush;
    bool failReplace;
  };
  // An empty optional sets no write limit, which differs from a limit of 0, where writing fails
  // from the start. Each case turns on one fault, so every stage of the save is tested alone:
  // writing, flushing and replacing.
  const Case cases[] = {
      {"disk full at once", 0, false, false},
      {"disk full halfway", 30, false, false},
      {"flush fails", std::nullopt, true, false},
      {"replacing fails", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(DataFolderOnDisk());
    // Puts the known old slot back before each case, so that the result does not depend on the
    // case before it.
    WriteBytes(SlotPath(7), kTrashFile);
    user_.messages.clear();
    files_.failWritesAfter = c.failWritesAfter;
    files_.failFlush = c.failFlush;
    files_.failReplace = c.failReplace;

    layout_ = Various();
    const SlotWrite written = Write(6);
    // The faults are switched off right after the save, so they cannot reach into the checks or
    // the next case.
    files_.failWritesAfter.reset();
    files_.failFlush = false;
    files_.failReplace = false;

    EXPECT_EQ(ReadBytes(SlotPath(7)), kTrashFile);
    EXPECT_EQ(NamesIn(DataFolderOnDisk()), std::vector<std::string>{"zt007.ztd"});
    EXPECT_TRUE(written.dataFolderThere);
    EXPECT_FALSE(written.written);
    ClearLayout(layout_);
  }
}

TEST_F(SlotFolderTest, AWrongHeaderIsReportedAndNothingIsKept) {
  std::filesystem::create_directories(DataFolderOnDisk());
  // In order: no bytes, the letters without their zero byte, a wrong letter before the zero byte,
  // a 'z' where the zero byte belongs, and lower-case letters before an otherwise good file.
  const std::vector<std::byte> files[] = {
      {},
      TextBytes("ZTDATA"),
      TextBytes(std::string_view("ZTDATB\0z", 8)),
      TextBytes("ZTDATAzz"),
      Concat({TextBytes("ztdata"), std::vector<std::byte>(kTrashFile.begin() + 6, kTrashFile.end())}),
  };
  for (const auto& bytes : files) {
    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
    WriteBytes(SlotPath(1), bytes);
    EXPECT_EQ(Read(0), SlotRead::HeaderWrong);
    EXPECT_EQ(layout_.count(), 0);
    EXPECT_TRUE(layout_.entries.empty());
  }
}

TEST_F(SlotFolderTest, AShortButGoodHeaderIsAnEmptySlot) {
  std::filesystem::create_directories(DataFolderOnDisk());
  // From the shortest good header, the 7 bytes of the magic, to the last length before the count
  // begins. One byte more would be half a count, which the next test expects to be damage.
  for (std::size_t length : {7u, 8u, 14u, 22u}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    WriteBytes(SlotPath(1), std::vector<std::byte>(kTrashFile.begin(), kTrashFile.begin() + length));
    EXPECT_EQ(Read(0), SlotRead::Read);
    EXPECT_EQ(layout_.count(), 0);
  }
}

TEST_F(SlotFolderTest, ADamagedFileKeepsItsCompleteRecordsAndSaysSo) {
  std::filesystem::create_directories(DataFolderOnDisk());
  const std::vector<std::byte> full = VariousFile();
  // Cut inside the count, at the start of the third record and inside its label.
  const std::size_t third = 24 + 17 + 17;
  struct Case {
    std::size_t length;
    std::size_t kept;
  };
  // The third record starts at 24 + 17 + 17 = 58. Five bytes further on, its length word and three
  // label bytes are there, which is not enough to keep it. The last case lacks just the final byte
  // of the sixth record, so five remain.
  for (const Case& c : {Case{23, 0}, Case{third, 2}, Case{third + 5, 2}, Case{full.size() - 1, 5}}) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes");
    WriteBytes(SlotPath(1), std::vector<std::byte>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.length)));
    EXPECT_EQ(Read(0), SlotRead::Damaged);
    IconLayout expected = Various();
    expected.entries.resize(c.kept);
    ExpectSameLayout(layout_, expected);
    ClearLayout(layout_);
  }
}

TEST_F(SlotFolderTest, ReadsTheLargestListInLargeBlocks) {
  IconLayout large;
  // 65535 is the highest number that the 16-bit count can hold.
  for (int i = 0; i < 65535; ++i) {
    char label[16];
    // Five padded digits make each label 9 characters, 10 with the zero byte, so all records have
    // the same size of 20 bytes.
    std::snprintf(label, sizeof label, "icon%05d", i);
    large.entries.push_back(Entry(std::string(label) + '\0', i, -i));
  }
  layout_ = large;
  Write(9);
  ClearLayout(layout_);
  // 24 + 65535 * 20 = 1,310,724 bytes.
  EXPECT_EQ(std::filesystem::file_size(SlotPath(10)), 24u + 65535u * 20u);

  Read(9);
  ExpectSameLayout(layout_, large);
  EXPECT_TRUE(user_.messages.empty());
  // About 1.3 MB: a few dozen reads, not one per field.
  EXPECT_LT(files_.reads, 100u);
}

}  // namespace pelmora
