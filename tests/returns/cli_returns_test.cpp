// End to end: zenta-routing imports the demo companies' return files in both layouts, checks a
// file without keeping anything, and drives the "Roteirizados" page: details, cross-docking,
// the stored file and the undo.

#include "tests/support/host_database.h"
#include "tests/support/routing_cli.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::HostDatabase;

// The trailing slash matters, because the tests append bare file names to this prefix.
const std::string kDemoFiles = ZENTA_SOURCE_DIR "/hostdb/demo/returns/";

// GoogleTest builds a new fixture object for each TEST_F, so each test has its own m_host and
// m_dir. Within a test, routing() runs the command on the same database that scalar() and count()
// query, so one step's changes are there for the next and the order of the commands is part of the
// test.
class ReturnsCommandLine : public ::testing::Test {
protected:
    // zenta-routing with the demo database and the given options and command.
    test::RoutingRun routing(const std::string& arguments) {
        return test::runRouting(m_host, arguments);
    }
    Value scalar(const std::string& sql) { return m_host.db().scalar(sql); }
    // Callers also pass a table followed by a where clause, as in "zenta_ven.pedido where ...", so
    // the text must be able to stand after FROM.
    long count(const std::string& table) { return m_host.count(table); }
    // Takes the highest id over the returns of every company, so it names the return just imported
    // only when called right after a successful import. The result goes through formatNumber
    // before it is joined to SQL or expected output.
    double lastReturn() {
        return scalar("select max(id_retorno_roteirizador) from zenta_ven.retorno_roteirizador")
            .toDouble();
    }

    HostDatabase m_host{HostDatabase::Content::Demo};
    // Receives the file that return-file writes, which keeps the copy apart from the original in
    // kDemoFiles.
    test::TempDir m_dir;
};

// Runs the same file twice on one database: the first import must create everything, and the
// second must be rejected because of what the first one stored.
TEST_F(ReturnsCommandLine, ImportsThePathFindDemoFile) {
    // The database starts with demo content, so the checks compare growth against this count and
    // not a fixed total.
    const long before = count("zenta_ven.retorno_roteirizador");
    const test::RoutingRun run =
        routing("--company 3 --yes import-return " + kDemoFiles + "pathfind_empresa3.txt");
    // Stops the test here on failure, since the id read next would otherwise belong to some older
    // return.
    ASSERT_EQ(run.status, 0);
    const double id = lastReturn();
    EXPECT_EQ(run.out, "confirmation: Deseja Confirmar o Processo de Retorno?\n"
                       "answer: Yes\n"
                       "information: Arquivo importado com sucesso!\n"
                       "summary: retorno " +
                           formatNumber(id) + "; 2 romaneio(s) criado(s) com 5 pedido(s)\n");
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), before + 1);
    // Each entry reads order:plate:loading position. The inner joins drop an order without a
    // manifest or vehicle, so five entries confirm the "5 pedido(s)" of the summary, and two
    // plates match its two manifests. Positions count down within a vehicle: 3001, 3002 and 3003
    // on ABC-1234 get 3, 2 and 1, while 3004 and 3006 on DEF 5678 get 2 and 1.
    EXPECT_EQ(scalar("select string_agg(p.sequencial_pedido || ':' || e.numero_placa || ':' || "
                     "p.ordem_carregamento, ',' order by p.sequencial_pedido) "
                     "from zenta_ven.retorno_roteirizador_pedido r "
                     "join zenta_ven.pedido p on p.sequencial_pedido = r.sequencial_pedido "
                     "join zenta_ven.romaneio ro on ro.sequencial_romaneio = p.sequencial_romaneio "
                     "join zenta_fro.equipamento e on e.codigo_equipamento = ro.codigo_veiculo "
                     "where r.id_retorno_roteirizador = " +
                     formatNumber(id)),
              Value("3001:ABC-1234:3,3002:ABC-1234:2,3003:ABC-1234:1,3004:DEF 5678:2,"
                    "3006:DEF 5678:1"));
    // The toll of the first route went to the fleet's expenses.
    EXPECT_EQ(scalar("select valor_despesa from zenta_fro.item_lancamento_despesa"), Value(18.9));
    // Importing it again: every order is in a manifest already.
    const test::RoutingRun again =
        routing("--company 3 --yes import-return " + kDemoFiles + "pathfind_empresa3.txt");
    EXPECT_EQ(again.status, 3) << "a rejected import is told apart from a done one";
    // Manifest numbers are drawn by the database, so the expected text has to look them up. One
    // order per vehicle is enough: 3001 gives the manifest of ABC-1234 and 3004, below, that of
    // DEF 5678.
    const std::string manifestA = formatNumber(
        scalar("select sequencial_romaneio from zenta_ven.pedido where sequencial_pedido = 3001")
            .toDouble());
    const std::string manifestB = formatNumber(
        scalar("select sequencial_romaneio from zenta_ven.pedido where sequencial_pedido = 3004")
            .toDouble());
    // The rejection lists one tab-separated row per order, not just the first conflict, and the
    // count in the summary equals those five rows.
    EXPECT_EQ(again.out,
              "confirmation: Deseja Confirmar o Processo de Retorno?\n"
              "answer: Yes\n"
              "error: Os pedidos listados não foram importados, existe(m) inconsistência(s) nos "
              "dados! Favor verique.\n"
              "SEQUENCIAL_PEDIDO\tPLACA\tDESCRICAO_INCONSISTENCIA\n"
              "3001\tABC-1234\tO pedido já está vinculado ao romaneio " +
                  manifestA +
                  ".\n"
                  "3002\tABC-1234\tO pedido já está vinculado ao romaneio " +
                  manifestA +
                  ".\n"
                  "3003\tABC-1234\tO pedido já está vinculado ao romaneio " +
                  manifestA +
                  ".\n"
                  "3004\tDEF 5678\tO pedido já está vinculado ao romaneio " +
                  manifestB +
                  ".\n"
                  "3006\tDEF 5678\tO pedido já está vinculado ao romaneio " +
                  manifestB +
                  ".\n"
                  "summary: nada foi feito: 5 inconsistência(s): o retorno foi rejeitado e nada "
                  "foi gravado\n");
    // Only the last message with the program's prefix is compared, so earlier text on standard
    // error does not matter. If the prefix is absent, rfind returns npos and substr throws, which
    // also fails the test.
    EXPECT_EQ(again.err.substr(again.err.rfind("zenta-routing: ")),
              "zenta-routing: 5 inconsistência(s): o retorno foi rejeitado e nada foi gravado\n");
    // Still one more than at the start: the rejected run left no return row behind.
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), before + 1);
}

