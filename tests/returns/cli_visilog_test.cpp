// End to end: zenta-routing imports the routes of a Visilog company (demo company 2) from the
// stand-in route service, with the address and namespace from its settings file.

#include "host/core/helpers.h"
#include "tests/returns/visilog_stand_in.h"
#include "tests/support/host_database.h"
#include "tests/support/routing_cli.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using nlohmann::json;
using test::HostDatabase;

using Output = test::RoutingRun;

class VisilogCommandLine : public ::testing::Test {
protected:
    // The service has to be started before the settings are written, since their text is built
    // from m_fake. The temporary stream closes at the end of its statement, so the file is
    // complete before a command reads it.
    VisilogCommandLine() {
        m_fake.start();
        std::ofstream(m_dir / "routing.ini") << test::visilogSettings(m_fake);
    }

    // Sets what the service replies to later runs. One reply can serve several runs: the check and
    // the import of route 904 both use the same one.
    void answer(json answer) { test::scriptVisilog(m_fake, std::move(answer)); }

    // zenta-routing for company 2 in March 2024, with the settings file.
    Output routing(const std::string& command) {
        // The path is quoted so that a directory with a space in its name stays one argument. The
        // --yes option answers the confirmation question that would otherwise wait for a user, and
        // the trailing space separates the options from the command.
        const std::string options = "--settings '" + (m_dir / "routing.ini").string() +
                                    "' --company 2 --from 01/03/2024 --to 31/03/2024 --yes ";
        return test::runRouting(m_host, options + command);
    }
    Value scalar(const std::string& sql) { return m_host.db().scalar(sql); }

    // Members are destroyed in reverse order, so the service goes first, then the directory, and
    // the database last.
    HostDatabase m_host{HostDatabase::Content::Demo};
    test::TempDir m_dir;
    fake::FakePlatforms m_fake;
};

// The output of an import starts with the question and the answer given by --yes, so the expected
// texts below are built on this prefix.
const std::string kConfirmed = "confirmation: Deseja Confirmar o Processo de Retorno?\n"
                               "answer: Yes\n";

TEST_F(VisilogCommandLine, ImportsTheRoutesOfThePeriod) {
    // Route 901 can be imported, 902 has neither plate nor orders, and 903 holds an order that is
    // refused. That gives one manifest with two orders and two inconsistencies.
    const json routes =
        json::array({{{"ROT_PLACA", "ABC-1234"},
                      {"ROT_CODROTA", 901},
                      {"ROT_LISTPED",
                       json::array({{{"PED_DOC", 2001}, {"PED_ROTA_SEQ", 1}, {"PED_ROTA", 901}},
                                    {{"PED_DOC", 2002}, {"PED_ROTA_SEQ", 2}, {"PED_ROTA", 901}}})}},
                     {{"ROT_PLACA", ""}, {"ROT_CODROTA", 902}, {"ROT_LISTPED", json::array()}},
                     {{"ROT_PLACA", "DEF5678"},
                      {"ROT_CODROTA", 903},
                      {"ROT_LISTPED", json::array({{{"PED_DOC", 2010}, {"PED_ROTA_SEQ", 1}}})}}});
    answer({{"routes", routes}});
    const Output run = routing("import-return");
    // Some routes went in, the others were refused: the run did part of its work.
    ASSERT_EQ(run.status, 4) << run.err;
    // The number of the return is generated by the database, so it is read back after the run. A
    // problem of a whole route is listed with order 0, as for route 902, while a refused order
    // shows its own number and plate.
    EXPECT_EQ(run.out, kConfirmed +
                           "error: Os pedidos listados não foram importados, existe(m) "
                           "inconsistência(s) nos dados! Favor verique.\n"
                           "SEQUENCIAL_PEDIDO\tPLACA\tDESCRICAO_INCONSISTENCIA\n"
                           "0\t\tPlaca não Cadastrada para a Rota: 902\n"
                           "2010\tDEF5678\tO pedido está cancelado ou reprovado.\n"
                           "summary: retorno " +
                           formatNumber(scalar("select max(id_retorno_roteirizador) from "
                                               "zenta_ven.retorno_roteirizador")
                                            .toDouble()) +
                           "; 1 romaneio(s) criado(s) com 2 pedido(s); 2 "
                           "inconsistência(s); feito em parte: 2 rota(s) ou pedido(s) "
                           "recusado(s): veja as inconsistências\n");
    // Loading runs against the delivery sequence: order 2001 is delivered first and loaded second,
    // 2002 is delivered second and loaded first. Order 2010 would show up here if it had been put
    // in a manifest.
    EXPECT_EQ(scalar("select string_agg(p.sequencial_pedido || ':' || p.ordem_carregamento || ':' "
                     "|| r.placa_veiculo || ':' || r.sequencial_transportadora, ',' "
                     "order by p.sequencial_pedido) from zenta_ven.pedido p "
                     "join zenta_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio "
                     "where p.codigo_empresa = 2"),
              Value("2001:2:ABC-1234:1,2002:1:ABC-1234:1"));

    // The query went out for the command line's period with the company's login.
    const auto requests = m_fake.requests();
    // One request covers the whole period. The assertion also protects the accesses to requests[0]
    // below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("SOAPAction"), "\"http://visilog.example/rotas/getRotasPer\"");
    // The login travels as a JSON array inside the SeacAut element, and the filters that are not
    // used go out as empty elements. The dates keep the day/month/year form of the command line.
    EXPECT_NE(requests[0].body.find(
                  "<SeacAut>[{\"AUT_CONTA\":212,\"AUT_LOCAL\":\"001\",\"AUT_SENHA\":"
                  "\"demo-visilog\",\"AUT_USUARIO\":\"zenta.demo\"}]</SeacAut><Lote></Lote>"
                  "<status></status><codRota></codRota><dateI>01/03/2024</dateI>"
                  "<dateF>31/03/2024</dateF>"),
              std::string::npos)
        << requests[0].body;
    // The password goes to the service and nowhere else.
    EXPECT_EQ((run.out + run.err).find("demo-visilog"), std::string::npos);
}

