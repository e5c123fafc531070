// The PathFind import against the host database: lines of every kind, the header check, the
// toll expense, coordinates, the trip-monitoring layout's route identifier, and all-or-nothing.

#include "returns/core/pathfind_import.h"
#include "tests/returns/returns_fixture.h"
#include "tests/support/protocol_trace.h"
#include "tests/support/table_cases.h"

#include <fmt/format.h>

namespace zenta::returns {
namespace {

using test::fixedLine;
using test::pathFindHeader;
using test::pathFindMonitoringStop;
using test::pathFindPolyline;
using test::pathFindStop;

// Shown when a run ends with inconsistencies. The import then returns 0 and its rows are rolled
// back.
const std::string kRejected = "Os pedidos listados não foram importados, existe(m) "
                              "inconsistência(s) nos dados! Favor verique.";
// Shown once after a committed run, also when the file was empty.
const std::string kImported = "Arquivo importado com sucesso!";

// Each test writes a small file, imports it and looks at four things: the result, the messages,
// the inconsistencies and the rows in the database. The result is the number of the new return, 0
// when inconsistencies reject the run, or -1 when the file is invalid or an error stops it. Files
// are built line by line, so an expected line number can be counted from the list given to
// import().
class PathFindImport : public test::ReturnsFixture {
protected:
    // Uses a new importer for each call, so nothing carries over between two runs of one test
    // except the database and m_ui. The default toll type 9 means that a header with a toll above
    // zero also creates an expense.
    double import(const std::vector<std::string>& lines, double tollType = 9,
                  const std::string& lineEnd = "\r\n") {
        ReturnParameters withToll = parameters(1);
        withToll.idTipoDespesaPedagio = tollType;
        PathFindImporter importer(db(), m_ui, m_services.clock(), withToll);
        const double result =
            importer.processaRetorno(writeFile("ROTAS_PATHFIND.txt", lines, lineEnd), 1);
        // The inconsistencies are kept in the fixture because the importer ends with this method.
        m_log = importer.inconsistencias().rows();
        return result;
    }
    // Goes through the entry point of the monitoring layout, with the parameters as they stand and
    // no toll type set here.
    double importMonitoring(const std::vector<std::string>& lines) {
        PathFindImporter importer(db(), m_ui, m_services.clock(), parameters(1));
        const double result = importer.processaRetorno14_6(writeFile("MONIT.txt", lines), 1);
        m_log = importer.inconsistencias().rows();
        return result;
    }
    // Returns just the texts, in the order in which the problems were logged, so a test can
    // compare the whole list at once.
    std::vector<std::string> logMessages() const {
        std::vector<std::string> texts;
        for (int r = 0; r < m_log.rowCount(); ++r)
            texts.push_back(m_log.value(r, "DESCRICAO_INCONSISTENCIA").toString());
        return texts;
    }
    // Belongs to the latest run through import() or importMonitoring(). Tests that build their own
    // importer leave it unchanged.
    RowSet m_log;
};

TEST_F(PathFindImport, TwoRoutesBecomeManifestsWithOrdersPolylineTollAndCoordinates) {
    // The stops are given against their loading order, and the second route writes its plate with
    // a space in the header and a hyphen in the stop. This shows which value ends up in which
    // column.
    const double id = import({
        pathFindHeader("ABC-1234", "2", "120.50", "15.30"),
        pathFindPolyline("ABC-1234", "_p~iF~ps|U_ulLnnqC"),
        pathFindStop("ABC-1234", "2", "10", "101", "-19.1111", "-43.2222"),
        pathFindStop("ABC-1234", "1", "20", "111", "-20.1", "-44.2"),
        pathFindHeader("DEF 5678", "1", "30", "0"),
        pathFindStop("DEF-5678", "1", "10", "102", "-19.3", "-43.3"),
    });
    ASSERT_GT(id, 0) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kImported});
    const Result manifests = db().query("select * from zenta_ven.romaneio order by 1");
    ASSERT_EQ(manifests.rowCount(), 2);
    EXPECT_EQ(manifests.value(0, "codigo_veiculo"), Value(1.0));
    EXPECT_EQ(manifests.value(0, "km_final"), Value(120.5));
    EXPECT_EQ(manifests.value(0, "valor_pedagio"), Value(15.3));
    EXPECT_EQ(manifests.text(0, "polyline_roteirizador"), "_p~iF~ps|U_ulLnnqC");
    EXPECT_EQ(manifests.text(0, "codigo_modalidade_frete"), "7");
    EXPECT_EQ(manifests.value(1, "codigo_veiculo"), Value(2.0));
    // The second route has no polyline line, so its column stays null instead of taking the text
    // of the route before it.
    EXPECT_TRUE(manifests.isNull(1, "polyline_roteirizador"));
    // The manifest numbers are generated, so the checks below refer to these two values and not to
    // fixed numbers.
    const double first = manifests.value(0, "sequencial_romaneio").toDouble();
    const double second = manifests.value(1, "sequencial_romaneio").toDouble();

    // Links carry the stop's own plate and loading order; the host then numbered the orders.
    const Result links = db().query(
        "select sequencial_pedido, placa, ordem_carregamento, id_retorno_roteirizador, "
        "codigo_empresa from zenta_ven.retorno_roteirizador_pedido order by sequencial_pedido");
    // Sorted by order, the rows are 101, 102 and 111. Row 1 is therefore the stop of the second
    // route, whose plate has a hyphen although its header has a space.
    ASSERT_EQ(links.rowCount(), 3);
    EXPECT_EQ(links.text(1, "placa"), "DEF-5678");
    EXPECT_EQ(links.value(0, "ordem_carregamento"), Value(2.0));
    EXPECT_EQ(links.value(0, "id_retorno_roteirizador"), Value(id));
    const Result orders = db().query(
        "select sequencial_pedido, sequencial_romaneio, ordem_carregamento, ordem_entrega, "
        "usuario_inclusao_romaneio, data_inclusao_romaneio from zenta_ven.pedido "
        "where sequencial_romaneio is not null order by sequencial_pedido");
    ASSERT_EQ(orders.rowCount(), 3);
    // Orders 101 and 111 belong to the first route and 102 to the second, so the middle row has
    // the other manifest.
    EXPECT_EQ(orders.value(0, "sequencial_romaneio"), Value(first));
    EXPECT_EQ(orders.value(1, "sequencial_romaneio"), Value(second));
    EXPECT_EQ(orders.value(2, "sequencial_romaneio"), Value(first));
    // The loading order comes from the stop and not from its position in the file: 101 was read
    // first but is loaded second.
    EXPECT_EQ(orders.value(0, "ordem_carregamento"), Value(2.0));
    EXPECT_EQ(orders.value(2, "ordem_carregamento"), Value(1.0));
    EXPECT_EQ(orders.text(0, "usuario_inclusao_romaneio"), "POSTGRES");
    EXPECT_FALSE(orders.isNull(0, "data_inclusao_romaneio"));

