// zenta-routing: runs the console's operations from the command line, as a host of the
// plug-in's operation code.

#include "host/core/helpers.h"
#include "host/core/session.h"
#include "tools/common/host_login.h"
#include "tools/zenta-routing/cli.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <libpq-fe.h>
#include <sstream>

#ifndef ZENTA_VERSION
// Fallback for a build that does not define the version itself. It must be a string literal,
// because --version streams it as text.
#define ZENTA_VERSION "0"
#endif

namespace {

using namespace zenta;
using namespace zenta::cli;

// Commands of the console; each becomes available when its operation lands.
const char* const kKnownCommands[] = {
    "info",          "list",           "export",        "reexport",    "tax-check",
    "import-return", "return-details", "cross-docking", "return-file", "undo-return",
    "initial-load",  "trip",           "export-grid",
};

// Looks the name up in the table that commands() returns, so a name in kKnownCommands counts as
// available as soon as the table has an entry for it.
bool available(const std::string& name) {
    const auto& table = commands();
    return std::any_of(table.begin(), table.end(),
                       [&](const Command& c) { return c.name == name; });
}

// The command list below is built from commands(), so a new entry shows up by itself. The options
// and exit statuses are fixed text and have to be kept in step with parseOptions and the kExit
// values by hand.
void usage(std::ostream& out) {
    out << "uso: zenta-routing [--db CONNINFO] [--company N] [--from DD/MM/AAAA] "
           "[--to DD/MM/AAAA]\n"
           "                    [--yes|--no] [--settings ARQUIVO] [--json] COMANDO [ARGUMENTOS]\n"
           "\n"
           "Executa as operações do console de integração de roteirização sem janela, na sessão\n"
           "do banco de dados do host, para a empresa atual da sessão.\n"
           "\n"
           "opções (antes ou depois do comando):\n"
           "  --db CONNINFO        conexão libpq do banco de dados do host (padrão: $ZENTA_DB)\n"
           "  --company N          a empresa atual da sessão, um número positivo (padrão: a\n"
           "                       empresa atual do host)\n"
           "  --from DD/MM/AAAA    primeiro dia do período do console (padrão: data do\n"
           "                       servidor - 30 dias)\n"
           "  --to DD/MM/AAAA      último dia do período (padrão: data do servidor); não antes\n"
           "                       de --from\n"
           "  --yes, --no          a resposta a toda pergunta (padrão: pergunta no terminal;\n"
           "                       Não quando não há terminal)\n"
           "  --settings ARQUIVO   o arquivo de configurações (INI); padrão: $ZENTA_SETTINGS,\n"
           "                       ~/.config/zenta/routing.ini, /etc/zenta/routing.ini\n"
           "  --json               cada linha da saída é um objeto JSON: linhas das listas\n"
           "                       (números inteiros sem casas, datas ISO 8601, um arquivo\n"
           "                       gravado pelo seu tamanho em bytes), mensagens, respostas,\n"
           "                       linhas do log e o resumo (padrão: texto separado por\n"
           "                       tabulações, com uma linha de cabeçalho)\n"
           "  --help, help [COMANDO]  este texto, ou o de um comando\n"
           "  --version            a versão do programa\n"
           "\n"
           "comandos:\n";
    for (const auto& command : commands()) {
        out << "  " << command.usage << '\n';
        if (!command.description.empty())
            out << "      " << command.description << '\n';
    }
    // Does two jobs: it puts the heading before the first missing name and a comma before later
    // ones, and after the loop it tells whether a line was begun that needs its line break. With
    // nothing missing, no heading is printed.
    bool first = true;
    for (const char* name : kKnownCommands) {
        if (available(name))
            continue;
        out << (first ? "ainda não disponíveis nesta versão:\n  " : ", ") << name;
        first = false;
    }
    if (!first)
        out << '\n';
    out << "\n"
           "saída: cada mensagem é uma linha na saída padrão (information, warning, error,\n"
           "confirmation, seguida de 'answer: Yes|No'); cada linha do log de monitoramento é\n"
           "'log COR: TEXTO'; um comando que faz trabalho termina com 'summary: ' e o que fez.\n"
           "O progresso vai para a saída de erros.\n"
           "\n"
           "status de saída:\n"
           "  0  a operação fez todo o seu trabalho\n"
           "  4  a operação fez parte do seu trabalho: alguns registros entraram e outros foram\n"
           "     recusados, ou o trabalho foi gravado e um passo seguinte falhou\n"
           "  3  a operação não fez nada e parou em uma das suas paradas (importação rejeitada,\n"
           "     mensagem de aviso ou erro, pergunta respondida Não, empresa, retorno, pedido ou\n"
           "     romaneio desconhecido, arquivo ou pasta ausente, nada a fazer, registro em uso);\n"
           "     uma linha diz o motivo\n"
           "  1  um erro chegou ao formulário de erro (escrito como 'error: TEXTO' na saída de\n"
           "     erros)\n"
           "  2  a linha de comando está errada (também --from depois de --to, ou um arquivo de\n"
           "     configurações que não existe)\n";
}

// help COMMAND: its usage, what it does and its own options.
void commandUsage(std::ostream& out, const Command& command) {
    out << "uso: zenta-routing [opções] " << command.usage << '\n';
    if (!command.description.empty())
        out << '\n' << command.description << '\n';
    if (!command.options.empty()) {
        out << '\n';
        for (const auto& option : command.options)
            out << "  " << option << '\n';
    }
    out << "\nas opções do programa e os status de saída: zenta-routing --help\n";
}

// The option name serves only the error message. The length test comes on top of the parser's own
// check and insists on the full ten characters, so "1/2/2024", with eight, is refused whatever the
// parser makes of it.
DateTime parseDate(const std::string& option, const std::string& text) {
    auto date = DateTime::parseBrazilian(text);
    if (!date || text.size() != 10)
        throw UsageError(option + ": data inválida '" + text + "' (use DD/MM/AAAA)");
    return *date;
}

// std::stoi stops at the first character it cannot use, so the count of characters read is
// compared with the whole length: "12abc" gives 12 with 2 of 5 characters used and is refused.
// Text without digits and numbers too large for an int throw, and end in the same usage error as
// zero and negatives.
int parseCompany(const std::string& text) {
    try {
        std::size_t used = 0;
        const int company = std::stoi(text, &used);
        if (used == text.size() && company > 0)
            return company;
    } catch (const std::exception&) {
    }
    throw UsageError("--company: o código da empresa é um número positivo: '" + text + "'");
}

// Whether every line is blank, a comment, a [section] or a key = value pair.
bool isIniText(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        return false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The carriage return counts as blank here because the file is read in binary mode, so a
        // file with CRLF line ends passes like any other.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == ';' || line[first] == '#')
            continue;
        // A last character is sure to exist, since a first one was found. Both ends are trimmed,
        // so an indented "[section]" followed by spaces still counts as a section.
        const auto last = line.find_last_not_of(" \t\r");
        const bool section = line[first] == '[' && line[last] == ']';
        const auto eq = line.find('=');
        // An equals sign in first position means an empty key: "=5" is refused, while "key=" with
        // an empty value is accepted.
        if (!section && (eq == std::string::npos || eq == first))
            return false;
    }
    return true;
}

