// The Ravex route retrieval against the demo company 4 and the Ravex stand-in: the window asked
// for, the rows each route writes, where a failure stops and what stays, the summary row and the
// pointer; and "zenta-routing import-return" on the same company.

#include "monitoring/core/ravex_routes.h"
#include "tests/ravex/ravex_fixture.h"
#include "tests/support/hostile_json.h"
#include "tests/support/routing_cli.h"

#include <gmock/gmock.h>

namespace zenta::monitoring::ravex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Json = nlohmann::json;

// Builds small route and item answers, has the form retrieve them for company 4 and checks what is
// left in the database: manifests, route returns, linked orders, log rows and the pointer. The
// pointer ties the runs together: it sets the window asked for, moves on when a retrieval
// completes and stays when one stops, so the same window is read again. Tests script the list of
// routes first, then one items answer for each route they expect to be opened. The helpers turn
// rows into text lines, so one comparison covers many columns and their order.
Json route(const std::string& id, const std::string& placa, Json distancia) {
    // The distance is a Json value so that tests can send a number such as 8000, a text in the
    // workstation's format such as "12345,6", or one in the wrong format such as "1000.5".
    return {{"id", id},
            {"veiculo", {{"Placa", placa}, {"modelo", "TOCO"}}},
            {"distanciaAjustadaemMetros", std::move(distancia)}};
}

// Order 4001 gets the item id "ITEM-4001", which later shows up as a log key. The loading order
// may be a number, a text or null.
Json item(double pedido, Json ordem) {
    return {{"id", "ITEM-" + formatNumber(pedido)},
            {"pedido", {{"numero", pedido}, {"ordemCarregamento", std::move(ordem)}}}};
}

// Wraps the list in a success answer. Tests of a refused list call answer() directly instead.
Json routes(Json data) { return ok("GET", "/rotas", std::move(data)); }

class RouteRetrieval : public RavexFixture {
protected:
    // The base SetUp comes first, since it prepares the demo database for the fake. The pointer is
    // then set to 26 hours before the fixture clock.
    void SetUp() override {
        RavexFixture::SetUp();
        setPointer("'09/03/2026 08:00:00'");
    }
    // Takes an SQL expression, not a plain value: callers bring their own quotes, which also lets
    // them pass NULL. Record 422 is the one whose pointer the route retrieval reads and moves.
    void setPointer(const std::string& sql) {
        database.run("UPDATE zenta_mat.integracao_recurso SET ponteiro_integracao = " + sql +
                     " WHERE id_integracao_recurso = 422");
    }
    std::string pointer() {
        return text("SELECT COALESCE(ponteiro_integracao, 'null') FROM zenta_mat.integracao_recurso"
                    " WHERE id_integracao_recurso = 422");
    }
    // Opens a new form each time, so a second call reads the pointer afresh. The form stays in the
    // fixture afterwards for tests that look at its failure context.
    PressOutcome retrieve() { return open().press(Operation::ProcessaRetorno); }

