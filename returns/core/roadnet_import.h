#pragma once
// The Roadnet return import: consecutive stops with the same route number form a route, which
// becomes a load manifest of the company with its orders in delivery sequence; a single rejected
// stop rolls the whole file back.

#include "returns/core/file_importer.h"

namespace zenta::returns {

class RoadnetImporter : public FileReturnImporter {
public:
    RoadnetImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                    RunMode mode = RunMode::Import);

    double processaRetorno(const std::filesystem::path& caminho, int codigo_empresa);
};

} // namespace zenta::returns
