#pragma once
// What a company's routing layout (LAYOUT_EXPORTACAO_DADOS of its sales parameters) makes of
// the console: captions, and which pages and buttons it offers.

#include <cstdint>
#include <string>

namespace zenta {

// The codes as the database stores them; any other number (0 without a parameters row) is kept
// as it stands and matches none of the named layouts.
enum class RoutingLayout : std::int64_t {
    None = 0,
    Generic = 1,
    Visilog = 2,
    PathFind = 3,
    Ravex = 4,
    Roadnet = 5,
};

constexpr RoutingLayout routingLayout(std::int64_t code) {
    return static_cast<RoutingLayout>(code);
}

inline constexpr const char* kDesignCaption = "Integração Roteirização";
inline constexpr const char* kGerarCaption = "&Gerar";
inline constexpr const char* kEnviarCaption = "Enviar";
inline constexpr const char* kGerarCargaCaption = "Gerar Carga";

// Follows every opening of the sales parameters, whatever the company.
struct LayoutVisibility {
    bool processarRetorno = false; // tool-bar button "&Processar Retorno"
    bool roteirizados = false;     // order page "Roteirizados"
    bool cargaInicial = false;     // main page "Carga Inicial"
};
LayoutVisibility layoutVisibility(RoutingLayout layout);

// Set once, when the console is first shown, from the company it opens on.
struct LayoutPresentation {
    std::string windowCaption; // empty: the design caption stays
    bool ravex = false;        // only "Veículos" on "Carga Inicial", "ID Ravex" shown
    std::string gerarCaption = kGerarCaption;
    std::string veiculosCaption = kGerarCargaCaption;
};
LayoutPresentation layoutPresentation(RoutingLayout layout);

// Roadnet loads products and customers, never vehicles: applied on entering "Carga Inicial".
bool roadnetInitialLoad(RoutingLayout layout);

} // namespace zenta
