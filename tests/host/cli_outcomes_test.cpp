// zenta-routing as a cron job reads it: with --json every line of standard output is one JSON
// object (a row, a message, an answer, a log line or the closing summary), and the exit status
// with its one-line reason tells a done run (0) from a partly done one (4), one that did
// nothing (3), an error (1) and a wrong command line (2).

#include "host/core/helpers.h"
#include "host/core/text.h"
#include "tests/returns/visilog_stand_in.h"
#include "tests/support/fake_manager.h"
#include "tests/support/host_database.h"
#include "tests/support/routing_cli.h"
#include "tests/support/table_cases.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zenta {
namespace {

using nlohmann::json;

// Runs routing commands against a demo database and judges the exit status and the two output
// streams. The fixture prepares the database, the fake platforms and a settings file, then fills
// the placeholders of a command just before running it. One table reads standard output line by
// line as JSON, and the other compares the last line of standard error with the expected reason.
// In both, a row's setup has to run first, because the command depends on what it leaves in the
// database. Two single tests cover settings named in the environment and a database without the
// host's tables.
const std::string kReturns = ZENTA_SOURCE_DIR "/hostdb/demo/returns/";

// The demo database with its stand-ins: the fiscal manager, the monitoring platforms and the
// Visilog route service at the fake platforms, and the companies' export folders in a folder
// of the test's own.
class DemoWithStandIns : public ::testing::Test {
protected:
    // The members are ready before this body runs, so the fake platforms' address is already known
    // when it goes into the database and the settings file.
    DemoWithStandIns() {
        test::useFakeManager(m_fake, m_host);
        // Only the address part is replaced, so each platform keeps its own path after it, such as
        // /pathfind.
        m_host.run("UPDATE zenta_mat.integracao_api SET url = replace(url, "
                   "'http://127.0.0.1:18090', '" +
                   m_fake.baseUrl() + "')");
        // Each company gets a subfolder named by its code: company 3 exports to the test's folder
        // plus /3. A company with no export folder stays without one.
        m_host.run("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = '" +
                   m_dir.path().string() +
                   "/' || codigo_empresa WHERE caminho_gravacao_arquivo_exp IS NOT NULL");
        // The unnamed stream closes at the end of this statement, so the settings are fully on
        // disk before a command reads them.
        std::ofstream(m_dir / "routing.ini") << test::visilogSettings(m_fake);
        // These names must match the paths written above, since an export to a folder that does
        // not exist is stopped with a reason of its own.
        for (const char* company : {"1", "2", "3", "5"})
            std::filesystem::create_directories(m_dir / company);
    }

    // Every argument of `arguments` of the form @NAME@ is replaced: @DIR@ the test's folder,
    // @RETURN@ the newest route return, @DEMO_RETURN@ company 5's stored demo return,
    // @MANIFEST@ the manifest of order 5008.
    std::string expand(std::string arguments) {
        // Called only for a placeholder that is present, so a command without one needs no such
        // row in the database. The id is read as a double and turned back into text.
        const auto scalar = [&](const char* sql) {
            return formatNumber(m_host.db().scalar(sql).toDouble());
        };
        arguments = ReplaceAll(arguments, "@DIR@", m_dir.path().string());
        // Looked up at the moment of expansion, so it finds the return that a setup, or the judged
        // command itself, has just stored. @DEMO_RETURN@ is not caught here, because an underscore
        // and not an @ stands before its RETURN.
        if (arguments.find("@RETURN@") != std::string::npos)
            arguments = ReplaceAll(arguments, "@RETURN@",
                                   scalar("SELECT max(id_retorno_roteirizador) "
                                          "FROM zenta_ven.retorno_roteirizador"));
        if (arguments.find("@DEMO_RETURN@") != std::string::npos)
            arguments = ReplaceAll(arguments, "@DEMO_RETURN@",
                                   scalar("SELECT id_retorno_roteirizador FROM "
                                          "zenta_ven.retorno_roteirizador WHERE nome_arquivo = "
                                          "'RETORNO_ROADNET_DEMO.txt'"));
        if (arguments.find("@MANIFEST@") != std::string::npos)
            arguments = ReplaceAll(arguments, "@MANIFEST@",
                                   scalar("SELECT sequencial_romaneio FROM zenta_ven.pedido "
                                          "WHERE sequencial_pedido = 5008"));
        return arguments;
    }

