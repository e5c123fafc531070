#pragma once
// Where "Processar Retorno" takes each layout's routes from: a text file the user chooses
// (PathFind, Roadnet), the Visilog route service, and the route retrieval of the
// trip-monitoring platform (Ravex 2.0), which imports what it fetches by itself.

#include "host/core/ui.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zenta::returns {

// Layouts 3 (PathFind) and 5 (Roadnet): the return file.
class ReturnFileSource {
public:
    virtual ~ReturnFileSource() = default;
    // The full path of the file to import; nothing when the user gave none.
    virtual std::optional<std::filesystem::path> escolheArquivo() = 0;
};

// The file chosen in the Ui's open dialog, which offers the text files.
class DialogReturnFileSource final : public ReturnFileSource {
public:
    explicit DialogReturnFileSource(Ui& ui) : m_ui(ui) {}
    std::optional<std::filesystem::path> escolheArquivo() override;

private:
    Ui& m_ui;
};

// Layout 2 (Visilog): the answer text of the route query for the console's period.
class RouteAnswerSource {
public:
    virtual ~RouteAnswerSource() = default;
    // The answer without the service's success mark; "[]" when there are no routes. Transport
    // errors and faults are left to the caller.
    virtual std::string consultaRotas() = 0;
};

// Layout 4 (Ravex 2.0): the trip-monitoring platform's "Processa Retorno". It fetches the
// routes, writes the route returns, manifests and links in units of its own, and shows its
// own log; errors it does not report itself reach the caller.
class RouteRetrieval {
public:
    virtual ~RouteRetrieval() = default;
    // `codigoEmpresa` is the console's company.
    virtual void processaRetorno(int codigoEmpresa) = 0;
};

// One source per kind of layout. A layout whose source is missing does nothing once chosen.
struct RouteSources {
    ReturnFileSource* arquivo = nullptr;     // layouts 3 and 5
    RouteAnswerSource* visilog = nullptr;    // layout 2
    RouteRetrieval* monitoramento = nullptr; // layout 4
};

} // namespace zenta::returns
