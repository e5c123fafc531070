#include "console/core/routing_layout.h"

namespace zenta {

LayoutVisibility layoutVisibility(int code) {
    const bool importsReturns = code == layout::kPathFind || code == layout::kVisilog ||
                                code == layout::kRavex || code == layout::kRoadnet;
    LayoutVisibility v;
    v.processarRetorno = importsReturns;
    v.roteirizados = importsReturns;
    v.cargaInicial =
        code == layout::kPathFind || code == layout::kRavex || code == layout::kRoadnet;
    return v;
}

LayoutPresentation layoutPresentation(int code) {
    LayoutPresentation p;
    switch (code) {
    case layout::kGeneric:
        p.windowCaption = "Integração Pedidos Roteirizador";
        break;
    case layout::kVisilog:
        p.windowCaption = "Integração Pedidos - Visilog";
        break;
    case layout::kPathFind:
        p.windowCaption = "Integração Pedidos Pathfind";
        break;
    case layout::kRavex:
        p.windowCaption = "Integração Pedidos Ravex 2.0";
        p.ravex = true;
        p.gerarCaption = kEnviarCaption;
        p.veiculosCaption = kEnviarCaption;
        break;
    case layout::kRoadnet:
        p.windowCaption = "Integração Pedidos Roadnet";
        break;
    default:
        break;
    }
    return p;
}

bool roadnetInitialLoad(int code) {
    return code == layout::kRoadnet;
}

} // namespace zenta