    // Puts the settings file ahead of the row's own options, quoted so that its path stays one
    // argument. Placeholders are expanded here, after any setup has run.
    test::RoutingRun routing(const std::string& arguments) {
        return test::runRouting(m_host, "--settings '" + (m_dir / "routing.ini").string() + "' " +
                                            expand(arguments));
    }

    // Every test gets a new fixture, so imports and edits made by one row do not reach the next.
    // Several rows import the same file and rely on this, because a second import of it is
    // rejected.
    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    fake::FakePlatforms m_fake;
    test::TempDir m_dir;
};

// What one line of --json output may be.
std::string lineShape(const json& line) {
    // An empty object is refused here because it would otherwise fall through to the end and count
    // as a row.
    if (!line.is_object() || line.empty())
        return "not an object";
    // Judges a line made of a kind and its text, with no other key: {"log":"red","text":"x"} gives
    // "log", and a third key makes it malformed. The answer begins with the key, so a failed check
    // shows which sort of line was wrong.
    const auto kinds = [&](const char* key, std::initializer_list<const char*> allowed) {
        // Presence is tested before the value is read, because reading a missing key of a const
        // json object is undefined.
        if (!line.contains("text") || !line["text"].is_string() || line.size() != 2)
            return std::string(key) + " without its text";
        for (const char* kind : allowed)
            if (line[key] == kind)
                return std::string(key);
        return std::string(key) + " of an unknown kind";
    };
    // The first marker key found decides the rules, so a data row with a column called message,
    // log, answer or summary would be judged as that sort of line.
    if (line.contains("message"))
        return kinds("message", {"information", "warning", "error", "confirmation"});
    if (line.contains("log"))
        return kinds("log", {"black", "red", "green", "highlight"});
    if (line.contains("answer"))
        return line.size() == 1 && (line["answer"] == "yes" || line["answer"] == "no")
                   ? "answer"
                   : "answer that is neither yes nor no";
    // Only the outer form is checked here: one key holding an object. The test itself looks at the
    // status, command and reason inside.
    if (line.contains("summary"))
        return line.size() == 1 && line["summary"].is_object() ? "summary" : "malformed summary";
    // Whatever carries no marker key is data; its columns are not checked.
    return "row";
}

// One command and the outcome it must have. The test puts --json --yes in front of the command, so
// a row that declines adds its own --no after them, as "export declined" does to end with 3.
struct JsonRun {
    const char* name;
    const char* setup; // run first, its outcome not judged ("" for none)
    const char* command;
    // Expected twice: as the exit status and as the status inside the summary, when there is one.
    int status;
    const char* summary; // the command named by its summary; null when it prints none
};

// The first base brings the prepared database and the second only the row, since the fixture
// already derives from a gtest test class.
class EveryCommandInJson : public DemoWithStandIns,
                           public ::testing::WithParamInterface<JsonRun> {};

TEST_P(EveryCommandInJson, EachLineIsOneObjectAndTheSummaryClosesIt) {
    const JsonRun& row = GetParam();
    // The setup is a full command run without --json. Its result is dropped, but the judged
    // command depends on its effect: "import-return rejected" ends with 3 because the same file
    // was already imported.
    if (*row.setup)
        routing(std::string("--yes ") + row.setup);
    const test::RoutingRun run = routing(std::string("--json --yes ") + row.command);
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    std::vector<json> lines;
    std::size_t start = 0;
    // Takes the text up to each newline and moves start past it. For "{}\n{}\n" the ends are 2 and
    // 5, and start finishes at 6, the size of the output. A last line without its newline is not
    // read here and leaves start short of the size.
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string text = run.out.substr(start, end - start);
        // The last argument turns parser exceptions off, so bad text comes back as a discarded
        // value and the assertion below can show it. A blank line counts as bad text too.
        const json line = json::parse(text, nullptr, false);
        ASSERT_FALSE(line.is_discarded()) << "not JSON: " << text;
        const std::string shape = lineShape(line);
        // A wrong shape is reported and the loop goes on, so one run shows every malformed line.
        EXPECT_TRUE(shape == "row" || shape == "message" || shape == "log" || shape == "answer" ||
                    shape == "summary")
            << shape << ": " << text;
        lines.push_back(line);
    }
    EXPECT_EQ(start, run.out.size()) << "standard output ends within a line";
    // Commands that close with no summary must not print one on any line; there is nothing more to
    // check for them.
    if (row.summary == nullptr) {
        for (const json& line : lines)
            EXPECT_FALSE(line.contains("summary")) << line.dump();
        return;
    }
    // Stops the test on empty output, because back() of an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // Only the last line is looked at, so a summary followed by further output fails. The line is
    // not const here, so a missing key is added as null and the object check below fails cleanly.
    const json& summary = lines.back()["summary"];
    ASSERT_TRUE(summary.is_object()) << lines.back().dump();
    // The summary must repeat the exit status, so a script may trust either one.
    EXPECT_EQ(summary["status"], row.status) << summary.dump();
    EXPECT_EQ(summary["command"], row.summary) << summary.dump();
    // A run that did not do all its work says why.
    if (row.status != 0) {
        EXPECT_TRUE(summary.contains("reason")) << summary.dump();
    }
}

