// The Visilog round trip: the route query answered by the stand-in service, the driver's layout
// 2 step and the import of the answer: what is kept, what is stored as inconsistency, what an
// error rolls back, and the answers that import nothing.

#include "host/core/bounded_json.h"
#include "host/core/helpers.h"
#include "returns/core/return_driver.h"
#include "returns/core/visilog_routes.h"
#include "tests/returns/returns_fixture.h"
#include "tests/returns/visilog_stand_in.h"

namespace zenta::returns {
namespace {

using Message = ScriptedUi::Message;
using nlohmann::json;

// Builds one entry of a route's order list. PED_DOC is the order number that the import looks up,
// PED_ROTA_SEQ the position in the delivery sequence, and PED_ROTA the value that ends up in
// codigo_rota_visilog. The tests that need a malformed entry start from this one and erase or
// replace a key.
json pedido(double doc, double seq, double rota = 501) {
    return {{"PED_DOC", doc}, {"PED_ROTA_SEQ", seq}, {"PED_ROTA", rota}};
}

// All three parts are taken as json rather than as text or list, so that a test can put a null, a
// number or an array where the import expects something else, as in rota(nullptr, ...) or a route
// code of 7.
json rota(json placa, json pedidos, json codigo = "R-1") {
    return {{"ROT_PLACA", std::move(placa)},
            {"ROT_CODROTA", std::move(codigo)},
            {"ROT_LISTPED", std::move(pedidos)}};
}

// The console around the driver: windows and refreshes are recorded.
class VisilogRecordingPort : public ReturnDriverPort {
public:
    // Keeps the caption among the calls, so its place relative to the query and the refresh can be
    // checked, and keeps the rows of the latest window only. The rows stay until the next window
    // opens or a test resets them.
    void showInconsistencies(Importer importer, const InconsistencyLog& log) override {
        calls.push_back(std::string("window ") + inconsistencyCaption(importer));
        window = log.rows();
    }
    void refreshReturns() override { calls.push_back("refresh"); }
    void focusCompany() override { calls.push_back("focus"); }

    // One list for all the calls in the order they happen. The fixture adds "query" to it from
    // consultaRotas(), which is how the tests see that the query comes before any window or
    // refresh.
    std::vector<std::string> calls;
    RowSet window;
};

// Company 1 under layout 2 with its Visilog credentials; owner 1 of vehicles 1 to 4 is also
// carrier 70.
class VisilogRoundTrip : public test::ReturnsFixture, private RouteAnswerSource {
protected:
    VisilogRoundTrip() {
        m_host.run(R"SQL(
UPDATE zenta_ven.parametros SET layout_exportacao_dados = 2, usuario_ws_visilog = 'integracao',
       senha_ws_visilog = 's3nha' WHERE codigo_empresa = 1;
INSERT INTO zenta_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES
    (2, 'Transportes Um', '33.333.333/0001-33');
INSERT INTO zenta_ven.transportadora (sequencial_transportadora, id_entidade, nome) VALUES
    (70, 2, 'Transportes Um');
)SQL");
        m_fake.start();
        m_settings.address = test::visilogAddress(m_fake);
        m_settings.targetNamespace = test::kVisilogNamespace;
    }

    // The service answers every query with these routes (or with the answer given).
    void answer(json routes) { script({{"routes", std::move(routes)}}); }
    void script(json answer) {
        test::scriptVisilog(m_fake, std::move(answer), "integracao", "s3nha");
    }

    std::string consulta() {
        VisilogRouteService service(m_services.services().http, m_settings);
        const Result row = db().query("SELECT P.USUARIO_WS_VISILOG, P.SENHA_WS_VISILOG "
                                      "FROM ZENTA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = 1");
        return consultaRotasVisilog(
            service, [&](std::string_view column) { return row.value(0, column); },
            DateTime::fromParts(2024, 3, 1), DateTime::fromParts(2024, 3, 31));
    }

