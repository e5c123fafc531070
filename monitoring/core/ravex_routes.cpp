/*
 * Turns Ravex's answer for one time window into manifests with their orders linked.
 * OperacaoRoteirizadorRetorno takes the window's lock and runs a Retrieval, whose obterRotas
 * fetches the routes and, for each one not yet imported, finds the vehicle, inserts the return and
 * manifest rows and has obterItensRota fetch and link the orders. These steps share the form's
 * manifest number and the retrieval's route id, return id and moment, which must be set before the
 * inserts that read them. Work is committed in small units along the way, and a failure while an
 * answer is processed ends in red lines, a log row and a false result.
 */
#include "monitoring/core/ravex_routes.h"

#include "host/core/bounded_json.h"
#include "host/core/helpers.h"
#include "host/core/http.h"
#include "host/core/text.h"
#include "monitoring/core/integration.h"
#include "monitoring/core/monitoring_form.h"
#include "monitoring/core/ravex_exchange.h"
#include "monitoring/core/ravex_sync.h"

#include <cctype>
#include <fmt/format.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace zenta::monitoring::ravex {

namespace {

using Json = nlohmann::ordered_json;

// Both the line shown and the log row's description when the answer holds no route.
const char* const kNenhumaRota = "Nenhuma Roteirização Disponível...";
const char* const kItensPendente = "Atualização de Ítens Rotas Pendente";

// A route's failure that has shown its red line; the retrieval reports it as a whole.
struct RouteFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// In this mask mm is the month and nn the minutes: 8:05 on 10 March 2024 gives
// 2024-03-10T08:05:00.000Z.
std::string isoTime(const DateTime& time) { return time.format("yyyy-mm-ddThh:nn:ss.zzzZ"); }

// A member of an object by name, any case; null when absent.
const Json* member(const Json& object, std::string_view name) {
    // Anything but an object, a JSON null included, counts as having no members, so callers can
    // chain lookups without testing types in between.
    if (!object.is_object())
        return nullptr;
    // When two names differ only in case, the first in the document wins, since ordered_json keeps
    // insertion order. The pointer returned refers into `object` and is valid only while that
    // lives.
    for (const auto& [key, value] : object.items())
        if (iequals(key, name))
            return &value;
    return nullptr;
}

// Accepts a scalar sent quoted or bare: "123" and 123 both give the text 123. An absent member and
// a JSON null both give empty text.
std::string scalarText(const Json* value) {
    if (!value || value->is_null())
        return {};
    // dump() would leave the quotes around a string, hence the separate branch.
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// One retrieval: the form, its company's sales parameters and the route in work.
struct Retrieval {
    explicit Retrieval(MonitoringForm& f)
        : form(f), db(f.db()), regional(RegionalSettings::from(f.settings())) {}

    // Also carries vSequencialRomaneio, the manifest number that obterRotas draws for each route
    // and the inserts below read back.
    MonitoringForm& form;
    Database& db;
    RegionalSettings regional;
    // Set for each route before insereRomaneio, which stores it, and obterItensRota, which puts it
    // in the request's address.
    std::string vIdRota;
    double idRetorno = 0;
    // The route's moment: its return, manifest and order links carry the same server time.
    DateTime agora;
    // The database user, asked once per retrieval.
    std::optional<Value> usuario;

    // What the order checks read of an order of the company, for the whole route at once.
    struct EstadoPedido {
        Value romaneio;
        std::string situacao;
    };
    // Keyed by order number. An order missing from the map was not found under the company.
    std::map<double, EstadoPedido> pedidos;

    double empresa() const { return form.vCodigoEmpresa; }
    DateTime now() { return form.clock().serverNow(); }
    // The optional tells "not asked yet" from "asked and null", so a null user is not queried
    // again for each order.
    const Value& usuarioVisto() {
        if (!usuario)
            usuario = textOrNull(DatabaseUser(db));
        return *usuario;
    }

    // localizarVeiculoPlaca: the active vehicle whose plate matches with dashes and blanks
    // ignored on both sides; an unknown plate is recorded at once and ends the retrieval.
    double localizarVeiculoPlaca(const std::string& placa, Transaction& unit) {
        // Dashes become blanks and all blanks are then removed, so ABC-1234, ABC 1234 and ABC1234
        // compare equal. Letter case is not folded.
        const Result found =
            db.query("SELECT E.CODIGO_EQUIPAMENTO\n"
                     "  FROM ZENTA_FRO.EQUIPAMENTO E\n"
                     "  LEFT JOIN ZENTA_FIS.BEM B ON B.ID_BEM = E.ID_BEM\n"
                     "  LEFT JOIN ZENTA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
                     " WHERE REPLACE(TRIM(REPLACE(E.NUMERO_PLACA, '-', ' ')), ' ', '') =\n"
                     "       REPLACE(TRIM(REPLACE(:PLACA, '-', ' ')), ' ', '')\n"
                     "   AND E.ATIVO_INATIVO = 'A'\n"
                     " ORDER BY E.CODIGO_EQUIPAMENTO",
                     {{"PLACA", placa}});
        // When several active vehicles share the plate, the ORDER BY makes the lowest code win.
        if (!found.empty())
            return found.value(0, "CODIGO_EQUIPAMENTO").toDouble();
        // The order number is 0 because the route's orders have not been fetched at this point.
        // The manifest number is the one just drawn for the route, which gets no manifest row.
        db.execute("INSERT INTO ZENTA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS\n"
                   "  (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO, DESCRICAO_INCONSISTENCIA,\n"
                   "   CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)\n"
                   "VALUES\n"
                   "  (:ID_INCONSISTENCIA, :SEQUENCIAL_ROMANEIO, 'Veículo não cadastrado.',\n"
                   "   :CODIGO_EMPRESA, :DATA_IMPORTACAO, 0, :PLACA)",
                   {{"ID_INCONSISTENCIA",
                     NextSequenceValue(db, "ZENTA_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON")},
                    {"SEQUENCIAL_ROMANEIO", form.vSequencialRomaneio},
                    {"CODIGO_EMPRESA", empresa()},
                    {"DATA_IMPORTACAO", now()},
                    {"PLACA", placa}});
        // The exception below makes obterRotas roll back the active unit. Committing first keeps
        // the inconsistency row, and the restart leaves that handler a fresh unit to undo.
        unit.commit();
        unit.restart();
        form.exibirLog("Atenção! Veículo não cadastrado, placa: " + placa, LogColour::Red);
        throw RouteFailed("Veículo não cadastrado");
    }

    // Must run before insereRomaneio and vinculaPedido: it sets agora and idRetorno, which both of
    // them write.
    void insereRetorno() {
        agora = now();
        idRetorno = NextSequenceValue(db, "ZENTA_VEN.SQ_RETORNO_ROTEIRIZADOR");
        db.execute("INSERT INTO ZENTA_VEN.RETORNO_ROTEIRIZADOR\n"
                   "  (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO,\n"
                   "   SITUACAO)\n"
                   "VALUES (:ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :DATA_IMPORTACAO,\n"
                   "        'Retorno Integração RAVEX', 'F')",
                   {{"ID_RETORNO_ROTEIRIZADOR", idRetorno},
                    {"CODIGO_EMPRESA", empresa()},
                    {"DATA_IMPORTACAO", agora}});
    }

    // kmFinal is in kilometres. KM_INICIAL is stored as 0, so KM_FINAL is the route's whole
    // distance; DATA and DATA_SAIDA both take the moment of the return record.
    void insereRomaneio(double kmFinal, double codigoVeiculo) {
        // An empty parameter is stored as freight mode 0 by the insert below.
        const std::string frete =
            LookupValue(db, "ZENTA_VEN.PARAMETROS", "FRETE_PADRAO", "CODIGO_EMPRESA", empresa())
                .toString();
        db.execute(
            "INSERT INTO ZENTA_VEN.ROMANEIO\n"
            "  (ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA,\n"
            "   EXPORTACAO, TIPO_TRANSPORTE, EXPEDIDO, LIBERADO, VALOR_FRETE, LOCAL_EXPEDICAO,\n"
            "   POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, FRETE, DATA, DATA_SAIDA,\n"
            "   KM_FINAL, KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO,\n"
            "   IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA,\n"
            "   DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, VALOR_PEDAGIO, USUARIO_VISTO,\n"
            "   CODIGO_VEICULO)\n"
            "VALUES\n"
            "  (:ID_INTEGRACAO_RAVEX, :ID_RETORNO_ROTEIRIZADOR, :SEQUENCIAL_ROMANEIO,\n"
            "   :CODIGO_EMPRESA, 0, 'PR', 0, 1, 0, 'L', 0, :CODIGO_MODALIDADE_FRETE, 'E', :DATA,\n"
            "   :DATA, :KM_FINAL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :USUARIO_VISTO,\n"
            "   :CODIGO_VEICULO)",
            {{"ID_INTEGRACAO_RAVEX", vIdRota},
             {"ID_RETORNO_ROTEIRIZADOR", idRetorno},
             {"SEQUENCIAL_ROMANEIO", form.vSequencialRomaneio},
             {"CODIGO_EMPRESA", empresa()},
             {"CODIGO_MODALIDADE_FRETE", frete.empty() ? "0" : frete},
             {"DATA", agora},
             // Fifteen significant digits, as the workstation writes a number: 12345,6 metres
             // are 12.3456 km, not the binary neighbour of that quotient.
             {"KM_FINAL", Value(fmt::format("{:.15g}", kmFinal)).toDouble()},
             {"USUARIO_VISTO", usuarioVisto()},
             {"CODIGO_VEICULO", codigoVeiculo}});
    }

    // The route's orders of the company, read in one statement before any is linked.
    void lePedidos(const std::vector<double>& numeros) {
        // Drops the previous route's orders, so that the checks see only the state read for this
        // one.
        pedidos.clear();
        // The company filter means that an order of another company and an order that does not
        // exist look the same afterwards: neither is in the map.
        const Result rows =
            db.query("SELECT P.SEQUENCIAL_PEDIDO, P.SEQUENCIAL_ROMANEIO, P.SITUACAO\n"
                     "  FROM ZENTA_VEN.PEDIDO P\n"
                     " WHERE P.SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS NUMERIC[]))\n"
                     "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                     {{"PEDIDOS", arrayOf(std::vector<Value>(numeros.begin(), numeros.end()))},
                      {"CODIGO_EMPRESA", empresa()}});
        for (int r = 0; r < rows.rowCount(); ++r)
            pedidos[rows.value(r, "SEQUENCIAL_PEDIDO").toDouble()] = {
                rows.value(r, "SEQUENCIAL_ROMANEIO"), rows.text(r, "SITUACAO")};
    }

    // The order checks of the return imports; the first that refuses logs its line.
    bool pedidoRecusado(double pedido) {
        // The checks run in a fixed order and at most one line is shown: an order both cancelled
        // and on a manifest is reported as on a manifest. Order 500 missing from the map under
        // company 1 gives "Pedido 500 referente a empresa 1 não é a empresa corrente".
        const std::string numero = formatNumber(pedido);
        const auto found = pedidos.find(pedido);
        std::string message;
        if (found == pedidos.end())
            message = "Pedido " + numero + " referente a empresa " + formatNumber(empresa()) +
                      " não é a empresa corrente";
        else if (!found->second.romaneio.isNull())
            message = "Pedido " + numero + " já está vinculado ao romaneio " +
                      formatNumber(found->second.romaneio.toDouble());
        else if (const std::string& s = found->second.situacao; s == "C" || s == "R")
            message = "Pedido " + numero + " cancelado";
        if (message.empty())
            return false;
        form.exibirLog(message, LogColour::Red);
        return true;
    }

    // Queued: they reach the server with the order's log row, in the round trip of its commit.
    void vinculaPedido(const std::string& placa, double ordem, double pedido) {
        // The row's id comes from NEXTVAL inside the statement, so no earlier round trip is needed
        // and the insert can stay queued.
        db.queue("INSERT INTO ZENTA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
                 "  (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA,\n"
                 "   PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)\n"
                 "VALUES (NEXTVAL('ZENTA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO'),\n"
                 "        :ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :PLACA, :ORDEM_CARREGAMENTO,\n"
                 "        :SEQUENCIAL_PEDIDO)",
                 {{"ID_RETORNO_ROTEIRIZADOR", idRetorno},
                  {"CODIGO_EMPRESA", empresa()},
                  {"PLACA", placa},
                  {"ORDEM_CARREGAMENTO", ordem},
                  {"SEQUENCIAL_PEDIDO", pedido}});
        // Matches on the order number alone; pedidoRecusado has already turned away orders that
        // lePedidos did not find under the company.
        db.queue("UPDATE ZENTA_VEN.PEDIDO\n"
                 "   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                 "       USUARIO_INCLUSAO_ROMANEIO = :USUARIO,\n"
                 "       DATA_INCLUSAO_ROMANEIO = :DATA\n"
                 " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                 {{"SEQUENCIAL_ROMANEIO", form.vSequencialRomaneio},
                  {"USUARIO", usuarioVisto()},
                  {"DATA", agora},
                  {"SEQUENCIAL_PEDIDO", pedido}});
        // An order the route lists twice is linked once: the second time it is refused.
        pedidos[pedido].romaneio = form.vSequencialRomaneio;
    }

