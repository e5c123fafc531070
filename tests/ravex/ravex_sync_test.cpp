// The Ravex order and vehicle sends against the demo company 4 and the Ravex stand-in: every
// request body as sent, the ids stored back, the log lines and rows, and where each failure
// stops the chain.

#include "monitoring/core/ravex_sync.h"
#include "tests/ravex/ravex_fixture.h"

#include <gmock/gmock.h>

namespace zenta::monitoring::ravex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Parentheses matter here: they build 36 dots, while braces would read 36 as a character and give
// a two-character string. The log is expected to end an order's block with this line only after
// the order succeeded; a stopped or aborted run has none.
const std::string kDots(36, '.');

// Fixture for the order sends. It fixes the values that end up in the order's body and reads the
// item ids from the database, so that tests can compare whole requests and log lines as exact
// text.
class OrderSend : public RavexFixture {
protected:
    void SetUp() override {
        RavexFixture::SetUp();
        // Issue date with a time and delivery date without one cover both cases: 10:30:00 must
        // come out as "T10:30:00.000Z", with no shift of hours, and the bare date as midnight.
        // Order 4002 gets the same values because some tests send it too.
        database.run("UPDATE zenta_ven.pedido SET data_emissao = '2026-03-02 10:30:00',\n"
                     "       data_entrega = '2026-03-03', valor = 1017.45,\n"
                     "       observacao = 'ENTREGAR CEDO'\n"
                     " WHERE sequencial_pedido IN (4001, 4002)");
        // The item ids are read instead of written into the tests. ORDER BY 1 sorts by the
        // selected id, so item1 is the lower one, and the tests rely on the chain sending it
        // first.
        const Result items =
            database.db().query("SELECT sequencial_item_pedido FROM zenta_ven.item_pedido\n"
                                " WHERE sequencial_pedido = 4001 ORDER BY 1");
        item1 = items.text(0, "sequencial_item_pedido");
        item2 = items.text(1, "sequencial_item_pedido");
    }

    // Everything order 4001 refers to is already known to Ravex.
    void allAtRavex() {
        zenta::test::ravex::onlyTheOrderMissing(database);
        // With this last id filled in, a press for order 4001 sends nothing at all. Tests start
        // from here and set back to NULL just the ids of the step they examine, so the requests
        // they see come from that step alone.
        database.run("UPDATE zenta_ven.pedido SET id_integracao_ravex = 'PED-4001'"
                     " WHERE sequencial_pedido = 4001");
    }

    // Stages the orders first and only then opens the form and presses the button. It can be
    // called more than once in a test, as the rerun after a cancel does; requests recorded earlier
    // stay unless the test clears them.
    PressOutcome send(const std::vector<double>& orders) {
        stage(orders);
        return open().press(Operation::EnviaPedido);
    }

    // Joins the three columns into one text: "F", "E" and "API" read as "FEAPI". Tests compare
    // with "" to show that nothing was recorded for the order. Because || gives NULL as soon as
    // one part is NULL, a half-filled row cannot pass as a complete one.
    std::string integrationState(int order) {
        return text("SELECT situacao_pedido || situacao_integracao || nome_arquivo"
                    "  FROM zenta_ven.pedido_integracao WHERE sequencial_pedido = " +
                    std::to_string(order));
    }

    // Kept as text because the tests join them into expected log lines and into the key of a log
    // row.
    std::string item1;
    std::string item2;
};