    // Order 111 has a delivery place: its coordinates move there; 101's customer gets its own.
    EXPECT_EQ(scalar("select latitude || ' ' || longitude from zenta_fin.local_entrega"),
              Value("-20.1 -44.2"));
    // Orders 101 and 102 share customer 10. The later stop wins, so the customer ends with the
    // -19.3 of order 102 and not the -19.1111 of order 101.
    EXPECT_EQ(scalar("select latitude || ' ' || longitude from zenta_fin.cliente "
                     "where codigo_cliente = 10"),
              Value("-19.3 -43.3"));
    // Customer 20 keeps its old latitude because the coordinates of order 111 went to the delivery
    // place instead.
    EXPECT_EQ(scalar("select latitude from zenta_fin.cliente where codigo_cliente = 20"),
              Value("-3.5"));

    // The toll of the first route: a trip expense with its toll item, awaiting approval.
    const Result expense = db().query("select * from zenta_fro.lancamento_despesa");
    // The second route has a toll of 0 and so adds no expense.
    ASSERT_EQ(expense.rowCount(), 1);
    EXPECT_EQ(expense.value(0, "sequencial_romaneio"), Value(first));
    EXPECT_EQ(expense.value(0, "codigo_equipamento"), Value(1.0));
    EXPECT_EQ(expense.value(0, "codigo_proprietario"), Value(1.0));
    EXPECT_EQ(expense.value(0, "quantidade_entrega"), Value(2.0));
    EXPECT_EQ(expense.value(0, "km_inicial"), Value(0.0));
    EXPECT_EQ(expense.value(0, "km_final"), Value(120.5));
    EXPECT_EQ(expense.value(0, "id_categoria_viagem"), Value(4.0));
    // The expected date comes from the database, at midnight of its current day, so the test does
    // not depend on the day it runs.
    EXPECT_EQ(expense.value(0, "data_viagem"), scalar("select current_date::timestamp"));
    const Result item = db().query("select * from zenta_fro.item_lancamento_despesa");
    ASSERT_EQ(item.rowCount(), 1);
    // The item must point to the expense created in the same run.
    EXPECT_EQ(item.value(0, "sequencial_controle"), expense.value(0, "sequencial_controle"));
    EXPECT_EQ(item.value(0, "sequencial_tipo_despesa"), Value(9.0));
    EXPECT_EQ(item.value(0, "valor_despesa"), Value(15.3));
    EXPECT_EQ(item.value(0, "id_grupo_despesa"), Value(3.0));
    EXPECT_EQ(item.text(0, "origem"), "A");
    EXPECT_EQ(item.value(0, "codigo_fornecedor"), Value(50.0));
    // Whether the item waits for approval depends on the expense type: type 9 gives P here, while
    // type 8 gives A in the toll cases further down.
    EXPECT_EQ(item.text(0, "situacao_aprovacao"), "P");
    EXPECT_EQ(item.text(0, "usuario_criacao"), "POSTGRES");

    // The file is stored unchanged under its own name.
    const Result record = db().query("select nome_arquivo, arquivo from "
                                     "zenta_ven.retorno_roteirizador");
    EXPECT_EQ(record.text(0, "nome_arquivo"), "ROTAS_PATHFIND.txt");
    const Value stored = record.value(0, "arquivo");
    // Compares every byte, line breaks included, so a file that was normalized before storing
    // would fail here.
    EXPECT_EQ(std::string(stored.bytes()->begin(), stored.bytes()->end()),
              test::readFile(m_dir / "ROTAS_PATHFIND.txt"));
}

// One unacceptable first line with the reason the user is told. The name appears in failure
// messages to show which case broke.
struct FirstLineCase {
    const char* name;
    std::string line;
    const char* problem;
};

TEST_F(PathFindImport, FirstLineMustBeANinetyCharacterHeader) {
    // The wrong lines are derived from this valid header, so each of the first three differs from
    // it in a single way.
    const std::string header = pathFindHeader("ABC-1234", "1", "10", "0");
    // The length is checked before the word HEADER. A stop as first line is therefore refused for
    // its length, and the test for the word needs a line that still has 90 characters. A trailing
    // blank counts as a character.
    const FirstLineCase cases[] = {
        {"89 characters", header.substr(0, 89),
         "O arquivo selecionado não é válido. Cabeçalho com tamanho diferente de 90"},
        {"91 characters", header + " ",
         "O arquivo selecionado não é válido. Cabeçalho com tamanho diferente de 90"},
        {"90 characters, not a header", "X" + header.substr(1),
         "O arquivo selecionado não é um arquivo de retorno. Cabeçalho não inicia como HEADER"},
        {"a stop first", pathFindStop("ABC-1234", "1", "10", "101"),
         "O arquivo selecionado não é válido. Cabeçalho com tamanho diferente de 90"},
    };
    for (const auto& c : cases) {
        // Without clearing, the messages of earlier cases would add up and the check for exactly
        // one message would fail from the second case on.
        m_ui.clear();
        EXPECT_EQ(import({c.line, pathFindStop("ABC-1234", "1", "10", "101")}), -1) << c.name;
        ASSERT_EQ(m_ui.messages().size(), 1u) << c.name;
        // An invalid file is reported as information, not as an error, although the result is -1.
        EXPECT_EQ(m_ui.messages()[0].kind, MessageKind::Information) << c.name;
        EXPECT_EQ(m_ui.messages()[0].text,
                  std::string("Não foi possível importar o arquivo!\r") + c.problem)
            << c.name;
        // Checked inside the loop, so that rows left behind are found in the case that wrote them.
        expectNothingStayed();
    }
}

