// Ravex invoiced trips of the demo manifest 9401 (company 4: orders 4901 and 4902, invoices 1001
// with a transport document, 1002 and 1003 without) against the Ravex stand-in: every request
// as sent, the ids stored back and cleared, the log lines and rows, where each failure ends the
// chain, and the command line end to end.

#include "monitoring/core/ravex_trip.h"
#include "tests/ravex/ravex_fixture.h"
#include "tests/support/routing_cli.h"
#include "tests/support/table_cases.h"

#include <fstream>
#include <gmock/gmock.h>
#include <set>

namespace zenta::monitoring::ravex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::string kTrip = "/viagens-faturadas";
// VF-1 is both the trip id the scripted answers give and the id atRavex() stores, so every path
// below the trip can be built from this one constant. A test that uses another trip id cannot use
// the helpers that follow.
const std::string kVf = kTrip + "/VF-1";

// Deliveries are posted here directly. The lookups add "/ponto-referencia/" and the reference
// point id instead, so PR-402 identifies order 4902 before any delivery id exists.
std::string entregas() { return kVf + "/entregas"; }
std::string notas(const std::string& entrega) {
    return entregas() + "/" + entrega + "/notas-fiscais";
}
// An item's path needs both the delivery id and the invoice id. For example, itens("ENT-4901",
// "NF-1") ends in /entregas/ENT-4901/notas-fiscais/NF-1/itens, so an item can only be posted once
// its delivery and its invoice both have ids.
std::string itens(const std::string& entrega, const std::string& nota) {
    return notas(entrega) + "/" + nota + "/itens";
}
// A lookup answered this way is not a failure to the chain: it logs a highlighted "não encontrada"
// line, leaves no log row and lets the sending go on.
nlohmann::json notFound(const std::string& method, const std::string& path) {
    return answer(method, path, {{"success", false}});
}

// The electronic invoices of manifest 9401, for a statement's condition.
const std::string kNotasDoRomaneio =
    " id_nota_fiscal IN (SELECT nf.id_nota_fiscal FROM zenta_nfe.nota_fiscal nf"
    " JOIN zenta_mat.nota_saida ns ON ns.sequencial_nota_saida = nf.sequencial_nota_saida"
    " JOIN zenta_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido"
    " WHERE p.sequencial_romaneio = 9401)";

// The bodies of the demo manifest as Ravex receives them.
const std::string kViagemBody =
    R"({"identificador":"9401","estimativaInicio":"2026-03-10T10:00:00.000Z",)"
    R"("estimativaFim":"2026-03-11T10:00:00.000Z","temperaturaMinima":"0",)"
    R"("temperaturaMaxima":"0","produto":"","observacoes":"","tipo":"DIS",)"
    R"("pesoBrutoTotal":"476.1","pesoLiquidoTotal":"465.5","valor":"3181.45",)"
    R"("numeroOrdemCarregamento":"","kmEstimado":"132,5","quantidadeCaixas":"52",)"
    R"("possuiOrdemEspecial":false,"divisaoEmpresarial":"0","computarIndicador":true,)"
    R"("origemId":"0","destinoId":"0","tabelaFreteId":"0","motoristaId":"0",)"
    R"("embarcadorId":"12","unidadeId":"7","cooperativaId":"TR-1","transportadoraId":"TR-1",)"
    R"("veiculoId":"4815","viagemPlanejadaId":"0","projetoId":"0"})";
// The weights are the sums of the order's two invoices: gross 20.8 + 124.8 = 145.6 and net 20 +
// 120 = 140. With sequencia 1 this delivery goes out before 4901, although its order number is
// higher.
const std::string kEntrega4902 =
    R"({"sequencia":"1","quantidadeEstimadaNotasFiscais":"1","latitude":"-22.9035",)"
    R"("longitude":"-43.1733","dataEstimadaInicioEntrega":null,"dataEstimadaFimEntrega":null,)"
    R"("pesoBruto":"145.6","pesoLiquido":"140","cubagem":0,"tipoCliente":"RESTAURANTE",)"
    R"("cidade":"RIO DE JANEIRO/RJ","bairro":"CENTRO","pontoReferenciaId":"PR-402",)"
    R"("agendamentoDataHora":null})";
// Order 4901 has a single invoice, so its weights are those of invoice 1001. The trip's totals add
// both deliveries: gross 330.5 + 145.6 = 476.1 and net 325.5 + 140 = 465.5. Its value adds the
// three invoices: 2217.45 + 340 + 624 = 3181.45, and its boxes are 36 + 4 + 12 = 52.
const std::string kEntrega4901 =
    R"({"sequencia":"2","quantidadeEstimadaNotasFiscais":"1","latitude":"-22.8950",)"
    R"("longitude":"-43.1240","dataEstimadaInicioEntrega":null,"dataEstimadaFimEntrega":null,)"
    R"("pesoBruto":"330.5","pesoLiquido":"325.5","cubagem":0,"tipoCliente":"SUPERMERCADO",)"
    R"("cidade":"NITEROI/RJ","bairro":"CENTRO","pontoReferenciaId":"PR-401",)"
    R"("agendamentoDataHora":null})";
// Invoice 1001 travels under transport document 7002 (7001 was cancelled).
const std::string kNota1001 =
    R"({"sequencia":"1","numero":"1001","serie":"1","tipoOperacao":"E","estimativaInicio":null,)"
    R"("estimativaFim":null,"pesoBruto":"330.5","pesoLiquido":"325.5","cubagem":0,)"
    R"("valor":"2217.45","quantidadeCaixas":"36","observacoes":null,"numeroOrdem":null,)"
    R"("ordemEspecial":false,"numeroCte":"7002","dataEmissaoCte":"2026-03-09T09:40:00.000Z",)"
    R"("valorCte":"185.5","remetenteId":"12","quantidadeEstimadaItens":"36","gerenteId":0,)"
    R"("supervisorId":0,"vendedorId":0,"numeroPedido":"ENT-4901"})";
// Without a transport document: no numeroCte, dataEmissaoCte or valorCte.
const std::string kNota1002 =
    R"({"sequencia":"1","numero":"1002","serie":"1","tipoOperacao":"E","estimativaInicio":null,)"
    R"("estimativaFim":null,"pesoBruto":"20.8","pesoLiquido":"20","cubagem":0,"valor":"340",)"
    R"("quantidadeCaixas":"4","observacoes":null,"numeroOrdem":null,"ordemEspecial":false,)"
    R"("remetenteId":"12","quantidadeEstimadaItens":"4","gerenteId":0,"supervisorId":0,)"
    R"("vendedorId":0,"numeroPedido":"ENT-4902"})";
