/*
 * Maps the stored platform code to its enum value and turns operations and colours into fixed
 * texts. Nothing here keeps state, and the returned pointers are string literals, valid for the
 * whole run.
 */
#include "monitoring/core/monitoring_types.h"

namespace zenta::monitoring {

// The match is exact and case-sensitive, so "p" or an empty code gives Other.
Platform platformFromCode(std::string_view code) {
    if (code == "P")
        return Platform::PathFind;
    if (code == "T")
        return Platform::Trafegus;
    if (code == "X")
        return Platform::Ravex;
    return Platform::Other;
}

const char* actionButtonText(Operation operation) {
    switch (operation) {
    case Operation::Envia:
        return "Envia";
    case Operation::Resolve:
        return "Resolve";
    case Operation::Cancela:
        return "Cancela";
    case Operation::EnviaCarga:
        return "Envia Carga";
    case Operation::EnviaPedido:
        return "Envia Pedido";
    case Operation::ProcessaRetorno:
        return "Processa Retorno";
    }
    // Reached only by a value outside the enumerators; the caller then gets an empty text, not
    // null.
    return "";
}

const char* logColourName(LogColour colour) {
    switch (colour) {
    case LogColour::Black:
        return "black";
    case LogColour::Red:
        return "red";
    case LogColour::Green:
        return "green";
    case LogColour::Highlight:
        return "highlight";
    }
    return "";
}

} // namespace zenta::monitoring
