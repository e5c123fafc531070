#pragma once
// What a company's routing layout (LAYOUT_EXPORTACAO_DADOS of its sales parameters) makes of
// the console: captions, and which pages and buttons it offers.

#include <string>

namespace zenta {

namespace layout {
inline constexpr int kGeneric = 1;
inline constexpr int kVisilog = 2;
inline constexpr int kPathFind = 3;
inline constexpr int kRavex = 4;
inline constexpr int kRoadnet = 5;
} // namespace layout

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
LayoutVisibility layoutVisibility(int code);

// Set once, when the console is first shown, from the company it opens on.
struct LayoutPresentation {
    std::string windowCaption; // empty: the design caption stays
    bool ravex = false;        // only "Veículos" on "Carga Inicial", "ID Ravex" shown
    std::string gerarCaption = kGerarCaption;
    std::string veiculosCaption = kGerarCargaCaption;
};
LayoutPresentation layoutPresentation(int code);

// Roadnet loads products and customers, never vehicles: applied on entering "Carga Inicial".
bool roadnetInitialLoad(int code);

} // namespace zenta