// The invoice has one item, so the figures can be checked against it: 12 boxes at 52 make the
// value 624, and the item's gross weight of 124.8 is the invoice's. The order number field carries
// the delivery id ENT-4902, so this body depends on the answer given to the delivery.
const std::string kNota1003 =
    R"({"sequencia":"1","numero":"1003","serie":"1","tipoOperacao":"E","estimativaInicio":null,)"
    R"("estimativaFim":null,"pesoBruto":"124.8","pesoLiquido":"120","cubagem":0,"valor":"624",)"
    R"("quantidadeCaixas":"12","observacoes":null,"numeroOrdem":null,"ordemEspecial":false,)"
    R"("remetenteId":"12","quantidadeEstimadaItens":"12","gerenteId":0,"supervisorId":0,)"
    R"("vendedorId":0,"numeroPedido":"ENT-4902"})";
// By the kilogram the weight is the quantity; otherwise the quantity times the gross weight.
const std::string kItem49111 =
    R"({"sequencia":"1","referenciaItem":"1001","descricaoItem":"ALCATRA BOVINA RESFRIADA KG",)"
    R"("unidade":"KG","valorUnitario":"39.9","quantidade":"25.5","pesoBruto":"25.5",)"
    R"("pesoLiquido":"25.5","prioridade":"1","validoAte":null,"dataFabricacao":null,)"
    R"("produtoId":"PROD-1"})";
// Ten units of 30.5 kg make 305, which stands in both weight fields of the item. Together with the
// 25.5 kg of item 49111 that gives the 330.5 gross of invoice 1001. The value adds up in the same
// way: 25.5 x 39.9 + 10 x 120 = 2217.45.
const std::string kItem49112 =
    R"({"sequencia":"2","referenciaItem":"2001","descricaoItem":"ARROZ TIPO 1 FD 30KG",)"
    R"("unidade":"FD","valorUnitario":"120","quantidade":"10","pesoBruto":"305",)"
    R"("pesoLiquido":"305","prioridade":"2","validoAte":null,"dataFabricacao":null,)"
    R"("produtoId":"PROD-3"})";
// Four units of 5.2 kg make 20.8, and 4 x 85 makes the 340 of invoice 1002. The sequence starts
// again at 1 with each invoice, so it does not number the items across the manifest.
const std::string kItem49211 =
    R"({"sequencia":"1","referenciaItem":"1002","descricaoItem":"LINGUICA TOSCANA PCT 5KG",)"
    R"("unidade":"PCT","valorUnitario":"85","quantidade":"4","pesoBruto":"20.8",)"
    R"("pesoLiquido":"20.8","prioridade":"1","validoAte":null,"dataFabricacao":null,)"
    R"("produtoId":"PROD-2"})";
// Here 12 x 10.4 kg makes 124.8. The produtoId values come from the ids SetUp() writes as 'PROD-'
// and the product's sequence number, so changing that update breaks the item bodies.
const std::string kItem49221 =
    R"({"sequencia":"1","referenciaItem":"2003","descricaoItem":"MACARRAO ESPAGUETE CX 20X500G",)"
    R"("unidade":"CX","valorUnitario":"52","quantidade":"12","pesoBruto":"124.8",)"
    R"("pesoLiquido":"124.8","prioridade":"1","validoAte":null,"dataFabricacao":null,)"
    R"("produtoId":"PROD-5"})";

// Tests first arrange the database, then script the answers, then press an operation, and
// afterwards compare four things: the requests, the log lines, the log rows and the stored ids.
// The answers and the confirmation must be in place before press(), because the whole chain runs
// inside that call.
class TripFixture : public RavexFixture {
protected:
    // The base setup runs first, so these updates go on top of what it prepared. They explain
    // fixed values in the expected bodies: TR-1 appears as cooperativaId and transportadoraId, and
    // 09:40 on 9 March becomes dataEmissaoCte of invoice 1001.
    void SetUp() override {
        RavexFixture::SetUp();
        // The vehicle's owner and the products are known to Ravex; the transport document has a
        // date of its own.
        database.run(
            "UPDATE zenta_fro.proprietario SET id_integracao_ravex = 'TR-1'"
            " WHERE codigo_proprietario = 1;\n"
            "UPDATE zenta_ven.produto SET id_integracao_ravex = 'PROD-' || sequencial_produto;\n"
            "UPDATE zenta_nfe.cte SET data_emissao = '2026-03-09 09:40:00' WHERE id_cte = 4902");
    }

    // The outcome tells how the chain ended, not whether each exchange succeeded: a refused item
    // or a refused cancellation still gives Done. Tests therefore check the log and the ids as
    // well.
    PressOutcome press(Operation operation) {
        MonitoringForm& f = open();
        f.vSequencialRomaneio = 9401;
        return f.press(operation);
    }

    // The trip, both deliveries and the invoices named are at Ravex already, with their items.
    void atRavex(const std::set<int>& invoices) {
        // The trip and both deliveries get their ids even for an empty set, so atRavex({}) gives a
        // manifest whose next step is the first invoice. The ids have the ENT-4901 form that the
        // scripted delivery answers use too, which lets the same path helpers and bodies serve
        // both cases.
        database.run(
            "UPDATE zenta_ven.romaneio SET id_viagem_monitoramento = 'VF-1'"
            " WHERE sequencial_romaneio = 9401;\n"
            "UPDATE zenta_ven.pedido SET id_entrega_monitoramento = 'ENT-' || sequencial_pedido"
            " WHERE sequencial_romaneio = 9401");
        // Every item of a named invoice is marked with it, as IT-49111 for item 49111. A test that
        // wants an invoice at Ravex with items still pending has to clear those item ids
        // afterwards.
        for (int invoice : invoices)
            database.run("UPDATE zenta_nfe.nota_fiscal SET id_integracao_monitoramento = 'NF-" +
                         std::to_string(invoice) +
                         "' WHERE id_nota_fiscal = " + std::to_string(invoice) +
                         ";\nUPDATE zenta_nfe.item_nota SET id_integracao_monitoramento ="
                         " 'IT-' || id_item_nota WHERE id_nota_fiscal = " +
                         std::to_string(invoice));
    }

    // Every Ravex id the manifest's records hold, as "record=id" ("null" for none).
    std::vector<std::string> ravexIds() {
        // COALESCE is needed because joining text to a NULL gives NULL, which would lose the
        // record's name along with its id. Each group is sorted in its own subquery, and the
        // manifest's row is expected first: several tests read only front() to check the trip. The
        // alias in the first branch names the column of the whole union.
        return lines("SELECT 'romaneio ' || sequencial_romaneio || '=' ||\n"
                     "       COALESCE(id_viagem_monitoramento, 'null') LINHA\n"
                     "  FROM zenta_ven.romaneio WHERE sequencial_romaneio = 9401\n"
                     "UNION ALL\n"
                     "SELECT * FROM (SELECT 'pedido ' || sequencial_pedido || '=' ||\n"
                     "       COALESCE(id_entrega_monitoramento, 'null')\n"
                     "  FROM zenta_ven.pedido WHERE sequencial_romaneio = 9401 ORDER BY 1) p\n"
                     "UNION ALL\n"
                     "SELECT * FROM (SELECT 'nota ' || id_nota_fiscal || '=' ||\n"
                     "       COALESCE(id_integracao_monitoramento, 'null')\n"
                     "  FROM zenta_nfe.nota_fiscal WHERE" +
                     kNotasDoRomaneio +
                     " ORDER BY 1) n\n"
                     "UNION ALL\n"
                     "SELECT * FROM (SELECT 'item ' || id_item_nota || '=' ||\n"
                     "       COALESCE(id_integracao_monitoramento, 'null')\n"
                     "  FROM zenta_nfe.item_nota WHERE" +
                     kNotasDoRomaneio + " ORDER BY 1) i");
    }
};