// A settings file the user names (with --settings or $ZENTA_SETTINGS) must be there and read
// as INI text; `source` says where it was named.
void checkSettingsFile(const std::filesystem::path& file, const std::string& source) {
    // The error_code overload returns false instead of throwing, so a path that cannot be examined
    // ends in the same usage error as one that is missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw UsageError(source + ": arquivo não encontrado: " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf()) || in.bad())
        throw UsageError(source + ": arquivo ilegível: " + file.string());
    if (!isIniText(text.str()))
        throw UsageError(source + ": não é um arquivo de configurações (INI): " + file.string());
}

// The settings file in use: the one named on the command line or in $ZENTA_SETTINGS (which
// must exist), else the first of the usual places.
std::filesystem::path settingsFileInUse(const Options& options) {
    // The command line wins over the environment. A --settings value that is empty counts as not
    // given and falls through to the next choice.
    if (!options.settingsFile.empty()) {
        checkSettingsFile(options.settingsFile, "--settings");
        return options.settingsFile;
    }
    // A variable that is set but empty is treated like one that is not set.
    if (const char* env = std::getenv("ZENTA_SETTINGS"); env && *env) {
        checkSettingsFile(env, "ZENTA_SETTINGS");
        return env;
    }
    // The default path goes back unchecked: only a file the user named is refused here for being
    // absent.
    return Settings::defaultFile();
}

