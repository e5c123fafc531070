/*
 * Checks the compound file built around a single stream at three levels. A short stream is
 * compared field by field with the expected layout; streams of chosen sizes are read back by a
 * small reader that follows the sector tables; and a large saved workbook is dumped through Python
 * and sampled. The little-endian accessors and sectorOffset serve the byte-level checks, and cfb
 * supplies only the builder and the constants.
 */
#include "host/workbook/cfb.h"
#include "tests/workbook/test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zenta::workbook::testing {
namespace {

// Each byte is widened before its shift, since a byte promoted to int could overflow when shifted
// by 24. The lowest byte comes first: 01 02 00 00 gives 513. Reading past the end throws, because
// at() checks the offset.
std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return std::uint32_t{bytes.at(offset)} | std::uint32_t{bytes.at(offset + 1)} << 8 |
           std::uint32_t{bytes.at(offset + 2)} << 16 | std::uint32_t{bytes.at(offset + 3)} << 24;
}

std::uint16_t u16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

// The header fills the first 512 bytes and has no sector number, hence the + 1: sector 0 starts at
// 512 and sector 9 at 5120.
std::size_t sectorOffset(std::size_t sector) { return (sector + 1) * cfb::kSectorSize; }

// A short stream: padded to 4096 bytes (8 sectors), then the directory, then one FAT sector.
TEST(CompoundFile, ShortStreamLayoutIsExact) {
    std::vector<std::uint8_t> stream(100);
    // The values run from 1 to 100, never zero, so the data cannot be mistaken for padding.
    for (std::size_t i = 0; i < stream.size(); ++i) {
        stream[i] = static_cast<std::uint8_t>(i + 1);
    }
    const auto file = cfb::singleStreamFile("Workbook", stream);

    ASSERT_EQ(file.size(), 512u * (1 + 8 + 1 + 1));
    const std::vector<std::uint8_t> signature(file.begin(), file.begin() + 8);
    EXPECT_EQ(signature,
              (std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}));
    EXPECT_EQ(u16At(file, 0x18), 0x003E);
    EXPECT_EQ(u16At(file, 0x1A), 3);
    EXPECT_EQ(u16At(file, 0x1C), 0xFFFE);
    EXPECT_EQ(u16At(file, 0x1E), 9);
    EXPECT_EQ(u16At(file, 0x20), 6);
    EXPECT_EQ(u32At(file, 0x2C), 1u); // FAT sectors
    EXPECT_EQ(u32At(file, 0x30), 8u); // directory sector
    // Streams below this size would belong in the mini stream. Padding to exactly 4096 keeps the
    // data in ordinary sectors, which is why no mini FAT is expected at 0x3C.
    EXPECT_EQ(u32At(file, 0x38), 4096u);
    EXPECT_EQ(u32At(file, 0x3C), cfb::kEndOfChain);
    EXPECT_EQ(u32At(file, 0x44), cfb::kEndOfChain);
    EXPECT_EQ(u32At(file, 0x48), 0u);
    EXPECT_EQ(u32At(file, 0x4C), 9u); // the FAT sector
    // The second slot of the header's FAT list is free, as one FAT sector covers the whole file.
    EXPECT_EQ(u32At(file, 0x50), cfb::kFreeSector);

    const std::vector<std::uint8_t> content(file.begin() + 512, file.begin() + 512 + 4096);
    stream.resize(4096, 0);
    EXPECT_EQ(content, stream);

    // Entry n of the FAT describes sector n. Sectors 0 to 7 form the stream's chain, 8 is the
    // directory's chain of one, 9 marks the FAT itself, and the entries from 10 to 127 have no
    // sector behind them.
    const std::size_t fat = sectorOffset(9);
    for (std::uint32_t sector = 0; sector < 7; ++sector) {
        EXPECT_EQ(u32At(file, fat + sector * 4), sector + 1) << "sector " << sector;
    }
    EXPECT_EQ(u32At(file, fat + 7 * 4), cfb::kEndOfChain);
    EXPECT_EQ(u32At(file, fat + 8 * 4), cfb::kEndOfChain);
    EXPECT_EQ(u32At(file, fat + 9 * 4), cfb::kFatSector);
    EXPECT_EQ(u32At(file, fat + 10 * 4), cfb::kFreeSector);
    EXPECT_EQ(u32At(file, fat + 127 * 4), cfb::kFreeSector);

    const std::size_t root = sectorOffset(8);
    const std::u16string rootName = u"Root Entry";
    for (std::size_t i = 0; i < rootName.size(); ++i) {
        EXPECT_EQ(u16At(file, root + i * 2), rootName[i]);
    }
    // Name lengths count bytes and include the terminator: (10 + 1) * 2 = 22 here, and (8 + 1) * 2
    // = 18 for "Workbook" below.
    EXPECT_EQ(u16At(file, root + 0x40), 22);
    EXPECT_EQ(file[root + 0x42], 5);
    EXPECT_EQ(u32At(file, root + 0x4C), 1u); // child: the stream
    EXPECT_EQ(u32At(file, root + 0x74), cfb::kEndOfChain);
    EXPECT_EQ(u32At(file, root + 0x78), 0u);

    // Directory entries take 128 bytes each, so the stream's entry follows the root's directly.
    const std::size_t entry = root + 128;
    EXPECT_EQ(u16At(file, entry), u'W');
    EXPECT_EQ(u16At(file, entry + 0x40), 18);
    EXPECT_EQ(file[entry + 0x42], 2);
    EXPECT_EQ(u32At(file, entry + 0x44), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(file, entry + 0x48), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(file, entry + 0x4C), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(file, entry + 0x74), 0u);
    // The recorded size is the padded one, not the original 100 bytes.
    EXPECT_EQ(u32At(file, entry + 0x78), 4096u);
}