    // Runs the driver once for company 1, with the fixture itself as the source of the answer. The
    // private base can be converted here, but not in the test bodies, which are derived classes.
    // An empty optional means there were no routes. Otherwise the result is positive after an
    // import without rejections, 0 when something was rejected or the answer was no array, and -1
    // after an error that was rolled back.
    std::optional<ImportOutcome> click() {
        // Messages and calls are emptied so that the expectations see this run alone. The port's
        // window is not emptied, so a test that expects an empty one after several clicks has to
        // reset it first.
        m_ui.clear();
        m_port.calls.clear();
        return processaRetornoVisilog(m_services, parameters(1), 1, *this, m_port);
    }
    // The driver's route query, noted among the port's calls.
    std::string consultaRotas() override {
        m_port.calls.push_back("query");
        return consulta();
    }

    // An order that belongs to no manifest has a null here, and the fallback turns it into 0. A
    // value above 0 therefore proves that the order was linked.
    double manifestOf(double order) {
        return scalar(
                   "select sequencial_romaneio from zenta_ven.pedido where sequencial_pedido = " +
                   formatNumber(order))
            .toDouble(0);
    }
    // "order:loading order" of the orders in manifests, by order.
    std::string loadingOrders() {
        // With no linked order string_agg yields null and the text is empty, which is what the
        // rollback test compares with.
        return scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento, ',' "
                      "order by sequencial_pedido) from zenta_ven.pedido "
                      "where sequencial_romaneio is not null")
            .toString();
    }
    // "order|plate|message|manifest" of the stored inconsistencies, by id.
    std::vector<std::string> inconsistencies() {
        // In SQL a null operand makes the whole concatenation null, so plate and manifest, which
        // may be missing, are replaced by empty text. Ordering by id gives the order of recording,
        // and rows seeded with negative ids come first.
        const Result rows =
            db().query("select sequencial_pedido || '|' || coalesce(placa, '') || '|' || "
                       "descricao_inconsistencia || '|' || coalesce(sequencial_romaneio::text, '') "
                       "from zenta_ven.retorno_roteirizador_inconsis order by id_inconsistencia");
        std::vector<std::string> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.value(r, 0).toString());
        return out;
    }
    // Counts the rows of the four tables an import inserts into. Rows a test seeded itself are
    // counted too, and changes to the order rows are not, which is why the rollback test also
    // looks at loadingOrders().
    long written() {
        return count("zenta_ven.retorno_roteirizador") + count("zenta_ven.romaneio") +
               count("zenta_ven.retorno_roteirizador_pedido") +
               count("zenta_ven.retorno_roteirizador_inconsis");
    }

    fake::FakePlatforms m_fake;
    VisilogSettings m_settings;
    VisilogRecordingPort m_port;
};

// Shown as soon as one order or route of the run was rejected, even when others were accepted and
// stay saved. It goes with a result of 0 and an open inconsistency window.
const Message kVisilogRejected{
    MessageKind::Error,
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) "
    "nos dados! Favor verique.",
    ""};
const Message kVisilogImported{MessageKind::Information, "Arquivo importado com sucesso!", ""};