    // obterItensRota: the route's orders, each accepted one linked and committed at once. False
    // when an order was refused; a failure of the exchange raises after its red line.
    bool obterItensRota(double idApi, const std::string& recurso, const std::string& placa,
                        Transaction& unit) {
        const IntegrationResource resource =
            form.resolveResource(idApi, recurso, "obterItensRotas");
        const std::string address =
            ReplaceAll(resource.recurso, ":id_rota", percentEncode(vIdRota));
        const Exchange exchange = form.send({HttpMethod::Get, address, std::string("{}")});
        // Read before the success test, so that the log rows of failed, refused and accepted
        // orders carry the same key.
        const std::string key = getCamposJsonString(exchange.answer, "id");
        try {
            // The throw in this branch lands in the handler at the end of this function, which
            // adds the failure context and the red line.
            if (!succeeded(exchange)) {
                // The log row outlives the route's rows.
                unit.rollback();
                form.gravarLog(recurso, 0, kItensPendente, exchange.answer, "{}", key,
                               exchange.status);
                throw RouteFailed("Itens da rota pendentes");
            }
            const Json answer = parseBoundedJson(exchange.answer);
            const Json* data = member(answer, "data");
            // A missing or non-array list fails the route. An empty array passes: nothing is
            // linked and the result is true.
            if (!data || !data->is_array())
                throw RouteFailed("data");
            // The orders up to the first malformed element, which the loop below stops at.
            std::vector<double> numeros;
            for (const Json& element : *data) {
                const Json* pedidoJson = member(element, "pedido");
                if (!pedidoJson || !pedidoJson->is_object())
                    break;
                numeros.push_back(Value(scalarText(member(*pedidoJson, "numero"))).toDouble());
            }
            // Must precede the loop below, whose checks look only at the map in memory.
            lePedidos(numeros);
            bool result = true;
            // A refusal does not stop the loop. With orders 10, 11 and 12 where 11 is refused, 10
            // and 12 are linked and committed, 11 gets its red line and a log row, and the result
            // is false.
            for (const Json& element : *data) {
                const Json* pedidoJson = member(element, "pedido");
                // Orders before the malformed element have been committed by now and stay linked;
                // the rollback in the handler reaches back only to the last restart.
                if (!pedidoJson || !pedidoJson->is_object())
                    throw RouteFailed("pedido");
                // Parsed exactly as in the first pass, so that the number finds its entry in the
                // map.
                const double pedido = Value(scalarText(member(*pedidoJson, "numero"))).toDouble();
                const Json* ordem = member(*pedidoJson, "ordemCarregamento");
                // A missing or null loading position is stored as 0.
                const double ordemCarregamento =
                    ordem && !ordem->is_null() ? Value(scalarText(ordem)).toDouble() : 0;
                if (pedidoRecusado(pedido)) {
                    form.gravarLog(recurso, 0, kItensPendente, exchange.answer, "{}", key,
                                   exchange.status);
                    result = false;
                    continue;
                }
                vinculaPedido(placa, ordemCarregamento, pedido);
                form.gravarLog(recurso, 0, "Atualização de Ítens Rotas Concluído", exchange.answer,
                               "{}", key, 200);
                // The first accepted order also commits the return and manifest rows that
                // obterRotas left pending. The restart opens the unit for the next order.
                unit.commit();
                unit.restart();
            }
            return result;
        } catch (const std::exception&) {
            // Database, parsing and shape errors all leave here as RouteFailed, after their
            // context and red line are recorded.
            form.fail({exchange.status, "obterRotas", "{}", exchange.answer, kItensPendente});
            form.exibirLog("Atenção! Falha na Atualização de Ítens Rotas - " + exchange.answer +
                               ", verifique no console de integração",
                           LogColour::Red);
            // The branch for an unsuccessful exchange has already rolled back, so the unit may no
            // longer be active.
            if (unit.active())
                unit.rollback();
            throw RouteFailed("Falha na Atualização de Ítens Rotas");
        }
    }