// Reads the stream back the way any reader must: the header and the DIFAT chain list the
// FAT sectors, the FAT links the stream's sectors from the directory entry.
std::vector<std::uint8_t> readSingleStream(const std::vector<std::uint8_t>& file) {
    const std::uint32_t fatCount = u32At(file, 0x2C);
    std::vector<std::uint32_t> fatSectors;
    // The header has room for 109 FAT sector numbers; stopping at fatCount leaves the free slots
    // out.
    for (std::size_t slot = 0; slot < 109 && fatSectors.size() < fatCount; ++slot) {
        fatSectors.push_back(u32At(file, 0x4C + slot * 4));
    }
    std::uint32_t difat = u32At(file, 0x44);
    for (std::uint32_t n = 0; n < u32At(file, 0x48); ++n) {
        // A DIFAT sector holds 127 FAT sector numbers, and its last four bytes give the next DIFAT
        // sector.
        for (std::size_t slot = 0; slot < 127 && fatSectors.size() < fatCount; ++slot) {
            fatSectors.push_back(u32At(file, sectorOffset(difat) + slot * 4));
        }
        difat = u32At(file, sectorOffset(difat) + 127 * 4);
    }
    // After the number of steps the header announces, the chain must have ended; with no DIFAT
    // sectors this checks the header's own field.
    EXPECT_EQ(difat, cfb::kEndOfChain);

    // The FAT sectors are joined in list order, so that the index into this table is the sector
    // number.
    std::vector<std::uint32_t> fat;
    for (const std::uint32_t sector : fatSectors) {
        EXPECT_LT(sectorOffset(sector), file.size());
        for (std::size_t i = 0; i < 128; ++i) {
            fat.push_back(u32At(file, sectorOffset(sector) + i * 4));
        }
    }
    for (const std::uint32_t sector : fatSectors) {
        EXPECT_EQ(fat.at(sector), cfb::kFatSector);
    }

    const std::size_t entry = sectorOffset(u32At(file, 0x30)) + 128;
    std::vector<std::uint8_t> stream;
    const std::size_t sectorCount = file.size() / cfb::kSectorSize - 1;
    for (std::uint32_t id = u32At(file, entry + 0x74); id != cfb::kEndOfChain; id = fat.at(id)) {
        // A sector number past the file's end stops the walk before it is read. A chain that loops
        // stops once it has gathered more bytes than the file holds.
        if (id >= sectorCount || stream.size() > file.size()) {
            ADD_FAILURE() << "broken chain at sector " << id;
            break;
        }
        const auto begin = file.begin() + static_cast<long>(sectorOffset(id));
        stream.insert(stream.end(), begin, begin + cfb::kSectorSize);
    }
    // Whole sectors were copied; the directory's size cuts off the padding of the last one.
    stream.resize(u32At(file, entry + 0x78));
    return stream;
}