// The second layout goes through the same command and gives the same messages; the differences
// show in the loading positions and the kilometres stored.
TEST_F(ReturnsCommandLine, ImportsTheRoadnetDemoFile) {
    const test::RoutingRun run =
        routing("--company 5 --yes import-return " + kDemoFiles + "roadnet_empresa5.txt");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "confirmation: Deseja Confirmar o Processo de Retorno?\n"
                       "answer: Yes\n"
                       "information: Arquivo importado com sucesso!\n"
                       "summary: retorno " +
                           formatNumber(lastReturn()) +
                           "; 2 romaneio(s) criado(s) com 5 pedido(s)\n");
    // Each entry reads order:loading/delivery. Here both positions are equal and restart at 1 for
    // each manifest: 5001 to 5003 get 1 to 3, then 5004 and 5006 get 1 and 2. Order 5005 does not
    // appear because the filter keeps only orders on a manifest.
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento || '/' || "
                     "ordem_entrega, ',' order by sequencial_pedido) from zenta_ven.pedido "
                     "where sequencial_pedido between 5001 and 5006 "
                     "and sequencial_romaneio is not null"),
              Value("5001:1/1,5002:2/2,5003:3/3,5004:1/1,5006:2/2"));
    // The IN subquery yields each manifest once even though several orders share it, so there are
    // two distances and not five. Sorting by manifest number puts the 52.7 km route, created
    // first, ahead of the 18.3 km one.
    EXPECT_EQ(scalar("select string_agg(km_final::text, ',' order by sequencial_romaneio) "
                     "from zenta_ven.romaneio where sequencial_romaneio in (select "
                     "sequencial_romaneio from zenta_ven.pedido where sequencial_pedido between "
                     "5001 and 5006)"),
              Value("52.7,18.3"));
}