// The rows with a null summary are info, the lists and return-details. The pairs show where
// statuses part: orders 3001 and 3002 both go out and give 0, while 3001 with the blocked 3006
// gives 4. Rows with @RETURN@ import a file in their setup, so that the newest return is the one
// they act on.
INSTANTIATE_TEST_SUITE_P(
    Commands, EveryCommandInJson,
    ::testing::Values(
        JsonRun{"info", "", "--company 3 info", 0, nullptr},
        JsonRun{"list pending", "", "--company 3 list pending", 0, nullptr},
        JsonRun{"list pendentes", "", "--company 3 list pendentes", 0, nullptr},
        JsonRun{"list inconsistent", "", "--company 3 list inconsistentes", 0, nullptr},
        JsonRun{"list sent", "", "--company 3 list enviados", 0, nullptr},
        JsonRun{"list routed", "", "--company 3 list roteirizados", 0, nullptr},
        JsonRun{"list products", "", "--company 3 list produtos", 0, nullptr},
        JsonRun{"list vehicles", "", "--company 3 list veiculos", 0, nullptr},
        JsonRun{"list customers", "", "--company 3 list clientes", 0, nullptr},
        JsonRun{"export PathFind", "", "--company 3 export --orders 3001,3002", 0, "export"},
        JsonRun{"export with a blocked order", "", "--company 3 export --orders 3001,3006", 4,
                "export"},
        JsonRun{"export Roadnet", "", "--company 5 export --orders 5001", 0, "export"},
        JsonRun{"export generic", "", "--company 1 export --orders 1001", 0, "export"},
        JsonRun{"export Visilog", "", "--company 2 export --orders 2001", 0, "export"},
        JsonRun{"export declined", "", "--no --company 3 export --orders 3001", 3, "export"},
        JsonRun{"reexport", "", "--company 3 reexport --orders 3008", 0, "reexport"},
        JsonRun{"tax-check", "", "--company 1 tax-check --orders 1001,1002", 0, "tax-check"},
        JsonRun{"import-return PathFind", "",
                "--company 3 import-return " ZENTA_SOURCE_DIR
                "/hostdb/demo/returns/pathfind_empresa3.txt",
                0, "import-return"},
        JsonRun{"import-return rejected",
                "--company 3 import-return " ZENTA_SOURCE_DIR
                "/hostdb/demo/returns/pathfind_empresa3.txt",
                "--company 3 import-return " ZENTA_SOURCE_DIR
                "/hostdb/demo/returns/pathfind_empresa3.txt",
                3, "import-return"},
        JsonRun{"import-return check", "",
                "--company 5 import-return --check " ZENTA_SOURCE_DIR
                "/hostdb/demo/returns/roadnet_empresa5.txt",
                0, "import-return"},
        JsonRun{"import-return Visilog", "",
                "--company 2 --from 01/03/2024 --to 31/03/2024 import-return", 0, "import-return"},
        JsonRun{"return-details", "", "--company 5 return-details @DEMO_RETURN@", 0, nullptr},
        JsonRun{"cross-docking", "", "--company 5 cross-docking @MANIFEST@ on", 0, "cross-docking"},
        JsonRun{"return-file",
                "--company 3 import-return " ZENTA_SOURCE_DIR
                "/hostdb/demo/returns/pathfind_empresa3.txt",
                "--company 3 return-file @RETURN@ --out @DIR@", 0, "return-file"},
        JsonRun{"undo-return",
                "--company 3 import-return " ZENTA_SOURCE_DIR
                "/hostdb/demo/returns/pathfind_empresa3.txt",
                "--company 3 undo-return @RETURN@", 0, "undo-return"},
        JsonRun{"initial-load products", "", "--company 3 initial-load products --groups 1:2", 0,
                "initial-load"},
        JsonRun{"initial-load vehicles", "", "--company 3 initial-load vehicles --vehicles 15", 0,
                "initial-load"},
        JsonRun{"trip envia", "", "--company 3 trip 9301 envia", 0, "trip"},
        JsonRun{"trip refused", "", "--company 3 trip 9301 resolve", 3, "trip"},
        JsonRun{"export-grid", "", "--company 3 export-grid sent --out @DIR@/enviados.xlsx", 0,
                "export-grid"}),
    test::RowName());

