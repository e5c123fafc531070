#include "tests/support/fake_manager.h"
#include "tests/support/host_database.h"
#include "tests/support/routing_cli.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::RoutingRun;
using test::runRouting;

// The demo host database with its companies' manager at the fake platforms, answering from
// the demo script.
class TaxCheckCommand : public ::testing::Test {
protected:
    void SetUp() override { test::useFakeManager(m_fake, m_host); }

    RoutingRun taxCheck(const std::string& arguments) {
        return runRouting(m_host, "--company 1 tax-check " + arguments);
    }

    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    fake::FakePlatforms m_fake;
};

TEST_F(TaxCheckCommand, PrintsTheResultLinesOfTheTickedOrders) {
    const RoutingRun run = taxCheck("--orders 1006,1001,1002,1003,1004,1005");
    ASSERT_EQ(run.status, 0) << run.out;
    // Progress on standard error: whole lines, the count saying what it counts.
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.back(), '\n');
    // The count ends on every row, and the label says the check is done.
    EXPECT_NE(run.err.find("7/7 registros\nConsulta concluída.\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("0/7"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "PEDIDO\tCLIENTE\tSITUACAO\tBLOQUEADO\tCOR\tMOTIVO\n"
                       "1001\t     101-CARLOS\tHABILITADO\tNÃO\tGreen\t\n"
                       "1002\t     102-ANA PAULA\tHABILITADO\tNÃO\tGreen\t\n"
                       "1004\t     104-CARLOS\tISENTO\tNÃO\tGreen\t\n"
                       "1005\t     105-ANA PAULA\tHABILITADO\tNÃO\tGreen\t\n"
                       "1006\t     107-ROBERTO\tBLOQUEADO\tSIM\tRed\t\n"
                       "summary: 5 pedido(s) verificado(s), 1 bloqueado(s), 0 não "
                       "consultado(s)\n");
    // Order 1003's category asks for no check.
    EXPECT_EQ(m_fake.requests().size(), 5u);
    EXPECT_EQ(m_host.db().scalar("select string_agg(sequencial_pedido || situacao_sintegra, ',' "
                                 "order by sequencial_pedido) from zenta_ven.pedido "
                                 "where sequencial_pedido between 1001 and 1006"),
              Value("1001H,1002H,1004H,1005H,1006B"));
    EXPECT_EQ(m_host.db().scalar("select string_agg(codigo_cliente::text, ',') "
                                 "from zenta_fin.historico_bloqueio_cliente where usuario <> "
                                 "'DEMO'"),
              Value("107"));
    // The blocked order has left the pending list for the inconsistent one.
    const RoutingRun inconsistent = runRouting(m_host, "--company 1 --json list inconsistent");
    EXPECT_NE(inconsistent.out.find("\"SEQUENCIAL_PEDIDO\":1006,"), std::string::npos);
}

// Nobody could be asked: the line says why, and the check did none of its work.
TEST_F(TaxCheckCommand, ACompanyWithoutManagerGetsNotQueriedLines) {
    m_host.run("delete from zenta_nfe.parametros where codigo_empresa = 1");
    // The program's options may stand after the command too.
    const RoutingRun run = taxCheck("--json --orders 1001");
    const RoutingRun lines = runRouting(m_host, "--company 1 --json tax-check --orders 1001");
    EXPECT_EQ(run.out, lines.out);
    ASSERT_EQ(lines.status, 3);
    const std::string reason =
        "a empresa não tem os parâmetros do gerenciador de NF-e (ZENTA_NFE.PARAMETROS)";
    EXPECT_EQ(lines.out, "{\"PEDIDO\":1001,\"CLIENTE\":\"     101-CARLOS\","
                         "\"SITUACAO\":\"NAO CONSULTADO\",\"BLOQUEADO\":\"NÃO\","
                         "\"COR\":\"Red\",\"MOTIVO\":\"" +
                             reason +
                             "\"}\n"
                             "{\"summary\":{\"command\":\"tax-check\",\"status\":3,"
                             "\"records\":1,\"queried\":0,\"blocked\":0,\"not_queried\":1,"
                             "\"reason\":\"pedido(s) 1001 não consultado(s): " +
                             reason + "\"}}\n");
    EXPECT_EQ(lines.err.substr(lines.err.rfind("zenta-routing: ")),
              "zenta-routing: pedido(s) 1001 não consultado(s): " + reason + "\n");
    EXPECT_TRUE(m_fake.requests().empty());
}

TEST_F(TaxCheckCommand, WrongCommandLines) {
    EXPECT_EQ(taxCheck("").status, 2);
    EXPECT_EQ(taxCheck("--orders").status, 2);
    EXPECT_EQ(taxCheck("--orders 1001,x").status, 2);
    // Order 1007 is blocked already: it is not on the pending list, and nothing is asked.
    EXPECT_EQ(taxCheck("--orders 1001,1007").status, 3);
    EXPECT_TRUE(m_fake.requests().empty());
}

} // namespace
} // namespace zenta