// Uses the file of the Roadnet import test, so the rows printed by --check can be held against
// what a real import stores: the same two distances and the same loading positions.
TEST_F(ReturnsCommandLine, CheckPrintsWhatItWouldCreateAndKeepsNothing) {
    const long returns = count("zenta_ven.retorno_roteirizador");
    const long manifests = count("zenta_ven.romaneio");
    const test::RoutingRun run =
        routing("--company 5 --yes import-return --check " + kDemoFiles + "roadnet_empresa5.txt");
    ASSERT_EQ(run.status, 0);
    // Returns, manifests and the links from orders to manifests are checked separately, because a
    // leftover in one would not show in the others.
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), returns);
    EXPECT_EQ(count("zenta_ven.romaneio"), manifests);
    EXPECT_EQ(count("zenta_ven.pedido where sequencial_pedido between 5001 and 5006 "
                    "and sequencial_romaneio is not null"),
              0);
    // Numbers drawn from sequences stay drawn: the return's and the first manifest's are read
    // from the output.
    const auto at = run.out.find("retorno\t");
    // The search is case-sensitive, so it passes over the heading ID_RETORNO and lands on the
    // first data row. The lambda and the substr calls below all need a valid position.
    ASSERT_NE(at, std::string::npos) << run.out;
    // Returns one tab-separated column, counted from 0, of the first row after the heading that
    // starts with prefix. For example, field("romaneio\t", 2) finds the first manifest row, steps
    // past two tabs and reads up to the next one, giving SEQUENCIAL_ROMANEIO. The prefix must
    // occur in the output and the column must be followed by a tab.
    const auto field = [&](const std::string& prefix, int index) {
        std::size_t start = run.out.find(prefix, at);
        for (int i = 0; i < index; ++i)
            start = run.out.find('\t', start) + 1;
        return run.out.substr(start, run.out.find('\t', start) - start);
    };
    const std::string id = field("retorno\t", 1);
    const int first = std::stoi(field("romaneio\t", 2));
    const std::string tail = run.out.substr(at);
    // The second manifest is expected to carry the number right after the first, so both follow
    // from the one number read.
    const auto romaneio = [&](int n) { return std::to_string(first + n); };
    EXPECT_EQ(run.out.substr(0, at),
              "confirmation: Deseja Confirmar o Processo de Retorno?\n"
              "answer: Yes\n"
              "TIPO\tID_RETORNO\tSEQUENCIAL_ROMANEIO\tSEQUENCIAL_PEDIDO\tPLACA\tCODIGO_VEICULO\t"
              "KM_FINAL\tVALOR_PEDAGIO\tORDEM_CARREGAMENTO\tMENSAGEM\n");
    // The return comes first, then its manifests, then the orders. Every row keeps all ten
    // columns, so a value that does not apply leaves an empty field: the return row has its type
    // and id followed by eight tabs. Plate, vehicle, distance and toll sit on the manifest row,
    // while the order rows repeat only the plate and add the loading position.
    EXPECT_EQ(tail, "retorno\t" + id +
                        "\t\t\t\t\t\t\t\t\n"
                        "romaneio\t" +
                        id + "\t" + romaneio(0) +
                        "\t\tGHI9J01\t3\t52.7\t0\t\t\n"
                        "romaneio\t" +
                        id + "\t" + romaneio(1) +
                        "\t\tABC-1234\t1\t18.3\t0\t\t\n"
                        "pedido\t" +
                        id + "\t" + romaneio(0) +
                        "\t5001\tGHI9J01\t\t\t\t1\t\n"
                        "pedido\t" +
                        id + "\t" + romaneio(0) +
                        "\t5002\tGHI9J01\t\t\t\t2\t\n"
                        "pedido\t" +
                        id + "\t" + romaneio(0) +
                        "\t5003\tGHI9J01\t\t\t\t3\t\n"
                        "pedido\t" +
                        id + "\t" + romaneio(1) +
                        "\t5004\tABC-1234\t\t\t\t1\t\n"
                        "pedido\t" +
                        id + "\t" + romaneio(1) +
                        "\t5006\tABC-1234\t\t\t\t2\t\n"
                        "summary: retorno (verificação) " +
                        id + "; 2 romaneio(s) seria(m) criado(s) com 5 pedido(s)\n");

    // A rejected file: every inconsistency is listed with what was read.
    m_host.run("UPDATE zenta_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 5002");
    // Combines --json with --check on a file that now contains one cancelled order, which is
    // enough to reject the whole return.
    const test::RoutingRun rejected = routing("--company 5 --yes --json import-return --check " +
                                              kDemoFiles + "roadnet_empresa5.txt");
    EXPECT_EQ(rejected.status, 3);
    EXPECT_NE(rejected.out.find("{\"message\":\"error\",\"text\":\"Os pedidos listados não "
                                "foram importados"),
              std::string::npos)
        << rejected.out;
    // No return exists for a rejected file, so ID_RETORNO is null. In JSON a column without a
    // value is written as null, where the tab-separated form leaves it empty.
    EXPECT_NE(rejected.out.find("{\"TIPO\":\"inconsistencia\",\"ID_RETORNO\":null,"),
              std::string::npos)
        << rejected.out;
    // The fragment fixes the order of the keys as well as their values. The order number is a bare
    // number and the plate a quoted string.
    EXPECT_NE(rejected.out.find("\"SEQUENCIAL_PEDIDO\":5002,\"PLACA\":\"GHI9J01\","
                                "\"CODIGO_VEICULO\":null,\"KM_FINAL\":null,\"VALOR_PEDAGIO\":null,"
                                "\"ORDEM_CARREGAMENTO\":null,\"MENSAGEM\":\"O pedido está "
                                "cancelado ou reprovado.\"}"),
              std::string::npos)
        << rejected.out;
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), returns);
}

