// zenta-routing: runs the console's operations from the command line, as a host of the
// plug-in's operation code.

#include "host/core/helpers.h"
#include "host/core/session.h"
#include "tools/common/host_login.h"
#include "tools/zenta-routing/cli.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <libpq-fe.h>

namespace {

using namespace zenta;
using namespace zenta::cli;

// Commands of the console; each becomes available when its operation lands.
const char* const kKnownCommands[] = {
    "info", "list", "export", "reexport", "tax-check", "import-return", "return-details",
    "cross-docking", "return-file", "undo-return", "initial-load", "trip", "export-grid",
};

void usage(std::ostream& out) {
    out << "usage: zenta-routing [--db CONNINFO] [--company N] [--from DD/MM/YYYY] "
           "[--to DD/MM/YYYY]\n"
           "                     [--yes|--no] [--settings FILE] [--json] COMMAND [ARGS]\n"
           "commands:\n";
    for (const auto& command : commands())
        out << "  " << command.usage << '\n';
}

DateTime parseDate(const std::string& option, const std::string& text) {
    auto date = DateTime::parseBrazilian(text);
    if (!date || text.size() != 10)
        throw UsageError(option + ": data inválida '" + text + "' (use DD/MM/AAAA)");
    return *date;
}

Options parseOptions(std::vector<std::string>& args) {
    Options options;
    if (const char* env = std::getenv("ZENTA_DB"))
        options.conninfo = env;
    while (!args.empty() && args.front().rfind("--", 0) == 0) {
        const std::string option = args.front();
        args.erase(args.begin());
        auto value = [&]() {
            if (args.empty())
                throw UsageError(option + " precisa de um valor");
            std::string v = args.front();
            args.erase(args.begin());
            return v;
        };
        if (option == "--db") {
            options.conninfo = value();
        } else if (option == "--company") {
            const std::string v = value();
            try {
                std::size_t used = 0;
                options.company = std::stoi(v, &used);
                if (used != v.size())
                    throw std::invalid_argument(v);
            } catch (const std::exception&) {
                throw UsageError("--company: não é um número: '" + v + "'");
            }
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
        } else {
            throw UsageError("opção desconhecida: " + option);
        }
    }
    return options;
}

std::string userText(Database& db, const std::exception& error) {
    if (dynamic_cast<const UserError*>(&error) || !db.connected())
        return error.what();
    return userMessage(db, error.what());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
        usage(std::cout);
        return 0;
    }
    Options options;
    try {
        options = parseOptions(args);
        if (args.empty())
            throw UsageError("nenhum comando informado");
    } catch (const UsageError& e) {
        std::cerr << "zenta-routing: " << e.what() << '\n';
        usage(std::cerr);
        return 2;
    }

    const std::string name = args.front();
    args.erase(args.begin());
    const auto& table = commands();
    const auto command = std::find_if(table.begin(), table.end(),
                                      [&](const Command& c) { return c.name == name; });
    if (command == table.end()) {
        const bool known = std::find(std::begin(kKnownCommands), std::end(kKnownCommands), name) !=
                           std::end(kKnownCommands);
        std::cerr << "zenta-routing: " << name
                  << (known ? ": comando ainda não disponível nesta versão\n"
                            : ": comando desconhecido\n");
        if (!known)
            usage(std::cerr);
        return 2;
    }
    if (options.conninfo.empty()) {
        std::cerr << "zenta-routing: informe o banco de dados com --db ou $ZENTA_DB\n";
        return 2;
    }

    const Settings settings = Settings::load(
        options.settingsFile.empty() ? Settings::defaultFile() : options.settingsFile);
    Database db;
    TerminalUi ui(std::cout, std::cerr, options.answer);
    try {
        HostConnection connection = hostLogin({options.conninfo, options.company, 1}, settings);
        // Attach exactly as the plug-in does when the desktop host calls DBSync.
        const int language = attachHostSession(db, connection.get());
        HostServices services(db, settings, ui);
        Context context{options,   settings,  db,       ui,
                        std::cout, std::cerr, language, services.services()};
        const int status = command->run(context, args);
        db.release();
        return status;
    } catch (const SilentCancel&) {
        return 0;
    } catch (const UsageError& e) {
        std::cerr << "zenta-routing: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "error: " << escapeLine(userText(db, e)) << '\n';
        return 1;
    }
}