// A carriage return left at the end of the line would make the header 91 characters long, and the
// file would be refused.
TEST_F(PathFindImport, LineBreaksOfWindowsAndUnixCountTheSame) {
    for (const char* end : {"\r\n", "\n"}) {
        EXPECT_GT(import({pathFindHeader("ABC-1234", "1", "10", "0"),
                          pathFindStop("ABC-1234", "1", "10", "101")},
                         9, end),
                  0)
            << ::testing::PrintToString(messageTexts());
        // Undoes the imported return, so that order 101 is free again. Otherwise the second pass
        // would find it already in a manifest.
        db().execute("CALL pkg_romaneio.desfazer_roteirizados(:id)",
                     {{"id", scalar("select max(id_retorno_roteirizador) "
                                    "from zenta_ven.retorno_roteirizador")}});
    }
}

// With no first line there is nothing for the header check to refuse. The run succeeds and stores
// the return alone.
TEST_F(PathFindImport, EmptyFileCommitsAReturnWithoutManifests) {
    const double id = import({});
    EXPECT_GT(id, 0);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kImported});
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 1);
    EXPECT_EQ(count("zenta_ven.romaneio"), 0);
}

TEST_F(PathFindImport, BlankStopLineEndsTheRunWithTheErrorMessage) {
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "1", "10", "0"),
                      pathFindStop("ABC-1234", "1", "10", "101"), ""}),
              -1);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Não foi possível importar o arquivo. Ocorreu o seguinte "
                                       "erro: Linha 3: '' não é um valor numérico válido."});
    expectNothingStayed();
}

TEST_F(PathFindImport, HeaderWithPolyIsAlsoThePolylineOfItsRoute) {
    // The positions count from 1. The text POLY starts at column 17 of the header, where it marks
    // the line as a polyline as well.
    const std::string header = fixedLine(
        90, {{1, "HEADER"}, {8, "ABC-1234"}, {17, "POLYxyz"}, {26, "1"}, {83, "5"}, {90, "0"}});
    // The helper's result is checked first, since a header of another length would be refused
    // before its polyline is looked at.
    ASSERT_EQ(header.size(), 90u);
    EXPECT_GT(import({header, pathFindStop("ABC-1234", "1", "10", "101")}), 0);
    // The polyline is everything from column 17 to the end of the line, so it also contains the
    // header's later fields: 90 - 16 = 74 characters.
    EXPECT_EQ(scalar("select polyline_roteirizador from zenta_ven.romaneio"),
              Value(header.substr(16)));
}

TEST_F(PathFindImport, TwoHeadersInARowLeaveAManifestWithoutOrders) {
    // Each header opens a manifest of its own, even if no stop follows before the next header.
    EXPECT_GT(import({pathFindHeader("ABC-1234", "0", "5", "0"),
                      pathFindHeader("DEF 5678", "1", "6", "0"),
                      pathFindStop("DEF 5678", "1", "10", "101")}),
              0);
    EXPECT_EQ(count("zenta_ven.romaneio"), 2);
    EXPECT_EQ(count("zenta_ven.pedido where sequencial_romaneio is not null"), 1);
}

TEST_F(PathFindImport, AStopInAManifestRollsBackEveryRoute) {
    // Puts order 104 into a manifest before the import, so that the last stop of the file meets an
    // order that is already taken.
    m_host.run("INSERT INTO zenta_ven.romaneio (sequencial_romaneio, codigo_empresa) "
               "VALUES (900, 1);"
               "UPDATE zenta_ven.pedido SET sequencial_romaneio = 900 "
               "WHERE sequencial_pedido = 104");
    // The first route has no problem and even a toll, yet it must disappear together with the
    // second. The result is 0 because the run was refused for its data and not stopped by an
    // error.
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "2", "10", "7.5"),
                      pathFindStop("ABC-1234", "1", "10", "101", "", ""),
                      pathFindStop("ABC-1234", "2", "20", "111", "", ""),
                      pathFindHeader("DEF 5678", "1", "6", "0"),
                      pathFindStop("DEF 5678", "1", "10", "104")}),
              0);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kRejected});
    EXPECT_EQ(logMessages(),
              std::vector<std::string>{"O pedido já está vinculado ao romaneio 900."});
    EXPECT_EQ(m_log.value(0, "PLACA"), Value("DEF 5678"));
    // The one manifest left is number 900 from the preparation, and the one linked order is 104.
    EXPECT_EQ(count("zenta_ven.romaneio"), 1);
    EXPECT_EQ(count("zenta_ven.pedido where sequencial_romaneio is not null"), 1);
    // The prepared manifest and its link are removed first, so that the following check looks only
    // for traces of the import.
    m_host.run("DELETE FROM zenta_ven.romaneio; UPDATE zenta_ven.pedido "
               "SET sequencial_romaneio = NULL");
    expectNothingStayed();
}

TEST_F(PathFindImport, EveryStopIsCheckedAndEveryProblemListed) {
    // The missing vehicle does not stop the route: its orders are still checked. Order 101 is fine
    // and adds no entry, while 105 and 201 add one each, so one run shows the user the full list.
    EXPECT_EQ(import({pathFindHeader("ABC1234", "3", "10", "0"),
                      pathFindStop("ABC1234", "1", "10", "101"),
                      pathFindStop("ABC1234", "2", "10", "105"),
                      pathFindStop("ABC1234", "3", "10", "201")}),
              0);
    // Without separator the plate is not PathFind's: the route has no vehicle.
    EXPECT_EQ(logMessages(), (std::vector<std::string>{"Veículo não cadastrado.",
                                                       "O pedido está cancelado ou reprovado.",
                                                       "O pedido não é da empresa selecionada."}));
    expectNothingStayed();
}

// One combination of expense type and toll, with the number of expenses expected from it. The toll
// is text because it is placed in the header as it stands and converted only for the comparison.
struct TollCase {
    const char* name;
    double type;
    const char* toll;
    long expenses;
};

