/*
 * Builds a complete compound file in memory around one stream. planLayout settles how many sectors
 * each part takes, Image allocates them zeroed, and the write functions fill the header,
 * directory, DIFAT and FAT at positions derived from the same Layout. The layout must be final
 * before the image is made, but the write steps touch separate regions and do not depend on one
 * another. Bytes that no step writes stay zero, and several fields rely on that.
 */
#include "host/workbook/cfb.h"

#include <algorithm>
#include <stdexcept>

namespace zenta::workbook::cfb {

namespace {

// Marks a missing sibling or child in a directory entry. It has the same value as kFreeSector, but
// belongs to entry numbers, not sector numbers.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kIdsPerSector = kSectorSize / 4;
// These slots fill the header exactly: 0x4C + 109 * 4 = 512. Further FAT sectors are listed in
// DIFAT sectors.
constexpr std::size_t kHeaderDifatSlots = 109;
// The last slot of a DIFAT sector links to the next DIFAT sector.
constexpr std::size_t kDifatSlotsPerSector = kIdsPerSector - 1;
constexpr std::size_t kDirectoryEntrySize = 128;

enum class EntryType : std::uint8_t { Stream = 2, Root = 5 };

// Rounds up: 4097 bytes in 512-byte sectors need 9, and 0 bytes need 0.
std::size_t ceilDiv(std::size_t value, std::size_t divisor) {
    return (value + divisor - 1) / divisor;
}

// Sectors in file order: the stream, one directory sector, the DIFAT sectors, the FAT.
struct Layout {
    std::size_t streamSectors = 0;
    std::size_t difatSectors = 0;
    std::size_t fatSectors = 0;

    std::size_t directory() const { return streamSectors; }
    std::size_t firstDifat() const { return directory() + 1; }
    std::size_t firstFat() const { return firstDifat() + difatSectors; }
    std::size_t total() const { return firstFat() + fatSectors; }
};

// For 4096 bytes the first round counts 8 stream sectors and 1 directory sector, which need 1 FAT
// sector. The second round counts 10 sectors, still needs 1 and returns: stream 0 to 7, directory
// 8, FAT 9.
Layout planLayout(std::size_t streamBytes) {
    Layout layout;
    layout.streamSectors = ceilDiv(streamBytes, kSectorSize);
    // The FAT must also describe its own sectors and the DIFAT's, so grow until it does.
    for (;;) {
        const std::size_t fat = ceilDiv(layout.total(), kIdsPerSector);
        // One FAT sector describes 128 sectors, so the header slots suffice up to 109 * 128 =
        // 13952 sectors; beyond that the first DIFAT sector appears and is counted in the next
        // round.
        const std::size_t difat =
            fat > kHeaderDifatSlots ? ceilDiv(fat - kHeaderDifatSlots, kDifatSlotsPerSector) : 0;
        if (fat == layout.fatSectors && difat == layout.difatSectors) {
            return layout;
        }
        layout.fatSectors = fat;
        layout.difatSectors = difat;
    }
}

// The file's bytes, addressed by file offset. The put functions and copy check no bounds, so
// callers must stay within the planned layout.
class Image {
public:
    // The extra sector is the header, which has no sector number; sector 0 therefore starts at
    // byte 512.
    explicit Image(std::size_t sectors) : m_bytes((sectors + 1) * kSectorSize, 0) {}

    std::size_t sectorOffset(std::size_t sector) const { return (sector + 1) * kSectorSize; }

