/*
 * Derives captions and the visible pages and buttons from a layout code alone, without keeping any
 * state. A code that matches no named layout, such as 0 or 9, passes through every function and
 * gets the defaults: no optional page or button, and the standard captions.
 */
#include "console/core/routing_layout.h"

namespace zenta {

LayoutVisibility layoutVisibility(RoutingLayout layout) {
    const bool importsReturns = layout == RoutingLayout::PathFind ||
                                layout == RoutingLayout::Visilog ||
                                layout == RoutingLayout::Ravex || layout == RoutingLayout::Roadnet;
    LayoutVisibility v;
    v.processarRetorno = importsReturns;
    v.roteirizados = importsReturns;
    // Narrower than importsReturns: Visilog (2) imports returns but has no initial load, while
    // Generic (1) has neither.
    v.cargaInicial = layout == RoutingLayout::PathFind || layout == RoutingLayout::Ravex ||
                     layout == RoutingLayout::Roadnet;
    return v;
}

LayoutPresentation layoutPresentation(RoutingLayout layout) {
    LayoutPresentation p;
    switch (layout) {
    case RoutingLayout::Generic:
        p.windowCaption = "Integração Pedidos Roteirizador";
        break;
    case RoutingLayout::Visilog:
        p.windowCaption = "Integração Pedidos - Visilog";
        break;
    case RoutingLayout::PathFind:
        p.windowCaption = "Integração Pedidos Pathfind";
        break;
    case RoutingLayout::Ravex:
        p.windowCaption = "Integração Pedidos Ravex 2.0";
        p.ravex = true;
        p.gerarCaption = kEnviarCaption;
        p.veiculosCaption = kEnviarCaption;
        break;
    case RoutingLayout::Roadnet:
        p.windowCaption = "Integração Pedidos Roadnet";
        break;
    // The caption stays empty, which makes the window keep the title it already has.
    default:
        break;
    }
    return p;
}

bool roadnetInitialLoad(RoutingLayout layout) { return layout == RoutingLayout::Roadnet; }

} // namespace zenta