// The program's own options, wherever they stand; the command's arguments (its own options
// included) stay in order.
Options parseOptions(std::vector<std::string>& args, bool& help, bool& version) {
    // Rewrites args in place, leaving the command name followed by its own arguments: "--json
    // export 12 --company 3" leaves "export 12". Help and version are only flagged, so that main
    // can decide once the whole line has been read.
    Options options;
    // Read before the loop so that a --db on the command line replaces it.
    if (const char* env = std::getenv("ZENTA_DB"))
        options.conninfo = env;
    std::vector<std::string> rest;
    bool commandSeen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A reference to the element, not to the position: value() moves i forward, yet option
        // still names the option itself in later tests and messages. The args vector must
        // therefore stay unchanged until the loop ends.
        const std::string& option = args[i];
        auto value = [&]() {
            // The next argument is taken as the value whatever it looks like, and moving i past it
            // keeps it from being read as an option or a command.
            if (i + 1 >= args.size())
                throw UsageError(option + " precisa de um valor");
            return args[++i];
        };
        if (option == "--help" || option == "-h") {
            help = true;
        } else if (option == "--version") {
            version = true;
        } else if (option == "--db") {
            options.conninfo = value();
        } else if (option == "--company") {
            options.company = parseCompany(value());
        } else if (option == "--from") {
            options.from = parseDate(option, value());
        } else if (option == "--to") {
            options.to = parseDate(option, value());
        } else if (option == "--yes") {
            // When --yes and --no are both given, the later one wins.
            options.answer = true;
        } else if (option == "--no") {
            options.answer = false;
        } else if (option == "--settings") {
            options.settingsFile = value();
        } else if (option == "--json") {
            // Unknown options are refused only before the command name. After it they go into rest
            // untouched, for the command to interpret, while the program's own options above are
            // still picked out there.
            options.json = true;
        } else if (!commandSeen && option.rfind("--", 0) == 0) {
            throw UsageError("opção desconhecida: " + option);
        } else {
            commandSeen = true;
            rest.push_back(option);
        }
    }
    // Checked after the loop so that the order of the two options does not matter. One of them
    // alone is not checked here, and the same day for both is accepted.
    if (options.from && options.to && *options.to < *options.from)
        throw UsageError("--from " + options.from->format("dd/mm/yyyy") + " é posterior a --to " +
                         options.to->format("dd/mm/yyyy"));
    args = std::move(rest);
    return options;
}

// A UserError is shown in its own words. Other errors go through userMessage, which works with the
// database, so that happens only while there is a connection; otherwise the raw text is used.
std::string userText(Database& db, const std::exception& error) {
    if (dynamic_cast<const UserError*>(&error) || !db.connected())
        return error.what();
    return userMessage(db, error.what());
}

// libpq's connection messages span lines: they are shown as written, without the last break.
// A database without the host's tables is said so, rather than left to PostgreSQL's words.
std::string connectionText(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    // Both the phrase and a quoted name beginning with zenta must be present, so other missing
    // objects keep their original message. The match relies on PostgreSQL's English wording; text
    // in another language passes through unchanged.
    if (text.find("does not exist") != std::string::npos &&
        (text.find("schema \"zenta") != std::string::npos ||
         text.find("relation \"zenta") != std::string::npos))
        text = "o banco de dados não tem as tabelas do host (esquema zenta): " + text +
               " (crie-as com psql -v ON_ERROR_STOP=1 -f hostdb/schema.sql)";
    return text;
}

// Why a command that did nothing stopped, when it did not say so itself: the box or log line
// it stopped at, or the platform it could not reach.
std::string stopReason(const Context& context, const TerminalUi& ui, const WatchedHttp& http,
                       const Settings& settings) {
    // The sources are tried from the most specific to the most general: the command's own reason,
    // a failed request, the text the interface stopped at, then a fixed sentence. The result is
    // therefore never replaced by a vaguer one when the command has already explained itself.
    if (!context.report.reason.empty())
        return context.report.reason;
    if (const auto& failure = http.lastFailure()) {
        // Tells which platform failed by comparing the start of the failed URL with the configured
        // address, stripped of credentials and cut to the length of the failure's address, so a
        // longer configured path does not prevent a match. An empty setting is excluded first,
        // because an empty prefix would match every URL.
        const std::string visilog = settings.value("visilog", "address");
        const bool isVisilog =
            !visilog.empty() &&
            failure->url.rfind(urlWithoutCredentials(visilog).substr(0, failure->address.size()),
                               0) == 0;
        return unreachableReason(*failure, isVisilog ? "[visilog] address das configurações"
                                                     : "integracao_api");
    }
    if (!ui.stopText().empty())
        return ui.stopText();
    return "a operação parou sem fazer nada";
}

