// info: what the plug-in sees of the host session.

#include "host/core/helpers.h"
#include "host/core/session.h"
#include "tools/zenta-routing/cli.h"

namespace zenta::cli {
namespace {

int info(Context& context, const std::vector<std::string>& args) {
    if (!args.empty())
        throw UsageError("info não recebe argumentos");
    const int company = CurrentCompany(context.db);
    LanguageDispatcher language;
    language.activeLanguage = context.language;
    RowWriter rows = context.rows();
    rows.header({"server_time", "database_user", "company", "company_name", "language"});
    rows.row({context.services.clock.serverNow(), DatabaseUser(context.db), company,
              CompanyName(context.db, company), std::string(language.activeName())});
    return 0;
}

const bool registered = registerCommand({"info", "info", info});

} // namespace
} // namespace zenta::cli