// One long sequence in which the steps depend on each other: company 5's demo return is read,
// ticked and refused an undo, then company 3 imports a return of its own whose file is fetched
// back before it is undone.
TEST_F(ReturnsCommandLine, ReturnsPageFromTheCommandLine) {
    // The id is looked up by file name, so the test does not depend on the numbers the demo data
    // was given.
    const std::string demo =
        formatNumber(scalar("select id_retorno_roteirizador from zenta_ven.retorno_roteirizador "
                            "where nome_arquivo = 'RETORNO_ROADNET_DEMO.txt'")
                         .toDouble());
    // Order 5008 leads to the manifest that accepts the cross-docking tick; order 5009, next,
    // leads to one whose loading has already started.
    const std::string manifestA = formatNumber(
        scalar("select sequencial_romaneio from zenta_ven.pedido where sequencial_pedido = 5008")
            .toDouble());
    const std::string manifestB = formatNumber(
        scalar("select sequencial_romaneio from zenta_ven.pedido where sequencial_pedido = 5009")
            .toDouble());

    const test::RoutingRun details = routing("--company 5 return-details " + demo);
    ASSERT_EQ(details.status, 0);
    EXPECT_EQ(details.out.substr(0, details.out.find('\n')),
              "SEQUENCIAL_ROMANEIO\tCROSS_DOCKING\tID_INTEGRACAO_RAVEX\tDATA_SAIDA\tHORA_SAIDA\t"
              "NUMERO_PLACA\tMODELO\tPROPRIETARIO\tCARREGAMENTO_INICIADO");
    EXPECT_NE(details.out.find("\tGHI9J01\tHYUNDAI HR\tJosé Carlos Freitas\t0\n"),
              std::string::npos)
        << details.out;
    // The leading newline ties the match to the start of a row, so a longer number that merely
    // ends in the same digits cannot satisfy it.
    EXPECT_NE(details.out.find("\n" + manifestA + "\t5013\t\t"), std::string::npos);

    // The tick is judged by the loading positions stored on the manifest's orders, 5008 and 5013,
    // and not only by the exit status.
    const test::RoutingRun mark = routing("--company 5 cross-docking " + manifestA + " on");
    EXPECT_EQ(mark.status, 0);
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento, ',' "
                     "order by sequencial_pedido) from zenta_ven.pedido where "
                     "sequencial_pedido in (5008, 5013)"),
              Value("5008:2,5013:1"));
    const test::RoutingRun loading = routing("--company 5 cross-docking " + manifestB + " on");
    EXPECT_EQ(loading.out.substr(0, loading.out.find('\n')),
              "warning: Não é possível selecionar um Romaneio com o carregamento já iniciado!");
    // The manifest exists and has just been ticked for company 5, so only the company differs
    // here: a command reaches the manifests of its own company alone.
    EXPECT_EQ(routing("--company 3 cross-docking " + manifestA + " on").status, 3)
        << "not a manifest of company 3";
    // Has to come after the ticks above, which need the company's cross-docking parameter switched
    // on.
    m_host.run("UPDATE zenta_ven.parametros SET roteirizacao_crossdocking = 0 "
               "WHERE codigo_empresa = 5");
    EXPECT_EQ(routing("--company 5 cross-docking " + manifestA + " off").status, 3)
        << "without cross-docking there is no tick";

    // The question is asked and answered before the refusal, so --yes does not force the undo. The
    // refusal ends with status 3 and is repeated in the summary as the reason that nothing was
    // done.
    const test::RoutingRun refused = routing("--company 5 --yes undo-return " + demo);
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "confirmation: Deseja desfazer a rota importada pelo sistema?\n"
                           "answer: Yes\n"
                           "information: A rota não pode ser desfeita, verifique o motivo no "
                           "campo inconsistências.\n"
                           "summary: nada foi feito: A rota não pode ser desfeita, verifique o "
                           "motivo no campo inconsistências.\n");
    EXPECT_EQ(routing("--company 3 --yes undo-return 999").status, 3);

    // Gives the next steps a return that can be undone. They all use its id, so the test stops
    // here if the import fails.
    ASSERT_EQ(
        routing("--company 3 --yes import-return " + kDemoFiles + "pathfind_empresa3.txt").status,
        0);
    const std::string imported = formatNumber(lastReturn());
    // The option --out names a directory; the file in it takes the name under which it was
    // imported.
    const test::RoutingRun file =
        routing("--company 3 return-file " + imported + " --out " + m_dir.path().string());
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.out, "ARQUIVO\n" + (m_dir / "pathfind_empresa3.txt").string() +
                            "\nsummary: arquivo " + (m_dir / "pathfind_empresa3.txt").string() +
                            "\n");
    // Compares contents and not just names: the import keeps the text of the file, and return-file
    // must give it back unchanged.
    EXPECT_EQ(test::readFile(m_dir / "pathfind_empresa3.txt"),
              test::readFile(kDemoFiles + "pathfind_empresa3.txt"));

    const test::RoutingRun undone = routing("--company 3 --yes undo-return " + imported);
    EXPECT_EQ(undone.status, 0);
    EXPECT_EQ(undone.out, "confirmation: Deseja desfazer a rota importada pelo sistema?\n"
                          "answer: Yes\n"
                          "information: Processo desfazer rota concluído.\n"
                          "summary: retorno " +
                              imported + " desfeito\n");
    // Undoing must release the orders as well, so that none of the five imported ones stays on a
    // manifest.
    EXPECT_EQ(count("zenta_ven.pedido where sequencial_pedido between 3001 and 3006 "
                    "and sequencial_romaneio is not null"),
              0);
    // The import had posted the toll of the first route as an expense, and the undo has to take it
    // back. The count covers the whole table, so it holds only while no other expense entries
    // exist.
    EXPECT_EQ(count("zenta_fro.lancamento_despesa"), 0);

    // Any return of company 4 will do, so the lowest id is taken. The refusal has its own wording,
    // different from the one for company 5's demo return, but the same status 3.
    const test::RoutingRun ravex =
        routing("--company 4 --yes undo-return " +
                formatNumber(scalar("select min(id_retorno_roteirizador) from "
                                    "zenta_ven.retorno_roteirizador where "
                                    "codigo_empresa = 4")
                                 .toDouble()));
    EXPECT_EQ(ravex.out, "confirmation: Deseja desfazer a rota importada pelo sistema?\n"
                         "answer: Yes\n"
                         "information: Processo desfazer rota Ravex não permitido.\n"
                         "summary: nada foi feito: Processo desfazer rota Ravex não "
                         "permitido.\n");
    EXPECT_EQ(ravex.status, 3);
}