// Starts with no ids stored, so the whole chain runs. The order of the steps is forced by the ids:
// GR-1 and CID-BH go into the customer's body, UF-MG into the city search, PR-101 into the order,
// PED-4001 into the items' address, and PROD-1 and PROD-3 into the item bodies.
TEST_F(OrderSend, SendsEveryRecordTheOrderRefersToAndStoresTheirIds) {
    // Nine answers for nine requests. Where an address appears twice, the answers are used in the
    // order given: the first product, code 1001, gets PROD-1 and the second, code 2001, gets
    // PROD-3, named after its sequence number 3 in the table.
    script({ok("POST", "/grupos-referencia", "GR-1"),
            ok("GET", "/estados", nlohmann::json::array({{{"id", "UF-MG"}, {"sigla", "MG"}}})),
            ok("GET", "/cidades", nlohmann::json::array({{{"id", "CID-BH"}}})),
            ok("POST", "/pontos-referencia", "PR-101"), ok("POST", "/produtos", "PROD-1"),
            ok("POST", "/produtos", "PROD-3"), ok("POST", "/pedidos", "PED-4001"),
            ok("POST", "/pedidos/PED-4001/itens", "IT-A"),
            ok("POST", "/pedidos/PED-4001/itens", "IT-B")});
    EXPECT_EQ(send({4001}), PressOutcome::Done);

    // Compared as exact text, so field order and number format count. Product weights and item
    // quantities carry a comma ("30,5", "25,5"), while the order's amounts and the unit price
    // carry a point. valorPedido is the order row's own value: the items add up to 25.5 x 39.9 +
    // 10 x 120 = 2217.45, so a sum over them would fail here. A GET has no body and ends in a
    // blank.
    EXPECT_THAT(
        requests(),
        ElementsAre(
            R"(POST /ravex/grupos-referencia {"nome":"SUPERMERCADO"})",
            "GET /ravex/estados?sigla=MG&pais=Brasil ",
            "GET /ravex/cidades?estadoId=UF-MG&nome=BELO%20HORIZONTE ",
            R"(POST /ravex/pontos-referencia {"codigo":"101","tipoPessoa":"F",)"
            R"("cnPjCpf":"12.345.678/0001-95","numeroIdentificacao":"0620012340081",)"
            R"("nome":"Supermercado Bom Preço Ltda","telefone":"3132221000",)"
            R"("email":"compras@bompreco.com.br","contato":"MARIA",)"
            R"("endereco":"RUA DAS FLORES, 123","complemento":"","bairro":"CENTRO",)"
            R"("cep":"30110010","latitude":"-19.9191","longitude":"-43.9386",)"
            R"("grupoReferenciaId":"GR-1","cidadeId":"CID-BH"})",
            R"(POST /ravex/produtos {"codigo":"1001","descricao":"ALCATRA BOVINA RESFRIADA KG",)"
            R"("unidade":"KG","pesoLiquido":"1","pesoBruto":"1"})",
            R"(POST /ravex/produtos {"codigo":"2001","descricao":"ARROZ TIPO 1 FD 30KG",)"
            R"("unidade":"FD","pesoLiquido":"30","pesoBruto":"30,5"})",
            // The weight is the order's: 25.5 kg of meat and 10 bales of 30 kg of rice.
            R"(POST /ravex/pedidos {"numero":"4001","estimativaEntrega":"2026-03-03T00:00:00.000Z",)"
            R"("dataPedido":"2026-03-02T10:30:00.000Z","pesoBruto":"325.50",)"
            R"("pesoLiquido":"325.50","valorPedido":"1017.45","observacoes":"ENTREGAR CEDO",)"
            R"("unidadeId":"7","pontoReferenciaId":"PR-101"})",
            R"(POST /ravex/pedidos/PED-4001/itens {"quantidade":"25,5","valorUnitario":"39.9",)"
            R"("produtoId":"PROD-1"})",
            R"(POST /ravex/pedidos/PED-4001/itens {"quantidade":"10","valorUnitario":"120",)"
            R"("produtoId":"PROD-3"})"));

    // ElementsAre also fails on an extra or missing line. Product lines name the product's code,
    // but item lines name the item's id, which is why item1 and item2 are needed.
    EXPECT_THAT(
        log.lines,
        ElementsAre("black: Integrando Pedido 4001...", "black: Enviando Tipo de Cliente...",
                    "green: Tipo de Cliente enviado com sucesso...", "black: Buscando Estado...",
                    "green: Estado encontrado com sucesso...", "black: Buscando Cidade...",
                    "green: Cidade encontrado com sucesso...",
                    "black: Enviando Ponto de Referencia...",
                    "green: Ponto de Referência enviado com sucesso...",
                    "black: Enviando Produto: 1001", "green: Produto: 1001 enviado com sucesso!",
                    "black: Enviando Produto: 2001", "green: Produto: 2001 enviado com sucesso!",
                    "black: Enviando Pedido", "black: Enviando Item: " + item1,
                    "green: Itens do Pedido: " + item1 + " enviado com sucesso...",
                    "black: Enviando Item: " + item2,
                    "green: Itens do Pedido: " + item2 + " enviado com sucesso...",
                    "green: Pedido 4001 integrado com sucesso...", "black: " + kDots));

    EXPECT_EQ(text("SELECT id_integracao_ravex FROM zenta_fin.tipo_cliente"
                   " WHERE sequencial_tipo_cliente = 1"),
              "GR-1");
    // The customer's own id and both place ids are checked in one go; if one had not been stored,
    // the joined text would be NULL and the comparison would fail.
    EXPECT_EQ(text("SELECT id_integracao_ravex || id_uf_ravex || id_cidade_ravex"
                   "  FROM zenta_fin.cliente WHERE codigo_cliente = 101"),
              "PR-101UF-MGCID-BH");
    // The query covers the whole product table, so it also shows that no product outside the order
    // was given an id.
    EXPECT_EQ(text("SELECT string_agg(id_integracao_ravex, ',' ORDER BY sequencial_produto)"
                   "  FROM zenta_ven.produto WHERE id_integracao_ravex IS NOT NULL"),
              "PROD-1,PROD-3");
    // Sorted by item id, this proves that each answer went to the right item: the first answer,
    // IT-A, belongs to the lower id.
    EXPECT_EQ(text("SELECT string_agg(id_integracao_ravex, ',' ORDER BY sequencial_item_pedido)"
                   "  FROM zenta_ven.item_pedido WHERE sequencial_pedido = 4001"),
              "IT-A,IT-B");
    // The order had no state row before, so this shows the values a new row starts with. A row
    // that already exists keeps its file name instead, as a later test checks.
    EXPECT_EQ(integrationState(4001), "FEAPI");

    // One row per request: group, state, city, customer, two products, order, two items. The size
    // is asserted first because the lines below index into the vector.
    const std::vector<std::string> rows = logRows();
    ASSERT_EQ(rows.size(), 9u);
    // Fields are operation, description, key, status and body. The key differs by step: the new
    // Ravex id for group, customer and order, the product's code for products, and our own id for
    // items.
    EXPECT_EQ(rows[0], "enviarGrupoReferencia|Confirmação de Envio do Grupo de Referência Concluído"
                       " INCLUSÃO|GR-1|Integração Concluida|{\"nome\":\"SUPERMERCADO\"}");
    // A lookup creates nothing at Ravex, so its row is keyed by the order being sent, 4001. The
    // body column shows the empty object even though the GET went out without one.
    EXPECT_EQ(rows[1], "obterEstado|ObterEstado INCLUSÃO|4001|Integração Concluida|{}");
    EXPECT_EQ(rows[2], "obterCidade|ObterCidade INCLUSÃO|4001|Integração Concluida|{}");
    EXPECT_THAT(rows[3], ::testing::StartsWith("enviarPontoReferencia|Envio de Ponto de Referência"
                                               " Concluído INCLUSÃO|PR-101|"));
    EXPECT_THAT(rows[4], ::testing::StartsWith("enviarProdutos|Envio de Produto Concluído"
                                               " INCLUSÃO|1001|"));
    EXPECT_THAT(rows[6], ::testing::StartsWith("enviarPedido|Confirmação de Envio do Pedido"
                                               " Concluído INCLUSÃO|PED-4001|"));
    EXPECT_THAT(rows[7], ::testing::StartsWith("enviarItensPedido|Confirmação de Envio de Itens do"
                                               " Pedido Concluído INCLUSÃO|" +
                                               item1 + "|"));
}