// ---- Envia -----------------------------------------------------------------------------------

TEST_F(TripFixture, SendsTripDeliveriesThreeInvoicesAndTheirItemsEachOnce) {
    // Answers are matched by method and path, not by their place in this list: all invoices are
    // listed before all items, yet the requests interleave them. Among answers for the same path
    // the order does count. The first POST to the deliveries is for order 4902 and must get
    // ENT-4902, and the second invoice of that delivery gets NF-3.
    script({notFound("GET", kTrip + "/identificador/9401"), ok("POST", kTrip, "VF-1"),
            ok("GET", kVf + "/entregas/ponto-referencia/PR-402", nullptr),
            notFound("GET", kVf + "/entregas/ponto-referencia/PR-401"),
            ok("POST", entregas(), "ENT-4902"), ok("POST", entregas(), "ENT-4901"),
            ok("POST", notas("ENT-4901"), "NF-1"), ok("POST", notas("ENT-4902"), "NF-2"),
            ok("POST", notas("ENT-4902"), "NF-3"), ok("POST", itens("ENT-4901", "NF-1"), "IT-1"),
            ok("POST", itens("ENT-4901", "NF-1"), "IT-2"),
            ok("POST", itens("ENT-4902", "NF-2"), "IT-3"),
            ok("POST", itens("ENT-4902", "NF-3"), "IT-4")});
    // The full chain with nothing refused ends in Done. The delivery lookup for PR-402 is scripted
    // as found and the one for PR-401 as not found, so one run covers both answers.
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Done);

    // Thirteen requests: three lookups, one trip, two deliveries, three invoices and four items.
    // PR-402 is posted although its lookup succeeded, because the lookup does not decide whether a
    // delivery is sent. Deliveries follow their sequence, 4902 before 4901, whereas invoices go
    // 1001, 1002, 1003, each followed by its own items before the next invoice starts. A GET line
    // ends in a space because its body is empty.
    EXPECT_THAT(requests(),
                ElementsAre("GET /ravex/viagens-faturadas/identificador/9401 ",
                            "POST /ravex/viagens-faturadas " + kViagemBody,
                            "GET /ravex" + kVf + "/entregas/ponto-referencia/PR-402 ",
                            "POST /ravex" + entregas() + " " + kEntrega4902,
                            "GET /ravex" + kVf + "/entregas/ponto-referencia/PR-401 ",
                            "POST /ravex" + entregas() + " " + kEntrega4901,
                            "POST /ravex" + notas("ENT-4901") + " " + kNota1001,
                            "POST /ravex" + itens("ENT-4901", "NF-1") + " " + kItem49111,
                            "POST /ravex" + itens("ENT-4901", "NF-1") + " " + kItem49112,
                            "POST /ravex" + notas("ENT-4902") + " " + kNota1002,
                            "POST /ravex" + itens("ENT-4902", "NF-2") + " " + kItem49211,
                            "POST /ravex" + notas("ENT-4902") + " " + kNota1003,
                            "POST /ravex" + itens("ENT-4902", "NF-3") + " " + kItem49221));

    // Each step logs a black progress line before the line for its answer, so the log shows where
    // a chain stopped. The heading for the invoices and the closing line appear once for the
    // manifest, while the heading for the items is repeated for each invoice.
    EXPECT_THAT(
        log.lines,
        ElementsAre(
            "black: Localizando Viagem Faturada", "highlight: Viagem Faturada não encontrada",
            "black: Enviando Viagem Faturada", "green: Viagem Faturada enviada com sucesso",
            "black: Localizando Entrega: 4902", "green: Entrega encontrada",
            "black: Enviando Entrega", "black: Entrega do pedido: 4902",
            "green: Entrega enviada com sucesso", "black: Localizando Entrega: 4901",
            "highlight: Entrega não encontrada", "black: Enviando Entrega",
            "black: Entrega do pedido: 4901", "green: Entrega enviada com sucesso",
            "black: Enviando Notas Fiscais", "black: Nota Fiscal Documento: 1001 Série: 1",
            "green: Nota Fiscal enviada com sucesso", "black: Enviando Itens da Nota Fiscal",
            "black: Item Nota Fiscal: 49111", "green: Itens da Nota Fiscal enviado com sucesso...",
            "black: Item Nota Fiscal: 49112", "green: Itens da Nota Fiscal enviado com sucesso...",
            "black: Nota Fiscal Documento: 1002 Série: 1", "green: Nota Fiscal enviada com sucesso",
            "black: Enviando Itens da Nota Fiscal", "black: Item Nota Fiscal: 49211",
            "green: Itens da Nota Fiscal enviado com sucesso...",
            "black: Nota Fiscal Documento: 1003 Série: 1", "green: Nota Fiscal enviada com sucesso",
            "black: Enviando Itens da Nota Fiscal", "black: Item Nota Fiscal: 49221",
            "green: Itens da Nota Fiscal enviado com sucesso...", "green: Notas Fiscal Concluída"));

    // The ids show that each answer went to the record it was asked for: NF-2 and NF-3 came from
    // the same path and must land on 4921 and 4922 in that order, and the four item ids must
    // follow the order of the item requests.
    EXPECT_THAT(ravexIds(),
                ElementsAre("romaneio 9401=VF-1", "pedido 4901=ENT-4901", "pedido 4902=ENT-4902",
                            "nota 4911=NF-1", "nota 4921=NF-2", "nota 4922=NF-3", "item 49111=IT-1",
                            "item 49112=IT-2", "item 49211=IT-3", "item 49221=IT-4"));

    // A concluded exchange's log row: "resource|description INCLUSÃO|key|situation|request".
    const auto row = [](const std::string& resource, const std::string& description,
                        const std::string& key, const std::string& request) {
        // The situation is fixed in the lambda, so it only suits concluded exchanges; the tests
        // with pending rows write them out in full.
        return resource + "|" + description + " INCLUSÃO|" + key + "|Integração Concluida|" +
               request;
    };
    const std::string nota = "Confirmação de Envio de Nota Fiscal Concluído";
    const std::string item = "Envio Itens da Nota Fiscal Concluído";
    // Eleven rows for thirteen requests: the trip lookup and the PR-401 lookup found nothing and
    // leave no row. The keys differ by kind. The trip's row has an empty key, the delivery lookup
    // has the manifest number, and the sent records have the order, invoice or item id.
    EXPECT_THAT(
        logRows(),
        ElementsAre(row("enviarViagemFaturada", "Confirmação de Envio de Viagem Faturada Concluído",
                        "", kViagemBody),
                    row("localizarEntrega", "Localiza Entrega", "9401", "{}"),
                    row("enviarEntregas", "Confirmação de Envio de Entrega Concluído", "4902",
                        kEntrega4902),
                    row("enviarEntregas", "Confirmação de Envio de Entrega Concluído", "4901",
                        kEntrega4901),
                    row("enviarNotasFiscais", nota, "4911", kNota1001),
                    row("enviarItensNotasFiscais", item, "49111", kItem49111),
                    row("enviarItensNotasFiscais", item, "49112", kItem49112),
                    row("enviarNotasFiscais", nota, "4921", kNota1002),
                    row("enviarItensNotasFiscais", item, "49211", kItem49211),
                    row("enviarNotasFiscais", nota, "4922", kNota1003),
                    row("enviarItensNotasFiscais", item, "49221", kItem49221)));
}

