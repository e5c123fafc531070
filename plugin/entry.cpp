// The three functions the host calls. Everything else in the library stays hidden.

#include "host/gui/error_handler.h"
#include "plugin/plugin.h"

#define ZENTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs once when the host loads the library, before any entry point.
struct LibraryStart {
    LibraryStart() { zenta::plugin::start(); }
};
const LibraryStart libraryStart;

} // namespace

ZENTA_EXPORT void DBSync(void* /*unused1*/, void* hostConnection, void* /*unused3*/) {
    zenta::plugin::dbSync(static_cast<pg_conn*>(hostConnection));
}

ZENTA_EXPORT void Ex_F_IntegracaoPedidosRoteirizacao(void* /*unused*/, unsigned char modal) {
    zenta::runGuarded([&] { zenta::plugin::openConsole(modal != 0); });
}

ZENTA_EXPORT void LibExit(void) { zenta::plugin::exit(); }