// "Cancelar" while the third of five orders starts: the two before keep everything Ravex took,
// the third and the rest are untouched, and the next run sends only those.
TEST_F(OrderSend, CancelledDuringTheThirdOrderKeepsTheFirstTwoAndARerunSendsTheRest) {
    // Groups, customers and products get ids, but orders and items do not, so what remains to send
    // is mainly the orders themselves. The state and city ids are set on customers only; an order
    // with its own delivery place, such as 4002, still looks them up, hence the GET answers below.
    database.run(
        "UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR-1';\n"
        "UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-' || codigo_cliente,"
        " id_uf_ravex = 'UF-MG', id_cidade_ravex = 'CID-BH';\n"
        "UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || sequencial_produto");
    // The test relies on one answer serving repeated calls to the same address: all five orders
    // receive PED-X and their items IT-X. Orders are therefore told apart by the number in the
    // posted body, not by the returned id.
    script({ok("POST", "/pedidos", "PED-X"), ok("POST", "/pedidos/PED-X/itens", "IT-X"),
            ok("POST", "/pontos-referencia", "PR-X"),
            ok("GET", "/estados", nlohmann::json::array({{{"id", "UF-MG"}, {"sigla", "MG"}}})),
            ok("GET", "/cidades", nlohmann::json::array({{{"id", "CID-BH"}}}))});
    const std::vector<double> five{4001, 4002, 4003, 4004, 4005};
    // Looks for a complete log line, colour prefix included, so the text must match the logged
    // line exactly.
    const auto started = [this](const std::string& line) {
        return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
    };
    // The cancel comes true once the third order's opening line is in the log, which is after the
    // order began but before it posted anything. The lambda refers to the local variable started,
    // so it must not be called after this test has ended.
    ui.cancelWhen = [&] { return started("black: Integrando Pedido 4003..."); };
    // The outcome is Cancelled, distinct from Stopped, which the failure tests expect when Ravex
    // refuses something.
    EXPECT_EQ(send(five), PressOutcome::Cancelled);
    // The message names the last order completed, 4002, and not 4003, which had already been
    // announced when the cancel was seen.
    EXPECT_EQ(log.lines.back(), "red: Operação cancelada pelo usuário após o pedido 4002: execute "
                                "novamente para enviar apenas o que falta.");
    EXPECT_EQ(integrationState(4001), "FEAPI");
    EXPECT_EQ(integrationState(4002), "FEAPI");
    // The order number is streamed into the assertion so that a failure tells which of the three
    // was touched.
    for (int untouched : {4003, 4004, 4005})
        EXPECT_EQ(integrationState(untouched), "") << untouched;
    EXPECT_THAT(orderPosts(), ElementsAre("4001", "4002"));
    // Checks the items as well as the order rows, since an item id stored here would make the next
    // run skip that item.
    EXPECT_EQ(text("SELECT count(*) FROM zenta_ven.item_pedido WHERE sequencial_pedido IN "
                   "(4003, 4004, 4005) AND id_integracao_ravex IS NOT NULL"),
              "0");

    // Run again, nobody cancelling: only what is missing goes.
    ui.cancelFlag().clear();
    // Must be removed along with the flag: the second run logs the opening line of 4003 again, and
    // the old condition would cancel it at the same point.
    ui.cancelWhen = nullptr;
    // Without this the list of posts would still begin with 4001 and 4002 from the first run.
    platforms.clearRequests();
    // All five orders are staged again on purpose. The ids stored by the first run are what keep
    // 4001 and 4002 from being posted twice.
    EXPECT_EQ(send(five), PressOutcome::Done);
    EXPECT_THAT(orderPosts(), ElementsAre("4003", "4004", "4005"));
    for (int order : {4001, 4002, 4003, 4004, 4005})
        EXPECT_EQ(integrationState(order), "FEAPI") << order;
}