// One route mixes two orders that can be imported with one of another company, 201. The rejection
// concerns that order alone: the other two share a manifest, and the run still reports 0 and the
// error message.
TEST_F(VisilogRoundTrip, KeepsTheValidOrdersAndStoresTheRejection) {
    answer(json::array(
        {rota("ABC1234", json::array({pedido(101, 1), pedido(201, 2), pedido(102, 3, 502)}))}));
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(m_ui.messages(), std::vector<Message>{kVisilogRejected});
    EXPECT_EQ(m_port.calls,
              (std::vector<std::string>{"query", "window Importação de Rotas Visilog", "refresh"}));

    const double manifest = manifestOf(101);
    ASSERT_GT(manifest, 0);
    EXPECT_EQ(manifestOf(102), manifest);
    // The loading order is the number of orders in the route minus the position plus 1, and a
    // rejected order keeps its place in the count. With three orders listed, 101 at position 1
    // gets 3 - 1 + 1 = 3 and 102 at position 3 gets 3 - 3 + 1 = 1. The 2 belongs to the rejected
    // 201 and stays unused.
    EXPECT_EQ(loadingOrders(), "101:3,102:1");
    // The rejected order is not linked to the manifest, yet its inconsistency carries the number
    // of the manifest it would have joined.
    EXPECT_EQ(inconsistencies(),
              std::vector<std::string>{"201|ABC1234|O pedido não é da empresa selecionada.|" +
                                       formatNumber(manifest)});
    ASSERT_EQ(m_port.window.rowCount(), 1);
    EXPECT_EQ(m_port.window.value(0, "SEQUENCIAL_PEDIDO"), Value(201.0));
    EXPECT_EQ(m_port.window.value(0, "PLACA"), Value("ABC1234"));

    // The id is drawn by the database, so it is read back and formatted the way the concatenated
    // SQL text shows it.
    const std::string id = formatNumber(
        scalar("select id_retorno_roteirizador from zenta_ven.retorno_roteirizador").toDouble());
    // There is no file behind a Visilog return: the name is a fixed one and the content column
    // stays null. The import time cannot be known exactly, so being less than a minute old is
    // taken as enough.
    EXPECT_EQ(
        scalar(
            "select codigo_empresa || '|' || nome_arquivo || '|' || situacao || '|' || "
            "(arquivo is null) || '|' || (data_importacao > localtimestamp(0) - interval '1 minute') "
            "from zenta_ven.retorno_roteirizador")
            .toString(),
        "1|WSVisilog.txt|F|true|true");
    // Only the accepted orders are stored with the return. Each one keeps its own PED_ROTA, 501
    // and 502, although both came in the same route and share its plate.
    EXPECT_EQ(scalar("select string_agg(id_retorno_roteirizador || '|' || codigo_empresa || '|' || "
                     "placa || '|' || ordem_carregamento || '|' || sequencial_pedido || '|' || "
                     "codigo_rota_visilog, ',' order by sequencial_pedido) "
                     "from zenta_ven.retorno_roteirizador_pedido"),
              Value(id + "|1|ABC1234|3|101|501," + id + "|1|ABC1234|1|102|502"));
    // The manifest of a Visilog route: own transport, no freight kind, no distance or toll, the
    // vehicle, its plate as the answer wrote it and the carrier of the vehicle's owner.
    EXPECT_EQ(
        scalar("select codigo_empresa || '|' || exportacao || '|' || tipo_transporte || '|' "
               "|| expedido || '|' || liberado || '|' || valor_frete || '|' || "
               "local_expedicao || '|' || possui_romaneio_transbordo || '|' || "
               "codigo_modalidade_frete || '|' || coalesce(frete, 'null') || '|' || "
               "km_final || '|' || km_inicial || '|' || codigo_veiculo || '|' || "
               "coalesce(valor_pedagio::text, 'null') || '|' || placa_veiculo || '|' || "
               "sequencial_transportadora || '|' || (usuario_visto = upper(current_user)) || '|' "
               "|| (data > localtimestamp(0) - interval '1 minute' and data_saida = data) "
               "from zenta_ven.romaneio")
            .toString(),
        "1|0|TE|0|1|0|L|0|7|null|0|0|1|null|ABC1234|70|true|true");
    // The count is 2 because the two accepted orders alone are linked, and both must carry the
    // user and the time of the inclusion.
    EXPECT_EQ(scalar("select count(*) from zenta_ven.pedido where sequencial_romaneio is not null "
                     "and usuario_inclusao_romaneio = upper(current_user) "
                     "and data_inclusao_romaneio > localtimestamp(0) - interval '1 minute'"),
              Value(2));
    // Stored with the server's date at midnight.
    EXPECT_EQ(scalar("select data_importacao = current_date and codigo_empresa = 1 "
                     "from zenta_ven.retorno_roteirizador_inconsis"),
              Value(true));
}

