// zenta-routing: runs the console's operations from the command line, as a host of the
// plug-in's operation code.

#include "host/core/helpers.h"
#include "host/core/session.h"
#include "tools/common/host_login.h"
#include "tools/zenta-routing/cli.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <libpq-fe.h>
#include <sstream>

#ifndef ZENTA_VERSION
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

bool available(const std::string& name) {
    const auto& table = commands();
    return std::any_of(table.begin(), table.end(),
                       [&](const Command& c) { return c.name == name; });
}

void usage(std::ostream& out) {
    out << "usage: zenta-routing [--db CONNINFO] [--company N] [--from DD/MM/YYYY] "
           "[--to DD/MM/YYYY]\n"
           "                     [--yes|--no] [--settings FILE] [--json] COMMAND [ARGS]\n"
           "\n"
           "Runs the routing-integration console's operations without a window, on the host\n"
           "database's session, for the session's current company.\n"
           "\n"
           "options (before or after the command):\n"
           "  --db CONNINFO      libpq connection string of the host database\n"
           "                     (default: $ZENTA_DB)\n"
           "  --company N        the session's current company, a positive number (default:\n"
           "                     the host's current company)\n"
           "  --from DD/MM/YYYY  first day of the console's period (default: server date - 30)\n"
           "  --to DD/MM/YYYY    last day of the period (default: server date); not before\n"
           "                     --from\n"
           "  --yes, --no        the answer to every confirmation (default: ask on the\n"
           "                     terminal; No when there is none)\n"
           "  --settings FILE    the settings file (INI); default: $ZENTA_SETTINGS,\n"
           "                     ~/.config/zenta/routing.ini, /etc/zenta/routing.ini\n"
           "  --json             rows as JSON objects, one object per line; whole numbers stay\n"
           "                     whole, dates are ISO 8601 text, a stored file is its size in\n"
           "                     bytes (default: tab-separated text with a header line)\n"
           "  --help, help       this text\n"
           "  --version          the program's version\n"
           "\n"
           "commands:\n";
    for (const auto& command : commands())
        out << "  " << command.usage << '\n';
    bool first = true;
    for (const char* name : kKnownCommands) {
        if (available(name))
            continue;
        out << (first ? "not yet available in this version:\n  " : ", ") << name;
        first = false;
    }
    if (!first)
        out << '\n';
    out << "\n"
           "output: every message box is one line on standard output (information, warning,\n"
           "error, confirmation, then 'answer: Yes|No'); progress goes to standard error.\n"
           "\n"
           "exit status:\n"
           "  0  the operation did its work\n"
           "  1  an error reached the error form (printed as 'error: TEXT' on standard error)\n"
           "  2  the command line is wrong (also --from later than --to)\n"
           "  3  the operation stopped at one of its own stops: a rejected import, a warning or\n"
           "     error box that ended it, a declined confirmation, an unknown company, a missing\n"
           "     file or folder, nothing to do\n";
}

DateTime parseDate(const std::string& option, const std::string& text) {
    auto date = DateTime::parseBrazilian(text);
    if (!date || text.size() != 10)
        throw UsageError(option + ": data inválida '" + text + "' (use DD/MM/AAAA)");
    return *date;
}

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
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == ';' || line[first] == '#')
            continue;
        const auto last = line.find_last_not_of(" \t\r");
        const bool section = line[first] == '[' && line[last] == ']';
        const auto eq = line.find('=');
        if (!section && (eq == std::string::npos || eq == first))
            return false;
    }
    return true;
}

// A settings file the user names must be there and read as INI text.
void checkSettingsFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw UsageError("--settings: arquivo não encontrado: " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf()) || in.bad())
        throw UsageError("--settings: arquivo ilegível: " + file.string());
    if (!isIniText(text.str()))
        throw UsageError("--settings: não é um arquivo INI: " + file.string());
}

