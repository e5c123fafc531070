/*
 * Runs the routing program with one argument string at a time and checks its exit status, standard
 * output and standard error, mostly word for word. Tests that need data hand runRouting a demo
 * host database; those on usage, help, version and connection errors pass arguments alone. The
 * status tells the outcomes apart: 0 for work done, 1 for an error, 2 for a wrong command line, 3
 * for an operation that did nothing. The texts and counts expected here depend on the program's
 * Portuguese wording and on the demo rows, so a change to either shows up in these tests.
 */
#include "tests/support/host_database.h"
#include "tests/support/routing_cli.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sys/resource.h>

namespace zenta {
namespace {

using RunResult = test::RoutingRun;
using test::runRouting;

TEST(ZentaRouting, InfoShowsTheAttachedSession) {
    test::HostDatabase host(test::HostDatabase::Content::Demo);
    const RunResult run = runRouting(host, "--company 5 --json info");
    ASSERT_EQ(run.status, 0) << run.out;
    // The fragment fixes the order of the fields and the spacing as well as the values, so
    // equivalent JSON written another way fails here.
    EXPECT_NE(run.out.find("\"database_user\":\"POSTGRES\",\"company\":5,"
                           "\"company_name\":\"DISTRIBUIDORA PONTE NOVA LTDA\","
                           "\"language\":\"Portuguese\","),
              std::string::npos)
        << run.out;
    // The session rows it wrote were taken by the attachment.
    EXPECT_EQ(host.db().scalar("select count(*) from zenta.zenta_session_dados"), Value(0));
}

// A wrong command line is told by status 2 before anything runs.
struct WrongLine {
    // Becomes the suffix of the generated test's name, so it must be unique in the suite and hold
    // no spaces or punctuation.
    const char* name;
    const char* arguments;
};

class WrongCommandLines : public ::testing::TestWithParam<WrongLine> {};

// A failed connection exits with 1, so status 2 with "--db x" shows that the line was refused
// before a connection was tried.
TEST_P(WrongCommandLines, ExitWithStatusTwo) {
    const RunResult run = runRouting(GetParam().arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
}

// Each row has one fault. 31/02/2024 has the right shape but names no real day, "3a" must not pass
// as 3, and /tmp and /bin/sh exist, so they fail for what they are and not for being absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongCommandLines,
    ::testing::Values(WrongLine{"NoCommand", ""}, WrongLine{"UnknownCommand", "--db x frobnicate"},
                      WrongLine{"ImpossibleDate", "--db x --from 31/02/2024 info"},
                      WrongLine{"FromAfterTo", "--db x --from 10/03/2024 --to 01/03/2024 info"},
                      WrongLine{"NegativeCompany", "--db x --company -5 info"},
                      WrongLine{"ZeroCompany", "--db x --company 0 info"},
                      WrongLine{"CompanyNotANumber", "--db x --company 3a info"},
                      WrongLine{"MissingSettingsFile",
                                "--db x --settings /nonexistent/routing.ini info"},
                      WrongLine{"SettingsFileIsAFolder", "--db x --settings /tmp info"},
                      WrongLine{"SettingsFileIsNotIni", "--db x --settings /bin/sh info"},
                      WrongLine{"UnknownOptionBeforeTheCommand", "--db x --verbose info"},
                      WrongLine{"OptionWithoutValue", "--db x info --company"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ZentaRouting, ConnectionErrorKeepsItsLineBreaks) {
    const RunResult run = runRouting("--db 'host=/nonexistent dbname=x' info");
    EXPECT_EQ(run.status, 1);
    // With a start position of 0, rfind can match only at the beginning, so this is a "starts
    // with" check.
    EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
    // The searched text is two characters, a backslash and an n: a line break that was escaped
    // instead of printed.
    EXPECT_EQ(run.err.find("\\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
}

TEST(ZentaRouting, HelpExplainsOptionsCommandsAndStatuses) {
    for (const char* arguments : {"--help", "help"}) {
        const RunResult run = runRouting(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out.rfind("uso: zenta-routing [--db CONNINFO]", 0), 0u) << run.out;
        // Texts that begin with a line break also fix where a line starts and how far it is
        // indented.
        for (const char* text :
             {"\n  export --orders N,N,...\n      marca os pedidos em \"Pendentes\"", "$ZENTA_DB",
              "cada linha da saída é um objeto JSON", "servidor - 30 dias", "--settings ARQUIVO",
              "--version", "\nstatus de saída:\n", "\n  0  a operação fez todo o seu trabalho\n",
              "\n  4  a operação fez parte do seu trabalho", "\n  1  um erro chegou ao formulário",
              "\n  2  a linha de comando está errada", "\n  3  a operação não fez nada",
              "\n  list pending|inconsistent|sent|routed|products|vehicles|customers\n"})
            EXPECT_NE(run.out.find(text), std::string::npos) << text;
        // Every command has its line.
        for (const char* command :
             {"info", "list", "export", "reexport", "tax-check", "import-return", "return-details",
              "cross-docking", "return-file", "undo-return", "initial-load", "trip", "export-grid"})
            EXPECT_NE(run.out.find(std::string("\n  ") + command), std::string::npos) << command;
    }
}

// "help COMMAND" and "COMMAND --help" tell that command, its options included.
TEST(ZentaRouting, HelpOfOneCommand) {
    const RunResult help = runRouting("help import-return");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("uso: zenta-routing [opções] import-return [--check] [ARQUIVO]\n", 0),
              0u)
        << help.out;
    EXPECT_NE(help.out.find("\n  --check  verifica cada pedido como a importação e desfaz tudo"),
              std::string::npos)
        << help.out;
    EXPECT_EQ(runRouting("import-return --help").out, help.out);
    // An unknown name gets the whole text.
    EXPECT_EQ(runRouting("help nada").out.rfind("uso: zenta-routing [--db CONNINFO]", 0), 0u);
}

TEST(ZentaRouting, VersionOfTheProject) {
    const RunResult run = runRouting("--version");
    EXPECT_EQ(run.status, 0);
    // The macro must expand to a string literal, since the compiler joins it to its neighbours.
    EXPECT_EQ(run.out, "zenta-routing " ZENTA_VERSION "\n");
}

// GoogleTest builds a new fixture for each test, so files and rows changed by one test do not
// reach the next.
class CommandLineOutcomes : public ::testing::Test {
protected:
    RunResult routing(const std::string& arguments) { return runRouting(m_host, arguments); }
    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    test::TempDir m_dir;
};

TEST_F(CommandLineOutcomes, OptionsMayFollowTheCommand) {
    const RunResult before = routing("--company 3 --json list pending");
    const RunResult after = routing("list pending --json --company 3");
    // Checked before the texts are compared, because two failed runs could also print the same
    // output.
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
}

TEST_F(CommandLineOutcomes, JsonKeepsWholeNumbersDatesAndFileSizes) {
    const RunResult pending = routing("--company 3 --json list pending");
    ASSERT_EQ(pending.status, 0) << pending.err;
    // The output holds one JSON object per line, so the text before the first line break is a
    // whole row.
    const std::string first = pending.out.substr(0, pending.out.find('\n'));
    // The comma ends the number: neither 30010 nor 3001.0 would match.
    EXPECT_NE(first.find("\"SEQUENCIAL_PEDIDO\":3001,"), std::string::npos) << first;
    EXPECT_EQ(first.find("3001.0"), std::string::npos) << first;
    const auto row = nlohmann::json::parse(first);
    EXPECT_TRUE(row["SEQUENCIAL_PEDIDO"].is_number_integer());
    EXPECT_TRUE(std::regex_match(row["DATA_EMISSAO"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})")))
        << row["DATA_EMISSAO"];
    // A weight with decimals keeps them.
    EXPECT_TRUE(row["TOTAL_PESO"].is_number());

    const RunResult routed = routing("--company 3 --json list routed");
    ASSERT_EQ(routed.status, 0) << routed.err;
    const auto stored = nlohmann::json::parse(routed.out.substr(0, routed.out.find('\n')));
    // JSON gives the file's size as the bare number 27, while the tab output below writes "27
    // bytes".
    EXPECT_EQ(stored["ARQUIVO"], 27);
    // Tab output is unchanged.
    EXPECT_NE(routing("--company 3 list routed").out.find("\t27 bytes\t"), std::string::npos);
}

TEST_F(CommandLineOutcomes, StopsOfTheOperationsExitWithThree) {
    const std::string folder = m_dir.path().string();
    struct Stop {
        std::string arguments;
        std::string err;
    };
    // Messages are compared whole. For export-grid, --out names a file and the message names its
    // folder: ".../falta/lista.xlsx" is reported as ".../falta".
    const std::vector<Stop> stops = {
        {"--company 99 list pending",
         "zenta-routing: empresa 99 não encontrada ou sem permissão para o usuário\n"},
        {"--company 3 --yes import-return " + folder + "/nada.txt",
         "zenta-routing: arquivo não encontrado: " + folder + "/nada.txt\n"},
        {"--company 3 return-file 4 --out " + folder,
         "zenta-routing: o retorno 4 não tem arquivo gravado\n"},
        {"--company 3 return-file 3 --out " + folder + "/falta",
         "zenta-routing: --out: a pasta não existe: " + folder + "/falta\n"},
        {"--company 3 export-grid pending --out " + folder + "/falta/lista.xlsx",
         "zenta-routing: --out: a pasta não existe: " + folder + "/falta\n"},
    };
    for (const Stop& stop : stops) {
        const RunResult run = routing(stop.arguments);
        EXPECT_EQ(run.status, 3) << stop.arguments;
        EXPECT_EQ(run.err, stop.err) << stop.arguments;
    }
}

TEST_F(CommandLineOutcomes, ExportGridAsksBeforeReplacingAFile) {
    const auto file = m_dir / "lista.xlsx";
    {
        // The inner block closes the stream, so the text is on disk before the program looks at
        // the file.
        std::ofstream out(file);
        out << "antigo";
    }
    const std::string arguments = "--company 3 export-grid pending --out '" + file.string() + "'";
    const RunResult declined = routing("--no " + arguments);
    EXPECT_EQ(declined.status, 3);
    EXPECT_EQ(declined.out, "confirmation: Arquivo já existe. Deseja substituí-lo?\nanswer: No\n"
                            "summary: nada foi feito: a pergunta \"Arquivo já existe. Deseja "
                            "substituí-lo?\" foi respondida Não\n");
    EXPECT_EQ(test::readFile(file), "antigo");

    // Relies on the declined run having left the file in place; without it there would be no
    // question to answer.
    const RunResult replaced = routing("--yes " + arguments);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // The 7 is the number of pending orders company 3 has in the demo data.
    EXPECT_EQ(replaced.out, "confirmation: Arquivo já existe. Deseja substituí-lo?\nanswer: Yes\n"
                            "information: Exportação do grid concluída.\n"
                            "summary: 7 pedido(s) na planilha " +
                                file.string() + "\n");
    EXPECT_EQ(replaced.err, "");
    EXPECT_NE(test::readFile(file), "antigo");
}

// Write failures of the grid export end at the error form with the file and the reason in
// the product's words, and no line of the workbook library reaches the terminal.
TEST_F(CommandLineOutcomes, ExportGridWriteFailuresSayWhatFailed) {
    const auto folderInPlace = m_dir / "lista.xlsx";
    std::filesystem::create_directory(folderInPlace);
    // The name has 305 characters, above the 255 bytes that common Linux file systems allow for
    // one name.
    const auto tooLong = m_dir / (std::string(300, 'a') + ".xlsx");
    const std::string prefix = "error: Não foi possível gravar a planilha ";
    const RunResult folder =
        routing("--yes --company 3 export-grid pending --out '" + folderInPlace.string() + "'");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, prefix + folderInPlace.string() + ": o nome é de uma pasta\n");
    const RunResult name =
        routing("--company 3 export-grid pending --out '" + tooLong.string() + "'");
    EXPECT_EQ(name.status, 1);
    EXPECT_EQ(name.err, prefix + tooLong.string() + ": o nome do arquivo é longo demais\n");

    // Files of the run limited to 1 KiB: the library itself fails while it builds the workbook.
    const auto limited = m_dir / "limitada.xlsx";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards.
    small.rlim_cur = 1024;
    // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the write
    // fail with an error the program can report. Ignored signals and limits both pass on to child
    // processes.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const RunResult big =
        routing("--company 3 export-grid pending --out '" + limited.string() + "'");
    // Restored before the checks, because the limit holds for the whole test process and would
    // also cut off files written later. The limit goes first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(big.status, 1);
    const std::string reason = ": o arquivo passa do tamanho permitido (";
    // The match stops at the opening parenthesis, leaving the size printed after it unchecked.
    EXPECT_EQ(big.err.rfind(prefix + limited.string() + reason, 0), 0u) << big.err;
    EXPECT_EQ(big.err.find("[ERROR]"), std::string::npos) << big.err;
    // A failed export must leave no partial workbook behind.
    EXPECT_FALSE(std::filesystem::exists(limited));
}

} // namespace
} // namespace zenta
