/*
 * Serialises BIFF8 records into byte vectors. Payload builds one record body field by field, and
 * RecordStream puts a type and size header before each body and refuses bodies over the limit.
 * addSharedStrings fills its bodies by hand instead, because a long string table has to be cut at
 * places the format allows.
 */
#include "host/workbook/biff.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace zenta::workbook::biff {

namespace {

// Values of the flag byte before a string's characters: one byte per character, or two.
constexpr std::uint8_t kCompressed = 0x00;
constexpr std::uint8_t kUtf16 = 0x01;

bool fitsInLatin1(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Low byte first. The narrow form drops the high byte, so it suits only text that passed
// fitsInLatin1.
void putUnit(std::vector<std::uint8_t>& out, char16_t c, bool wide) {
    out.push_back(static_cast<std::uint8_t>(c));
    if (wide) {
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

} // namespace

Payload& Payload::u8(std::uint8_t value) {
    m_bytes.push_back(value);
    return *this;
}

// The wider writers all build on this one, which fixes the byte order: 0x1234 is stored as 34 12.
Payload& Payload::u16(std::uint16_t value) {
    return u8(static_cast<std::uint8_t>(value)).u8(static_cast<std::uint8_t>(value >> 8));
}

Payload& Payload::u32(std::uint32_t value) {
    return u16(static_cast<std::uint16_t>(value)).u16(static_cast<std::uint16_t>(value >> 16));
}

// Stores the IEEE 754 bits, low half first: 1.0 becomes six zero bytes, then F0 3F.
Payload& Payload::f64(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
}

// The length counts UTF-16 units, not bytes. It is checked before anything is written, so a
// refused text leaves the body as it was.
Payload& Payload::shortString(std::u16string_view text) {
    if (text.size() > 0xFF) {
        throw std::length_error("String too long for a one-byte length");
    }
    return u8(static_cast<std::uint8_t>(text.size())).characters(text);
}

Payload& Payload::string(std::u16string_view text) {
    if (text.size() > 0xFFFF) {
        throw std::length_error("String too long for a two-byte length");
    }
    return u16(static_cast<std::uint16_t>(text.size())).characters(text);
}

// Expects the count to be written already. Through shortString, "Ab" gives 02 00 41 62, while the
// euro sign, U+20AC, gives 01 01 AC 20.
Payload& Payload::characters(std::u16string_view text) {
    const bool wide = !fitsInLatin1(text);
    u8(wide ? kUtf16 : kCompressed);
    for (const char16_t c : text) {
        putUnit(m_bytes, c, wide);
    }
    return *this;
}

void RecordStream::add(std::uint16_t type, const Payload& body) { add(type, body.bytes()); }

void RecordStream::add(std::uint16_t type, const std::vector<std::uint8_t>& body) {
    if (body.size() > kMaxRecordData) {
        throw std::length_error("BIFF record body above 8224 bytes");
    }
    // The check above guarantees that the size fits in 16 bits. A record with an empty body is
    // just the four header bytes.
    const auto size = static_cast<std::uint16_t>(body.size());
    const std::uint8_t header[] = {
        static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8),
        static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8)};
    m_bytes.insert(m_bytes.end(), std::begin(header), std::end(header));
    m_bytes.insert(m_bytes.end(), body.begin(), body.end());
}

// The offset counts from the start of this stream, record headers included. An offset past the end
// throws std::out_of_range.
void RecordStream::patch32(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        m_bytes.at(offset + static_cast<std::size_t>(i)) =
            static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The other stream must not be this one, as insert may not read from the vector it grows. Offsets
// noted in the other stream shift by this stream's size before the call.
void RecordStream::append(const RecordStream& other) {
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
}

void addSharedStrings(RecordStream& out, const std::vector<std::u16string>& strings,
                      std::uint32_t references) {
    std::uint16_t type = record::Sst;
    Payload head;
    head.u32(references).u32(static_cast<std::uint32_t>(strings.size()));
    std::vector<std::uint8_t> body = head.bytes();
    // The first flush writes the SST record; each later one writes a CONTINUE.
    auto flush = [&] {
        out.add(type, body);
        body.clear();
        type = record::Continue;
    };

    for (const std::u16string& text : strings) {
        const bool wide = !fitsInLatin1(text);
        const std::size_t unit = wide ? 2 : 1;
        // A string's length and flags must not be split from its first character; two
        // characters of room also let a leading surrogate pair stay whole.
        if (body.size() + 3 + 2 * unit > kMaxRecordData) {
            // A wide string asks for 7 bytes here, so a body of 8217 bytes still takes its start
            // and one of 8218 is flushed first.
            flush();
        }
        const auto length = static_cast<std::uint16_t>(text.size());
        body.push_back(static_cast<std::uint8_t>(length));
        body.push_back(static_cast<std::uint8_t>(length >> 8));
        body.push_back(wide ? kUtf16 : kCompressed);

        std::size_t done = 0;
        for (;;) {
            // Whole characters only: with 5 bytes left, a wide string gets 2 and the odd byte
            // stays unused.
            const std::size_t room = (kMaxRecordData - body.size()) / unit;
            std::size_t count = std::min(room, text.size() - done);
            if (done + count < text.size() && count > 0 &&
                isHighSurrogate(text[done + count - 1])) {
                // A pair cut in the middle moves whole to the next record. Room for two characters
                // at the start, and for 4111 wide ones after a CONTINUE flag, means each round
                // still advances.
                --count;
            }
            for (std::size_t i = done; i < done + count; ++i) {
                putUnit(body, text[i], wide);
            }
            done += count;
            // An empty string stops here in the first round, having written just its length and
            // flag.
            if (done == text.size()) {
                break;
            }
            // A string carried on into CONTINUE restates its encoding there.
            flush();
            body.push_back(wide ? kUtf16 : kCompressed);
        }
    }
    // Writes the last body; for an empty list that is an SST with nothing but its two counts.
    flush();
}

} // namespace zenta::workbook::biff
