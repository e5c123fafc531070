#pragma once
// The lines of the two route files read here: PathFind's fixed-width return (header, polyline
// and stop lines, in a plain and a trip-monitoring stop layout) and Roadnet's semicolon-separated
// stops. Lines are the 8-bit lines of the file; texts come out as UTF-8.

#include "host/core/value.h"

#include <string>
#include <string_view>

namespace zenta::returns {

namespace pathfind {

// The first line of a file must be a header of exactly this many characters.
inline constexpr std::size_t kHeaderLength = 90;

enum class StopLayout {
    Plain,      // processaRetorno
    Monitoring, // processaRetorno14_6
};

struct Header {
    std::string placa;
    double entregas = 0;  // number of deliveries
    double distancia = 0; // km
    double pedagio = 0;   // toll value
};

struct Stop {
    std::string placa;
    double ordemCarregamento = 0;
    double codigoCliente = 0;
    double pedido = 0;
    std::string latitude; // as read, blanks trimmed ("" clears the stored value)
    std::string longitude;
    // Monitoring layout only.
    std::string codigoRota;
    std::string idRoute;
    std::string poi;
};

// Columns 1-7, trimmed, read "HEADER".
bool isHeader(std::string_view line);
// "POLY" anywhere in the line, header lines included.
bool isPolyline(std::string_view line);
Header readHeader(std::string_view line);
// The route's polyline: from column 17 to the end of the line, untrimmed.
std::string readPolyline(std::string_view line);
// The route identifier of a monitoring stop line (columns 10-34, trimmed).
std::string readIdRoute(std::string_view line);
Stop readStop(std::string_view line, StopLayout layout);

} // namespace pathfind

namespace roadnet {

struct Stop {
    std::string placa;
    double distancia = 0; // field 2: "," is read as the decimal point
    double sequencia = 0; // delivery sequence
    DateTime data;        // validated, not stored
    double pedido = 0;
    double rota = 0;
};

// Splits at ";" (the first six fields; the rest of the line is ignored) and reads the fields.
Stop readStop(std::string_view line);

} // namespace roadnet

} // namespace zenta::returns
