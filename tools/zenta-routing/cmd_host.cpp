// info: what the plug-in sees of the host session, and where the settings came from.

#include "host/core/helpers.h"
#include "host/core/session.h"
#include "tools/zenta-routing/cli.h"

#include <filesystem>

namespace zenta::cli {
namespace {

int info(Context& context, const std::vector<std::string>& args) {
    if (!args.empty())
        throw UsageError("info não recebe argumentos");
    const int company = CurrentCompany(context.db);
    LanguageDispatcher language;
    language.activeLanguage = context.language;
    std::error_code ec;
    // A default place that is not there leaves every setting at its default.
    const std::string settingsFile = std::filesystem::is_regular_file(context.settingsFile, ec)
                                         ? context.settingsFile.string()
                                         : "(nenhum: " + context.settingsFile.string() + ")";
    // The monitoring platforms' addresses are rows of the host; the settings hold Visilog's.
    const Result apis = context.db.query("SELECT A.NOME, A.URL FROM ZENTA_MAT.INTEGRACAO_API A\n"
                                         " ORDER BY A.ID_INTEGRACAO_API");
    std::string platforms;
    for (int r = 0; r < apis.rowCount(); ++r)
        platforms += (platforms.empty() ? "" : ", ") + apis.text(r, "NOME") + " " +
                     urlWithoutCredentials(apis.text(r, "URL"));
    RowWriter rows = context.rows();
    rows.header({"server_time", "database_user", "company", "company_name", "language",
                 "settings_file", "visilog_address", "integracao_api"});
    rows.row({context.services.clock.serverNow(), DatabaseUser(context.db), company,
              CompanyName(context.db, company), std::string(language.activeName()), settingsFile,
              urlWithoutCredentials(context.settings.value("visilog", "address")), platforms});
    return 0;
}

const bool registeredInfo = registerCommand(
    {"info",
     "info",
     info,
     "a sessão do host como o plug-in a vê: hora do servidor, usuário, empresa, idioma, o "
     "arquivo de configurações em uso e os endereços das plataformas (nunca senhas)",
     {},
     false});

} // namespace
} // namespace zenta::cli