TEST_F(TripFixture, TripFoundAtRavexIsLoggedAndStillSentWhenTheManifestHasNoTripId) {
    // The lookup answers with a trip VF-0, so an implementation that took over the found id would
    // store it and skip the POST. The refusal that follows is scripted as raw text, which lets the
    // test compare the red line character for character.
    script({ok("GET", kTrip + "/identificador/9401", nlohmann::json::array({{{"id", "VF-0"}}})),
            answer("POST", kTrip, R"({"success":false,"message":"viagem duplicada"})")});
    // Stopped, because without a trip id there is no path under which deliveries could be sent.
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Stopped);
    // A trip Ravex refuses ends the chain after its answer, in red.
    EXPECT_THAT(log.lines,
                ElementsAre("black: Localizando Viagem Faturada",
                            "green: Viagem Faturada encontrada", "black: Enviando Viagem Faturada",
                            R"(red: {"success":false,"message":"viagem duplicada"})"));
    EXPECT_THAT(requests(), ElementsAre("GET /ravex/viagens-faturadas/identificador/9401 ",
                                        "POST /ravex/viagens-faturadas " + kViagemBody));
    // Only the successful lookup is logged as a row, this time with the manifest number as key.
    // The refused trip shows in the visible log but adds no row.
    EXPECT_THAT(logRows(), ElementsAre("localizarViagemFaturadaIdentificador|Localiza Viagem"
                                       " Faturada INCLUSÃO|9401|Integração Concluida|{}"));
    // Neither VF-0 from the lookup nor anything from the refused POST has been stored, so the next
    // attempt starts again from a manifest without a trip.
    EXPECT_EQ(ravexIds().front(), "romaneio 9401=null");
    EXPECT_TRUE(form->vErro());
}

// A manifest without a trip to register sends nothing at all.
struct NoTrip {
    // Names the test instance through RowName, so it has to be unique in the suite and made of
    // characters GoogleTest accepts in a test name.
    const char* name;
    // SQL run on top of the demo data. Each row changes one condition only, so a failing instance
    // points at the condition that was not respected.
    const char* setup;
};

class ManifestWithoutTrip : public TripFixture, public ::testing::WithParamInterface<NoTrip> {};

// The manifest is turned down before the first step: even the "Localizando" progress line is
// absent, unlike in the tests where a lookup fails.
TEST_P(ManifestWithoutTrip, SendsNothing) {
    database.run(GetParam().setup);
    // The lookup and the trip are scripted to go through, so that if the manifest were not held
    // back, the requests, the log and the stored VF-1 would all show it.
    script({notFound("GET", kTrip + "/identificador/9401"), ok("POST", kTrip, "VF-1")});
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Stopped);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_THAT(log.lines, IsEmpty());
    EXPECT_THAT(logRows(), IsEmpty());
    EXPECT_EQ(ravexIds().front(), "romaneio 9401=null");
}

// One return against a single outbound invoice, 4922, holds back the whole manifest and not just
// that invoice. The lower-case 'c' checks that the cancelled status is recognised whatever its
// case, and the last row that a manifest of company 3 is out of reach for a form working as
// company 4.
INSTANTIATE_TEST_SUITE_P(
    Rows, ManifestWithoutTrip,
    ::testing::Values(
        NoTrip{"ReturnedInvoice",
               "INSERT INTO zenta_mat.nota_devolucao (codigo_empresa, sequencial_nota_saida,"
               " numero_nota, serie, valor_total) VALUES (4, 4922, 88, '1', 52)"},
        NoTrip{
            "Transshipment",
            "UPDATE zenta_ven.romaneio SET transbordo_carga = 1 WHERE sequencial_romaneio = 9401"},
        NoTrip{"LowerCaseCancelled",
               "UPDATE zenta_ven.romaneio SET situacao = 'c' WHERE sequencial_romaneio = 9401"},
        NoTrip{
            "AnotherCompanysManifest",
            "UPDATE zenta_ven.romaneio SET codigo_empresa = 3 WHERE sequencial_romaneio = 9401"}),
    zenta::test::RowName());