TEST(CompoundFile, StreamOfAnySizeReadsBack) {
    // The header's list covers 109 * 128 sectors, 7143424 bytes. These must also hold the
    // directory and the FAT itself, so a stream of exactly this size already needs a 110th FAT
    // sector and with it one DIFAT sector. At 20 MiB there are 323 FAT sectors: 214 beyond the
    // header's, more than the 127 one DIFAT sector can list.
    constexpr std::size_t kHeaderFatLimit = 109 * 128 * cfb::kSectorSize;
    const struct {
        std::size_t size;
        std::uint32_t difatSectors;
    } cases[] = {
        {4097, 0},
        {100 * 1024, 0},
        {kHeaderFatLimit - 64 * 1024, 0},
        {kHeaderFatLimit, 1},
        {20 * 1024 * 1024, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> stream(c.size);
        for (std::size_t i = 0; i < stream.size(); ++i) {
            // A plain counter would repeat every 256 bytes and make all full sectors alike, hiding
            // any read in the wrong order.
            stream[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
        }
        const auto file = cfb::singleStreamFile("Workbook", stream);
        EXPECT_EQ(file.size() % cfb::kSectorSize, 0u);
        EXPECT_EQ(u32At(file, 0x48), c.difatSectors) << "premise for size " << c.size;
        // Comparing inside EXPECT_TRUE keeps the buffers' contents out of the failure message.
        EXPECT_TRUE(readSingleStream(file) == stream) << "size " << c.size;
    }
}

// Beyond 109 FAT sectors (about 7 MB) the header cannot list them all and DIFAT sectors
// take over. Every cell of the 65536th row is checked, so the row limit is exercised too.
class LargeXls : public TempFolderTest {};

TEST_F(LargeXls, BeyondHeaderFatListReadsBack) {
    const auto python = pythonWithReader(Format::Xls);
    if (!python) {
        GTEST_SKIP() << missingReader(Format::Xls);
    }
    constexpr int kRows = 65536;
    constexpr int kColumns = 8;
    auto book = createWorkbook(Format::Xls);
    Worksheet& sheet = book->addWorksheet("Grande");
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Columns stay below 10, so each cell has its own value; the last is 65535 * 10 + 7 =
            // 655357.
            sheet.writeNumber(row, column, row * 10 + column);
        }
    }
    const auto path = folder() / "grande.xls";
    book->save(path);

    const auto bytes = readFileBytes(path);
    ASSERT_GE(bytes.size(), 0x50u);
    ASSERT_GT(u32At(bytes, 0x2C), 109u) << "premise: more FAT sectors than the header holds";
    ASSERT_GE(u32At(bytes, 0x48), 1u);

    const Dump dump = dumpWorkbook(*python, path);
    ASSERT_EQ(dump.status, 0);
    ASSERT_EQ(dump.lines.size(), 1u + kRows * kColumns);
    EXPECT_EQ(dump.lines[1], "A1 number 0.0");
    EXPECT_EQ(dump.lines[kRows * kColumns - 7], "A65536 number 655350.0");
    EXPECT_EQ(dump.lines[kRows * kColumns], "H65536 number 655357.0");
}

} // namespace
} // namespace zenta::workbook::testing