    void put8(std::size_t offset, std::uint8_t value) { m_bytes[offset] = value; }
    void put16(std::size_t offset, std::uint16_t value) {
        m_bytes[offset] = static_cast<std::uint8_t>(value);
        m_bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void put32(std::size_t offset, std::uint32_t value) {
        put16(offset, static_cast<std::uint16_t>(value));
        put16(offset + 2, static_cast<std::uint16_t>(value >> 16));
    }
    void copy(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<long>(offset));
    }

    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

void writeHeader(Image& image, const Layout& layout) {
    static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (std::size_t i = 0; i < sizeof kSignature; ++i) {
        image.put8(i, kSignature[i]);
    }
    image.put16(0x18, 0x003E); // minor version
    image.put16(0x1A, 0x0003); // major version 3: 512-byte sectors
    image.put16(0x1C, 0xFFFE); // little-endian
    image.put16(0x1E, 9);      // sector size 2^9
    image.put16(0x20, 6);      // mini sector size 2^6
    image.put32(0x2C, static_cast<std::uint32_t>(layout.fatSectors));
    image.put32(0x30, static_cast<std::uint32_t>(layout.directory()));
    image.put32(0x38, static_cast<std::uint32_t>(kMiniStreamCutoff));
    image.put32(0x3C, kEndOfChain); // no mini FAT
    image.put32(0x44, layout.difatSectors ? static_cast<std::uint32_t>(layout.firstDifat())
                                          : kEndOfChain);
    image.put32(0x48, static_cast<std::uint32_t>(layout.difatSectors));
    // With a single FAT sector at 9, slot 0 holds 9 and the other 108 are marked free; a zero
    // there would name sector 0.
    for (std::size_t slot = 0; slot < kHeaderDifatSlots; ++slot) {
        const std::uint32_t id = slot < layout.fatSectors
                                     ? static_cast<std::uint32_t>(layout.firstFat() + slot)
                                     : kFreeSector;
        image.put32(0x4C + slot * 4, id);
    }
}

// Lists the FAT sectors that did not fit in the header, 127 to a sector: the first DIFAT sector
// starts with FAT sector 109, the second with 236. Does nothing when the layout has no DIFAT
// sectors.
void writeDifat(Image& image, const Layout& layout) {
    for (std::size_t d = 0; d < layout.difatSectors; ++d) {
        const std::size_t base = image.sectorOffset(layout.firstDifat() + d);
        for (std::size_t slot = 0; slot < kDifatSlotsPerSector; ++slot) {
            const std::size_t fat = kHeaderDifatSlots + d * kDifatSlotsPerSector + slot;
            const std::uint32_t id = fat < layout.fatSectors
                                         ? static_cast<std::uint32_t>(layout.firstFat() + fat)
                                         : kFreeSector;
            image.put32(base + slot * 4, id);
        }
        const bool last = d + 1 == layout.difatSectors;
        image.put32(base + kDifatSlotsPerSector * 4,
                    last ? kEndOfChain : static_cast<std::uint32_t>(layout.firstDifat() + d + 1));
    }
}

// Each FAT entry gives the sector that follows its own in a chain, or a marker for the sector's
// role.
void writeFat(Image& image, const Layout& layout) {
    // Sector 130 belongs to the second FAT sector, entry 2, at byte 8 of it.
    auto setEntry = [&](std::size_t sector, std::uint32_t value) {
        const std::size_t fatSector = layout.firstFat() + sector / kIdsPerSector;
        image.put32(image.sectorOffset(fatSector) + (sector % kIdsPerSector) * 4, value);
    };
    // The stream lies in consecutive sectors, so each points to the next: with 8 sectors, entries
    // 0 to 6 hold 1 to 7 and entry 7 ends the chain.
    for (std::size_t s = 0; s < layout.streamSectors; ++s) {
        const bool last = s + 1 == layout.streamSectors;
        setEntry(s, last ? kEndOfChain : static_cast<std::uint32_t>(s + 1));
    }
    setEntry(layout.directory(), kEndOfChain);
    for (std::size_t d = 0; d < layout.difatSectors; ++d) {
        setEntry(layout.firstDifat() + d, kDifatSector);
    }
    for (std::size_t f = 0; f < layout.fatSectors; ++f) {
        setEntry(layout.firstFat() + f, kFatSector);
    }
    // The FAT fills whole sectors, so entries can remain beyond the file's end, such as 10 to 127
    // in a 10-sector file. Left at zero they would read as links to sector 0.
    for (std::size_t s = layout.total(); s < layout.fatSectors * kIdsPerSector; ++s) {
        setEntry(s, kFreeSector);
    }
}

// Fills one directory entry. The name must be ASCII, since each byte is widened to a UTF-16 unit.
void writeEntry(Image& image, std::size_t offset, std::string_view name, EntryType type,
                std::uint32_t child, std::uint32_t start, std::size_t size) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        image.put16(offset + i * 2, static_cast<unsigned char>(name[i]));
    }
    // The length is in bytes and includes the terminating null, which the zeroed image supplies:
    // "Workbook" gives (8 + 1) * 2 = 18.
    image.put16(offset + 0x40, static_cast<std::uint16_t>((name.size() + 1) * 2));
    image.put8(offset + 0x42, static_cast<std::uint8_t>(type));
    image.put8(offset + 0x43, 1); // black: a lone node is a valid red-black tree
    image.put32(offset + 0x44, kNoStream);
    image.put32(offset + 0x48, kNoStream);
    image.put32(offset + 0x4C, child);
    image.put32(offset + 0x74, start);
    image.put32(offset + 0x78, static_cast<std::uint32_t>(size));
}

void writeDirectory(Image& image, const Layout& layout, std::string_view name,
                    std::size_t streamSize) {
    // The root is entry 0 and names entry 1, the stream, as its child; the stream starts at sector
    // 0.
    const std::size_t base = image.sectorOffset(layout.directory());
    // No mini stream, so the root owns no sectors.
    writeEntry(image, base, "Root Entry", EntryType::Root, 1, kEndOfChain, 0);
    writeEntry(image, base + kDirectoryEntrySize, name, EntryType::Stream, kNoStream, 0,
               streamSize);
    // A directory sector holds four entries. The two spare ones keep type 0, unused, but need
    // explicit empty links, because a zero would point to the root.
    for (std::size_t unused = 2; unused < kSectorSize / kDirectoryEntrySize; ++unused) {
        const std::size_t entry = base + unused * kDirectoryEntrySize;
        image.put32(entry + 0x44, kNoStream);
        image.put32(entry + 0x48, kNoStream);
        image.put32(entry + 0x4C, kNoStream);
    }
}

} // namespace

std::vector<std::uint8_t> singleStreamFile(std::string_view name, std::vector<std::uint8_t> data) {
    // The name field has 64 bytes: 31 UTF-16 characters and the null.
    if (name.empty() || name.size() > 31) {
        throw std::invalid_argument("Compound file stream names have 1 to 31 characters");
    }
    // Version 3 sizes are 32-bit and readers treat them as signed.
    if (data.size() > 0x7FFF0000) {
        throw std::length_error("Stream too large for a compound file");
    }
    // The directory records the padded size, so a reader gets the added zeros as part of the
    // stream. Padding also means that even empty data has a sector 0 to start at.
    if (data.size() < kMiniStreamCutoff) {
        data.resize(kMiniStreamCutoff, 0);
    }
    const Layout layout = planLayout(data.size());
    Image image(layout.total());
    writeHeader(image, layout);
    // A last sector that is partly filled ends in zeros, which the recorded size leaves out: 5000
    // bytes take 10 sectors, with 120 bytes to spare.
    image.copy(image.sectorOffset(0), data);
    writeDirectory(image, layout, name, data.size());
    writeDifat(image, layout);
    writeFat(image, layout);
    return image.take();
}

} // namespace zenta::workbook::cfb