TEST_F(PathFindImport, TollExpenseOnlyWithATypeAndAToll) {
    // An expense needs both values, so the first two cases each lack one of them.
    const TollCase cases[] = {
        {"type 0", 0, "12.5", 0},
        {"toll 0", 9, "0", 0},
        {"both", 8, "12.5", 1},
    };
    for (const auto& c : cases) {
        // Clears the rows of the previous case, items before the expenses they refer to. The
        // manifest query below then finds a single row.
        m_host.run("DELETE FROM zenta_fro.item_lancamento_despesa;"
                   "DELETE FROM zenta_fro.lancamento_despesa;"
                   "DELETE FROM zenta_ven.romaneio");
        // A header alone is enough here, since the manifest and the toll expense do not need a
        // stop.
        EXPECT_GT(import({pathFindHeader("ABC-1234", "1", "10", c.toll)}, c.type), 0) << c.name;
        // The manifest keeps the toll in every case, also when no expense is created for it.
        EXPECT_EQ(scalar("select valor_pedagio from zenta_ven.romaneio"), Value(std::stod(c.toll)))
            << c.name;
        EXPECT_EQ(count("zenta_fro.lancamento_despesa"), c.expenses) << c.name;
        EXPECT_EQ(count("zenta_fro.item_lancamento_despesa"), c.expenses) << c.name;
    }
    // The deletes at the start of each pass leave only the item of the last case, which has type 8
    // and is stored as already approved.
    EXPECT_EQ(scalar("select situacao_aprovacao from zenta_fro.item_lancamento_despesa"),
              Value("A"));
}

TEST_F(PathFindImport, TollExpenseWithoutCategoryOrSupplierRejectsTheRun) {
    // Removes two things a toll expense needs. Both must be reported in the same run, and not just
    // the first one found.
    m_host.run("UPDATE zenta_ven.parametros SET id_categoria_viagem = NULL;"
               "DELETE FROM zenta_mat.fornecedor");
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "1", "10", "3.5"),
                      pathFindStop("ABC-1234", "1", "10", "101")}),
              0);
    EXPECT_EQ(logMessages(),
              (std::vector<std::string>{
                  "Não foi configurado a Categoria de Viagem no Parametros de Vendas.",
                  "Não Existe nenhuma Fornecedor vinculados a Empresa."}));
    // The problem concerns the route and not one order, so the order number is 0 and the plate
    // tells the user where to look.
    EXPECT_EQ(m_log.value(0, "SEQUENCIAL_PEDIDO"), Value(0.0));
    EXPECT_EQ(m_log.value(0, "PLACA"), Value("ABC-1234"));
    expectNothingStayed();
}

TEST_F(PathFindImport, TollItemThatTheDatabaseRefusesIsAnInconsistency) {
    // A toll type that does not exist: the item's reference fails.
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "1", "10", "3.5")}, 77), 0);
    ASSERT_EQ(m_log.rowCount(), 1);
    EXPECT_NE(logMessages()[0].find("foreign key"), std::string::npos) << logMessages()[0];
    expectNothingStayed();
}

TEST_F(PathFindImport, RefusedTripExpenseIsListedAndTheFileStillChecked) {
    // Lets the second route's 6 km pass and refuses the first route's 100 km, so one expense fails
    // while the other can be written.
    m_host.run("ALTER TABLE zenta_fro.lancamento_despesa "
               "ADD CONSTRAINT km_limite CHECK (km_final < 50)");
    // Order 105 comes after the refused expense. Its entry in the log shows that the stops are
    // still checked.
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "2", "100", "3.5"),
                      pathFindStop("ABC-1234", "1", "10", "101"),
                      pathFindStop("ABC-1234", "2", "10", "105"),
                      pathFindHeader("DEF 5678", "1", "6", "2.5"),
                      pathFindStop("DEF 5678", "1", "10", "111")}),
              0);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kRejected});
    const std::vector<std::string> texts = logMessages();
    // The count is asserted first because the lines below read three entries by position.
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    // The expense, then its item without an expense to belong to, then the stops go on.
    EXPECT_NE(texts[0].find("km_limite"), std::string::npos) << texts[0];
    // The item is still tried after its expense failed, and it is refused as well because it has
    // no expense number.
    EXPECT_NE(texts[1].find("sequencial_controle"), std::string::npos) << texts[1];
    EXPECT_EQ(texts[2], "O pedido está cancelado ou reprovado.");
    EXPECT_EQ(m_log.value(0, "SEQUENCIAL_PEDIDO"), Value(0.0));
    EXPECT_EQ(m_log.value(0, "PLACA"), Value("ABC-1234"));
    // From here the entries are about stops again, so the order number is filled in.
    EXPECT_EQ(m_log.value(2, "SEQUENCIAL_PEDIDO"), Value(105.0));
    expectNothingStayed();
}

TEST_F(PathFindImport, BlankCoordinatesClearTheStoredOnes) {
    // Order 101 has no delivery place and order 111 has one, so the blanks reach both a customer
    // and a place.
    EXPECT_GT(import({pathFindHeader("ABC-1234", "2", "10", "0"),
                      pathFindStop("ABC-1234", "1", "10", "101", "", ""),
                      pathFindStop("ABC-1234", "2", "20", "111", "", "")}),
              0);
    // coalesce returns null only if both columns are null, so one check covers latitude and
    // longitude.
    EXPECT_TRUE(scalar("select coalesce(latitude, longitude) from zenta_fin.cliente "
                       "where codigo_cliente = 10")
                    .isNull());
    EXPECT_TRUE(
        scalar("select coalesce(latitude, longitude) from zenta_fin.local_entrega").isNull());
}

TEST_F(PathFindImport, CoordinatesStayWhenTheCompanyDoesNotUpdateThem) {
    // With this setting at 0 the file's coordinates are ignored, and customer 10 keeps the stored
    // -1.5 although its stop gives 1.
    m_host.run("UPDATE zenta_ven.parametros SET atualizar_coordenadas_cliente = 0");
    EXPECT_GT(import({pathFindHeader("ABC-1234", "1", "10", "0"),
                      pathFindStop("ABC-1234", "1", "10", "101", "1", "2")}),
              0);
    EXPECT_EQ(scalar("select latitude from zenta_fin.cliente where codigo_cliente = 10"),
              Value("-1.5"));
}

TEST_F(PathFindImport, ErrorAfterSomeRoutesLeavesNothing) {
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "1", "10", "4"),
                      pathFindStop("ABC-1234", "1", "10", "101"),
                      pathFindHeader("DEF 5678", "1", "10", "0"),
                      pathFindStop("DEF 5678", "1", "20", "1O2")}),
              -1);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Não foi possível importar o arquivo. Ocorreu o seguinte "
                                       "erro: Linha 4: '1O2' não é um valor numérico válido."});
    expectNothingStayed();
}

