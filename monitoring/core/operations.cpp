/*
 * Picks the chain for a platform and operation by scanning a constant table of function pointers.
 * The lookup runs nothing itself: it hands back the pointer, to be called with the form once
 * validation and authentication are over. A new pair needs a row here and a function with the
 * PlatformOperation signature.
 */
#include "monitoring/core/operations.h"

#include "monitoring/core/pathfind_trip.h"
#include "monitoring/core/ravex_routes.h"
#include "monitoring/core/ravex_sync.h"
#include "monitoring/core/ravex_trip.h"
#include "monitoring/core/trafegus_trip.h"

#include <array>

namespace zenta::monitoring {

namespace {

// Ravex keeps no release workflow: its Resolve does nothing after the shared steps.
bool nothingToDo(MonitoringForm&) { return true; }

struct Entry {
    Platform platform;
    Operation operation;
    PlatformOperation run;
};

// Every platform's chains; a pair without a row tells the user it is not available.
constexpr std::array kOperations{
    Entry{Platform::PathFind, Operation::Envia, &pathfind::OperacaoEnvia},
    Entry{Platform::PathFind, Operation::Resolve, &pathfind::OperacaoResolve},
    Entry{Platform::PathFind, Operation::Cancela, &pathfind::OperacaoCancela},
    Entry{Platform::Ravex, Operation::Envia, &ravex::OperacaoEnvia},
    Entry{Platform::Ravex, Operation::Resolve, &nothingToDo},
    Entry{Platform::Ravex, Operation::Cancela, &ravex::OperacaoCancela},
    Entry{Platform::Ravex, Operation::EnviaPedido, &ravex::OperacaoEnviaPedido},
    Entry{Platform::Ravex, Operation::EnviaCarga, &ravex::OperacaoEnviaCarga},
    Entry{Platform::Ravex, Operation::ProcessaRetorno, &ravex::OperacaoRoteirizadorRetorno},
    Entry{Platform::Trafegus, Operation::Envia, &trafegus::OperacaoEnvia},
    Entry{Platform::Trafegus, Operation::Resolve, &trafegus::OperacaoResolve},
    Entry{Platform::Trafegus, Operation::Cancela, &trafegus::OperacaoCancela},
};

} // namespace

// Ravex with Resolve yields nothingToDo, a real chain that reports success, while PathFind with
// EnviaPedido has no row and yields nullptr, so the result must be tested before it is called.
PlatformOperation findPlatformOperation(Platform platform, Operation operation) {
    // No pair occurs twice in the table, so the order of its rows does not affect the result.
    for (const auto& entry : kOperations)
        if (entry.platform == platform && entry.operation == operation)
            return entry.run;
    return nullptr;
}

} // namespace zenta::monitoring