    // Manifests of company 4 made by a retrieval, with the columns it writes, in number order.
    std::vector<std::string> manifests() {
        // The columns are joined without COALESCE, so a single column left NULL makes the whole
        // line NULL and the comparison fails. The group from KM_INICIAL to VALOR_PEDAGIO has 13
        // columns, matched by 13 zeros in the expected text. The last part is true only when the
        // date is set and equals the departure date.
        return lines(
            "SELECT R.ID_INTEGRACAO_RAVEX || '|' || R.ID_RETORNO_ROTEIRIZADOR || '|' ||\n"
            "       R.EXPORTACAO || R.TIPO_TRANSPORTE || R.EXPEDIDO || R.LIBERADO ||\n"
            "       R.VALOR_FRETE || R.LOCAL_EXPEDICAO || R.POSSUI_ROMANEIO_TRANSBORDO || '|' ||\n"
            "       R.CODIGO_MODALIDADE_FRETE || R.FRETE || '|' || R.KM_FINAL || '|' ||\n"
            "       R.KM_INICIAL || R.VALE || R.SOBRA || R.EM_EXPEDICAO ||\n"
            "       R.IMPRESSO_FATURAMENTO || R.IMPRESSO_ESTOQUE || R.NAO_POSSUI_BO ||\n"
            "       R.NAO_POSSUI_CHEQUE || R.PAGAR_DESCARGA || R.PAGAR_ENTREGA ||\n"
            "       R.DESPESA_ADICIONAL_FRETE || R.EXPEDICAO_PALM || R.VALOR_PEDAGIO || '|' ||\n"
            "       R.USUARIO_VISTO || '|' || R.CODIGO_VEICULO || '|' ||\n"
            "       (R.DATA IS NOT NULL AND R.DATA = R.DATA_SAIDA) LINHA\n"
            "  FROM ZENTA_VEN.ROMANEIO R\n"
            " WHERE R.CODIGO_EMPRESA = 4 AND R.ID_RETORNO_ROTEIRIZADOR IS NOT NULL\n"
            " ORDER BY R.SEQUENCIAL_ROMANEIO");
    }
    // Route-return records of company 4.
    std::vector<std::string> returns() {
        // The file name filter leaves out returns of the same company that came from another
        // source.
        return lines(
            "SELECT NOME_ARQUIVO || '|' || SITUACAO LINHA FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR"
            " WHERE CODIGO_EMPRESA = 4 AND NOME_ARQUIVO = 'Retorno Integração RAVEX'"
            " ORDER BY ID_RETORNO_ROTEIRIZADOR");
    }
    // The routed orders as "order|manifest route id|plate|loading order".
    std::vector<std::string> links() {
        // The manifest is reached through the return record, and the comparison that follows then
        // checks that the order itself points to that same manifest. An order linked to a return
        // without a manifest drops out of the result, because the joins are inner ones.
        return lines(
            "SELECT L.SEQUENCIAL_PEDIDO || '|' || R.ID_INTEGRACAO_RAVEX || '|' || L.PLACA || '|' ||\n"
            "       L.ORDEM_CARREGAMENTO || '|' || (P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)\n"
            "       || '|' || P.USUARIO_INCLUSAO_ROMANEIO LINHA\n"
            "  FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO L\n"
            "  JOIN ZENTA_VEN.ROMANEIO R ON R.ID_RETORNO_ROTEIRIZADOR = L.ID_RETORNO_ROTEIRIZADOR\n"
            "  JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = L.SEQUENCIAL_PEDIDO\n"
            " WHERE L.CODIGO_EMPRESA = 4 ORDER BY L.ID_RETORNO_ROTEIRIZADOR_PEDIDO");
    }
    // The database user is read at run time because the expected rows contain it and it depends on
    // the connection.
    std::string user() { return DatabaseUser(database.db()); }
};

// An empty list is a completed retrieval and not a failure: a summary row is written and the
// pointer moves to the clock's time. With a NULL pointer the window starts at the zero date,
// 1899-12-30, and ends one day later.
TEST_F(RouteRetrieval, EmptyAnswerWritesTheSummaryAndMovesThePointer) {
    setPointer("NULL");
    // Json::array() gives an empty list; an empty pair of braces would give null.
    script({routes(Json::array())});
    EXPECT_EQ(retrieve(), PressOutcome::Done);
    // An empty pointer asks for the day from the zero date.
    EXPECT_THAT(requests(), ElementsAre("GET /ravex/rotas?pDataInicial=1899-12-30T00%3A00%3A00."
                                        "000Z&pDataFinal=1899-12-31T00%3A00%3A00.000Z "));
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Rotas",
                                       "highlight: Nenhuma Roteirização Disponível..."));
    EXPECT_THAT(logRows(), ElementsAre("obterRotas|Nenhuma Roteirização Disponível... INCLUSÃO||"
                                       "Integração Concluida|{}"));
    EXPECT_EQ(pointer(), "10/03/2026 10:00:00");
}

