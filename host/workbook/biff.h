#pragma once

// BIFF8 record framing: the record stream that makes up an Excel 97-2003 "Workbook" stream.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenta::workbook::biff {

// Longest record body Excel reads; longer data must go on in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;

namespace record {
inline constexpr std::uint16_t Eof = 0x000A;
inline constexpr std::uint16_t Font = 0x0031;
inline constexpr std::uint16_t Continue = 0x003C;
inline constexpr std::uint16_t Window1 = 0x003D;
inline constexpr std::uint16_t Codepage = 0x0042;
inline constexpr std::uint16_t ColInfo = 0x007D;
inline constexpr std::uint16_t BoundSheet = 0x0085;
inline constexpr std::uint16_t Xf = 0x00E0;
inline constexpr std::uint16_t Sst = 0x00FC;
inline constexpr std::uint16_t LabelSst = 0x00FD;
inline constexpr std::uint16_t Dimensions = 0x0200;
inline constexpr std::uint16_t Blank = 0x0201;
inline constexpr std::uint16_t Number = 0x0203;
inline constexpr std::uint16_t Window2 = 0x023E;
inline constexpr std::uint16_t Style = 0x0293;
inline constexpr std::uint16_t Format = 0x041E;
inline constexpr std::uint16_t Bof = 0x0809;
} // namespace record

// Little-endian body of one record.
class Payload {
public:
    Payload& u8(std::uint8_t value);
    Payload& u16(std::uint16_t value);
    Payload& u32(std::uint32_t value);
    Payload& f64(double value);
    // Excel's string with a 1-byte (sheet and font names) or 2-byte character count,
    // stored as Latin-1 when every character fits in a byte, UTF-16LE otherwise.
    Payload& shortString(std::u16string_view text);
    Payload& string(std::u16string_view text);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // Empties the body and keeps its storage, for the next record of a long run of them.
    Payload& clear() {
        m_bytes.clear();
        return *this;
    }

private:
    Payload& characters(std::u16string_view text);

    std::vector<std::uint8_t> m_bytes;
};

class RecordStream {
public:
    // Throws std::length_error for a body above kMaxRecordData.
    void add(std::uint16_t type, const Payload& body);
    void add(std::uint16_t type, const std::vector<std::uint8_t>& body);
    // Fills in a 32-bit field written before its value was known (sheet offsets).
    void patch32(std::size_t offset, std::uint32_t value);
    void append(const RecordStream& other);
    // Makes room for `bytes` more, when the caller knows about how many records will follow.
    void reserve(std::size_t bytes) { m_bytes.reserve(m_bytes.size() + bytes); }

    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The shared string table: SST followed by as many CONTINUE records as it needs.
// `references` is the number of cells pointing into it.
void addSharedStrings(RecordStream& out, const std::vector<std::u16string>& strings,
                      std::uint32_t references);

} // namespace zenta::workbook::biff