// Orders 105 and 106 are both refused because of their status, so the manifest of the route would
// be left without orders. It is deleted again, while the return row and the inconsistencies
// remain.
TEST_F(VisilogRoundTrip, RouteWithEveryOrderRejectedLeavesNoManifest) {
    answer(json::array({rota("ABC-1234", json::array({pedido(105, 1), pedido(106, 2)}))}));
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(count("zenta_ven.romaneio"), 0);
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 1);
    // The summary must agree with the database: a manifest that was deleted in the same run is not
    // reported to the caller.
    EXPECT_TRUE(outcome->summary.manifests.empty());
    // The drawn number lives on only in the inconsistencies.
    const std::string drawn =
        formatNumber(scalar("select last_value from zenta_ven.sq_romaneio").toDouble());
    EXPECT_EQ(
        inconsistencies(),
        (std::vector<std::string>{"105|ABC-1234|O pedido está cancelado ou reprovado.|" + drawn,
                                  "106|ABC-1234|O pedido está cancelado ou reprovado.|" + drawn}));
    EXPECT_EQ(m_port.window.rowCount(), 2);
}

// Plates are compared without their hyphens and blanks. A plate that finds no active vehicle does
// not stop the order: the manifest is made with vehicle 0 and no carrier, the run counts as a
// success, and the only trace is a stored inconsistency for which no window opens.
TEST_F(VisilogRoundTrip, PlateComparisonAndTheUnknownVehicleThatRejectsNothing) {
    struct Case {
        const char* name;
        const char* plate;
        Value vehicle;
        Value carrier;
    };
    const Case cases[] = {
        {"hyphen against blank", "DEF-5678", 2.0, 70.0},
        {"blank against none", "GHI 9J01", 3.0, 70.0},
        {"unknown plate", "ZZZ-0000", 0.0, Value()},
        {"inactive vehicle", "XYZ9999", 0.0, Value()},
    };
    // Each case takes the next order, 101 to 104, because an order linked by an earlier case would
    // be rejected as already being in a manifest.
    double order = 101;
    for (const auto& c : cases) {
        // Clears the rows of the case before, so that inconsistencies() shows this case alone. The
        // manifests are left to pile up, which is why the queries below select by manifest number.
        m_host.run("delete from zenta_ven.retorno_roteirizador_inconsis");
        answer(json::array({rota(c.plate, json::array({pedido(order, 1)}))}));
        const auto outcome = click();
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_GT(outcome->result, 0) << c.name;
        EXPECT_EQ(m_ui.messages(), std::vector<Message>{kVisilogImported}) << c.name;
        EXPECT_EQ(m_port.calls, (std::vector<std::string>{"query", "refresh"})) << c.name;
        const std::string manifest = formatNumber(manifestOf(order));
        EXPECT_EQ(scalar("select codigo_veiculo from zenta_ven.romaneio "
                         "where sequencial_romaneio = " +
                         manifest),
                  c.vehicle)
            << c.name;
        EXPECT_EQ(scalar("select sequencial_transportadora from zenta_ven.romaneio "
                         "where sequencial_romaneio = " +
                         manifest),
                  c.carrier)
            << c.name;
        // Vehicle 0 is the sign of a plate that was not found. The inconsistency then concerns the
        // vehicle and not an order, so it is stored with order number 0 and with the plate exactly
        // as the answer wrote it.
        const std::vector<std::string> expected =
            c.vehicle == Value(0.0)
                ? std::vector<std::string>{"0|" + std::string(c.plate) +
                                           "|Veículo não cadastrado.|" + manifest}
                : std::vector<std::string>{};
        EXPECT_EQ(inconsistencies(), expected) << c.name;
        ++order;
    }
}

// Routes are handled in the order of the answer, and the links made for the first are already seen
// when the second is checked. Order 101 stays with the first manifest, and the second is kept
// because it still has order 102.
TEST_F(VisilogRoundTrip, OrderInTwoRoutesGoesToTheFirst) {
    answer(json::array({rota("ABC1234", json::array({pedido(101, 1)})),
                        rota("DEF5678", json::array({pedido(101, 1), pedido(102, 2)}))}));
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    const double first = manifestOf(101);
    const double second = manifestOf(102);
    EXPECT_NE(first, second);
    // Two manifests appear in the row: the text names the one that already holds the order, and
    // the last column is the one of the route that was refused it.
    EXPECT_EQ(inconsistencies(),
              std::vector<std::string>{"101|DEF5678|O pedido já está vinculado ao romaneio " +
                                       formatNumber(first) + ".|" + formatNumber(second)});
    // The summary counts what was really linked: 101 to the first manifest and 102 to the second,
    // not the three entries of the answer.
    ASSERT_EQ(outcome->summary.manifests.size(), 2u);
    EXPECT_EQ(outcome->summary.links.size(), 2u);
}