    // True when a route with this Ravex id already has a manifest of the company: reading the
    // same window again must not import it twice.
    bool rotaJaImportada(const std::string& id) {
        // An empty id skips the query and counts as not imported, so a route without an id goes on
        // to be processed.
        return !id.empty() &&
               !db.query("SELECT 1 FROM ZENTA_VEN.ROMANEIO\n"
                         " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                         "   AND ID_INTEGRACAO_RAVEX = :ID_INTEGRACAO_RAVEX",
                         {{"CODIGO_EMPRESA", empresa()}, {"ID_INTEGRACAO_RAVEX", id}})
                    .empty();
    }

    // True only when the loop reached its end and the new pointer is committed; an answer with no
    // routes counts as success. The early returns leave the pointer alone, so the next run asks
    // for the same window.
    bool obterRotas(double idApi, const std::string& recurso) {
        form.exibirLog("Localizando Rotas", LogColour::Black);
        const IntegrationResource resource = form.resolveResource(idApi, recurso, "obterRotas");
        const std::string address = routesAddress(resource.recurso, resource.dataInicial);
        const Exchange exchange = form.send({HttpMethod::Get, address, std::string("{}")});
        const std::string key = getCamposJsonString(exchange.answer, "id");
        // Opened once the answer is in, so this unit does not span the request for the routes. The
        // request for each route's orders does run inside it, after the route's inserts.
        Transaction unit(db, TransactionMode::Nested);
        if (!succeeded(exchange)) {
            // Rolled back before the log row is written, so that the row is not undone with the
            // unit.
            unit.rollback();
            // Without this line a retrieval that timed out or was refused ended on "Localizando
            // Rotas" as if there had been nothing to fetch.
            form.exibirLog("Atenção! Falha na Atualização de Rotas, " +
                               (exchange.answered ? fmt::format("status {}: ", exchange.status)
                                                  : std::string()) +
                               exchange.answer,
                           LogColour::Red);
            LogEntry entry = form.logEntry(recurso, 0, "Rotas Pendente", exchange.answer, "{}", key,
                                           exchange.status);
            entry.failure = true;
            form.gravarLog(entry, [] {});
            return false;
        }
        try {
            const Json answer = parseBoundedJson(exchange.answer);
            const Json* data = member(answer, "data");
            // A missing list is an error, unlike an empty one, which is a normal answer.
            if (!data || !data->is_array())
                throw std::runtime_error("data");
            // Each route handled overwrites this text, so the log row after the loop describes the
            // last one, whether imported or skipped.
            std::string description = kNenhumaRota;
            // With no routes the code still goes on to the log row and the pointer update after
            // this block.
            if (data->empty()) {
                form.exibirLog(kNenhumaRota, LogColour::Highlight);
            } else {
                form.exibirLog("Rotas Localizadas", LogColour::Black);
                const int routes = static_cast<int>(data->size());
                int started = 0;
                for (const Json& route : *data) {
                    // Counts the routes before this one: with 4 routes it reports 0 to 3 here, and
                    // 4 of 4 after the loop.
                    form.progress(started++, routes);
                    // Between routes: the routes before are committed, this one is not begun.
                    // The pointer stays where it was, and a new run skips what it imported.
                    form.checkCancel();
                    form.exibirLog("Iniciando Roteirização", LogColour::Black);
                    // The field reader works on text, so the route is written out alone; reading
                    // the whole answer could pick up another route's fields.
                    const std::string routeText = route.dump();
                    const std::string id = getCamposJsonString(routeText, "id");
                    if (rotaJaImportada(id)) {
                        description = "Roteirização id: " + id + " já importada...";
                        form.exibirLog(description, LogColour::Highlight);
                        continue;
                    }
                    // Drawn before the vehicle lookup, which writes this number in its
                    // inconsistency row when the plate is unknown.
                    form.vSequencialRomaneio = NextSequenceValue(db, "ZENTA_VEN.SQ_ROMANEIO");
                    // A route without "veiculo" falls back to a null Json, which has no members,
                    // and so gives an empty plate. The chosen object is a temporary that `member`
                    // points into, so scalarText has to copy the text within this same expression.
                    const std::string placa = scalarText(member(
                        member(route, "veiculo") ? *member(route, "veiculo") : Json(), "placa"));
                    const auto metros = readWorkstationNumber(
                        getCamposJsonString(routeText, "distanciaAjustadaemMetros"), regional);
                    // Tested before the vehicle lookup and the inserts, so a distance that cannot
                    // be read leaves no row for this route.
                    if (!metros)
                        throw std::runtime_error("distanciaAjustadaemMetros");
                    const double codigoVeiculo = localizarVeiculoPlaca(placa, unit);
                    // The order of these calls matters: the manifest stores vIdRota and the
                    // return's id, and the order links need that return id too.
                    vIdRota = id;
                    insereRetorno();
                    insereRomaneio(*metros / 1000, codigoVeiculo);
                    // A refused order stops the whole retrieval: what is pending of this route is
                    // committed, the routes after it are not started and the pointer stays.
                    if (!obterItensRota(idApi, "obterItensRota", placa, unit)) {
                        unit.commit();
                        return false;
                    }
                    description = "Roteirização id: " + id + " concluída...";
                    form.exibirLog(description, LogColour::Green);
                    // Needed even though obterItensRota commits for each order: a route with an
                    // empty order list reaches this point with its return and manifest rows still
                    // pending.
                    unit.commit();
                    unit.restart();
                    form.concluded("a rota " + id);
                }
                form.progress(routes, routes);
            }
            // One log row for the whole answer, besides those written for each order.
            form.gravarLog(recurso, 0, description, exchange.answer, "{}", key, 200);
            // Shares the unit with the log row above, and is reached only when no route failed or
            // had an order refused.
            db.execute("UPDATE ZENTA_MAT.INTEGRACAO_RECURSO\n"
                       "   SET PONTEIRO_INTEGRACAO = :PONTEIRO\n"
                       " WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO",
                       {{"PONTEIRO", integrationTime(form.clock().localNow())},
                        {"ID_INTEGRACAO_RECURSO", resource.idRecurso}});
            unit.commit();
            return true;
        } catch (const std::exception&) {
            // RouteFailed arrives here as well, so a failed route shows its own red line followed
            // by this general one. Routes committed earlier in the loop are kept.
            form.fail({exchange.status, "obterRotas", "{}", exchange.answer,
                       "Atualização de Rotas Pendente"});
            const std::string line = "Atenção! Falha na Atualização de Rotas, " + exchange.answer;
            form.exibirLog(line, LogColour::Red);
            if (unit.active())
                unit.rollback();
            // Written after the rollback so that the row survives it.
            form.gravarLog(recurso, 0, line, exchange.answer, "{}", key, exchange.status);
            return false;
        }
    }
};

} // namespace