TEST_F(ReturnsCommandLine, WrongCommandLines) {
    // Covers a missing id, an id that is not a number, a missing or unknown on/off word,
    // return-file without --out, and one file too many. Status 2 marks a mistake in the command
    // line, while 3 marks a well-formed command that did nothing.
    for (const char* arguments :
         {"return-details", "return-details x", "cross-docking 1", "cross-docking 1 maybe",
          "return-file 1", "undo-return", "import-return a b"})
        EXPECT_EQ(routing(arguments).status, 2) << arguments;
    // An unknown return is not a mistake of the command line: the company has none such.
    EXPECT_EQ(routing("--company 3 return-details 999").status, 3);
    // Without --yes nobody answers: No, and nothing happens.
    const test::RoutingRun no =
        routing("--company 3 import-return " + kDemoFiles + "pathfind_empresa3.txt");
    // The summary quotes the unanswered question and names the option that would answer it, so a
    // run without a user shows why nothing was imported.
    EXPECT_EQ(no.out, "confirmation: Deseja Confirmar o Processo de Retorno?\nanswer: No\n"
                      "summary: nada foi feito: a pergunta \"Deseja Confirmar o Processo de "
                      "Retorno?\" foi respondida Não (use --yes para responder Sim)\n");
    EXPECT_EQ(no.status, 3);
}

} // namespace
} // namespace zenta