TEST_F(RouteRetrieval, TwoRoutesGiveTwoReturnsAndManifestsWithTheirOrders) {
    // The default freight set here is the 2 at the start of "2E" in the expected manifests.
    database.run("UPDATE zenta_ven.parametros SET frete_padrao = '2' WHERE codigo_empresa = 4");
    // Looks at the next manifest number without drawing it. Calling nextval would use the number
    // up and shift the expected values by one.
    const double romaneio =
        database.db().scalar("SELECT last_value + 1 FROM zenta_ven.sq_romaneio").toDouble();
    // The plates carry a dash and blanks on purpose, and the three loading orders are a number,
    // null and a text.
    script({routes(Json::array(
                {route("R-1", "DEF-5678", "12345,6"), route("R-2", " GHI 9J-01", 8000)})),
            ok("GET", "/rotas/R-1/itens", Json::array({item(4001, 2), item(4002, nullptr)})),
            ok("GET", "/rotas/R-2/itens", Json::array({item(4003, "1")}))});
    EXPECT_EQ(retrieve(), PressOutcome::Done);
    // The window runs from the pointer to exactly one day later, 09/03 08:00 to 10/03 08:00. The
    // list is asked for once, then the items of each route in list order.
    EXPECT_THAT(requests(),
                ElementsAre("GET /ravex/rotas?pDataInicial=2026-03-09T08%3A00%3A00."
                            "000Z&pDataFinal=2026-03-10T08%3A00%3A00.000Z ",
                            "GET /ravex/rotas/R-1/itens ", "GET /ravex/rotas/R-2/itens "));
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Rotas", "black: Rotas Localizadas",
                                       "black: Iniciando Roteirização",
                                       "green: Roteirização id: R-1 concluída...",
                                       "black: Iniciando Roteirização",
                                       "green: Roteirização id: R-2 concluída..."));
    // Plates match whatever dashes and blanks they are typed with; the distance in the
    // workstation's format, in kilometres.
    const std::string u = user();
    const Result ids = database.db().query(
        "SELECT ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_ROMANEIO FROM ZENTA_VEN.ROMANEIO"
        " WHERE CODIGO_EMPRESA = 4 AND ID_RETORNO_ROTEIRIZADOR IS NOT NULL ORDER BY 2");
    // Stops the test here, since the lines below read rows 0 and 1.
    ASSERT_EQ(ids.rowCount(), 2);
    // Manifests take consecutive numbers in the order of the routes, and so do the return records.
    EXPECT_EQ(ids.value(0, 1).toDouble(), romaneio);
    EXPECT_EQ(ids.value(1, 1).toDouble(), romaneio + 1);
    EXPECT_EQ(ids.value(1, 0).toDouble(), ids.value(0, 0).toDouble() + 1);
    const std::string r1 = ids.text(0, "ID_RETORNO_ROTEIRIZADOR");
    const std::string r2 = ids.text(1, "ID_RETORNO_ROTEIRIZADOR");
    // Metres become kilometres: 12345,6 divided by 1000 is 12.3456, and 8000 gives 8. The vehicle
    // codes 2 and 3 show that both plates were found in spite of their dashes and blanks.
    EXPECT_THAT(manifests(),
                ElementsAre("R-1|" + r1 + "|0PR010L0|2E|12.3456|0000000000000|" + u + "|2|true",
                            "R-2|" + r2 + "|0PR010L0|2E|8|0000000000000|" + u + "|3|true"));
    EXPECT_THAT(returns(), ElementsAre("Retorno Integração RAVEX|F", "Retorno Integração RAVEX|F"));
    // A null loading order is stored as 0 and the text "1" as 1. The link keeps the plate as the
    // platform sent it, leading blank included.
    EXPECT_THAT(links(),
                ElementsAre("4001|R-1|DEF-5678|2|true|" + u, "4002|R-1|DEF-5678|0|true|" + u,
                            "4003|R-2| GHI 9J-01|1|true|" + u));
    const std::vector<std::string> rows = logRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "obterItensRota|Atualização de Ítens Rotas Concluído INCLUSÃO|ITEM-4001|"
                       "Integração Concluida|{}");
    // The text of this last row names the last route, R-2, while its key is the id of the first,
    // R-1.
    EXPECT_EQ(rows[3], "obterRotas|Roteirização id: R-2 concluída... INCLUSÃO|R-1|"
                       "Integração Concluida|{}");
    EXPECT_EQ(pointer(), "10/03/2026 10:00:00");
}