// Stored ids suppress the requests but not the bookkeeping: the state row is still brought up to
// date, and the order still counts as done.
TEST_F(OrderSend, OrderAlreadyAtRavexSendsNothingAndStillRecordsItsState) {
    allAtRavex();
    // Starts the row at "F", "P" and a file name of its own, so the result "FEx.txt" shows that
    // only the middle value changed and that "API" did not replace the name.
    database.run("INSERT INTO zenta_ven.pedido_integracao VALUES (90, 4001, 'F', 'P', 'x.txt')");
    EXPECT_EQ(send({4001}), PressOutcome::Done);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_THAT(log.lines,
                ElementsAre("black: Integrando Pedido 4001...",
                            "black: Cidade e Estado já parametrizados...",
                            "green: Pedido 4001 integrado com sucesso...", "black: " + kDots));
    // An existing state row is moved to "E" and keeps the rest.
    EXPECT_EQ(integrationState(4001), "FEx.txt");
    // Log rows come from requests, so a run that sends nothing leaves none.
    EXPECT_THAT(logRows(), IsEmpty());
}

// An empty item list is not a failure: the chain goes through and records the state as if the
// items had been sent.
TEST_F(OrderSend, OrderWithoutItemsRecordsItsState) {
    allAtRavex();
    database.run("DELETE FROM zenta_ven.item_pedido WHERE sequencial_pedido = 4001");
    EXPECT_EQ(send({4001}), PressOutcome::Done);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_EQ(integrationState(4001), "FEAPI");
    // Index 2 because two lines come first: the order's opening line and the one saying that city
    // and state are already set.
    EXPECT_EQ(log.lines[2], "green: Pedido 4001 integrado com sucesso...");
}