// Importing the same answer again must not move or duplicate anything. All three orders are found
// linked by the first run, so the second one rejects them all and reports 0.
TEST_F(VisilogRoundTrip, SameAnswerTwice) {
    answer(json::array({rota("ABC1234", json::array({pedido(101, 1), pedido(102, 2)})),
                        rota("DEF5678", json::array({pedido(103, 1)}))}));
    const auto first = click();
    ASSERT_TRUE(first);
    EXPECT_GT(first->result, 0);
    const std::string a = formatNumber(manifestOf(101));
    const std::string b = formatNumber(manifestOf(103));

    const auto second = click();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->result, 0);
    EXPECT_EQ(m_ui.messages(), std::vector<Message>{kVisilogRejected});
    // Both new manifests were deleted again; the second return stays with its inconsistencies.
    EXPECT_EQ(count("zenta_ven.romaneio"), 2);
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 2);
    // The three rows are those of the first run, since the second return has no accepted order to
    // store.
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador_pedido"), 3);
    const RowSet& window = m_port.window;
    ASSERT_EQ(window.rowCount(), 3);
    // The rows are expected in the order the answer lists the orders, each one naming the manifest
    // of the first run that holds it.
    const std::pair<double, std::string> expected[] = {{101, a}, {102, a}, {103, b}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(window.value(r, "SEQUENCIAL_PEDIDO"), Value(expected[r].first));
        EXPECT_EQ(window.value(r, "DESCRICAO_INCONSISTENCIA"),
                  Value("O pedido já está vinculado ao romaneio " + expected[r].second + "."));
    }
    // The loading orders written by the first run are untouched by the rejected second one.
    EXPECT_EQ(loadingOrders(), "101:2,102:1,103:1");
}

// What is delivered last is loaded first: with three orders, 101 at position 1 gets 3, 102 at
// position 2 gets 2 and 103 at position 3 gets 1. The same numbers must be written to the orders
// and to the rows of the return.
TEST_F(VisilogRoundTrip, LoadingOrderIsTheDeliveryOrderReversed) {
    // Listed in any order: the position in the route decides.
    answer(json::array(
        {rota("ABC1234", json::array({pedido(102, 2), pedido(103, 3), pedido(101, 1)}))}));
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_GT(outcome->result, 0);
    EXPECT_EQ(loadingOrders(), "101:3,102:2,103:1");
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento, ',' "
                     "order by sequencial_pedido) from zenta_ven.retorno_roteirizador_pedido"),
              Value("101:3,102:2,103:1"));
}

// An empty plate and a null plate are treated alike: none of the orders of that route is imported,
// and one inconsistency with order number 0 names the route code, whether it came as a number or
// as text. The third route shows that the others are still imported.
TEST_F(VisilogRoundTrip, RouteWithoutPlateIsRejectedWhole) {
    answer(json::array({rota("", json::array({pedido(101, 1)}), 7),
                        rota(nullptr, json::array({pedido(102, 1)}), "R-9"),
                        rota("ABC1234", json::array({pedido(103, 1)}))}));
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(count("zenta_ven.romaneio"), 1);
    EXPECT_EQ(loadingOrders(), "103:1");
    const auto rows = inconsistencies();
    ASSERT_EQ(rows.size(), 2u);
    // The part after the last bar is the manifest number, which is drawn during the run and not
    // known here, so it is cut off before the comparison.
    EXPECT_EQ(rows[0].substr(0, rows[0].rfind('|')), "0||Placa não Cadastrada para a Rota: 7");
    EXPECT_EQ(rows[1].substr(0, rows[1].rfind('|')), "0||Placa não Cadastrada para a Rota: R-9");
    // Each route without a plate has drawn a manifest number of its own, although neither manifest
    // remains in the table.
    EXPECT_NE(rows[0].substr(rows[0].rfind('|')), rows[1].substr(rows[1].rfind('|')));
}