TEST_F(RouteRetrieval, RefusedOrdersKeepTheRouteAndStopAfterIt) {
    // Gives order 4001 a manifest beforehand, so it is refused as already linked. The other two
    // are refused for their company and for being cancelled.
    database.run(
        "UPDATE zenta_ven.pedido SET sequencial_romaneio = 777 WHERE sequencial_pedido = 4001");
    // No items answer is scripted for R-2, because the retrieval must stop before asking for them.
    script({routes(Json::array({route("R-1", "DEF5678", 1000), route("R-2", "DEF5678", 1000)})),
            ok("GET", "/rotas/R-1/itens",
               Json::array({item(4001, 1), item(3002, 2), item(4014, 3)}))});
    EXPECT_EQ(retrieve(), PressOutcome::Stopped);
    // All three orders are checked and reported before the stop, so the user sees every reason at
    // once. "Iniciando Roteirização" appears once, which shows that R-2 was not begun.
    EXPECT_THAT(log.lines,
                ElementsAre("black: Localizando Rotas", "black: Rotas Localizadas",
                            "black: Iniciando Roteirização",
                            "red: Pedido 4001 já está vinculado ao romaneio 777",
                            "red: Pedido 3002 referente a empresa 4 não é a empresa corrente",
                            "red: Pedido 4014 cancelado"));
    // Refused orders do not undo the route: its manifest stays, without any order linked to it.
    EXPECT_EQ(manifests().size(), 1u);
    EXPECT_THAT(links(), IsEmpty());
    EXPECT_EQ(logRows().size(), 3u);
    // The text says "Pendente" while the situation is "Integração Concluida": the platform
    // answered properly, and only the import of the order was refused.
    EXPECT_EQ(logRows().front(), "obterItensRota|Atualização de Ítens Rotas Pendente INCLUSÃO|"
                                 "ITEM-4001|Integração Concluida|{}");
    EXPECT_EQ(pointer(), "09/03/2026 08:00:00");
}

// Each route stands on its own. The text "1000.5" has a point where the workstation expects a
// comma, so R-2 fails, while R-1 is already complete.
TEST_F(RouteRetrieval, WrongDecimalSeparatorFailsAfterTheEarlierRoutes) {
    script({routes(Json::array({route("R-1", "DEF5678", 1000), route("R-2", "DEF5678", "1000.5")})),
            ok("GET", "/rotas/R-1/itens", Json::array({item(4001, 1)}))});
    EXPECT_EQ(retrieve(), PressOutcome::Stopped);
    // Two lines for the list, two for R-1, then the start of R-2 and its failure make six.
    EXPECT_EQ(log.lines.size(), 6u);
    EXPECT_THAT(
        log.lines.back(),
        ::testing::StartsWith("red: Atenção! Falha na Atualização de Rotas, {\"success\":true"));
    // The first route stays; the second wrote nothing; the pointer stays for the next reading.
    EXPECT_EQ(manifests().size(), 1u);
    EXPECT_EQ(returns().size(), 1u);
    EXPECT_THAT(links(), ElementsAre(::testing::StartsWith("4001|R-1|")));
    EXPECT_EQ(pointer(), "09/03/2026 08:00:00");
    const std::vector<std::string> rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[1],
                ::testing::StartsWith("obterRotas|Atenção! Falha na Atualização de Rotas, "));
    // Reads the form that retrieve() left in the fixture; another open() before this line would
    // replace it.
    EXPECT_EQ(form->failureContext().description, "Atualização de Rotas Pendente");
}

TEST_F(RouteRetrieval, UnknownPlateIsRecordedAndEndsTheRetrieval) {
    script({routes(Json::array({route("R-1", "ZZZ-9999", 1000)}))});
    // Taken before the press, because a number drawn from a sequence is not given back when a
    // transaction rolls back.
    const double romaneio =
        database.db().scalar("SELECT last_value + 1 FROM zenta_ven.sq_romaneio").toDouble();
    EXPECT_EQ(retrieve(), PressOutcome::Stopped);
    EXPECT_EQ(log.lines[3], "red: Atenção! Veículo não cadastrado, placa: ZZZ-9999");
    EXPECT_THAT(log.lines[4],
                ::testing::StartsWith("red: Atenção! Falha na Atualização de Rotas, "));
    // The record of the unknown plate outlives the route, which leaves neither manifest nor
    // return. It names the manifest number the route would have had, and order 0 because no order
    // was reached.
    EXPECT_EQ(text("SELECT sequencial_romaneio || '|' || descricao_inconsistencia || '|' ||"
                   " sequencial_pedido || '|' || placa || '|' || codigo_empresa"
                   "  FROM zenta_ven.retorno_roteirizador_inconsis"),
              formatNumber(romaneio) + "|Veículo não cadastrado.|0|ZZZ-9999|4");
    EXPECT_THAT(manifests(), IsEmpty());
    EXPECT_THAT(returns(), IsEmpty());
}