// A missing state or city is only a warning. The city search still runs, with an empty estadoId,
// and the customer is sent with an empty cidadeId.
TEST_F(OrderSend, StateAndCityNotFoundSendTheCustomerWithoutCity) {
    allAtRavex();
    // The values are chosen to need encoding. A raw "&" in the state would end the parameter
    // early, so it must become %26; each "ã" is two bytes in UTF-8 and becomes %C3%A3; a blank
    // becomes %20.
    database.run("UPDATE zenta_fin.cliente SET id_integracao_ravex = NULL, id_uf_ravex = NULL,"
                 " id_cidade_ravex = NULL, cidade = 'São João del-Rei', uf = 'M&'"
                 " WHERE codigo_cliente = 101");
    // Two ways of saying "not found" are covered: a reply with success false and an empty list,
    // and a plain 404. Both must lead to the same highlighted line and let the chain go on.
    script({answer("GET", "/estados", {{"success", false}, {"data", nlohmann::json::array()}}),
            answer("GET", "/cidades", {{"message", "not found"}}, 404),
            ok("POST", "/pontos-referencia", "PR-101")});
    EXPECT_EQ(send({4001}), PressOutcome::Done);
    const std::vector<std::string> sent = requests();
    ASSERT_EQ(sent.size(), 3u);
    // Every value placed into an address is percent-encoded. (The HTTP layer sends a GET without
    // the empty JSON object the request carries.)
    EXPECT_EQ(sent[0], "GET /ravex/estados?sigla=M%26&pais=Brasil ");
    EXPECT_EQ(sent[1], "GET /ravex/cidades?estadoId=&nome=S%C3%A3o%20Jo%C3%A3o%20del-Rei ");
    EXPECT_THAT(sent[2], ::testing::EndsWith(R"("grupoReferenciaId":"GR-1","cidadeId":""})"));
    EXPECT_THAT(log.lines,
                ElementsAre("black: Integrando Pedido 4001...", "black: Buscando Estado...",
                            "highlight: Estado não encontrada", "black: Buscando Cidade...",
                            "highlight: Cidade não encontrada",
                            "black: Enviando Ponto de Referencia...",
                            "green: Ponto de Referência enviado com sucesso...",
                            "green: Pedido 4001 integrado com sucesso...", "black: " + kDots));
    // COALESCE makes NULL visible. Without it the joined text would be NULL, and this check could
    // not tell an id left NULL from one stored as an empty string.
    EXPECT_EQ(text("SELECT COALESCE(id_uf_ravex, 'null') || COALESCE(id_cidade_ravex, 'null')"
                   "  FROM zenta_fin.cliente WHERE codigo_cliente = 101"),
              "nullnull");
}

// When an order has a delivery place, the ids found belong to that place. The customer, product,
// order and item ids are filled in beforehand, so the two lookups are what is left to do.
TEST_F(OrderSend, StateOfTheDeliveryPlaceIsStoredOnThePlace) {
    // Order 4002 delivers to customer 102's place 1.
    database.run("UPDATE zenta_fin.tipo_cliente SET id_integracao_ravex = 'GR-2';"
                 "UPDATE zenta_fin.cliente SET id_integracao_ravex = 'PR-102'"
                 " WHERE codigo_cliente = 102;"
                 "UPDATE zenta_ven.produto SET id_integracao_ravex = 'P';"
                 "UPDATE zenta_ven.pedido SET id_integracao_ravex = 'PED-4002'"
                 " WHERE sequencial_pedido = 4002;"
                 "UPDATE zenta_ven.item_pedido SET id_integracao_ravex = 'I'"
                 " WHERE sequencial_pedido = 4002");
    // This state answer has no "sigla", so the id alone must be enough for the state to count as
    // found.
    script({ok("GET", "/estados", nlohmann::json::array({{{"id", "UF-MG"}}})),
            ok("GET", "/cidades", nlohmann::json::array({{{"id", "CID-BH"}}}))});
    EXPECT_EQ(send({4002}), PressOutcome::Done);
    EXPECT_EQ(text("SELECT id_uf_ravex || id_cidade_ravex FROM zenta_fin.local_entrega"
                   " WHERE sequencial_local_entrega = 1"),
              "UF-MGCID-BH");
    // The counterpart of the check above: the state must not be written to a customer row as well.
    EXPECT_EQ(text("SELECT COUNT(*) FROM zenta_fin.cliente WHERE id_uf_ravex IS NOT NULL"), "0");
}