// Nothing is inserted between `recurso` and the first parameter, so the resource's address must
// already end where a parameter can follow.
std::string routesAddress(const std::string& recurso, const std::optional<std::string>& pointer) {
    std::optional<DateTime> start;
    if (pointer && !pointer->empty())
        start = DateTime::parseBrazilian(*pointer);
    // A pointer that yields no date is treated like an empty one.
    const DateTime from = start ? *start : DateTime::fromDayCount(0);
    // The end is one day after the start: a pointer of 10/03/2024 08:00:00 asks for
    // 2024-03-10T08:00:00.000Z to 2024-03-11T08:00:00.000Z, before encoding.
    return recurso + "pDataInicial=" + percentEncode(isoTime(from)) +
           "&pDataFinal=" + percentEncode(isoTime(from.addDays(1)));
}

// Rewrites the text with a point as its decimal mark. With a comma as separator, "12345,6" becomes
// 12345.6, while "1.234,5" is rejected at its point, which is not the separator.
std::optional<double> readWorkstationNumber(const std::string& text,
                                            const RegionalSettings& regional) {
    std::string normalised;
    bool digits = false;
    bool separator = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold for accented text.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            normalised.push_back(c);
        } else if ((c == '-' || c == '+') && i == 0) {
            // A sign is accepted only as the first character, so "5-" and "--5" are rejected.
            normalised.push_back(c);
        } else if (c == regional.decimalSeparator && !separator) {
            // A second separator falls through to the rejection below, as in "1,2,3".
            separator = true;
            normalised.push_back('.');
        } else {
            return std::nullopt;
        }
    }
    // Rejects texts that passed the loop without a digit: an empty one, a lone sign or a lone
    // separator.
    if (!digits)
        return std::nullopt;
    return Value(normalised).toDouble();
}

bool OperacaoRoteirizadorRetorno(MonitoringForm& form) {
    // One retrieval of the company's window at a time: two at once would both import its routes.
    const std::optional<RecordLock> janela =
        form.holdOrFail(LockKind::BuscaRotas, form.vCodigoEmpresa,
                        "a busca de rotas da empresa " + std::to_string(form.vCodigoEmpresa),
                        "nenhuma rota foi importada.");
    // Without the lock nothing is requested from Ravex. Once taken, `janela` holds it until this
    // function returns, and so for the whole retrieval.
    if (!janela)
        return false;
    // A new object for each run, so the cached user, the route ids and the order map never carry
    // over from an earlier one.
    Retrieval retrieval(form);
    return retrieval.obterRotas(form.vIdApi(), "obterRotas");
}

} // namespace zenta::monitoring::ravex