// Each situation a script meets: its status and the one line that says why, on standard error.
struct Situation {
    const char* name;
    const char* setup; // a statement run on the database first ("" for none)
    // Run with --yes but without --json, so that the reason is read from standard error as plain
    // text.
    const char* command;
    int status;
    const char* reason; // the line after "zenta-routing: " (@DIR@ expanded)
};

class SituationsTellWhy : public DemoWithStandIns,
                          public ::testing::WithParamInterface<Situation> {};

TEST_P(SituationsTellWhy, StatusAndReason) {
    const Situation& row = GetParam();
    // Here the setup is SQL sent straight to the database, unlike the JSON table, where it is a
    // command.
    if (*row.setup)
        m_host.run(row.setup);
    const test::RoutingRun run = routing(std::string("--yes ") + row.command);
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    // The reason is the last line of standard error (a reason ending in ": " leaves the
    // database's own words after it).
    const std::string reason = "zenta-routing: " + expand(row.reason);
    // Both assertions guard the lines below: back() needs at least one character, and the search
    // for the last line counts on a final newline.
    ASSERT_FALSE(run.err.empty());
    ASSERT_EQ(run.err.back(), '\n');
    // Starts one character before the final newline, so that the newline found is the one ending
    // the line before. For "a\nb\n" it is at 1 and the last line is "b\n"; with a single line
    // nothing is found and the text is taken from 0.
    const auto lastStart = run.err.rfind('\n', run.err.size() - 2);
    const std::string last = run.err.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
    // A reason ending in a colon and a space is only the fixed beginning, so the words that follow
    // it are left unjudged.
    if (reason.size() >= 2 && reason.substr(reason.size() - 2) == ": ") {
        // Searching backwards from position 0 can match only there, which makes this a test of the
        // beginning.
        EXPECT_EQ(last.rfind(reason, 0), 0u) << run.err;
    } else {
        // Compares the whole line with its newline, so extra words before or after the reason fail
        // the row.
        EXPECT_EQ(last, reason + "\n") << run.err;
    }
}