// Rejecting an order first removes what earlier runs recorded about it, so 105 ends up with the
// new text only. Order 101 is accepted, and its old row is left alone.
TEST_F(VisilogRoundTrip, OldInconsistenciesOfRejectedOrdersAreReplaced) {
    // The negative ids keep the seeded rows apart from the ids that the import gives to its own.
    m_host.run("INSERT INTO zenta_ven.retorno_roteirizador_inconsis (id_inconsistencia, "
               "sequencial_romaneio, sequencial_pedido, descricao_inconsistencia, codigo_empresa) "
               "VALUES (-1, 1, 105, 'antiga 105', 1), (-2, 1, 101, 'antiga 101', 1)");
    answer(json::array({rota("ABC1234", json::array({pedido(101, 1), pedido(105, 2)}))}));
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(scalar("select string_agg(descricao_inconsistencia, ',' order by sequencial_pedido) "
                     "from zenta_ven.retorno_roteirizador_inconsis"),
              Value("antiga 101,O pedido está cancelado ou reprovado."));
    // The window lists only what this run recorded.
    EXPECT_EQ(m_port.window.rowCount(), 1);
}

// Two kinds of answer write nothing. A text that is no JSON array ends with result 0, an empty
// window and a refresh, but without a message. The text "[]" ends right after the query, with a
// warning and no outcome at all.
TEST_F(VisilogRoundTrip, AnswersThatImportNothing) {
    struct Case {
        const char* name;
        json answer;
        bool window;
    };
    // The leading "T|" is the success mark, which the client takes off before the driver sees the
    // text. The object behind it is valid JSON and still refused, because only an array is
    // accepted as a list of routes.
    const Case cases[] = {
        {"an error text of the service", {{"text", "Lote não encontrado"}}, true},
        {"an object", {{"text", "T|{\"ROT_PLACA\":\"ABC1234\"}"}}, true},
        {"broken JSON", {{"text", "T|[{\"ROT_PLACA\":"}}, true},
        {"nothing after the mark", {{"text", "T|"}}, true},
        {"a refused login",
         {{"routes", json::array({rota("ABC1234", json::array({pedido(101, 1)}))})}},
         true},
        {"no routes", {{"routes", json::array()}}, false},
    };
    for (const auto& c : cases) {
        script(c.answer);
        const bool refused = std::string(c.name) == "a refused login";
        m_host.run(std::string("UPDATE zenta_ven.parametros SET senha_ws_visilog = '") +
                   (refused ? "velha" : "s3nha") + "' WHERE codigo_empresa = 1");
        // The window is not emptied by click(), so it is reset here to keep the row count below
        // from depending on an earlier run.
        m_port.window = RowSet();
        const auto outcome = click();
        EXPECT_EQ(written(), 0) << c.name;
        if (c.window) {
            // Not an array: no message, the empty window, the refresh.
            ASSERT_TRUE(outcome) << c.name;
            EXPECT_EQ(outcome->result, 0) << c.name;
            EXPECT_TRUE(m_ui.messages().empty()) << c.name;
            EXPECT_EQ(m_port.calls, (std::vector<std::string>{
                                        "query", "window Importação de Rotas Visilog", "refresh"}))
                << c.name;
            EXPECT_EQ(m_port.window.rowCount(), 0) << c.name;
        } else {
            // No outcome means that the driver stopped before the import, so there is nothing to
            // refresh either.
            EXPECT_FALSE(outcome) << c.name;
            EXPECT_EQ(m_ui.messages(), (std::vector<Message>{
                                           {MessageKind::Warning,
                                            "Não foi Encontrada rotas Ativas nesse Período!", ""}}))
                << c.name;
            EXPECT_EQ(m_port.calls, std::vector<std::string>{"query"}) << c.name;
        }
    }

    // An empty array written with a blank is not "[]": it is imported, as an empty return.
    script({{"text", "T|[ ]"}});
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_GT(outcome->result, 0);
    EXPECT_EQ(m_ui.messages(), std::vector<Message>{kVisilogImported});
    // The return row is written even though it has no routes, and it is the only one, because none
    // of the cases above left any.
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 1);
}