// Resuming a partly sent manifest: every level that has an id is only named in the log, and the
// walk still goes down to the items, because an invoice with an id may have items without one.
TEST_F(TripFixture, EverythingAtRavexButTheInvoiceItemsSendsOnlyTheItems) {
    atRavex({4911, 4921, 4922});
    // The two cases differ on purpose: 49112 is the second item of an invoice whose first item
    // stays registered, while 49221 is the only item of its invoice. Invoice 4921 keeps everything
    // and must cause no request.
    database.run("UPDATE zenta_nfe.item_nota SET id_integracao_monitoramento = NULL"
                 " WHERE id_item_nota IN (49112, 49221)");
    // All three lookups say not found although the ids are stored. The stored ids decide, so
    // nothing is registered a second time.
    script({notFound("GET", kTrip + "/identificador/9401"),
            notFound("GET", kVf + "/entregas/ponto-referencia/PR-402"),
            notFound("GET", kVf + "/entregas/ponto-referencia/PR-401"),
            ok("POST", itens("ENT-4901", "NF-4911"), "IT-B"),
            ok("POST", itens("ENT-4902", "NF-4922"), "IT-D")});
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Done);
    // The lookups are repeated on every run, even when the ids are known. After them only the two
    // pending items are posted, under the stored invoice ids NF-4911 and NF-4922.
    EXPECT_THAT(requests(),
                ElementsAre("GET /ravex/viagens-faturadas/identificador/9401 ",
                            "GET /ravex" + kVf + "/entregas/ponto-referencia/PR-402 ",
                            "GET /ravex" + kVf + "/entregas/ponto-referencia/PR-401 ",
                            "POST /ravex" + itens("ENT-4901", "NF-4911") + " " + kItem49112,
                            "POST /ravex" + itens("ENT-4902", "NF-4922") + " " + kItem49221));
    // "Enviando Entrega" is logged before the stored id is checked, so it appears here for
    // deliveries that are not posted. For an invoice already registered the heading of the items
    // changes from "Enviando Itens" to "Verificando Itens Pendentes".
    EXPECT_THAT(
        log.lines,
        ElementsAre(
            "black: Localizando Viagem Faturada", "highlight: Viagem Faturada não encontrada",
            "highlight: Viagem já está integrado com Ravex", "black: Localizando Entrega: 4902",
            "highlight: Entrega não encontrada", "black: Enviando Entrega",
            "highlight: Entrega do pedido: 4902 já está integrado com Ravex",
            "black: Localizando Entrega: 4901", "highlight: Entrega não encontrada",
            "black: Enviando Entrega",
            "highlight: Entrega do pedido: 4901 já está integrado com Ravex",
            "black: Enviando Notas Fiscais",
            "highlight: Nota Fiscal Documento: 1001 Série: 1 já está integrado com Ravex",
            "black: Verificando Itens Pendentes de Nota Fiscal Integrada",
            "highlight: Item Nota Fiscal: 49111 já está integrado com Ravex",
            "black: Item Nota Fiscal: 49112", "green: Itens da Nota Fiscal enviado com sucesso...",
            "highlight: Nota Fiscal Documento: 1002 Série: 1 já está integrado com Ravex",
            "black: Verificando Itens Pendentes de Nota Fiscal Integrada",
            "highlight: Item Nota Fiscal: 49211 já está integrado com Ravex",
            "highlight: Nota Fiscal Documento: 1003 Série: 1 já está integrado com Ravex",
            "black: Verificando Itens Pendentes de Nota Fiscal Integrada",
            "black: Item Nota Fiscal: 49221", "green: Itens da Nota Fiscal enviado com sucesso...",
            "green: Notas Fiscal Concluída"));
    // Only the two cleared items received new ids, IT-B and IT-D; the ids already held must
    // survive the run unchanged.
    EXPECT_THAT(ravexIds(),
                ElementsAre("romaneio 9401=VF-1", "pedido 4901=ENT-4901", "pedido 4902=ENT-4902",
                            "nota 4911=NF-4911", "nota 4921=NF-4921", "nota 4922=NF-4922",
                            "item 49111=IT-49111", "item 49112=IT-B", "item 49211=IT-49211",
                            "item 49221=IT-D"));
}

// A refusal at item level is the mildest one: it neither stops the remaining items nor the
// remaining invoices, whereas a refused trip, delivery or invoice ends the chain.
TEST_F(TripFixture, RefusedItemIsShownInRedAndTheWalkGoesOn) {
    atRavex({4911, 4921, 4922});
    database.run("UPDATE zenta_nfe.item_nota SET id_integracao_monitoramento = NULL"
                 " WHERE id_nota_fiscal = 4911");
    // Both items post to the same path, so the first answer goes to 49111 and the second to 49112.
    // The two must stay in this order for the checks below.
    script({answer("POST", itens("ENT-4901", "NF-4911"), R"({"success":false,"erro":"item"})"),
            ok("POST", itens("ENT-4901", "NF-4911"), "IT-B")});
    // Done in spite of the refused item, so the outcome alone does not prove that every item
    // arrived.
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Done);
    // The first 14 lines belong to the trip, the two deliveries and the heading of invoice 1001:
    // three for the trip, four for each delivery and three for the invoices. Indexes 14 to 18 hold
    // the two items and the next invoice. One more line anywhere earlier shifts this window.
    const std::vector<std::string> tail(log.lines.begin() + 14, log.lines.begin() + 19);
    EXPECT_THAT(tail, ElementsAre("black: Item Nota Fiscal: 49111",
                                  R"(red: {"success":false,"erro":"item"})",
                                  "black: Item Nota Fiscal: 49112",
                                  "green: Itens da Nota Fiscal enviado com sucesso...",
                                  "highlight: Nota Fiscal Documento: 1002 Série: 1 já está"
                                  " integrado com Ravex"));
    EXPECT_EQ(log.lines.back(), "green: Notas Fiscal Concluída");
    // The refused item keeps a null id, which is what makes a later run send it again, as the test
    // with pending items shows. COALESCE keeps it visible, since string_agg skips nulls.
    EXPECT_EQ(text("SELECT string_agg(COALESCE(id_integracao_monitoramento, 'null'), ','"
                   " ORDER BY id_item_nota) FROM zenta_nfe.item_nota WHERE id_nota_fiscal = 4911"),
              "null,IT-B");
}

// Whichever invoices are at Ravex already, the walk meets every invoice once: the missing ones
// are sent with their items, the others only named.
struct InvoiceWalk {
    const char* name;
    // Ids of the invoices registered before the run, in the form atRavex() takes; their items are
    // registered with them.
    std::set<int> atRavex;
};

class InvoiceWalkTest : public TripFixture, public ::testing::WithParamInterface<InvoiceWalk> {};

