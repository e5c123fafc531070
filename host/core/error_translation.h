#pragma once
// What happens to an error that no window handled: the host's sentence for the user with the
// technical text kept for support, or, for the host's online accounting ("CTB_ONLINE"), the
// session's accounting inconsistencies recorded and listed.

#include "host/core/database.h"
#include "host/core/row_set.h"

#include <string>

namespace zenta {

class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    virtual void showMessage(const std::string& userText, const std::string& technicalText) = 0;
    // Shown only when there is at least one inconsistency.
    virtual void showAccountingInconsistencies(const RowSet& inconsistencies) = 0;
};

inline constexpr const char* kAccountingErrorMark = "CTB_ONLINE";

// The statement of the accounting inconsistency list.
inline constexpr const char* kAccountingInconsistencies =
    "select i.*,\n"
    "       substr(i.descricao_erro, 1, 250) descricao\n"
    "  from zenta_fis.inconsistencia_contabilizacao i\n"
    " order by i.data, i.especie";

void translateError(Database& db, const std::string& message, ErrorDisplay& display);

} // namespace zenta