TEST_F(VisilogRoundTrip, EveryErrorRollsBackTheWholeRun) {
    // Route 1 is imported and route 2 records an inconsistency before the broken part.
    const json good = rota("ABC1234", json::array({pedido(101, 1)}));
    // Appends the broken entry behind order 105, which is well formed but rejected. The broken one
    // is thus always order 2 of route 2, and the error texts, which count from 1, say so.
    const auto withRoute = [&](json broken) {
        json second = rota("DEF5678", json::array({pedido(105, 1)}));
        second["ROT_LISTPED"].push_back(std::move(broken));
        return json::array({good, second});
    };
    // Works on a copy, so the object passed in keeps its key. A missing key is not the same as a
    // null value: a null plate rejects the route with an inconsistency, while a route without the
    // key ROT_PLACA ends the whole run.
    const auto without = [](json object, const char* key) {
        object.erase(key);
        return object;
    };
    struct Case {
        const char* name;
        json routes;
        const char* error;
    };
    // The cases show when each key is needed. ROT_CODROTA is read only if the plate is empty, for
    // the text of the inconsistency. PED_ROTA_SEQ is needed for rejected orders as well, because
    // they count in the loading order. A number written as text is not converted.
    const Case cases[] = {
        {"route without ROT_PLACA",
         json::array({good, without(rota("DEF5678", json::array()), "ROT_PLACA")}),
         "A chave \"ROT_PLACA\" não foi encontrada na rota 2."},
        {"route without plate nor ROT_CODROTA",
         json::array({good, without(rota("", json::array()), "ROT_CODROTA")}),
         "A chave \"ROT_CODROTA\" não foi encontrada na rota 2."},
        {"order without PED_DOC", withRoute(without(pedido(102, 2), "PED_DOC")),
         "A chave \"PED_DOC\" não foi encontrada no pedido 2 da rota 2."},
        {"rejected order without PED_ROTA_SEQ", withRoute(without(pedido(106, 2), "PED_ROTA_SEQ")),
         "A chave \"PED_ROTA_SEQ\" não foi encontrada no pedido 2 da rota 2."},
        {"accepted order without PED_ROTA", withRoute(without(pedido(102, 2), "PED_ROTA")),
         "A chave \"PED_ROTA\" não foi encontrada no pedido 2 da rota 2."},
        {"order number as text", withRoute({{"PED_DOC", "102"}, {"PED_ROTA_SEQ", 2}}),
         "O valor de \"PED_DOC\" não é um número no pedido 2 da rota 2."},
        {"route that is no object", json::array({good, "DEF5678"}),
         "A rota 2 não é um objeto JSON."},
        {"order that is no object", withRoute(102), "O pedido 2 da rota 2 não é um objeto JSON."},
        {"plate that is no text", json::array({good, rota(json::array(), json::array())}),
         "O valor de \"ROT_PLACA\" não é um texto na rota 2."},
    };
    // Order 105 is rejected in route 2, which deletes its old inconsistency. This row makes
    // visible whether that deletion is undone together with the rest.
    m_host.run("INSERT INTO zenta_ven.retorno_roteirizador_inconsis (id_inconsistencia, "
               "sequencial_pedido, descricao_inconsistencia) VALUES (-1, 105, 'antiga')");
    // Nothing is cleaned up between the cases. Order 101 can be imported anew each time only
    // because the run before left no link behind, so an incomplete rollback would also disturb the
    // following case.
    for (const auto& c : cases) {
        answer(c.routes);
        const auto outcome = click();
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->result, -1) << c.name;
        EXPECT_EQ(m_ui.messages(),
                  (std::vector<Message>{{MessageKind::Error,
                                         std::string("Não foi possível importar o arquivo. "
                                                     "Ocorreu o seguinte erro: ") +
                                             c.error,
                                         ""}}))
            << c.name;
        // Inconsistencies recorded before the error are rolled back too, so no window is opened
        // for them. The refresh still takes place.
        EXPECT_EQ(m_port.calls, (std::vector<std::string>{"query", "refresh"})) << c.name;
        // Nothing stays, not even the clearing of order 105's old inconsistency.
        EXPECT_EQ(written(), 1) << c.name;
        EXPECT_EQ(inconsistencies(), std::vector<std::string>{"105||antiga|"}) << c.name;
        EXPECT_EQ(loadingOrders(), "") << c.name;
    }
}