// A status of 4 needs work that was partly done. In "tax check in part" the setup changes one
// customer's number, so order 1001 is answered and 1002 is not. In the import row a trigger
// refuses the later update of the file column, so the return exists but its file is not kept; its
// number is looked up after the run. The doubled backslash in that reason stands for a backslash
// and an n: the message's line break is printed as those two characters, which keeps the reason on
// one line.
INSTANTIATE_TEST_SUITE_P(
    Stops, SituationsTellWhy,
    ::testing::Values(
        Situation{"order already sent", "", "--company 3 export --orders 3008", 3,
                  "o pedido 3008 já foi enviado: está na lista \"Enviados\" (use reexport para "
                  "enviá-lo de novo)"},
        Situation{"unknown order", "", "--company 3 export --orders 99999", 3,
                  "o pedido 99999 não existe na empresa 3"},
        Situation{"order outside the period", "",
                  "--company 3 --from 01/01/2020 --to 02/01/2020 tax-check --orders 3006", 3,
                  "o pedido 3006 não está na lista \"Pendentes\" da empresa 3 no período "
                  "01/01/2020 a 02/01/2020 (veja a lista com list; outro período com --from e "
                  "--to)"},
        Situation{"unknown company", "", "--company 99 export --orders 1", 3,
                  "empresa 99 não encontrada ou sem permissão para o usuário"},
        Situation{"unknown return", "", "--company 3 return-details 999", 3,
                  "retorno 999 não encontrado na empresa 3 (veja list routed)"},
        Situation{"unknown return to undo", "",
                  "--company 3 --from 01/01/2020 --to 31/01/2020 undo-return 999", 3,
                  "retorno 999 não está na lista \"Roteirizados\" da empresa 3 no período "
                  "01/01/2020 a 31/01/2020 (veja list routed; outro período com --from e --to)"},
        Situation{"unknown manifest", "", "--company 3 trip 99999 envia", 3,
                  "romaneio 99999 não encontrado na empresa 3"},
        Situation{"layout without returns", "",
                  "--company 1 import-return " ZENTA_SOURCE_DIR
                  "/hostdb/demo/returns/pathfind_empresa3.txt",
                  3,
                  "a empresa 1 usa o layout genérico, que não tem retorno de rotas: nada a "
                  "importar"},
        Situation{"return without its file", "", "--company 3 import-return", 3,
                  "a empresa 3 importa o retorno PathFind de um arquivo: use import-return "
                  "ARQUIVO"},
        Situation{"return file for a route service", "",
                  "--company 2 import-return " ZENTA_SOURCE_DIR
                  "/hostdb/demo/returns/pathfind_empresa3.txt",
                  2,
                  "a empresa 2 recebe as rotas do serviço Visilog, não de um arquivo: use "
                  "import-return sem ARQUIVO"},
        Situation{"file of another layout", "",
                  "--company 3 import-return " ZENTA_SOURCE_DIR
                  "/hostdb/demo/returns/roadnet_empresa5.txt",
                  3,
                  "o arquivo não parece um retorno PathFind: a linha 1 não começa com HEADER "
                  "(" ZENTA_SOURCE_DIR "/hostdb/demo/returns/roadnet_empresa5.txt)"},
        Situation{"company without sales parameters",
                  "DELETE FROM zenta_ven.parametros WHERE codigo_empresa = 3",
                  "--company 3 import-return " ZENTA_SOURCE_DIR
                  "/hostdb/demo/returns/pathfind_empresa3.txt",
                  3,
                  "a empresa 3 não tem parâmetros de venda: cadastre-os em Parâmetros Venda, "
                  "aba \"Roteirização\""},
        Situation{"generic export folder missing",
                  "UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = "
                  "'/nonexistent/pasta' WHERE codigo_empresa = 1",
                  "--company 1 export --orders 1001", 3,
                  "a pasta de exportação não existe: /nonexistent/pasta (crie-a ou corrija "
                  "\"Caminho Arquivo Exportação\" nos Parâmetros Venda, aba \"Roteirização\")"},
        Situation{"tax check with nobody to ask",
                  "DELETE FROM zenta_nfe.parametros WHERE codigo_empresa = 1",
                  "--company 1 tax-check --orders 1001", 3,
                  "pedido(s) 1001 não consultado(s): a empresa não tem os parâmetros do "
                  "gerenciador de NF-e (ZENTA_NFE.PARAMETROS)"},
        Situation{"tax check in part",
                  "UPDATE zenta_fin.cliente SET cgc = '34.567.890/0001-17' "
                  "WHERE codigo_cliente = 102",
                  "--company 1 tax-check --orders 1001,1002", 4,
                  "pedido(s) 1002 não consultado(s): o gerenciador de NF-e respondeu com erro: "},
        Situation{"export with a blocked order", "", "--company 3 export --orders 3001,3006", 4,
                  "pedido(s) não exportado(s): 3006 (já enviados, ou bloqueados na consulta à "
                  "SEFAZ: veja list inconsistent)"},
        Situation{"committed import whose follow-up failed",
                  "CREATE FUNCTION zenta_ven.recusa_arquivo() RETURNS trigger LANGUAGE plpgsql "
                  "AS $$ BEGIN RAISE EXCEPTION 'disco cheio'; END $$; "
                  "CREATE TRIGGER recusa_arquivo BEFORE UPDATE OF arquivo ON "
                  "zenta_ven.retorno_roteirizador FOR EACH ROW EXECUTE FUNCTION "
                  "zenta_ven.recusa_arquivo()",
                  "--company 3 import-return " ZENTA_SOURCE_DIR
                  "/hostdb/demo/returns/pathfind_empresa3.txt",
                  4,
                  "O arquivo foi importado e os romaneios foram criados (retorno @RETURN@).\\n"
                  "Não foi possível guardar o arquivo junto ao retorno: "},
        Situation{"platform down",
                  "UPDATE zenta_mat.integracao_api SET url = 'http://127.0.0.1:9/pathfind' "
                  "WHERE id_integracao_api = 31",
                  "--company 3 trip 9301 envia", 3,
                  "a plataforma em http://127.0.0.1:9 não respondeu (sem conexão, "
                  "http://127.0.0.1:9/pathfind/login): verifique a conexão ou o endereço em "
                  "integracao_api"},
        Situation{"page the layout lacks", "", "--company 4 list produtos", 3,
                  "a página \"Produtos\" da carga inicial não existe para o layout Ravex 2.0 da "
                  "empresa 4"},
        Situation{"group not listed", "", "--company 3 initial-load products --groups 3:2", 3,
                  "o grupo 3:2 não está na lista de grupos ativos (veja list produtos)"}),
    test::RowName());