// The expected requests and log lines are computed from the parameter instead of being written out
// per row. With {4921}, for example, the posts are invoice 1001, its two items, invoice 1003 and
// its item: five in all, with 1002 only named in the log.
TEST_P(InvoiceWalkTest, VisitsEveryInvoiceOnce) {
    atRavex(GetParam().atRavex);
    struct Invoice {
        int id;
        std::string numero, entrega, body;
        std::vector<std::string> items;
    };
    // The order of this table is the order the walk must follow, for invoices as well as for the
    // items within each, because the comparisons below are ordered.
    const std::vector<Invoice> invoices{
        {4911, "1001", "ENT-4901", kNota1001, {kItem49111, kItem49112}},
        {4921, "1002", "ENT-4902", kNota1002, {kItem49211}},
        {4922, "1003", "ENT-4902", kNota1003, {kItem49221}}};
    nlohmann::json answers = nlohmann::json::array();
    std::vector<std::string> expected, named;
    for (const auto& invoice : invoices) {
        // The scripted answer gives the same NF- form that atRavex() would have stored, so an
        // invoice's item path is the same whichever way it got its id.
        const std::string nota = "NF-" + std::to_string(invoice.id);
        // A registered invoice adds neither an answer nor an expected request, since atRavex() has
        // marked its items too.
        if (GetParam().atRavex.count(invoice.id)) {
            named.push_back(invoice.numero);
            continue;
        }
        answers.push_back(ok("POST", notas(invoice.entrega), nota));
        expected.push_back("POST /ravex" + notas(invoice.entrega) + " " + invoice.body);
        for (const auto& item : invoice.items) {
            // All items may share the id "IT", because this test only checks at the end that some
            // id is stored, not which one.
            answers.push_back(ok("POST", itens(invoice.entrega, nota), "IT"));
            expected.push_back("POST /ravex" + itens(invoice.entrega, nota) + " " + item);
        }
    }
    script(answers);
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Done);

    std::vector<std::string> posts;
    // Lookups are left out of the comparison. A POST of the trip or of a delivery would still be
    // caught here, as those already have ids and none is expected.
    for (const auto& request : requests())
        if (request.rfind("POST", 0) == 0)
            posts.push_back(request);
    EXPECT_THAT(posts, ElementsAreArray(expected));
    std::vector<std::string> invoiceLines;
    // Keeps just the line that names each invoice, whether it is being sent or is already
    // registered, so an invoice skipped or met twice changes the list.
    for (const auto& line : log.lines)
        if (line.find("Nota Fiscal Documento") != std::string::npos)
            invoiceLines.push_back(line);
    std::vector<std::string> expectedLines;
    // Both the colour and the ending depend on the same condition: black and without ending for an
    // invoice being sent, highlighted with "já está integrado com Ravex" for one registered
    // earlier.
    for (const auto& invoice : invoices)
        expectedLines.push_back(
            (GetParam().atRavex.count(invoice.id) ? "highlight: " : "black: ") +
            std::string("Nota Fiscal Documento: ") + invoice.numero + " Série: 1" +
            (GetParam().atRavex.count(invoice.id) ? " já está integrado com Ravex" : ""));
    EXPECT_THAT(invoiceLines, ElementsAreArray(expectedLines));
    EXPECT_EQ(log.lines.back(), "green: Notas Fiscal Concluída");
    // Whatever the starting point, no invoice and no item of the manifest may be left without an
    // id. The "nf." before the shared condition is required: both joined tables have an
    // id_nota_fiscal column, and the bare name would be ambiguous.
    EXPECT_EQ(text("SELECT count(*) FROM zenta_nfe.nota_fiscal nf JOIN zenta_nfe.item_nota i"
                   "    ON i.id_nota_fiscal = nf.id_nota_fiscal"
                   " WHERE (nf.id_integracao_monitoramento IS NULL"
                   "    OR i.id_integracao_monitoramento IS NULL) AND nf." +
                   kNotasDoRomaneio),
              "0");
}

// The rows place the registered invoices at the start, in the middle, at the end and at both ends,
// where a walk that moves on wrongly would skip or repeat one. "None" expects seven posts, three
// invoices and four items; "All" expects no post.
INSTANTIATE_TEST_SUITE_P(Rows, InvoiceWalkTest,
                         ::testing::Values(InvoiceWalk{"None", {}}, InvoiceWalk{"First", {4911}},
                                           InvoiceWalk{"Middle", {4921}},
                                           InvoiceWalk{"Last", {4922}},
                                           InvoiceWalk{"FirstAndLast", {4911, 4922}},
                                           InvoiceWalk{"All", {4911, 4921, 4922}}),
                         zenta::test::RowName());

TEST_F(TripFixture, RefusedDeliveryNamesTheLaterOnesIntegratedAndSendsNoInvoice) {
    atRavex({});
    // atRavex({}) gives the deliveries ids as well, so they are cleared again to leave the trip as
    // the only record registered.
    database.run("UPDATE zenta_ven.pedido SET id_entrega_monitoramento = NULL"
                 " WHERE sequencial_romaneio = 9401");
    // Only one answer is scripted for the deliveries, a 422 for the first one, because order 4901
    // must not be posted after the refusal.
    script({notFound("GET", kTrip + "/identificador/9401"),
            notFound("GET", kVf + "/entregas/ponto-referencia/PR-402"),
            notFound("GET", kVf + "/entregas/ponto-referencia/PR-401"),
            answer("POST", entregas(), {{"success", false}, {"message", "sem coordenadas"}}, 422)});
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Stopped);
    // The first three lines concern the trip and are skipped. The refused answer was scripted as a
    // JSON object, whose keys nlohmann::json writes in alphabetical order, so "message" comes
    // before "success" in the red line. The walk still looks up 4901, but names it as integrated
    // instead of posting it.
    EXPECT_THAT(std::vector<std::string>(log.lines.begin() + 3, log.lines.end()),
                ElementsAre("black: Localizando Entrega: 4902", "highlight: Entrega não encontrada",
                            "black: Enviando Entrega", "black: Entrega do pedido: 4902",
                            R"(red: {"message":"sem coordenadas","success":false})",
                            "black: Localizando Entrega: 4901", "highlight: Entrega não encontrada",
                            "black: Enviando Entrega",
                            "highlight: Entrega do pedido: 4901 já está integrado com Ravex"));
    // Three lookups and the one refused POST. No request for an invoice follows.
    EXPECT_EQ(requests().size(), 4u);
    // The lookups found nothing and the delivery was refused, and neither kind of answer leaves a
    // row.
    EXPECT_THAT(logRows(), IsEmpty());
}

// The trip and the deliveries are registered beforehand, so the first POST of the run is invoice
// 1001 and the failure is the invoice's alone.
TEST_F(TripFixture, RefusedInvoiceEndsTheOperationWithItsAnswerAndAFailureRow) {
    atRavex({});
    script({notFound("GET", kTrip + "/identificador/9401"),
            answer("POST", notas("ENT-4901"), "indisponivel", 503)});
    // Aborted, not Stopped as for a refused trip or delivery: the refusal of an invoice is a
    // different way out of the chain, and callers can tell the two apart.
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Aborted);
    // The answer is the last line, shown in black and as received, since it is not JSON. Neither
    // the items of 1001 nor invoice 1002 are reached, and the closing line is missing.
    EXPECT_THAT(std::vector<std::string>(log.lines.end() - 3, log.lines.end()),
                ElementsAre("black: Enviando Notas Fiscais",
                            "black: Nota Fiscal Documento: 1001 Série: 1", "black: indisponivel"));
    // Unlike the refused trip and delivery, this failure is recorded. The row's key is the
    // manifest number 9401, where a concluded invoice has its own id, 4911; the body that was sent
    // is kept in the row.
    EXPECT_THAT(logRows(), ElementsAre("enviarNotasFiscais|Envio de Nota Fiscal Pendente"
                                       " INCLUSÃO|9401|Integração Pendente (Servidor)|" +
                                       kNota1001));
    EXPECT_EQ(text("SELECT count(*) FROM zenta_nfe.nota_fiscal"
                   " WHERE id_integracao_monitoramento IS NOT NULL AND" +
                   kNotasDoRomaneio),
              "0");
}