// A product that cannot be sent ends the whole run, not just its own order. Order 4002 is staged
// too, yet there is one request, no opening line for 4002 and no state row for either order.
TEST_F(OrderSend, ProductFailureStopsEveryRemainingOrderWithAFailureRow) {
    allAtRavex();
    // Product 3 is the one with code 2001, which order 4001 uses. The other product keeps its id,
    // so the single request is for this one.
    database.run("UPDATE zenta_ven.produto SET id_integracao_ravex = NULL"
                 " WHERE sequencial_produto = 3");
    script({answer("POST", "/produtos", {{"message", "produto inválido"}}, 500)});
    EXPECT_EQ(send({4001, 4002}), PressOutcome::Stopped);
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_THAT(log.lines,
                ElementsAre("black: Integrando Pedido 4001...",
                            "black: Cidade e Estado já parametrizados...",
                            "black: Enviando Produto: 2001",
                            "red: Atenção! Falha no Envio do Produto - {\"message\":\"produto "
                            "inválido\"}, verifique no console de integração"));
    // On failure the row is keyed by the order, 4001, where a product sent successfully is keyed
    // by its code. The complete body is kept, so the row shows what was being sent.
    EXPECT_THAT(logRows(),
                ElementsAre("enviarProdutos|Envio de Produto Pendente INCLUSÃO|4001|Integração "
                            "Pendente (Servidor)|"
                            R"({"codigo":"2001","descricao":"ARROZ TIPO 1 FD 30KG",)"
                            R"("unidade":"FD","pesoLiquido":"30","pesoBruto":"30,5"})"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM zenta_ven.pedido_integracao"
                   " WHERE sequencial_pedido IN (4001, 4002)"),
              "0");
    // The form keeps the description of the failed step, the same wording as in the log row but
    // without the "INCLUSÃO" suffix.
    EXPECT_EQ(form->failureContext().description, "Envio de Produto Pendente");
}

// Unlike a refused product or order, a customer failure ends in Aborted: after the red line the
// handler adds its own "Operation aborted". The failure row must be there all the same.
TEST_F(OrderSend, CustomerFailureAbortsAndTheHandlerLogsIt) {
    allAtRavex();
    database.run("UPDATE zenta_fin.cliente SET id_integracao_ravex = NULL"
                 " WHERE codigo_cliente = 101");
    // The reply is HTML, not JSON, so the failure path has to quote the raw text in the log and
    // cannot depend on parsing it.
    script({answer("POST", "/pontos-referencia", "<html>erro</html>", 502)});
    EXPECT_EQ(send({4001}), PressOutcome::Aborted);
    EXPECT_THAT(log.lines, ElementsAre("black: Integrando Pedido 4001...",
                                       "black: Cidade e Estado já parametrizados...",
                                       "black: Enviando Ponto de Referencia...",
                                       "red: Atenção! Falha no Envio do Ponto de Referência - "
                                       "<html>erro</html>, verifique no console de integração",
                                       "black: Operation aborted"));
    const std::vector<std::string> rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    // Keyed by the order it was sending, so that the row names what to send again.
    EXPECT_THAT(rows[0], ::testing::StartsWith(
                             "enviarPontoReferencia|Envio de Ponto de Referência Pendente "
                             "INCLUSÃO|4001|Integração Pendente (Servidor)|{\"codigo\":\"101\""));
}

// A refused item gives neither a red nor a green line; the log just ends after the first item's
// opening line. The second item is not tried, and without a state row the order does not look
// finished.
TEST_F(OrderSend, ItemRefusedEndsQuietlyAndStateIsNotRecorded) {
    allAtRavex();
    database.run("UPDATE zenta_ven.item_pedido SET id_integracao_ravex = NULL"
                 " WHERE sequencial_pedido = 4001");
    script({answer("POST", "/pedidos/PED-4001/itens", {{"success", false}})});
    EXPECT_EQ(send({4001}), PressOutcome::Stopped);
    EXPECT_THAT(log.lines, ElementsAre("black: Integrando Pedido 4001...",
                                       "black: Cidade e Estado já parametrizados...",
                                       "black: Enviando Item: " + item1));
    EXPECT_EQ(integrationState(4001), "");
}