// A settings file named in the environment must be there, as one named on the command line.
TEST_F(DemoWithStandIns, SettingsNamedInTheEnvironmentMustExist) {
    // The fixture's own routing() would add --settings, so these runs call runRouting directly and
    // leave the environment as the source of the file.
    ASSERT_EQ(setenv("ZENTA_SETTINGS", "/nonexistent/routing.ini", 1), 0);
    const test::RoutingRun missing = test::runRouting(m_host, "--company 3 info");
    // A file that exists but holds no settings must be told apart from a missing one: same status,
    // different reason.
    ASSERT_EQ(setenv("ZENTA_SETTINGS", "/bin/sh", 1), 0);
    const test::RoutingRun notSettings = test::runRouting(m_host, "--company 3 info");
    ASSERT_EQ(setenv("ZENTA_SETTINGS", (m_dir / "routing.ini").c_str(), 1), 0);
    const test::RoutingRun used = test::runRouting(m_host, "--company 3 --json info");
    // Cleared before the results are judged, so that a failed assertion below cannot leave the
    // variable set for later tests in this process.
    unsetenv("ZENTA_SETTINGS");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "zenta-routing: ZENTA_SETTINGS: arquivo não encontrado: /nonexistent/routing.ini\n");
    EXPECT_EQ(notSettings.status, 2);
    EXPECT_EQ(notSettings.err, "zenta-routing: ZENTA_SETTINGS: não é um arquivo de "
                               "configurações (INI): /bin/sh\n");
    // info names the file it read and the addresses it holds, never a password.
    ASSERT_EQ(used.status, 0) << used.err;
    // The whole output is parsed as one document, so info must print a single object; anything
    // after it would throw and fail the test.
    const json info = json::parse(used.out);
    EXPECT_EQ(info["settings_file"], (m_dir / "routing.ini").string());
    EXPECT_EQ(info["visilog_address"], test::visilogAddress(m_fake));
    // The field is one string, so the test looks for the fake platform's address inside it and
    // does not compare the whole.
    EXPECT_NE(info["integracao_api"].get<std::string>().find(m_fake.baseUrl() + "/pathfind"),
              std::string::npos)
        << info.dump();
    // Searches the raw output and not one field, so the text is found wherever it might be
    // printed.
    EXPECT_EQ(used.out.find("demo-"), std::string::npos) << used.out;
}

// A database without the host's tables is named as such.
TEST(ZentaRoutingDatabase, WithoutTheHostSchema) {
    // Uses no fixture, because the fixture's database has the host's tables. The variable must be
    // set: building a string from a null pointer is undefined, so the assertion comes before its
    // use.
    const char* cluster = std::getenv("ZENTA_TEST_PG");
    ASSERT_NE(cluster, nullptr);
    // The connection text contains spaces, so the quotes keep it a single argument. It points at
    // the cluster's own postgres database, which lacks the host's schema.
    const test::RoutingRun run =
        test::runRouting("--db '" + std::string(cluster) + " dbname=postgres' info");
    // A database that cannot be used is an error, 1, and not the 3 of a run that found nothing to
    // do.
    EXPECT_EQ(run.status, 1);
    // Only the beginning is fixed; the database's own words may follow the colon.
    EXPECT_EQ(
        run.err.rfind("error: o banco de dados não tem as tabelas do host (esquema zenta): ", 0),
        0u)
        << run.err;
    // Exactly one newline: the database's words must not spread the error over several lines.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

} // namespace
} // namespace zenta