TEST_F(PathFindImport, MissingFileIsAnError) {
    PathFindImporter importer(db(), m_ui, m_services.clock(), parameters(1));
    // The path is passed directly because import() would create the file.
    EXPECT_EQ(importer.processaRetorno(m_dir / "nao-existe.txt", 1), -1);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    // rfind with position 0 tests whether the text starts with this prefix. The rest is left open
    // because it contains the path, which changes with the temporary directory.
    EXPECT_EQ(m_ui.messages()[0].text.rfind("Não foi possível importar o arquivo. Ocorreu o "
                                            "seguinte erro: Não foi possível abrir o arquivo ",
                                            0),
              0u);
    // The run fails before a return is stored.
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 0);
}

TEST_F(PathFindImport, MonitoringLayoutWritesTheRouteOnTheOrders) {
    // Both stops leave the route identifier blank. Blank equals blank, so the rule of one
    // identifier for the file is kept.
    EXPECT_GT(
        importMonitoring({pathFindHeader("ABC-1234", "2", "10", "0"),
                          pathFindMonitoringStop("", "ABC-1234", "1", "10", "101", "R1", "P1"),
                          pathFindMonitoringStop("", "ABC-1234", "2", "10", "102", "R2", "P2")}),
        0);
    // Blank identifiers everywhere are all the same identifier.
    EXPECT_EQ(count("zenta_ven.pedido where sequencial_romaneio is not null"), 2);
    // Frees the orders and removes the first return, so that the second run can take the same two
    // orders again.
    m_host.run("DELETE FROM zenta_ven.retorno_roteirizador_pedido;"
               "DELETE FROM zenta_ven.retorno_roteirizador;"
               "DELETE FROM zenta_ven.romaneio; UPDATE zenta_ven.pedido "
               "SET sequencial_romaneio = NULL");
    m_ui.clear();
    EXPECT_GT(importMonitoring(
                  {pathFindHeader("ABC-1234", "2", "10", "0"),
                   pathFindMonitoringStop("ROUTE-77", "ABC-1234", "1", "10", "101", "R1", "P1"),
                   pathFindMonitoringStop("ROUTE-77", "ABC-1234", "2", "10", "102", "R2", "P2")}),
              0);
    // The identifier is the same on both orders, while the code and the point belong to each stop.
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ' ' || rota_monitoramento_id || ' ' "
                     "|| rota_monitoramento_codigo || ' ' || rota_monitoramento_poi, ',' order by "
                     "sequencial_pedido) from zenta_ven.pedido where sequencial_romaneio is not "
                     "null"),
              Value("101 ROUTE-77 R1 P1,102 ROUTE-77 R2 P2"));
}

TEST_F(PathFindImport, MonitoringLayoutWithTwoRouteIdentifiers) {
    // The last stop has the first identifier: the usual rejection with the window.
    EXPECT_EQ(importMonitoring({pathFindHeader("ABC-1234", "3", "10", "0"),
                                pathFindMonitoringStop("ROUTE-A", "ABC-1234", "1", "10", "101"),
                                pathFindMonitoringStop("ROUTE-B", "ABC-1234", "2", "10", "102"),
                                pathFindMonitoringStop("ROUTE-A", "ABC-1234", "3", "10", "103")}),
              0);
    // The return to ROUTE-A on the last stop does not repair the file: the ROUTE-B in between is
    // enough to reject it. The user gets the usual text although there is nothing to list.
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kRejected});
    EXPECT_TRUE(m_log.empty()) << "a different identifier writes no inconsistency";
    expectNothingStayed();

    // The last stop has another identifier: only the idRoute message, and no window.
    m_ui.clear();
    // Here the differing identifier is on the last line. The result is -1 instead of 0, and the
    // message is an error of its own.
    EXPECT_EQ(importMonitoring({pathFindHeader("ABC-1234", "2", "10", "0"),
                                pathFindMonitoringStop("ROUTE-A", "ABC-1234", "1", "10", "101"),
                                pathFindMonitoringStop("ROUTE-B", "ABC-1234", "2", "10", "102")}),
              -1);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(m_ui.messages()[0].text, "Atenção, todos os pedidos devem ter o mesmo idRoute.");
    expectNothingStayed();
}

TEST_F(PathFindImport, ProgressFollowsTheLinesAndEndsHidden) {
    EXPECT_GT(import({pathFindHeader("ABC-1234", "1", "10", "0"),
                      pathFindStop("ABC-1234", "1", "10", "101")}),
              0);
    // The file has two lines, so the bar goes to 2, and pending events are processed once for each
    // line.
    EXPECT_EQ(m_ui.progressMaximumValue(), 2);
    EXPECT_EQ(m_ui.progressPositionValue(), 2);
    EXPECT_EQ(m_ui.eventsProcessed(), 2);
    EXPECT_FALSE(m_ui.progressVisible());
}

// A route's accepted stops are written together: the rows must be those that one statement per
// stop leaves.
TEST_F(PathFindImport, ARouteWrittenTogetherLeavesWhatEachStopAloneWould) {
    // Gives order 112 the same delivery place as order 111, so two stops of one route compete for
    // its coordinates.
    m_host.run("UPDATE zenta_ven.pedido SET sequencial_local_entrega = 5 "
               "WHERE sequencial_pedido = 112");
    // The loading orders are mixed on purpose, so the order of the links can be told apart from
    // the order of loading. The last stop of place 5 has a blank latitude to test that a blank
    // also replaces an earlier value.
    const double id = import({
        pathFindHeader("ABC-1234", "5", "10", "0"),
        pathFindStop("ABC-1234", "3", "10", "103", "-1.1", "-1.2"),
        pathFindStop("ABC-1234", "1", "10", "101", "-2.1", "-2.2"),
        pathFindStop("ABC-1234", "2", "20", "111", "-3.1", "-3.2"),
        pathFindStop("ABC-1234", "4", "10", "102", "-4.1", "-4.2"),
        pathFindStop("ABC-1234", "5", "20", "112", "", "-5.2"),
        pathFindHeader("DEF 5678", "1", "10", "0"),
        pathFindStop("DEF 5678", "1", "20", "104", "-6.1", "-6.2"),
    });
    ASSERT_GT(id, 0) << ::testing::PrintToString(messageTexts());
    // Numbered in the file's order, each with its stop's plate and loading order.
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento || ':' || "
                     "placa, ' ' order by id_retorno_roteirizador_pedido) "
                     "from zenta_ven.retorno_roteirizador_pedido"),
              Value("103:3:ABC-1234 101:1:ABC-1234 111:2:ABC-1234 102:4:ABC-1234 "
                    "112:5:ABC-1234 104:1:DEF 5678"));
    // The three counts of 1 mean that the five orders of the first route share one manifest, one
    // user and one time stamp.
    EXPECT_EQ(scalar("select count(distinct sequencial_romaneio) || ' ' || "
                     "count(distinct usuario_inclusao_romaneio) || ' ' || "
                     "count(distinct data_inclusao_romaneio) from zenta_ven.pedido "
                     "where sequencial_pedido in (101, 102, 103, 111, 112)"),
              Value("1 1 1"));
    // The last stop of a customer or place gives its coordinates (a blank one clears), the
    // customer being the one the file names.
    EXPECT_EQ(scalar("select string_agg(codigo_cliente || ' ' || latitude || ' ' || longitude, "
                     "', ' order by codigo_cliente) from zenta_fin.cliente"),
              Value("10 -4.1 -4.2, 20 -6.1 -6.2"));
    // Order 112 comes after 111, so its blank latitude clears the -3.1 given before and its
    // longitude replaces -3.2.
    EXPECT_EQ(scalar("select coalesce(latitude, 'null') || ' ' || longitude "
                     "from zenta_fin.local_entrega"),
              Value("null -5.2"));
    // The last route's orders are still staged as the manifest being built.
    EXPECT_EQ(scalar("select string_agg(numero::text, ' ') from zenta.clausula_in "
                     "where chave = 3"),
              Value("104"));
}