TEST_F(TripFixture, UnconfiguredLookupEndsTheChainWithoutARequest) {
    // Without this row the login resource has no configuration, and the chain ends at its first
    // step because the lookup cannot authenticate.
    database.run("DELETE FROM zenta_mat.integracao_recurso WHERE id_integracao_recurso = 424");
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Stopped);
    EXPECT_THAT(
        log.lines,
        ElementsAre("black: Localizando Viagem Faturada",
                    "red: Atenção, recurso login não parametrizado no Console de Integração"));
    EXPECT_THAT(requests(), IsEmpty());
    // The context names the lookup as the resource that failed, although the message shown to the
    // user speaks of the login.
    EXPECT_EQ(form->failureContext(), (FailureContext{999, "localizarViagemFaturadaIdentificador",
                                                      "", "", "Autenticação Pendente"}));
}

TEST_F(TripFixture, UnreachableRavexEndsTheChainAtTheLookup) {
    // A token still valid, and nothing listening where the API is.
    database.run(
        "UPDATE zenta_mat.integracao_api SET token = 'tok-ravex',"
        " url = 'http://127.0.0.1:1/ravex' WHERE id_integracao_api = 41;\n"
        "UPDATE zenta_mat.integracao_recurso SET ponteiro_integracao = '10/03/2026 09:30:00'"
        " WHERE id_integracao_recurso = 411");
    // With a valid token in place no login is needed first, so the connection failure is met by
    // the trip lookup itself and the messages carry its name.
    EXPECT_EQ(press(Operation::Envia), PressOutcome::Stopped);
    // An ASSERT, because the checks that follow read the second line and would go past the end of
    // the vector if it were missing.
    ASSERT_EQ(log.lines.size(), 2u);
    // Only the beginning and the end of the line are compared; the part between them is the error
    // text of the failed connection, which can vary from one system to another.
    EXPECT_THAT(log.lines[1], ::testing::StartsWith("red: Atenção! Falha no Localiza Viagem"
                                                    " Faturada - "));
    EXPECT_THAT(log.lines[1], ::testing::EndsWith(", verifique no console de integração"));
    EXPECT_TRUE(form->vErro());
    // The context and the row both say "Pendente", and unlike a lookup that is answered with not
    // found, this one does leave a row.
    EXPECT_EQ(form->failureContext().description, "Localiza Viagem Faturada Pendente");
    // No answer at all: the failure row says so with the failure status.
    EXPECT_THAT(logRows(), ElementsAre("localizarViagemFaturadaIdentificador|Localiza Viagem "
                                       "Faturada Pendente INCLUSÃO|9401|Integração Pendente "
                                       "(Falha)|{}"));
}

// ---- Cancela ---------------------------------------------------------------------------------

struct Cancellation {
    const char* name;
    // The one answer scripted for the PUT. It includes the HTTP status where a row needs something
    // other than the default.
    nlohmann::json answer;
    std::vector<std::string> lines; // after the progress line
    // Whether the local ids must be gone after the answer; otherwise they must all be as they
    // were.
    bool cleared;
};

class CancellationTest : public TripFixture, public ::testing::WithParamInterface<Cancellation> {};

// The ids may only be cleared after Ravex has accepted. If they were dropped on a refusal, the
// trip would go on at Ravex while the manifest no longer knew its id and could not cancel it
// again.
TEST_P(CancellationTest, ClearsEveryRavexIdOnlyWhenRavexAccepts) {
    atRavex({4911, 4921, 4922});
    // Taken before the press, so the refused rows can show that all ten records are unchanged, not
    // only the trip's.
    const std::vector<std::string> before = ravexIds();
    script({GetParam().answer});
    // The answer to the confirmation question has to be set before pressing, since the question is
    // asked during the operation.
    log.confirmation = true;
    // Done in all three rows, also when Ravex refuses. What tells the cases apart is the log line
    // and the ids.
    EXPECT_EQ(press(Operation::Cancela), PressOutcome::Done);
    // A cancellation makes a single request and no lookup: the path comes from the trip id stored
    // with the manifest.
    EXPECT_THAT(requests(), ElementsAre("PUT /ravex" + kVf + R"(/cancelar {"motivoId":20020})"));
    std::vector<std::string> expected{"confirm: Atenção! Confirma o cancelamento?!",
                                      "black: Cancelando Viagem Faturada"};
    expected.insert(expected.end(), GetParam().lines.begin(), GetParam().lines.end());
    EXPECT_THAT(log.lines, ElementsAreArray(expected));
    if (GetParam().cleared) {
        // One accepted request clears all levels, from the trip to the items. The deliveries,
        // invoices and items are not cancelled one by one at Ravex.
        EXPECT_THAT(ravexIds(), ElementsAre("romaneio 9401=null", "pedido 4901=null",
                                            "pedido 4902=null", "nota 4911=null", "nota 4921=null",
                                            "nota 4922=null", "item 49111=null", "item 49112=null",
                                            "item 49211=null", "item 49221=null"));
        // The row of the cancellation has an empty key, like the row of the sent trip.
        EXPECT_THAT(logRows(), ElementsAre("cancelarViagemFaturada|Cancelamento Viagem Faturada"
                                           " Concluído INCLUSÃO||Integração Concluida|"
                                           R"({"motivoId":20020})"));
    } else {
        EXPECT_EQ(ravexIds(), before);
        EXPECT_THAT(logRows(), IsEmpty());
    }
}

// Three kinds of answer: accepted without any data, refused with success false in the body, and an
// HTTP 500 whose body is plain text. Both refusals show the body as received, in red.
INSTANTIATE_TEST_SUITE_P(
    Rows, CancellationTest,
    ::testing::Values(Cancellation{"Accepted",
                                   ok("PUT", kVf + "/cancelar", nullptr),
                                   {"green: Viagem Faturada cancelada com sucesso"},
                                   true},
                      Cancellation{"SuccessFalse",
                                   answer("PUT", kVf + "/cancelar",
                                          R"({"success":false,"message":"viagem em andamento"})"),
                                   {R"(red: {"success":false,"message":"viagem em andamento"})"},
                                   false},
                      Cancellation{"ServerError",
                                   answer("PUT", kVf + "/cancelar", "erro interno", 500),
                                   {"red: erro interno"},
                                   false}),
    zenta::test::RowName());

// The same return that keeps a manifest from being sent must not keep its trip from being
// cancelled, or a trip registered before the return could no longer be withdrawn.
TEST_F(TripFixture, CancellingAfterAReturnedInvoiceCancelsTheManifestsTrip) {
    atRavex({4911});
    database.run("INSERT INTO zenta_mat.nota_devolucao (codigo_empresa, sequencial_nota_saida)"
                 " VALUES (4, 4911)");
    script({ok("PUT", kVf + "/cancelar", nullptr)});
    log.confirmation = true;
    EXPECT_EQ(press(Operation::Cancela), PressOutcome::Done);
    EXPECT_THAT(requests(), ElementsAre("PUT /ravex" + kVf + R"(/cancelar {"motivoId":20020})"));
    // Counts over the whole manifest, so it also covers the items of the returned invoice, 4911,
    // which had received ids above.
    EXPECT_EQ(text("SELECT count(*) FROM zenta_nfe.item_nota"
                   " WHERE id_integracao_monitoramento IS NOT NULL AND" +
                   kNotasDoRomaneio),
              "0");
    EXPECT_EQ(ravexIds().front(), "romaneio 9401=null");
}

