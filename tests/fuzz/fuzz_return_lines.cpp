// Fuzz target of the return-file readers: any bytes, read as a PathFind file (both stop
// layouts) and as a Roadnet file. Reading may refuse a line, never crash or loop.

#include "returns/core/return_file.h"
#include "returns/core/route_files.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenta::returns;
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : splitLines(contents)) {
        (void)zenta::fromWindows1252(line);
        try {
            if (pathfind::isHeader(line))
                (void)pathfind::readHeader(line);
            if (pathfind::isPolyline(line))
                (void)pathfind::readPolyline(line);
            (void)pathfind::readIdRoute(line);
            (void)pathfind::readStop(line, pathfind::StopLayout::Plain);
        } catch (const ReturnFileError&) {
        }
        try {
            (void)pathfind::readStop(line, pathfind::StopLayout::Monitoring);
        } catch (const ReturnFileError&) {
        }
        try {
            (void)roadnet::readStop(line);
        } catch (const ReturnFileError&) {
        }
    }
    return 0;
}