// Success with an empty "data" lets the order finish, but the column must stay NULL instead of
// holding an empty string. The one answer serves both items, hence the count of 2.
TEST_F(OrderSend, ItemTakenWithAnEmptyIdKeepsNoId) {
    allAtRavex();
    database.run("UPDATE zenta_ven.item_pedido SET id_integracao_ravex = NULL"
                 " WHERE sequencial_pedido = 4001");
    script({answer("POST", "/pedidos/PED-4001/itens", {{"success", true}, {"data", ""}})});
    EXPECT_EQ(send({4001}), PressOutcome::Done);
    EXPECT_EQ(text("SELECT COUNT(*) FROM zenta_ven.item_pedido"
                   " WHERE sequencial_pedido = 4001 AND id_integracao_ravex IS NULL"),
              "2");
}

TEST_F(OrderSend, OrderRefusedSaysSoWithItsOwnSpelling) {
    allAtRavex();
    database.run("UPDATE zenta_ven.pedido SET id_integracao_ravex = NULL"
                 " WHERE sequencial_pedido = 4001");
    // nlohmann::json keeps object keys sorted, so the reply is logged with "message" before
    // "success" although it is written the other way round here.
    script({answer("POST", "/pedidos", {{"success", false}, {"message", "duplicado"}})});
    EXPECT_EQ(send({4001}), PressOutcome::Stopped);
    EXPECT_EQ(log.lines.back(), "red: Atenção! Falha no Envio do Pedido - "
                                "{\"message\":\"duplicado\",\"success\":false}, verique no "
                                "console de integração");
}

// Fixture for the vehicle send, which works on the single vehicle code set on the form instead of
// on staged orders.
class VehicleSend : public RavexFixture {
protected:
    PressOutcome send(double vehicle) {
        MonitoringForm& f = open();
        // Set between opening and pressing, because the code is a field of the opened form and the
        // press reads it from there.
        f.vCodigoVeiculo = vehicle;
        return f.press(Operation::EnviaCarga);
    }
};

// With no tax id there is nothing to search a carrier by: no lookup is made and transportadoraId
// goes out empty. The type goes first because its new id, TV-1, is part of the vehicle's body. The
// same figures are written with a comma for the type ("45,5") and with a point for the vehicle
// ("45.5").
TEST_F(VehicleSend, OwnerWithoutTaxIdSendsTypeAndVehicle) {
    // The demo's initial load lists vehicle 15 as already at Ravex; here it is not yet.
    database.run("UPDATE zenta_fro.equipamento SET id_integracao_ravex = NULL"
                 " WHERE codigo_equipamento = 15");
    script({ok("POST", "/tipos-veiculo", "TV-1"), ok("POST", "/veiculos", "VE-15")});
    EXPECT_EQ(send(15), PressOutcome::Done);
    // Volume under "peso" and weight under "cubagem"; the type's tare is its heaviest vehicle's.
    EXPECT_THAT(requests(),
                ElementsAre(R"(POST /ravex/tipos-veiculo {"nome":"FROTA PROPRIA","peso":"45,5",)"
                            R"("cubagem":"12000","tara":"5200,5","descricao":"","ehCavalo":false})",
                            R"(POST /ravex/veiculos {"transportadoraId":"","tipoVeiculoId":"TV-1",)"
                            R"("frota":"F-15","placa":"ABC 1D23","peso":"45.5","cubagem":"12000",)"
                            R"("tara":"5200.5","eixos":"2","spot":false,"estrangeiro":false})"));
    EXPECT_THAT(log.lines,
                ElementsAre("black: Enviando Tipo Veículo...",
                            "green: Tipo Veículo enviado com sucesso...", "black: Enviando Veículo",
                            "green: Veículo enviado com sucesso..."));
    EXPECT_EQ(text("SELECT id_integracao_ravex FROM zenta_fro.tipo_frota WHERE codigo_tipo = 1"),
              "TV-1");
    EXPECT_EQ(text("SELECT id_integracao_ravex FROM zenta_fro.equipamento"
                   " WHERE codigo_equipamento = 15"),
              "VE-15");
    // Both rows are keyed by our own codes, type 1 and vehicle 15. The Ravex id of the vehicle
    // appears in the description field instead.
    EXPECT_THAT(logRows(), ElementsAre(::testing::StartsWith("enviarTipoVeiculo|Envio de Tipo "
                                                             "Veículo Concluído INCLUSÃO|1|"),
                                       ::testing::StartsWith("enviarVeiculo|VE-15 INCLUSÃO|15|")));
}