// The return and manifest begun for R-1 disappear when its items cannot be fetched, unlike the
// case of refused orders, where they stay. The log rows remain, so the cause can still be looked
// up.
TEST_F(RouteRetrieval, ItemsFailureRollsTheRouteBack) {
    script({routes(Json::array({route("R-1", "DEF5678", 1000)})),
            answer("GET", "/rotas/R-1/itens", "indisponível", 503)});
    EXPECT_EQ(retrieve(), PressOutcome::Stopped);
    // One failure gives two red lines: the items request reports its own answer first, then the
    // route retrieval reports that it stopped.
    EXPECT_THAT(
        log.lines,
        ElementsAre("black: Localizando Rotas", "black: Rotas Localizadas",
                    "black: Iniciando Roteirização",
                    "red: Atenção! Falha na Atualização de Ítens Rotas - indisponível, "
                    "verifique no console de integração",
                    ::testing::StartsWith("red: Atenção! Falha na Atualização de Rotas, ")));
    EXPECT_THAT(manifests(), IsEmpty());
    EXPECT_THAT(returns(), IsEmpty());
    const std::vector<std::string> rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    // The 503 puts the fault with the server, and the key is empty because the plain text answer
    // has no item id.
    EXPECT_EQ(rows[0], "obterItensRota|Atualização de Ítens Rotas Pendente INCLUSÃO||"
                       "Integração Pendente (Servidor)|{}");
}

TEST_F(RouteRetrieval, RoutesRefusedSayWhyAndWriteTheirLogRow) {
    // A parsed refusal with an id: that id, E-1, becomes the key of the log row, and
    // "success":false makes the status 200 count as a client side refusal.
    script({answer("GET", "/rotas", {{"id", "E-1"}, {"success", false}})});
    EXPECT_EQ(retrieve(), PressOutcome::Stopped);
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Rotas",
                                       "red: Atenção! Falha na Atualização de Rotas, status 200: "
                                       R"({"id":"E-1","success":false})"));
    EXPECT_THAT(logRows(), ElementsAre("obterRotas|Rotas Pendente INCLUSÃO|E-1|Integração "
                                       "Pendente (Cliente)|{}"));
    EXPECT_EQ(pointer(), "09/03/2026 08:00:00");
}

// Answers nested 200,000 levels deep, "success" and "id" at their top: each is an answer that
// does not parse, refused where the platform's refusal is, and nothing is imported.
const std::string kDeepAnswer = R"({"success":true,"id":"E-1","data":)" +
                                zenta::test::nestedArrays(zenta::test::kHostileDepth) + "}";

TEST_F(RouteRetrieval, RoutesNestedTooDeepAreRefused) {
    script({answer("GET", "/rotas", kDeepAnswer)});
    EXPECT_EQ(retrieve(), PressOutcome::Stopped);
    // The expected line is built with the same cutForLog() and limit, so the test follows a change
    // of the limit. The cut applies to the message alone; the log port puts "red: " in front
    // afterwards.
    EXPECT_THAT(log.lines,
                ElementsAre("black: Localizando Rotas",
                            "red: " + cutForLog("Atenção! Falha na Atualização de Rotas, status "
                                                "200: " +
                                                    kDeepAnswer,
                                                kDefaultLogAnswerBytes)));
    // The key is empty although the text contains an id at its top: an answer that does not parse
    // yields no fields at all, in contrast to the refusal test above.
    EXPECT_THAT(logRows(), ElementsAre("obterRotas|Rotas Pendente INCLUSÃO||Integração Pendente "
                                       "(Cliente)|{}"));
    EXPECT_THAT(manifests(), IsEmpty());
    EXPECT_EQ(pointer(), "09/03/2026 08:00:00");
}

