/*
 * Holds the one process-wide error handler in a function-local static, built on first use;
 * reportUnhandled calls it, or shows a message box while it is empty.
 */
#include "host/gui/error_handler.h"

#include <QMessageBox>

namespace zenta {

namespace {
UnhandledErrorHandler& handler() {
    static UnhandledErrorHandler installed;
    return installed;
}
} // namespace

// Passing an empty function brings the message box back.
void setUnhandledErrorHandler(UnhandledErrorHandler h) { handler() = std::move(h); }

void reportUnhandled(const std::exception& error) {
    if (handler()) {
        handler()(error);
        return;
    }
    QMessageBox::critical(nullptr, QStringLiteral("Erro"), QString::fromUtf8(error.what()));
}

} // namespace zenta