// The confirmation is left at the fixture's default, which declines. No answer is scripted, and
// the trip id must still be there for a later attempt.
TEST_F(TripFixture, DeclinedCancellationSendsNothing) {
    atRavex({4911});
    EXPECT_EQ(press(Operation::Cancela), PressOutcome::Declined);
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_EQ(ravexIds().front(), "romaneio 9401=VF-1");
}

// ---- The command line ------------------------------------------------------------------------

TEST_F(TripFixture, CommandLineSendsAndCancelsTheDemoManifestAgainstTheDemoScript) {
    // ZENTA_SOURCE_DIR is a string literal joined to the path by the preprocessor's neighbouring
    // literals, so the demo script is found whatever directory the test runs from. A change to the
    // demo script can break this test.
    std::ifstream demo(ZENTA_SOURCE_DIR "/tools/fake-platforms/demo/script.json");
    platforms.loadScript(nlohmann::json::parse(demo));
    // The options come before the command, so "--no" and "--yes" in the calls below stand between
    // the company and the word trip.
    const auto trip = [&](const std::string& arguments) {
        return zenta::test::runRouting(database, "--company 4 " + arguments);
    };

    const auto sent = trip("trip 9401 envia");
    EXPECT_EQ(sent.status, 0) << sent.err;
    // The same chain as in the form, with each log line printed with its colour. Here both
    // delivery lookups find nothing. The summary shows that sending a trip leaves the manifest's
    // monitoring status at 0.
    EXPECT_EQ(sent.out, "log black: Localizando Viagem Faturada\n"
                        "log highlight: Viagem Faturada não encontrada\n"
                        "log black: Enviando Viagem Faturada\n"
                        "log green: Viagem Faturada enviada com sucesso\n"
                        "log black: Localizando Entrega: 4902\n"
                        "log highlight: Entrega não encontrada\n"
                        "log black: Enviando Entrega\n"
                        "log black: Entrega do pedido: 4902\n"
                        "log green: Entrega enviada com sucesso\n"
                        "log black: Localizando Entrega: 4901\n"
                        "log highlight: Entrega não encontrada\n"
                        "log black: Enviando Entrega\n"
                        "log black: Entrega do pedido: 4901\n"
                        "log green: Entrega enviada com sucesso\n"
                        "log black: Enviando Notas Fiscais\n"
                        "log black: Nota Fiscal Documento: 1001 Série: 1\n"
                        "log green: Nota Fiscal enviada com sucesso\n"
                        "log black: Enviando Itens da Nota Fiscal\n"
                        "log black: Item Nota Fiscal: 49111\n"
                        "log green: Itens da Nota Fiscal enviado com sucesso...\n"
                        "log black: Item Nota Fiscal: 49112\n"
                        "log green: Itens da Nota Fiscal enviado com sucesso...\n"
                        "log black: Nota Fiscal Documento: 1002 Série: 1\n"
                        "log green: Nota Fiscal enviada com sucesso\n"
                        "log black: Enviando Itens da Nota Fiscal\n"
                        "log black: Item Nota Fiscal: 49211\n"
                        "log green: Itens da Nota Fiscal enviado com sucesso...\n"
                        "log black: Nota Fiscal Documento: 1003 Série: 1\n"
                        "log green: Nota Fiscal enviada com sucesso\n"
                        "log black: Enviando Itens da Nota Fiscal\n"
                        "log black: Item Nota Fiscal: 49221\n"
                        "log green: Itens da Nota Fiscal enviado com sucesso...\n"
                        "log green: Notas Fiscal Concluída\n"
                        "summary: romaneio 9401: envia, status de monitoramento 0 -> 0\n");
    // Ids given by the demo script. Each belongs to its own record, which shows that the script's
    // answers are listed in the order the chain asks for them.
    EXPECT_THAT(ravexIds(), ElementsAre("romaneio 9401=VF-DEMO-9401", "pedido 4901=ENT-DEMO-4901",
                                        "pedido 4902=ENT-DEMO-4902", "nota 4911=NF-DEMO-1001",
                                        "nota 4921=NF-DEMO-1002", "nota 4922=NF-DEMO-1003",
                                        "item 49111=IT-DEMO-1", "item 49112=IT-DEMO-2",
                                        "item 49211=IT-DEMO-3", "item 49221=IT-DEMO-4"));
    // The trip's body carries the server's time of the run: only its place is compared.
    std::vector<std::string> sentRequests;
    // The login request is left out, so the count and the positions below concern the chain only.
    for (const auto& request : platforms.requests())
        if (request.path != "/ravex/token")
            sentRequests.push_back(request.method + " " + request.target + " " +
                                   request.header("Authorization"));
    // The same thirteen requests as when the form sends the full manifest.
    EXPECT_EQ(sentRequests.size(), 13u);
    // Index 1 is the trip's POST, right after the lookup at index 0. The header shows that the
    // token obtained from the login is passed on.
    EXPECT_EQ(sentRequests[1], "POST /ravex/viagens-faturadas Bearer demo-ravex-token");

    // A declined confirmation has an exit status of its own, 3, so a calling script can tell it
    // from success; the ids stay, and the next call can still cancel.
    EXPECT_EQ(trip("--no trip 9401 cancela").status, 3);
    EXPECT_EQ(ravexIds().front(), "romaneio 9401=VF-DEMO-9401");
    const auto cancelled = trip("--yes trip 9401 cancela");
    EXPECT_EQ(cancelled.status, 0) << cancelled.err;
    // The question and the answer taken from "--yes" are printed before the log, so the output
    // records that the cancellation was confirmed.
    EXPECT_EQ(cancelled.out, "confirmation: Atenção! Confirma o cancelamento?!\n"
                             "answer: Yes\n"
                             "log black: Cancelando Viagem Faturada\n"
                             "log green: Viagem Faturada cancelada com sucesso\n"
                             "summary: romaneio 9401: cancela, status de monitoramento 0 -> 0\n");
    EXPECT_THAT(ravexIds(),
                ElementsAre("romaneio 9401=null", "pedido 4901=null", "pedido 4902=null",
                            "nota 4911=null", "nota 4921=null", "nota 4922=null", "item 49111=null",
                            "item 49112=null", "item 49211=null", "item 49221=null"));
    // The path holds VF-DEMO-9401, the id stored by the sending run: the two runs are linked only
    // through the database, as the command line names just the manifest.
    EXPECT_EQ(platforms.requests().back().target, "/ravex/viagens-faturadas/VF-DEMO-9401/cancelar");
}

} // namespace
} // namespace zenta::monitoring::ravex::test