TEST_F(RouteRetrieval, ItemsNestedTooDeepRollTheRouteBack) {
    script({routes(Json::array({route("R-1", "DEF5678", 1000)})),
            answer("GET", "/rotas/R-1/itens", kDeepAnswer)});
    EXPECT_EQ(retrieve(), PressOutcome::Stopped);
    // The closing hint about the console is part of the text that is cut, so it is passed to
    // cutForLog() together with the answer.
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Rotas", "black: Rotas Localizadas",
                                       "black: Iniciando Roteirização",
                                       "red: " + cutForLog("Atenção! Falha na Atualização de "
                                                           "Ítens Rotas - " +
                                                               kDeepAnswer +
                                                               ", verifique no console de "
                                                               "integração",
                                                           kDefaultLogAnswerBytes),
                                       ::testing::StartsWith(
                                           "red: Atenção! Falha na Atualização de Rotas, ")));
    EXPECT_THAT(manifests(), IsEmpty());
    EXPECT_THAT(returns(), IsEmpty());
    EXPECT_THAT(links(), IsEmpty());
    const std::vector<std::string> rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    // The situation is "Integração Concluida" because the request itself came back with 200, where
    // the 503 case gives the server as the cause. The text still says "Pendente".
    EXPECT_EQ(rows[0], "obterItensRota|Atualização de Ítens Rotas Pendente INCLUSÃO||"
                       "Integração Concluida|{}");
    EXPECT_EQ(pointer(), "09/03/2026 08:00:00");
}

// Reading a window again must not create a route twice. An imported route is recognised by its id,
// reported as a highlight and skipped, and the retrieval still counts as done.
TEST_F(RouteRetrieval, SameWindowReadTwiceSkipsTheImportedRoute) {
    script({routes(Json::array({route("R-1", "DEF5678", 1000)})),
            ok("GET", "/rotas/R-1/itens", Json::array({item(4001, 1)}))});
    EXPECT_EQ(retrieve(), PressOutcome::Done);
    // The first run has moved the pointer to 10:00, so it is put back to ask for the same window.
    setPointer("'09/03/2026 08:00:00'");
    // Emptied so that the comparison below sees the lines of the second run alone.
    log.lines.clear();
    EXPECT_EQ(retrieve(), PressOutcome::Done);
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Rotas", "black: Rotas Localizadas",
                                       "black: Iniciando Roteirização",
                                       "highlight: Roteirização id: R-1 já importada..."));
    EXPECT_EQ(manifests().size(), 1u);
    EXPECT_EQ(returns().size(), 1u);
}

// "Cancelar" between two routes: the first keeps its return, manifest and orders, the second is
// not begun, the pointer stays, and a new run imports only the second.
TEST_F(RouteRetrieval, CancelledBetweenRoutesKeepsTheFirstAndARerunFetchesOnlyTheRest) {
    // Kept in one constant because the same answers are loaded again for the second run.
    const Json answers = {
        routes(Json::array({route("R-1", "DEF5678", 1000), route("R-2", "GHI9J01", 2000)})),
        ok("GET", "/rotas/R-1/itens", Json::array({item(4001, 1)})),
        ok("GET", "/rotas/R-2/itens", Json::array({item(4002, 1)}))};
    script(answers);
    // The form polls this condition. It turns true once the last line reports R-1 as done, which
    // places the cancellation between the routes. The empty check is needed because back() on an
    // empty vector is undefined.
    ui.cancelWhen = [this] {
        return !log.lines.empty() && log.lines.back() == "green: Roteirização id: R-1 concluída...";
    };
    EXPECT_EQ(retrieve(), PressOutcome::Cancelled);
    // The items of R-2 are not requested, so the cancellation took effect before that route began.
    EXPECT_THAT(requests(), ElementsAre("GET /ravex/rotas?pDataInicial=2026-03-09T08%3A00%3A00."
                                        "000Z&pDataFinal=2026-03-10T08%3A00%3A00.000Z ",
                                        "GET /ravex/rotas/R-1/itens "));
    EXPECT_EQ(log.lines.back(), "red: Operação cancelada pelo usuário após a rota R-1: execute "
                                "novamente para buscar apenas o que falta.");
    EXPECT_EQ(manifests().size(), 1u);
    EXPECT_THAT(returns(), ElementsAre("Retorno Integração RAVEX|F"));
    EXPECT_EQ(pointer(), "09/03/2026 08:00:00");

    // Both the condition and the flag are reset, so that neither cancels the second run.
    ui.cancelWhen = nullptr;
    ui.cancelFlag().clear();
    // Without this the list below would also contain the requests of the cancelled run.
    platforms.clearRequests();
    script(answers);
    log.lines.clear();
    EXPECT_EQ(retrieve(), PressOutcome::Done);
    // The pointer did not move, so the window is the same, and R-1 is skipped before its items are
    // asked for.
    EXPECT_THAT(requests(), ElementsAre("GET /ravex/rotas?pDataInicial=2026-03-09T08%3A00%3A00."
                                        "000Z&pDataFinal=2026-03-10T08%3A00%3A00.000Z ",
                                        "GET /ravex/rotas/R-2/itens "));
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Rotas", "black: Rotas Localizadas",
                                       "black: Iniciando Roteirização",
                                       "highlight: Roteirização id: R-1 já importada...",
                                       "black: Iniciando Roteirização",
                                       "green: Roteirização id: R-2 concluída..."));
    EXPECT_EQ(manifests().size(), 2u);
    // Only a run that gets through the whole list moves the pointer.
    EXPECT_EQ(pointer(), "10/03/2026 10:00:00");
}