TEST_F(PathFindImport, AnOrderTwiceInARouteIsAlreadyInTheRoutesManifest) {
    // The stops of a route are written together, so the first 101 may not be in the database yet
    // when the second one is checked. The check has to count the stops already accepted in this
    // route too.
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "3", "10", "0"),
                      pathFindStop("ABC-1234", "1", "10", "101"),
                      pathFindStop("ABC-1234", "2", "10", "102"),
                      pathFindStop("ABC-1234", "3", "10", "101")}),
              0);
    ASSERT_EQ(m_log.rowCount(), 1);
    // The refused stop belongs to the same route as the accepted one, so the manifest in the log
    // row is also the one named in the text. Its number is generated and therefore read from the
    // log.
    const double manifest = m_log.value(0, "SEQUENCIAL_ROMANEIO").toDouble();
    EXPECT_EQ(logMessages(), std::vector<std::string>{"O pedido já está vinculado ao romaneio " +
                                                      formatNumber(manifest) + "."});
    EXPECT_EQ(m_log.value(0, "SEQUENCIAL_PEDIDO"), Value(101.0));
    expectNothingStayed();
}

// A customer or place met in several routes is written once, with the coordinates of its last
// stop in the file; the others are never written.
TEST_F(PathFindImport, ACustomerOrPlaceInManyRoutesIsWrittenOnceWithItsLastStop) {
    // The triggers record each updated row, even when its values stay the same, so a repeated
    // write shows up as an extra row in escrita. The trigger's argument names the key column, and
    // reading it through JSON lets one function serve both tables.
    m_host.run(R"SQL(
UPDATE zenta_ven.pedido SET sequencial_local_entrega = 5 WHERE sequencial_pedido = 112;
CREATE TABLE escrita (tabela text, chave numeric, latitude text, longitude text);
CREATE FUNCTION anota_escrita() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO escrita VALUES (TG_TABLE_NAME, (to_jsonb(NEW) ->> TG_ARGV[0])::numeric,
                                NEW.latitude, NEW.longitude);
    RETURN NEW;
END $$;
CREATE TRIGGER anota AFTER UPDATE ON zenta_fin.cliente
    FOR EACH ROW EXECUTE FUNCTION anota_escrita('codigo_cliente');
CREATE TRIGGER anota AFTER UPDATE ON zenta_fin.local_entrega
    FOR EACH ROW EXECUTE FUNCTION anota_escrita('sequencial_local_entrega');
)SQL");
    // Customer 10 appears in all three routes, last with order 104. Orders 111 and 112 go to place
    // 5, which leaves order 103 as the only stop that writes customer 20.
    EXPECT_GT(import({
                  pathFindHeader("ABC-1234", "2", "10", "0"),
                  pathFindStop("ABC-1234", "1", "10", "101", "-1.1", "-1.2"),
                  pathFindStop("ABC-1234", "2", "20", "111", "-2.1", "-2.2"),
                  pathFindHeader("DEF 5678", "3", "10", "0"),
                  pathFindStop("DEF 5678", "1", "10", "102", "-3.1", "-3.2"),
                  pathFindStop("DEF 5678", "2", "20", "112", "-4.1", "-4.2"),
                  pathFindStop("DEF 5678", "3", "20", "103", "-5.1", "-5.2"),
                  pathFindHeader("ABC-1234", "1", "10", "0"),
                  pathFindStop("ABC-1234", "1", "10", "104", "-6.1", "-6.2"),
              }),
              0)
        << ::testing::PrintToString(messageTexts());
    // Exactly three writes are expected. Writing once per route would add further rows for
    // customer 10 and place 5.
    EXPECT_EQ(scalar("select string_agg(tabela || ' ' || chave || ' ' || latitude || ' ' || "
                     "longitude, ', ' order by tabela, chave) from escrita"),
              Value("cliente 10 -6.1 -6.2, cliente 20 -5.1 -5.2, local_entrega 5 -4.1 -4.2"));
}

// The orders' checks are read for the whole file at once: an order met again in a later route is
// in the manifest of the route that took it first.
TEST_F(PathFindImport, AnOrderInTwoRoutesIsInTheManifestOfTheFirst) {
    // Order 101 is in the first and the third route. The refusal must name the first route's
    // manifest, although nothing in the database linked the two when the file was opened.
    EXPECT_EQ(
        import(
            {pathFindHeader("ABC-1234", "2", "10", "0"), pathFindStop("ABC-1234", "1", "10", "101"),
             pathFindStop("ABC-1234", "2", "10", "102"), pathFindHeader("DEF 5678", "1", "10", "0"),
             pathFindStop("DEF 5678", "1", "10", "103"), pathFindHeader("ABC-1234", "2", "10", "0"),
             pathFindStop("ABC-1234", "1", "10", "104"),
             pathFindStop("ABC-1234", "2", "10", "101")}),
        0);
    ASSERT_EQ(m_log.rowCount(), 1);
    EXPECT_EQ(m_log.value(0, "SEQUENCIAL_PEDIDO"), Value(101.0));
    // The log row has the manifest of the route being read, which is the third, and the numbers
    // are consecutive. If the third were 12, the first would be 10, hence the minus 2.
    const double first = m_log.value(0, "SEQUENCIAL_ROMANEIO").toDouble() - 2;
    EXPECT_EQ(logMessages(), std::vector<std::string>{"O pedido já está vinculado ao romaneio " +
                                                      formatNumber(first) + "."});
    expectNothingStayed();
}