// Set from the signal handler: a lock-free atomic store is all it does.
CancelFlag g_stopRequested;

// The handler receives nothing but the signal number, which is why the flag is a global. C linkage
// matches what sigaction expects of a handler.
extern "C" void onStopSignal(int) { g_stopRequested.request(); }

// SIGINT and SIGTERM ask the running operation to stop at its next safe point; a second one
// ends the process as usual, for an operation that does not reach one.
struct StopSignals {
    StopSignals() {
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND puts the default action back after the first delivery, which is what lets a
        // second signal of the same kind end the process. SA_RESTART lets interruptible system
        // calls resume, so the operation notices the request through the flag and not through a
        // failed call.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    // Puts back the actions saved by the constructor, so the handler is installed only while run
    // is active.
    ~StopSignals() {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    // A copy would restore the saved actions a second time, possibly while the original is still
    // in use.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

constexpr const char* kStoppedBySignal =
    "operação interrompida por sinal no próximo ponto seguro: execute novamente para fazer "
    "apenas o que falta";

// Runs one command from login to summary and returns the exit status. Settings are read before
// connecting, and a usage error raised there leaves this function for main to report. Later
// outcomes are turned into a status and a reason in the handlers below, then printed in one place
// at the end.
int run(Options options, const Command& command, const std::vector<std::string>& args) {
    const std::filesystem::path settingsFile = settingsFileInUse(options);
    const Settings settings = Settings::load(settingsFile);
    TerminalUi ui(std::cout, std::cerr, options.answer, options.json);
    // Installed before the login, so a request made while connecting is kept in the flag for the
    // code that follows.
    const StopSignals signals;
    ui.setCancelFlag(&g_stopRequested);
    HostConnection connection;
    // Login has its own handler because there is no context yet to hold a reason or a summary, and
    // because the text needs connectionText.
    try {
        connection = hostLogin({options.conninfo, options.company, 1}, settings);
    } catch (const std::exception& e) {
        std::cerr << "error: " << connectionText(e.what()) << '\n';
        return kExitError;
    }
    Database db;
    // The host keeps its connection: the adoption ends before the connection closes, on every
    // way out.
    struct Release {
        // This works through declaration order: locals are destroyed in reverse, so release goes
        // first, then db, then connection. Declaring it above either of them would break that.
        Database& adopted;
        ~Release() { adopted.release(); }
    } release{db};
    CurlHttpClient curl(HttpSettings::from(settings));
    // The services get this wrapper and not curl itself, because stopReason and the error handler
    // ask it for the last failed request.
    WatchedHttp http(curl);
    SystemClock clock(db);
    const Services services{db, http, settings, clock, ui};
    int status = kExitError;
    // Stays empty until the session is attached, and attaching can throw. The handlers must
    // therefore test it before writing a reason.
    std::optional<Context> context;
    try {
        // Attach exactly as the plug-in does when the desktop host calls DBSync.
        const int language = attachHostSession(db, connection.get());
        context.emplace(Context{
            options, settings, settingsFile, db, ui, std::cout, std::cerr, language, services, {}});
        status = command.run(*context, args);
        // A command may return normally although the interface ended at a stop; that counts as
        // stopped, not done.
        if (status == kExitDone && ui.endedAtStop())
            status = kExitStopped;
        // A reason the command gave survives this assignment, since stopReason returns it first.
        if (status == kExitStopped || status == kExitPartial)
            context->report.reason = stopReason(*context, ui, http, settings);
    } catch (const SilentCancel&) {
        // The exception's own text is not used; the reason is worked out from the interface and
        // the last request.
        status = kExitStopped;
        if (context)
            context->report.reason = stopReason(*context, ui, http, settings);
    } catch (const OperationCancelled&) {
        status = kExitStopped;
        if (context)
            context->report.reason = kStoppedBySignal;
    } catch (const UsageError& e) {
        // Ends the progress line first, so the message starts on a line of its own. The direct
        // return skips the summary.
        ui.finishProgressLine();
        std::cerr << "zenta-routing: " << e.what() << '\n';
        return kExitUsage;
    } catch (const Stopped& e) {
        // Here the exception's text is the reason. Without a context it is printed at once,
        // because the early return below would otherwise lose it.
        status = kExitStopped;
        if (context)
            context->report.reason = e.what();
        else
            std::cerr << "zenta-routing: " << e.what() << '\n';
    } catch (const std::exception& e) {
        status = kExitError;
        // The connection is still adopted at this point, as the release happens only when run
        // returns, so userText can still use the database.
        std::string text = escapeLine(userText(db, e));
        // When a request had failed, the reason from stopReason leads and the original error
        // follows in parentheses, so neither is lost.
        if (const auto& failure = http.lastFailure(); failure && context)
            text = stopReason(*context, ui, http, settings) + " (" + text + ")";
        ui.finishProgressLine();
        std::cerr << "error: " << text << '\n';
        if (context)
            context->report.reason = text;
    }
    ui.finishProgressLine();
    // Stopped on request: whatever the command made of it, it did not finish its work.
    if (g_stopRequested.requested() && status != kExitError && status != kExitUsage) {
        status = kExitStopped;
        if (context && context->report.reason.empty())
            context->report.reason = kStoppedBySignal;
    }
    if (!context)
        return status;
    // Errors were already written by their handler, so only stopped and partial runs print their
    // reason here.
    if ((status == kExitStopped || status == kExitPartial) && !context->report.reason.empty())
        std::cerr << "zenta-routing: " << context->report.reason << '\n';
    // Also reached after an error, so a command that does work reports its outcome in that case
    // too.
    if (command.doesWork)
        ui.summary(command.name, status, context->report);
    return status;
}

} // namespace

// Settles everything that needs no database first: options, help, version, the command's name and
// the connection string. Only then does it hand over to run, so a mistake in the command line is
// reported without connecting.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    bool help = false;
    bool version = false;
    try {
        options = parseOptions(args, help, version);
        // Turned into the same flag as --help, so "help export" and "export --help" both arrive
        // below with "export" as the first argument.
        if (!args.empty() && args.front() == "help") {
            help = true;
            args.erase(args.begin());
        }
        if (help) {
            // "help COMMAND" and "COMMAND --help" tell that command.
            const auto& table = commands();
            // The empty case is tested first because the search reads args[0]. An unknown name
            // also gives the end of the table, and so the general help with status 0.
            const auto named =
                args.empty() ? table.end()
                             : std::find_if(table.begin(), table.end(),
                                            [&](const Command& c) { return c.name == args[0]; });
            if (named != table.end())
                commandUsage(std::cout, *named);
            else
                usage(std::cout);
            return kExitDone;
        }
        // Tested after help, which wins when both are given, and before the check for a command,
        // which --version does not need.
        if (version) {
            std::cout << "zenta-routing " << ZENTA_VERSION << '\n';
            return kExitDone;
        }
        if (args.empty())
            throw UsageError("nenhum comando informado");
    } catch (const UsageError& e) {
        std::cerr << "zenta-routing: " << e.what() << '\n';
        std::cerr << "use 'zenta-routing --help' para ver as opções, os comandos e os status de "
                     "saída\n";
        return kExitUsage;
    }

    const std::string name = args.front();
    args.erase(args.begin());
    const auto& table = commands();
    const auto command =
        std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == name; });
    // A name in kKnownCommands but not in the table gets a message of its own; both cases return
    // the usage status.
    if (command == table.end()) {
        const bool known = std::find(std::begin(kKnownCommands), std::end(kKnownCommands), name) !=
                           std::end(kKnownCommands);
        std::cerr << "zenta-routing: " << name
                  << (known ? ": comando não disponível nesta versão\n"
                            : ": comando desconhecido\n");
        if (!known)
            std::cerr << "use 'zenta-routing --help' para ver a lista de comandos\n";
        return kExitUsage;
    }
    // Empty when neither --db nor $ZENTA_DB supplied a value. Tested after the lookup, so a wrong
    // command name is reported first.
    if (options.conninfo.empty()) {
        std::cerr << "zenta-routing: informe o banco de dados com --db ou $ZENTA_DB\n";
        return kExitUsage;
    }
    try {
        // The command's name has been removed, so args holds just its arguments. The handler below
        // catches usage errors from choosing the settings file; those thrown by the command are
        // dealt with inside run.
        return run(std::move(options), *command, args);
    } catch (const UsageError& e) {
        std::cerr << "zenta-routing: " << e.what() << '\n';
        return kExitUsage;
    }
}
