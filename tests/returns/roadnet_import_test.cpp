// The Roadnet import against the host database: grouping by consecutive route number, the first
// line's plate and distance, the comma rule, dates, delivery order, and all-or-nothing.

#include "returns/core/roadnet_import.h"
#include "tests/returns/returns_fixture.h"

namespace zenta::returns {
namespace {

// The complete text shown when a run is refused for inconsistencies. It is compared whole, so any
// change to the importer's wording, spelling included, must be made here too.
const std::string kRoadnetRejected = "Os pedidos listados não foram importados, existe(m) "
                                     "inconsistência(s) nos dados! Favor verique.";

// Each test calls import(), which runs one import and keeps its inconsistency log in m_log, then
// checks the log, the messages and the tables.
class RoadnetImport : public test::ReturnsFixture {
protected:
    // Orders 101 to 112 go to company 2 because import() always runs for that company, while 201
    // is kept in company 1.
    RoadnetImport() {
        // The Roadnet company's orders for these tests.
        m_host.run("UPDATE zenta_ven.pedido SET codigo_empresa = 2 WHERE sequencial_pedido "
                   "BETWEEN 101 AND 112; UPDATE zenta_ven.pedido SET codigo_empresa = 1 "
                   "WHERE sequencial_pedido = 201");
    }
    // Writes the lines to a file and runs a fresh importer over it, so a test can import more than
    // once. The tests expect a positive id for a committed return, 0 for a rejected one and -1 for
    // an error. The log is taken before returning because the importer is local.
    double import(const std::vector<std::string>& lines) {
        RoadnetImporter importer(db(), m_ui, m_services.clock(), parameters(2));
        const double result = importer.processaRetorno(writeFile("roadnet.txt", lines), 2);
        m_log = importer.inconsistencias().rows();
        return result;
    }
    // Gives each order as order@manifest:loading/delivery, so "101@1:2/2" is order 101 in the
    // first manifest, second in both sequences. dense_rank turns the generated manifest ids into
    // 1, 2, 3, which keeps the expected text independent of the ids. Orders without a manifest are
    // left out.
    std::string ordersOfManifests() {
        return scalar("select string_agg(p.sequencial_pedido || '@' || "
                      "dense_rank_romaneio || ':' || p.ordem_carregamento || '/' || "
                      "p.ordem_entrega, ',' order by p.sequencial_pedido) from ("
                      "select pp.*, dense_rank() over (order by pp.sequencial_romaneio) "
                      "dense_rank_romaneio from zenta_ven.pedido pp "
                      "where pp.sequencial_romaneio is not null) p")
            .toString();
    }
    // Joins plate and description in the log's own row order, so expectations built on it also fix
    // that order.
    std::vector<std::string> logMessages() const {
        std::vector<std::string> texts;
        for (int r = 0; r < m_log.rowCount(); ++r)
            texts.push_back(m_log.value(r, "PLACA").toString() + ": " +
                            m_log.value(r, "DESCRICAO_INCONSISTENCIA").toString());
        return texts;
    }
    // Holds the log of the latest import() only; the next call replaces it.
    RowSet m_log;
};

TEST_F(RoadnetImport, ConsecutiveRouteNumbersFormManifestsInDeliveryOrder) {
    // The routes run 7, 7, 8, 7, which makes three groups: 101 with 102, then 103, then 104.
    const double id = import({
        "ABC1234;12,5;2;2024-03-01;101;7",
        "ABC1234;99;1;2024-03-01;102;7",
        "DEF-5678;40;1;2024-03-01;103;8",
        "ABC-1234;77;1;2024-03-01;104;7",
    });
    ASSERT_GT(id, 0) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Arquivo importado com sucesso!"});
    // Route 7 comes back after route 8: a third manifest.
    const Result manifests = db().query("select codigo_veiculo, km_final, valor_pedagio, "
                                        "codigo_modalidade_frete, frete, tipo_transporte "
                                        "from zenta_ven.romaneio order by sequencial_romaneio");
    // Stops the test here if a manifest is missing, because rows 0 to 2 are read below.
    ASSERT_EQ(manifests.rowCount(), 3);
    // The first line's "12,5" is read as 12.5, and the 99 on the second line of the same route is
    // dropped.
    EXPECT_EQ(manifests.value(0, "km_final"), Value(12.5));
    EXPECT_EQ(manifests.value(0, "codigo_veiculo"), Value(1.0));
    EXPECT_EQ(manifests.value(1, "km_final"), Value(40.0));
    EXPECT_EQ(manifests.value(1, "codigo_veiculo"), Value(2.0));
    EXPECT_EQ(manifests.value(2, "km_final"), Value(77.0));
    EXPECT_EQ(manifests.value(0, "valor_pedagio"), Value(0.0));
    EXPECT_EQ(manifests.text(0, "codigo_modalidade_frete"), "0") << "empty FRETE_PADRAO";
    EXPECT_EQ(manifests.text(0, "frete"), "E");
    EXPECT_EQ(manifests.text(0, "tipo_transporte"), "PR");
    // Both order columns follow the sequence field and not the position in the file: 101 comes
    // first but carries sequence 2, so it ends as 2/2.
    EXPECT_EQ(ordersOfManifests(), "101@1:2/2,102@1:1/1,103@2:1/1,104@3:1/1");
    // The plate is stored as each line wrote it, so 101 keeps ABC1234 and 104 keeps ABC-1234.
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ' ' || placa || ' ' || "
                     "ordem_carregamento, ',' order by sequencial_pedido) from "
                     "zenta_ven.retorno_roteirizador_pedido"),
              Value("101 ABC1234 2,102 ABC1234 1,103 DEF-5678 1,104 ABC-1234 1"));
    // Three rows match the number of manifests, not the four stops.
    EXPECT_EQ(count("zenta.clausula_in where chave = 2"), 3);
}