// Every route of a plate without an active vehicle is reported with its own manifest, however
// often the plate comes.
TEST_F(PathFindImport, EachRouteOfAnUnknownPlateIsReported) {
    // The unknown plate comes twice with a known one between them. A plate looked up before must
    // still be reported the second time.
    EXPECT_EQ(
        import(
            {pathFindHeader("ABC1234", "1", "10", "0"), pathFindStop("ABC1234", "1", "10", "101"),
             pathFindHeader("DEF 5678", "1", "10", "0"), pathFindStop("DEF 5678", "1", "10", "102"),
             pathFindHeader("ABC1234", "1", "10", "0"), pathFindStop("ABC1234", "1", "10", "103")}),
        0);
    ASSERT_EQ(m_log.rowCount(), 2);
    EXPECT_EQ(logMessages(),
              (std::vector<std::string>{"Veículo não cadastrado.", "Veículo não cadastrado."}));
    // The route with the known plate took the number in between, so the two reported manifests are
    // 2 apart.
    EXPECT_EQ(m_log.value(1, "SEQUENCIAL_ROMANEIO").toDouble(),
              m_log.value(0, "SEQUENCIAL_ROMANEIO").toDouble() + 2);
    EXPECT_EQ(m_log.value(1, "PLACA"), Value("ABC1234"));
    expectNothingStayed();
}

// Coordinates the database refuses end the run on the line of the stop that gave them.
TEST_F(PathFindImport, RefusedCoordinatesEndTheRunOnTheirStopsLine) {
    m_host.run("ALTER TABLE zenta_fin.cliente ADD CONSTRAINT recusa CHECK (latitude <> '-7.7')");
    // More stops and another route follow the refused one. The coordinates may be written later
    // than the line is read, but the message has to name the line they came from.
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "3", "10", "0"),
                      pathFindStop("ABC-1234", "1", "10", "101", "-1.1", "-1.2"),
                      pathFindStop("ABC-1234", "2", "20", "103", "-7.7", "-7.8"),
                      pathFindStop("ABC-1234", "3", "10", "102", "-2.1", "-2.2"),
                      pathFindHeader("DEF 5678", "1", "10", "0"),
                      pathFindStop("DEF 5678", "1", "10", "104", "-3.1", "-3.2")}),
              -1);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Não foi possível importar o arquivo. Ocorreu o seguinte "
                                       "erro: Linha 3: new row for relation \"cliente\" violates "
                                       "check constraint \"recusa\""});
    m_host.run("ALTER TABLE zenta_fin.cliente DROP CONSTRAINT recusa");
    expectNothingStayed();
}

// What a checked run would create: each link with the manifest of its own route.
TEST_F(PathFindImport, CheckedRunListsEachLinkWithItsRoutesManifest) {
    // Built here and not through import(), because the test needs check mode and the summary,
    // which belongs to the importer.
    PathFindImporter importer(db(), m_ui, m_services.clock(), parameters(1), RunMode::Check);
    // A check that finds no problem also returns a number above 0, although nothing is kept.
    EXPECT_GT(importer.processaRetorno(
                  writeFile("ROTAS.txt", {pathFindHeader("ABC-1234", "2", "10", "0"),
                                          pathFindStop("ABC-1234", "2", "10", "101"),
                                          pathFindStop("ABC-1234", "1", "10", "102"),
                                          pathFindHeader("DEF 5678", "1", "10", "0"),
                                          pathFindStop("DEF 5678", "1", "10", "103")}),
                  1),
              0);
    const RunSummary& summary = importer.summary();
    ASSERT_EQ(summary.manifests.size(), 2u);
    const double first = summary.manifests[0].record.sequencialRomaneio;
    const double second = summary.manifests[1].record.sequencialRomaneio;
    std::vector<std::string> links;
    // Manifests are written as distances from the first one, because the real numbers are
    // generated. The text 0 101 2 ABC-1234 means first manifest, order 101, loaded second, with
    // that plate.
    for (const auto& link : summary.links)
        links.push_back(fmt::format("{} {} {} {}", link.romaneio - first, link.pedido,
                                    link.ordemCarregamento, link.placa));
    EXPECT_EQ(links, (std::vector<std::string>{"0 101 2 ABC-1234", "0 102 1 ABC-1234",
                                               fmt::format("{} 103 1 DEF 5678", second - first)}));
    expectNothingStayed();
}

// A blank identifier at the start does not conflict with one that comes later. It is also not
// filled in afterwards, so order 101 stays without an identifier.
TEST_F(PathFindImport, MonitoringStopsKeepTheRouteIdentifierTheyWereReadWith) {
    // The first stop has none yet; the second gives the run its identifier.
    EXPECT_GT(importMonitoring(
                  {pathFindHeader("ABC-1234", "3", "10", "0"),
                   pathFindMonitoringStop("", "ABC-1234", "1", "10", "101", "R1", "P1"),
                   pathFindMonitoringStop("ROUTE-9", "ABC-1234", "2", "10", "102", "R2", "P2"),
                   pathFindMonitoringStop("ROUTE-9", "ABC-1234", "3", "10", "103", "R3", "")}),
              0)
        << ::testing::PrintToString(messageTexts());
    // The query turns nulls into text because joining a null would make the whole row vanish from
    // the result. A blank point is stored as null.
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ' ' || "
                     "coalesce(rota_monitoramento_id, 'null') || ' ' || "
                     "rota_monitoramento_codigo || ' ' || coalesce(rota_monitoramento_poi, "
                     "'null'), ',' order by sequencial_pedido) from zenta_ven.pedido "
                     "where sequencial_romaneio is not null"),
              Value("101 null R1 P1,102 ROUTE-9 R2 P2,103 ROUTE-9 R3 null"));
}

// A stop the database refuses ends the run on that stop's line, before anything after it.
struct RefusedStopCase {
    const char* name;
    // SQL run before the import, which makes the database refuse order 103.
    const char* constraint;
    // The fifth line of the file. It differs between the cases because the kind of line that
    // follows may decide when the stops before it are written.
    std::string lastLine;
    const char* error;
};