// Walks through three more exit statuses: 3 when there is nothing to import, 0 on success or a
// clean check, and 1 when the service fails.
TEST_F(VisilogCommandLine, NoRoutesSuccessCheckAndFault) {
    answer({{"routes", json::array()}});
    Output run = routing("import-return");
    EXPECT_EQ(run.status, 3) << "nothing to import";
    EXPECT_EQ(run.out, kConfirmed + "warning: Não foi Encontrada rotas Ativas nesse Período!\n"
                                    "summary: nada foi feito: Não foi Encontrada rotas Ativas "
                                    "nesse Período!\n");

    const json route = json::array(
        {{{"ROT_PLACA", "GHI9J01"},
          {"ROT_CODROTA", 904},
          {"ROT_LISTPED",
           json::array({{{"PED_DOC", 2003}, {"PED_ROTA_SEQ", 1}, {"PED_ROTA", 904}}})}}});
    answer({{"routes", route}});
    // The count is taken before the check and compared afterwards, so returns that are already in
    // the database do not disturb the comparison.
    const Value returns = scalar("select count(*) from zenta_ven.retorno_roteirizador");
    run = routing("import-return --check");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(scalar("select count(*) from zenta_ven.retorno_roteirizador"), returns);
    // The match begins at the tab before the plate, which leaves the value of the preceding column
    // open.
    EXPECT_NE(run.out.find("\tGHI9J01\t3\t0\t\t\t\n"), std::string::npos) << run.out;

    // The same reply is now imported for real. It succeeds only because the check left order 2003
    // free.
    run = routing("import-return");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kConfirmed +
                           "information: Arquivo importado com sucesso!\nsummary: retorno " +
                           formatNumber(scalar("select max(id_retorno_roteirizador) from "
                                               "zenta_ven.retorno_roteirizador")
                                            .toDouble()) +
                           "; 1 romaneio(s) criado(s) com 1 pedido(s)\n");
    // No file is named on the command line, so the return is stored under this fixed name.
    EXPECT_EQ(scalar("select nome_arquivo from zenta_ven.retorno_roteirizador "
                     "where id_retorno_roteirizador = (select max(id_retorno_roteirizador) "
                     "from zenta_ven.retorno_roteirizador)"),
              Value("WSVisilog.txt"));

    // A fault of the service reaches the error form: status 1 and its text.
    answer({{"fault", "Servidor de rotas indisponível"}});
    run = routing("import-return");
    EXPECT_EQ(run.status, 1);
    // The fault text appears on both streams: as the summary on standard output and as an error
    // line on standard error.
    EXPECT_EQ(run.out, kConfirmed + "summary: erro: Servidor de rotas indisponível\n");
    EXPECT_NE(run.err.find("error: Servidor de rotas indisponível\n"), std::string::npos)
        << run.err;
}

} // namespace
} // namespace zenta
