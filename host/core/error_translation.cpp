#include "host/core/error_translation.h"

#include "host/core/helpers.h"

namespace zenta {

namespace {

void showAccountingInconsistencies(Database& db, ErrorDisplay& display) {
    db.execute("CALL PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia()");
    const RowSet list = RowSet::fromResult(db.query(kAccountingInconsistencies));
    if (!list.empty())
        display.showAccountingInconsistencies(list);
}

void clearAccountingInconsistencies(Database& db) {
    db.execute("CALL PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia()");
    db.execute("DELETE FROM ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO");
}

} // namespace

void translateError(Database& db, const std::string& message, ErrorDisplay& display) {
    if (message.find(kAccountingErrorMark) == std::string::npos) {
        // When the host cannot answer (the connection is gone) the user still reads the
        // technical text rather than a second error.
        display.showMessage(userMessage(db, message), message);
        return;
    }

    std::string failure;
    try {
        showAccountingInconsistencies(db, display);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    try {
        clearAccountingInconsistencies(db);
    } catch (const std::exception& e) {
        if (failure.empty())
            failure = e.what();
    }
    // The list could not be shown or cleared: say so instead of losing the error.
    if (!failure.empty())
        display.showMessage(userMessage(db, failure), failure);
}

} // namespace zenta