// Three routes with gaps that are no errors, unlike those of the rollback test. The result is 0
// because order 105 is rejected.
TEST_F(VisilogRoundTrip, WhatTheAnswerMayLeaveOut) {
    // A route with plate needs no code; PED_ROTA is read for accepted orders only; a route
    // without order list gets a manifest that is deleted again.
    json noCode = rota("ABC1234", json::array({pedido(101, 1)}));
    noCode.erase("ROT_CODROTA");
    json rejectedWithoutRoute = pedido(105, 2);
    rejectedWithoutRoute.erase("PED_ROTA");
    noCode["ROT_LISTPED"].push_back(rejectedWithoutRoute);
    // The list is erased here, and the third route has a text in its place. Both count as a route
    // without orders, so neither keeps its manifest.
    json noList = rota("DEF5678", nullptr);
    noList.erase("ROT_LISTPED");
    answer(json::array({noCode, noList, rota("GHI9J01", "não é lista")}));
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(count("zenta_ven.romaneio"), 1);
    // Order 101 stands first of two, so it gets 2 - 1 + 1 = 2. The rejected 105 keeps its place in
    // the count even without PED_ROTA.
    EXPECT_EQ(loadingOrders(), "101:2");
}

// A SOAP fault is not turned into a message or an outcome by the driver: the exception passes
// through click() to the caller. Since the query comes first, nothing has been written or shown by
// then.
TEST_F(VisilogRoundTrip, FaultOfTheQueryLeavesTheDriverBeforeAnything) {
    script({{"fault", "Erro interno no servidor de rotas"}});
    EXPECT_THROW(click(), SoapFault);
    EXPECT_EQ(m_port.calls, std::vector<std::string>{"query"}) << "no window, no refresh";
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(written(), 0);
}

// A broken or hostile service may nest its answer very deep: the answer is read without
// exhausting the stack, and what it says is then handled like any other answer.
TEST_F(VisilogRoundTrip, DeeplyNestedAnswersAreReadWithoutExhaustingTheStack) {
    // However deep the answer is nested, its text is still "[]", so the run ends like any other
    // answer without routes.
    script({{"text", "T|[]"}, {"nesting", 150000}});
    EXPECT_FALSE(click());
    EXPECT_EQ(m_ui.messages(), (std::vector<Message>{{MessageKind::Warning,
                                                      "Não foi Encontrada rotas Ativas nesse "
                                                      "Período!",
                                                      ""}}));
    EXPECT_EQ(m_port.calls, std::vector<std::string>{"query"});

    // A route list nested as deep is an answer that does not parse: like any text that is no
    // JSON array, it writes nothing, shows no message and opens the empty window.
    m_port.window = RowSet();
    // The brackets are balanced, so it is their depth, beyond kJsonMaxDepth, that keeps the list
    // from being read.
    script({{"text", "T|" + std::string(200000, '[') + std::string(200000, ']')},
            {"nesting", 100000}});
    const auto outcome = click();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(m_port.calls,
              (std::vector<std::string>{"query", "window Importação de Rotas Visilog", "refresh"}));
    EXPECT_EQ(m_port.window.rowCount(), 0);
    EXPECT_EQ(written(), 0);

    // Nested up to the limit, the same list is read and refused route by route as before.
    script({{"text", "T|" + std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']')}});
    // At exactly the limit the text parses as an array whose first element is again an array. The
    // import therefore starts, finds that route 1 is no object and rolls back with -1, instead of
    // opening the empty window.
    const auto read = click();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->result, -1);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].text,
              "Não foi possível importar o arquivo. Ocorreu o seguinte erro: A rota 1 não é um "
              "objeto JSON.");
    EXPECT_EQ(written(), 0);
}

} // namespace
} // namespace zenta::returns