class PathFindRefusedStop : public PathFindImport,
                            public ::testing::WithParamInterface<RefusedStopCase> {};

TEST_P(PathFindRefusedStop, EndsTheRunOnItsOwnLine) {
    const RefusedStopCase& c = GetParam();
    m_host.run(c.constraint);
    EXPECT_EQ(import({pathFindHeader("ABC-1234", "4", "10", "0"),
                      pathFindStop("ABC-1234", "1", "10", "101"),
                      pathFindStop("ABC-1234", "2", "10", "102"),
                      pathFindStop("ABC-1234", "3", "10", "103"), c.lastLine}),
              -1);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{std::string("Não foi possível importar o arquivo. Ocorreu o "
                                                   "seguinte erro: Linha 4: ") +
                                       c.error});
    // A case puts the constraint on one of the two tables, so both are cleaned with IF EXISTS.
    m_host.run("ALTER TABLE zenta_ven.pedido DROP CONSTRAINT IF EXISTS recusa;"
               "ALTER TABLE zenta_ven.retorno_roteirizador_pedido "
               "DROP CONSTRAINT IF EXISTS recusa");
    expectNothingStayed();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathFindRefusedStop,
    ::testing::Values(
        RefusedStopCase{"order update, a stop after it",
                        "ALTER TABLE zenta_ven.pedido ADD CONSTRAINT recusa "
                        "CHECK (sequencial_pedido <> 103 OR sequencial_romaneio IS NULL)",
                        pathFindStop("ABC-1234", "4", "10", "104"),
                        "new row for relation \"pedido\" violates check constraint \"recusa\""},
        RefusedStopCase{"order update, an unreadable stop after it",
                        "ALTER TABLE zenta_ven.pedido ADD CONSTRAINT recusa "
                        "CHECK (sequencial_pedido <> 103 OR sequencial_romaneio IS NULL)",
                        pathFindStop("ABC-1234", "4", "10", "1O4"),
                        "new row for relation \"pedido\" violates check constraint \"recusa\""},
        RefusedStopCase{"link, a header after it",
                        "ALTER TABLE zenta_ven.retorno_roteirizador_pedido ADD CONSTRAINT recusa "
                        "CHECK (sequencial_pedido <> 103)",
                        pathFindHeader("DEF 5678", "1", "10", "0"),
                        "new row for relation \"retorno_roteirizador_pedido\" violates check "
                        "constraint \"recusa\""}),
    test::RowName());

// A manifest or polyline the database refuses ends the run on its line, even when a toll expense
// (whose own refusals are inconsistencies) follows it.
struct RefusedRouteLineCase {
    const char* name;
    const char* constraint;
    const char* error;
};

class PathFindRefusedRouteLine : public PathFindImport,
                                 public ::testing::WithParamInterface<RefusedRouteLineCase> {};

TEST_P(PathFindRefusedRouteLine, EndsTheRunOnItsOwnLine) {
    const RefusedRouteLineCase& c = GetParam();
    m_host.run(c.constraint);
    // The first route must pass both constraints: it has 10 km and no polyline. The second breaks
    // one of them with 100 km or the five letters of longa, and its toll would add an expense
    // after the manifest.
    EXPECT_EQ(
        import({pathFindHeader("ABC-1234", "1", "10", "0"),
                pathFindStop("ABC-1234", "1", "10", "101"),
                pathFindHeader("DEF 5678", "1", "100", "3.5"),
                pathFindPolyline("DEF 5678", "longa"), pathFindStop("DEF 5678", "1", "10", "102")}),
        -1);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{std::string("Não foi possível importar o arquivo. Ocorreu o "
                                                   "seguinte erro: ") +
                                       c.error});
    // An empty log shows that the refusal was treated as an error of the run and was not collected
    // as an inconsistency like that of an expense.
    EXPECT_TRUE(m_log.empty());
    m_host.run("ALTER TABLE zenta_ven.romaneio DROP CONSTRAINT recusa");
    expectNothingStayed();
}

// A check constraint accepts null, so the limit on the polyline's length does not touch the first
// route.
INSTANTIATE_TEST_SUITE_P(
    Table, PathFindRefusedRouteLine,
    ::testing::Values(
        RefusedRouteLineCase{"manifest",
                             "ALTER TABLE zenta_ven.romaneio ADD CONSTRAINT recusa "
                             "CHECK (km_final < 50)",
                             "Linha 3: new row for relation \"romaneio\" violates check "
                             "constraint \"recusa\""},
        RefusedRouteLineCase{"polyline",
                             "ALTER TABLE zenta_ven.romaneio ADD CONSTRAINT recusa "
                             "CHECK (length(polyline_roteirizador) < 3)",
                             "Linha 4: new row for relation \"romaneio\" violates check "
                             "constraint \"recusa\""}),
    test::RowName());

// However many stops a route has, they take the same statements: the stops are written together.
TEST_F(PathFindImport, ARoutesStopsAreWrittenInTheSameStatementsWhateverTheirNumber) {
    // Imports one route with the given number of stops and returns how many round trips the import
    // made. The header is the same each time, so the number of stops is the only difference
    // between the files.
    auto statementsFor = [&](int stops) {
        std::vector<std::string> lines = {pathFindHeader("ABC-1234", "9", "10", "0")};
        for (int s = 0; s < stops; ++s)
            lines.push_back(
                pathFindStop("ABC-1234", std::to_string(s + 1), "10", std::to_string(101 + s)));
        const auto file = writeFile("ROTAS.txt", lines);
        // The file and the parameters are prepared before the trace starts, so that only the
        // importer's own traffic is counted.
        const ReturnParameters company = parameters(1);
        test::ProtocolTrace trace(m_host.hostConnection(), m_dir / "trace.txt");
        // Check mode keeps nothing, so the second call can use order 101 again without finding it
        // in a manifest.
        PathFindImporter importer(db(), m_ui, m_services.clock(), company, RunMode::Check);
        // EXPECT is needed here because the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_GT(importer.processaRetorno(file, 1), 0) << stops;
        EXPECT_EQ(importer.summary().links.size(), static_cast<std::size_t>(stops));
        return trace.stop().roundTrips();
    };
    // With one statement per stop the second count would be at least three higher than the first.
    EXPECT_EQ(statementsFor(1), statementsFor(4));
}

} // namespace
} // namespace zenta::returns