// Finding the carrier ends this press: its id is stored on the owner and the outcome is Done, with
// no POST for the vehicle.
TEST_F(VehicleSend, CarrierFoundStoresItsIdAndDoesNotSendTheVehicle) {
    // Giving owner 2 a tax id is what triggers the carrier search. The type already has its id, so
    // no type request gets in the way.
    database.run("UPDATE zenta_fro.tipo_frota SET id_integracao_ravex = 'TV-1';"
                 "UPDATE zenta_fro.proprietario SET cnpj_cpf = '11.222.333/0001-81'"
                 " WHERE codigo_proprietario = 2");
    // The script names the address with a plain slash, while the recorded request shows %2F. The
    // slash inside the tax id has to be encoded, or it would split the number into two path
    // segments.
    script({ok("GET", "/transportadoras/11.222.333/0001-81",
               nlohmann::json::array({{{"id", "TR-9"}}}))});
    EXPECT_EQ(send(16), PressOutcome::Done);
    EXPECT_THAT(requests(), ElementsAre("GET /ravex/transportadoras/11.222.333%2F0001-81 "));
    EXPECT_THAT(log.lines, ElementsAre("black: Localizando Transportadora...",
                                       "green: Atualização Transportadora enviado com sucesso..."));
    EXPECT_EQ(text("SELECT id_integracao_ravex FROM zenta_fro.proprietario"
                   " WHERE codigo_proprietario = 2"),
              "TR-9");
}

// The other branch of the carrier search: a reply with success false only adds a highlighted line,
// and the vehicle is sent in the same press.
TEST_F(VehicleSend, CarrierNotFoundSendsTheVehicle) {
    database.run("UPDATE zenta_fro.tipo_frota SET id_integracao_ravex = 'TV-1';"
                 "UPDATE zenta_fro.proprietario SET cnpj_cpf = '11.222.333/0001-81'"
                 " WHERE codigo_proprietario = 2");
    script({answer("GET", "/transportadoras/11.222.333/0001-81", {{"success", false}}),
            ok("POST", "/veiculos", "VE-16")});
    EXPECT_EQ(send(16), PressOutcome::Done);
    EXPECT_THAT(log.lines,
                ElementsAre("black: Localizando Transportadora...",
                            "highlight: Transportadora não localizada", "black: Enviando Veículo",
                            "green: Veículo enviado com sucesso..."));
    EXPECT_THAT(requests().back(), ::testing::HasSubstr(R"("eixos":"3")"));
}

// Checks the number and date helpers directly, without a form or database. numberText follows the
// regional separator, which is a comma by default here, while pointText writes a point regardless
// of it.
TEST(NumberTexts, FollowTheWorkstationsSeparator) {
    RegionalSettings regional;
    EXPECT_EQ(numberText(Value(1017.45), regional), "1017,45");
    EXPECT_EQ(pointText(Value(1017.45), regional), "1017.45");
    // A whole number gets neither separator nor decimals, and the empty value on the next line
    // becomes an empty text, not "0".
    EXPECT_EQ(numberText(Value(12000), regional), "12000");
    EXPECT_EQ(numberText(Value(), regional), "");
    regional.decimalSeparator = '.';
    EXPECT_EQ(numberText(Value(2.5), regional), "2.5");
    // Adds decimal texts and keeps two places: 25.50 + 300.00 + 0.05 = 325.55. An empty list still
    // gives "0.00", so an order without items has a well-formed weight.
    EXPECT_EQ(totalWeight({"25.50", "300.00", "0.05"}), "325.55");
    EXPECT_EQ(totalWeight({}), "0.00");
    // An empty date is not left blank: it becomes 1899-12-30, day zero of the OLE date count, at
    // midnight.
    EXPECT_EQ(isoText(Value()), "1899-12-30T00:00:00.000Z");
}

} // namespace
} // namespace zenta::monitoring::ravex::test