TEST_F(RoadnetImport, FirstLineOfARouteGivesPlateAndDistanceEachLineChecksItsOwnPlate) {
    // Order 105 alone is at fault, yet the result is 0 and the valid order 101 is not kept either.
    EXPECT_EQ(import({"ABC1234;10;1;2024-03-01;101;5", "NAO-EXISTE;20;2;2024-03-01;105;5"}), 0);
    // The route's vehicle is the first line's; the second line's plate only names its problem.
    EXPECT_EQ(logMessages(),
              std::vector<std::string>{"NAO-EXISTE: O pedido está cancelado ou reprovado."});
    expectNothingStayed();

    m_ui.clear();
    // The queries below name no manifest and need exactly one to exist, which holds because the
    // rejected run above left none.
    EXPECT_GT(import({"ABC1234;10;1;2024-03-01;101;5", "XYZ 0000;20;2;2024-03-01;102;5"}), 0);
    EXPECT_EQ(scalar("select km_final from zenta_ven.romaneio"), Value(10.0));
    EXPECT_EQ(scalar("select codigo_veiculo from zenta_ven.romaneio"), Value(1.0));
    EXPECT_EQ(scalar("select placa from zenta_ven.retorno_roteirizador_pedido "
                     "where sequencial_pedido = 102"),
              Value("XYZ 0000"));
}

TEST_F(RoadnetImport, LeadingRouteZeroBelongsToNoManifestAndIsNeverCommitted) {
    // Order 102 on route 3 has nothing wrong with it, but it falls together with the stop on route
    // 0.
    EXPECT_EQ(import({"ABC1234;10;1;2024-03-01;101;0", "ABC1234;10;1;2024-03-01;102;3"}), 0);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kRoadnetRejected});
    EXPECT_TRUE(m_log.empty()) << "a stop without a manifest has no inconsistency of its own";
    expectNothingStayed();
}

TEST_F(RoadnetImport, InactiveOrUnknownVehicleRejectsTheRoutesStops) {
    EXPECT_EQ(import({"XYZ9999;10;1;2024-03-01;101;1", "XYZ9999;10;2;2024-03-01;102;1"}), 0);
    // Two stops give one log row: the vehicle is reported once for the route, with 0 in place of
    // an order number.
    EXPECT_EQ(logMessages(), std::vector<std::string>{"XYZ9999: Veículo não cadastrado."});
    EXPECT_EQ(m_log.value(0, "SEQUENCIAL_PEDIDO"), Value(0.0));
    expectNothingStayed();
}

// A line to place second in the file, and the error expected after the fixed start of the message.
struct ErrorCase {
    const char* name;
    std::string line;
    std::string error;
};

TEST_F(RoadnetImport, BadFieldsEndTheRunWithTheErrorMessage) {
    // Fields are checked from left to right, so the first bad one names the error. "ABC1234;10;2"
    // has a good distance and sequence and fails at the absent date, while a blank line passes the
    // plate and fails at the distance.
    const ErrorCase cases[] = {
        {"comma in the sequence", "ABC1234;10;1,5;2024-03-01;102;1",
         "Linha 2: '1,5' não é um valor numérico válido."},
        {"30 February", "ABC1234;10;2;2024-02-30;102;1",
         "Linha 2: '2024-02-30' não é uma data válida."},
        {"missing fields", "ABC1234;10;2", "Linha 2: '' não é uma data válida."},
        {"blank line", "", "Linha 2: '' não é um valor numérico válido."},
    };
    for (const auto& c : cases) {
        m_ui.clear();
        // The valid first line makes the bad one "Linha 2" and shows that work already done for
        // order 101 is undone. The -1 tells an error apart from the 0 of a rejection.
        EXPECT_EQ(import({"ABC1234;10;1;2024-03-01;101;1", c.line}), -1) << c.name;
        EXPECT_EQ(messageTexts(),
                  std::vector<std::string>{
                      "Não foi possível importar o arquivo. Ocorreu o seguinte erro: " + c.error})
            << c.name;
        expectNothingStayed();
    }
}

TEST_F(RoadnetImport, EmptyFileCommitsAReturnWithoutManifests) {
    // No lines means no inconsistencies, so the run still commits and returns the id of its return
    // row.
    EXPECT_GT(import({}), 0);
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 1);
    EXPECT_EQ(count("zenta_ven.romaneio"), 0);
}

TEST_F(RoadnetImport, SameOrderTwiceInOneFileIsRejectedTheSecondTime) {
    // The plate and route differ between the lines, so only the repeated order can be refused: the
    // second line finds 101 already linked by the first, within the same run.
    EXPECT_EQ(import({"ABC1234;10;1;2024-03-01;101;1", "DEF5678;10;1;2024-03-01;101;2"}), 0);
    ASSERT_EQ(m_log.rowCount(), 1);
    const std::string message = m_log.value(0, "DESCRICAO_INCONSISTENCIA").toString();
    // rfind from position 0 tests only the start of the message, because the manifest number that
    // follows is generated.
    EXPECT_EQ(message.rfind("O pedido já está vinculado ao romaneio ", 0), 0u) << message;
    expectNothingStayed();
}

} // namespace
} // namespace zenta::returns
