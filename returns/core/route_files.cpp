/*
 * Turns single lines of the PathFind and Roadnet files into structs. No state is kept between
 * lines, so the caller has to pick the reader and the layout that fit a line. PathFind fields are
 * cut by column position and Roadnet fields at semicolons, then both go through the same number
 * parsing and text conversion.
 */
#include "returns/core/route_files.h"

#include "host/core/text.h"
#include "returns/core/return_file.h"

#include <array>

namespace zenta::returns {

namespace {

// Both column bounds are inclusive. The cut is made on the file's own bytes and converted
// afterwards: a letter such as "é" is one byte in Windows-1252 but two in UTF-8, so converting
// first would shift the columns behind it.
std::string text(std::string_view line, std::size_t first, std::size_t last) {
    return fromWindows1252(trimBlanks(columns(line, first, last)));
}

double number(std::string_view line, std::size_t first, std::size_t last) {
    return parseNumber(columns(line, first, last));
}

} // namespace

namespace pathfind {

bool isHeader(std::string_view line) { return trimBlanks(columns(line, 1, 7)) == "HEADER"; }

bool isPolyline(std::string_view line) { return line.find("POLY") != std::string_view::npos; }

Header readHeader(std::string_view line) {
    Header header;
    header.placa = text(line, 8, 15);
    header.entregas = number(line, 25, 26);
    header.distancia = number(line, 76, 83);
    header.pedagio = number(line, 84, 90);
    return header;
}

std::string readPolyline(std::string_view line) { return fromWindows1252(columnsFrom(line, 17)); }

std::string readIdRoute(std::string_view line) { return text(line, 10, 34); }

Stop readStop(std::string_view line, StopLayout layout) {
    Stop stop;
    if (layout == StopLayout::Plain) {
        stop.placa = text(line, 8, 15);
        stop.ordemCarregamento = number(line, 17, 19);
        stop.codigoCliente = number(line, 20, 34);
        stop.pedido = number(line, 44, 58);
        stop.latitude = text(line, 62, 71);
        stop.longitude = text(line, 73, 82);
        return stop;
    }
    // Plate, loading order, customer and order sit 27 columns further right than in the plain
    // layout (plate 8 to 35, order 44 to 71). The poi field in between moves the coordinates by 43
    // (latitude 62 to 105), so a change to one layout does not carry over to the other.
    stop.codigoRota = text(line, 1, 9);
    stop.idRoute = readIdRoute(line);
    stop.placa = text(line, 35, 42);
    stop.ordemCarregamento = number(line, 44, 46);
    stop.codigoCliente = number(line, 47, 61);
    stop.pedido = number(line, 71, 85);
    stop.poi = text(line, 87, 101);
    stop.latitude = text(line, 105, 114);
    stop.longitude = text(line, 116, 125);
    return stop;
}

} // namespace pathfind

namespace roadnet {

Stop readStop(std::string_view line) {
    std::array<std::string_view, 6> fields{};
    std::size_t start = 0;
    // A line ending in ";" leaves start equal to its size, which still gives a last empty field.
    // After the final field start passes the size and ends the loop, so "A;B" fills two fields and
    // the other four stay empty.
    for (std::size_t f = 0; f < fields.size() && start <= line.size(); ++f) {
        const auto semicolon = line.find(';', start);
        const std::size_t end = semicolon == std::string_view::npos ? line.size() : semicolon;
        fields[f] = line.substr(start, end - start);
        start = semicolon == std::string_view::npos ? line.size() + 1 : semicolon + 1;
    }
    Stop stop;
    stop.placa = fromWindows1252(trimBlanks(fields[0]));
    // Only the distance takes a decimal comma: Roadnet writes it in the workstation's format.
    stop.distancia = parseNumber(ReplaceAll(fields[1], ",", "."));
    stop.sequencia = parseNumber(fields[2]);
    stop.data = parseDate(fields[3]);
    stop.pedido = parseNumber(fields[4]);
    stop.rota = parseNumber(fields[5]);
    return stop;
}

} // namespace roadnet

} // namespace zenta::returns