TEST_F(RouteRetrieval, JoinsTheCallersTransaction) {
    script({routes(Json::array({route("R-1", "DEF5678", 1000)})),
            ok("GET", "/rotas/R-1/itens", Json::array({item(4001, 1)}))});
    {
        // The retrieval reports Done inside this transaction, yet the rollback takes its work
        // away. A commit of its own within the retrieval would leave the manifest and the moved
        // pointer behind.
        Transaction outer(database.db());
        EXPECT_EQ(retrieve(), PressOutcome::Done);
        outer.rollback();
    }
    EXPECT_THAT(manifests(), IsEmpty());
    EXPECT_EQ(pointer(), "09/03/2026 08:00:00");
}

// Needs neither database nor fake: the default regional settings use the comma as decimal
// separator.
TEST(WorkstationNumbers, ReadWithTheRegionalSeparatorOnly) {
    RegionalSettings regional;
    EXPECT_EQ(readWorkstationNumber("12345,6", regional), 12345.6);
    EXPECT_EQ(readWorkstationNumber("-8000", regional), -8000);
    // Refused instead of guessed: dropping the point would read 123456, ten times the intended
    // distance.
    EXPECT_EQ(readWorkstationNumber("12345.6", regional), std::nullopt);
    // An empty text has no value, which is not the same as zero.
    EXPECT_EQ(readWorkstationNumber("", regional), std::nullopt);
    // Grouping points are refused too, even when the decimal comma is right.
    EXPECT_EQ(readWorkstationNumber("1.234,5", regional), std::nullopt);
}

// Runs the same import through the command line. "--yes" answers the confirmation question, so the
// output still shows the question and its answer before the log lines and the count of manifests.
TEST_F(RouteRetrieval, ImportReturnCommandRetrievesTheRoutes) {
    script({routes(Json::array({route("R-9", "DEF5678", 2500)})),
            ok("GET", "/rotas/R-9/itens", Json::array({item(4002, 1)}))});
    const auto run = zenta::test::runRouting(database, "--company 4 --yes import-return");
    // The command's error text is printed when the status is not 0.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "confirmation: Deseja Confirmar o Processo de Retorno?\n"
                       "answer: Yes\n"
                       "log black: Localizando Rotas\n"
                       "log black: Rotas Localizadas\n"
                       "log black: Iniciando Roteirização\n"
                       "log green: Roteirização id: R-9 concluída...\n"
                       "summary: 1 romaneio(s) criado(s) das rotas da Ravex\n");
    // Compares only the start of the link, since the user name at its end depends on the
    // connection.
    EXPECT_THAT(links(), ElementsAre(::testing::StartsWith("4002|R-9|DEF5678|1|true|")));
}

} // namespace
} // namespace zenta::monitoring::ravex::test