// The program's own options, wherever they stand; the command's arguments (its own options
// included) stay in order.
Options parseOptions(std::vector<std::string>& args, bool& help, bool& version) {
    Options options;
    if (const char* env = std::getenv("ZENTA_DB"))
        options.conninfo = env;
    std::vector<std::string> rest;
    bool commandSeen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        auto value = [&]() {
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
            options.answer = true;
        } else if (option == "--no") {
            options.answer = false;
        } else if (option == "--settings") {
            options.settingsFile = value();
        } else if (option == "--json") {
            options.json = true;
        } else if (!commandSeen && option.rfind("--", 0) == 0) {
            throw UsageError("opção desconhecida: " + option);
        } else {
            commandSeen = true;
            rest.push_back(option);
        }
    }
    if (options.from && options.to && *options.to < *options.from)
        throw UsageError("--from " + options.from->format("dd/mm/yyyy") + " é posterior a --to " +
                         options.to->format("dd/mm/yyyy"));
    args = std::move(rest);
    return options;
}

std::string userText(Database& db, const std::exception& error) {
    if (dynamic_cast<const UserError*>(&error) || !db.connected())
        return error.what();
    return userMessage(db, error.what());
}

// libpq's connection messages span lines: they are shown as written, without the last break.
std::string connectionText(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

int run(Options options, const Command& command, const std::vector<std::string>& args) {
    if (!options.settingsFile.empty())
        checkSettingsFile(options.settingsFile);
    const Settings settings = Settings::load(options.settingsFile.empty() ? Settings::defaultFile()
                                                                          : options.settingsFile);
    TerminalUi ui(std::cout, std::cerr, options.answer);
    HostConnection connection;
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
        Database& adopted;
        ~Release() { adopted.release(); }
    } release{db};
    try {
        // Attach exactly as the plug-in does when the desktop host calls DBSync.
        const int language = attachHostSession(db, connection.get());
        HostServices services(db, settings, ui);
        Context context{options,   settings,  db,       ui,
                        std::cout, std::cerr, language, services.services()};
        const int status = command.run(context, args);
        ui.finishProgressLine();
        return status == kExitDone && ui.endedAtStop() ? kExitStopped : status;
    } catch (const SilentCancel&) {
        ui.finishProgressLine();
        return kExitStopped;
    } catch (const UsageError& e) {
        ui.finishProgressLine();
        std::cerr << "zenta-routing: " << e.what() << '\n';
        return kExitUsage;
    } catch (const Stopped& e) {
        ui.finishProgressLine();
        std::cerr << "zenta-routing: " << e.what() << '\n';
        return kExitStopped;
    } catch (const std::exception& e) {
        ui.finishProgressLine();
        std::cerr << "error: " << escapeLine(userText(db, e)) << '\n';
        return kExitError;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    bool help = false;
    bool version = false;
    try {
        options = parseOptions(args, help, version);
        if (!args.empty() && args.front() == "help")
            help = true;
        if (help) {
            usage(std::cout);
            return kExitDone;
        }
        if (version) {
            std::cout << "zenta-routing " << ZENTA_VERSION << '\n';
            return kExitDone;
        }
        if (args.empty())
            throw UsageError("nenhum comando informado");
    } catch (const UsageError& e) {
        std::cerr << "zenta-routing: " << e.what() << '\n';
        std::cerr << "use 'zenta-routing --help' for the options, commands and exit statuses\n";
        return kExitUsage;
    }

    const std::string name = args.front();
    args.erase(args.begin());
    const auto& table = commands();
    const auto command =
        std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == name; });
    if (command == table.end()) {
        const bool known = std::find(std::begin(kKnownCommands), std::end(kKnownCommands), name) !=
                           std::end(kKnownCommands);
        std::cerr << "zenta-routing: " << name
                  << (known ? ": comando ainda não disponível nesta versão\n"
                            : ": comando desconhecido\n");
        if (!known)
            std::cerr << "use 'zenta-routing --help' for the list of commands\n";
        return kExitUsage;
    }
    if (options.conninfo.empty()) {
        std::cerr << "zenta-routing: informe o banco de dados com --db ou $ZENTA_DB\n";
        return kExitUsage;
    }
    try {
        return run(std::move(options), *command, args);
    } catch (const UsageError& e) {
        std::cerr << "zenta-routing: " << e.what() << '\n';
        return kExitUsage;
    }
}
