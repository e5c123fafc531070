#include "returns/core/pathfind_import.h"

#include "host/core/helpers.h"
#include "returns/core/return_file.h"

#include <functional>
#include <utility>

namespace zenta::returns {

using pathfind::StopLayout;

namespace {

// The orders of a route's accepted stops in one statement, each staged under key 3 (the
// orders of the manifest being built) by the same statement: the stops are rows in file order.
std::string batchOrderUpdate(StopLayout layout) {
    std::string update = "UPDATE ZENTA_VEN.PEDIDO P\n"
                         "SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                         "    USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
                         "    DATA_INCLUSAO_ROMANEIO = LOCALTIMESTAMP(0)";
    if (layout == StopLayout::Monitoring)
        update += ",\n"
                  "    ROTA_MONITORAMENTO_ID = S.ROTA_ID,\n"
                  "    ROTA_MONITORAMENTO_CODIGO = S.ROTA_CODIGO,\n"
                  "    ROTA_MONITORAMENTO_POI = S.ROTA_POI";
    return "WITH PARADA AS (\n"
           "SELECT * FROM unnest(CAST(:PEDIDOS AS numeric[]), CAST(:IDS AS text[]),\n"
           "                     CAST(:CODIGOS AS text[]), CAST(:POIS AS text[]))\n"
           "       WITH ORDINALITY AS S(SEQUENCIAL_PEDIDO, ROTA_ID, ROTA_CODIGO, ROTA_POI, ORDEM)),\n"
           "ATUALIZADO AS (\n" +
           update +
           "\nFROM PARADA S\n"
           "WHERE P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)\n"
           "INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , NUMERO )\n"
           "SELECT :CHAVE , S.SEQUENCIAL_PEDIDO FROM PARADA S ORDER BY S.ORDEM";
}

const std::string& batchOrderUpdateOf(StopLayout layout) {
    static const std::string plain = batchOrderUpdate(StopLayout::Plain);
    static const std::string monitoring = batchOrderUpdate(StopLayout::Monitoring);
    return layout == StopLayout::Plain ? plain : monitoring;
}

// The coordinates of the run's accepted stops in one statement: the place of delivery of the
// stop's order when it has one, its customer otherwise, each taking those of its last stop in
// file order (ORDEM), which is what writing them stop by stop leaves.
const char* const kCoordinatesUpdate =
    "WITH PARADA AS (\n"
    "SELECT * FROM unnest(CAST(:PEDIDOS AS numeric[]), CAST(:CLIENTES AS numeric[]),\n"
    "                     CAST(:LATITUDES AS text[]), CAST(:LONGITUDES AS text[]))\n"
    "       WITH ORDINALITY AS S(SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, LATITUDE, LONGITUDE, ORDEM)),\n"
    "DESTINO AS (\n"
    "SELECT S.ORDEM, COALESCE(P.SEQUENCIAL_LOCAL_ENTREGA, 0) AS SEQUENCIAL_LOCAL_ENTREGA,\n"
    "       S.CODIGO_CLIENTE, S.LATITUDE, S.LONGITUDE\n"
    "  FROM PARADA S\n"
    "  LEFT JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO),\n"
    "LOCAL_ENTREGA AS (\n"
    "UPDATE ZENTA_FIN.LOCAL_ENTREGA L\n"
    "SET LATITUDE  = D.LATITUDE,\n"
    "LONGITUDE = D.LONGITUDE\n"
    "FROM (SELECT DISTINCT ON (SEQUENCIAL_LOCAL_ENTREGA) * FROM DESTINO\n"
    "       WHERE SEQUENCIAL_LOCAL_ENTREGA > 0\n"
    "       ORDER BY SEQUENCIAL_LOCAL_ENTREGA, ORDEM DESC) D\n"
    "WHERE L.SEQUENCIAL_LOCAL_ENTREGA = D.SEQUENCIAL_LOCAL_ENTREGA)\n"
    "UPDATE ZENTA_FIN.CLIENTE C\n"
    "SET LATITUDE  = D.LATITUDE,\n"
    "LONGITUDE = D.LONGITUDE\n"
    "FROM (SELECT DISTINCT ON (CODIGO_CLIENTE) * FROM DESTINO\n"
    "       WHERE NOT SEQUENCIAL_LOCAL_ENTREGA > 0\n"
    "       ORDER BY CODIGO_CLIENTE, ORDEM DESC) D\n"
    "WHERE C.CODIGO_CLIENTE = D.CODIGO_CLIENTE";

// The orders of the stops from `index` to the end of the file, for their checks to be read
// together; reading stops at a stop that cannot be read (it ends the run when its turn comes).
std::vector<double> ordersAhead(const std::vector<std::string>& lines, std::size_t index,
                                StopLayout layout) {
    std::vector<double> orders;
    for (std::size_t i = index; i < lines.size(); ++i) {
        if (pathfind::isHeader(lines[i]) || pathfind::isPolyline(lines[i]))
            continue;
        try {
            orders.push_back(pathfind::readStop(lines[i], layout).pedido);
        } catch (const std::exception&) {
            break;
        }
    }
    return orders;
}

// Writes `stops` with `together` (their statements queued, under one savepoint). When the
// database refuses that, it is undone and each stop is written alone with `alone`, so that the
// first stop refused tells its own error on its own line, as it would have alone.
template <class Stops, class Alone>
void writeTogether(Database& db, const Stops& stops, const std::function<void()>& together,
                   Alone alone) {
    try {
        // The savepoint, the statements and the release go out together.
        StatementRollback unit(db, true);
        together();
        unit.keep();
        return;
    } catch (const std::exception&) {
        // Undone: stop by stop instead.
    }
    for (auto stop = stops.begin(); stop != stops.end(); ++stop) {
        try {
            alone(stop);
            db.flush();
        } catch (const std::exception& error) {
            throwLineError(stop->line, error);
        }
    }
}

} // namespace

PathFindImporter::PathFindImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                                   RunMode mode)
    : FileReturnImporter(db, ui, clock, std::move(parameters), Importer::PathFind, mode) {}

double PathFindImporter::processaRetorno(const std::filesystem::path& caminho, int codigo_empresa) {
    return importFile(caminho, codigo_empresa, StopLayout::Plain);
}

double PathFindImporter::processaRetorno14_6(const std::filesystem::path& caminho,
                                             int codigo_empresa) {
    return importFile(caminho, codigo_empresa, StopLayout::Monitoring);
}

double PathFindImporter::importFile(const std::filesystem::path& caminho, int codigo_empresa,
                                    StopLayout layout) {
    return runFile(
        caminho, codigo_empresa, [&](ReturnRun& run, const std::vector<std::string>& lines) {
            RunState state;
            forEachLine(lines, [&](std::size_t index, std::string_view line) {
                if (index == 0) {
                    const char* problem = nullptr;
                    if (line.size() != pathfind::kHeaderLength)
                        problem = messages::kCabecalhoTamanho;
                    else if (!pathfind::isHeader(line))
                        problem = messages::kCabecalhoHeader;
                    if (problem) {
                        m_ui.information(std::string(messages::kArquivoInvalido) + "\r" + problem);
                        throw SilentCancel();
                    }
                }
                const bool header = pathfind::isHeader(line);
                const bool polyline = pathfind::isPolyline(line);
                if (header || polyline)
                    writePending(run, state, layout);
                const long lineNumber = static_cast<long>(index) + 1;
                if (header)
                    headerStep(run, line, lineNumber, state);
                if (polyline)
                    polylineStep(line, lineNumber, state);
                if (!header && !polyline)
                    stopStep(run, lines, index, layout, state);
            });
            writeRun(run, state, layout);
            if (layout == StopLayout::Monitoring && run.rejections() > 0 &&
                state.lastIdRoute != state.idRoute)
                run.replaceRejection(messages::kMesmoIdRoute, kRunFailed);
        });
}

void PathFindImporter::headerStep(ReturnRun& run, std::string_view line, long lineNumber,
                                  RunState& state) {
    // The header's writes go without waiting: the reads in between collect them.
    QueueClearInClause(m_db, staging::kProductFamilies, lineNumber);
    Route& route = state.route;
    route = {};
    route.romaneio = NextSequenceValue(m_db, "ZENTA_VEN.SQ_ROMANEIO");
    const pathfind::Header header = pathfind::readHeader(line);
    route.placa = header.placa;
    route.veiculo = run.codigoVeiculo(route.romaneio, run.codigoEmpresa(), route.placa);

    NewManifest manifest;
    manifest.sequencialRomaneio = route.romaneio;
    manifest.codigoModalidadeFrete = fretePadrao();
    manifest.kmFinal = header.distancia;
    manifest.codigoVeiculo = route.veiculo > 0 ? Value(route.veiculo) : Value();
    manifest.valorPedagio = header.pedagio;
    run.insereRomaneio(manifest, route.placa, lineNumber);

    if (m_parameters.tollExpenseType() > 0 && header.pedagio > 0)
        gravaDespesaPedagio(run, state, route.placa, m_clock.serverNow().date(), header.pedagio,
                            header.entregas, header.distancia, 0, run.codigoEmpresa(),
                            route.veiculo, route.romaneio);
}

void PathFindImporter::polylineStep(std::string_view line, long lineNumber, const RunState& state) {
    m_db.queue("UPDATE ZENTA_VEN.ROMANEIO\n"
               "SET POLYLINE_ROTEIRIZADOR = :POLYLINE_ROTEIRIZADOR\n"
               "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
               {{"POLYLINE_ROTEIRIZADOR", textOrNull(pathfind::readPolyline(line))},
                {"SEQUENCIAL_ROMANEIO", state.route.romaneio}},
               lineNumber);
}

// The orders of a route's accepted stops are written together when something else comes (the
// next line that is not a stop, a stop that needs the database, the end of the file); their
// links and the coordinates wait for the end of the run. The rows are those that one statement
// per stop leaves, and what runs in between does not touch them.
void PathFindImporter::stopStep(ReturnRun& run, const std::vector<std::string>& lines,
                                std::size_t index, StopLayout layout, RunState& state) {
    const std::string_view line = lines[index];
    if (layout == StopLayout::Monitoring) {
        const std::string idRoute = pathfind::readIdRoute(line);
        if (state.idRoute.empty())
            state.idRoute = idRoute;
        state.lastIdRoute = idRoute;
    }
    pathfind::Stop stop;
    try {
        stop = pathfind::readStop(line, layout);
    } catch (const std::exception&) {
        // The stops before this one were written before it was read.
        writeRun(run, state, layout);
        throw;
    }
    const Route& route = state.route;
    const double empresa = run.codigoEmpresa();
    if (!state.checksRead) {
        run.antecipaPedidos(ordersAhead(lines, index, layout), empresa);
        state.checksRead = true;
    }
    // An order read now (one that came twice) must see the stops before it written.
    if (!run.pedidoAntecipado(stop.pedido, empresa))
        writePending(run, state, layout);
    const OrderCheck pedido = run.lePedido(stop.pedido, empresa);
    if (pedido.fails()) {
        writePending(run, state, layout);
        run.rejeitaPedido(pedido, route.romaneio, stop.pedido, empresa, route.placa);
        return;
    }
    // The route's vehicle was already reported when its manifest was created.
    if (route.veiculo < 1 || (layout == StopLayout::Monitoring && stop.idRoute != state.idRoute)) {
        run.countRejection();
        return;
    }
    state.pending.push_back({index + 1, stop, state.idRoute});
}

void PathFindImporter::writePending(ReturnRun& run, RunState& state, StopLayout layout) {
    if (state.pending.empty())
        return;
    const std::vector<PendingStop> stops = std::exchange(state.pending, {});
    auto orders = [&](std::vector<PendingStop>::const_iterator from,
                      std::vector<PendingStop>::const_iterator to) {
        std::vector<Value> pedidos, ids, codigos, pois;
        for (auto pending = from; pending != to; ++pending) {
            pedidos.emplace_back(pending->stop.pedido);
            ids.push_back(textOrNull(pending->idRoute));
            codigos.push_back(textOrNull(pending->stop.codigoRota));
            pois.push_back(textOrNull(pending->stop.poi));
        }
        m_db.queue(batchOrderUpdateOf(layout),
                   {{"PEDIDOS", arrayOf(pedidos)},
                    {"IDS", arrayOf(ids)},
                    {"CODIGOS", arrayOf(codigos)},
                    {"POIS", arrayOf(pois)},
                    {"SEQUENCIAL_ROMANEIO", state.route.romaneio},
                    {"USUARIO_INCLUSAO_ROMANEIO", textOrNull(run.usuario())},
                    {"CHAVE", staging::kProductFamilies}});
    };
    // A refusal among what was queued before is not these stops' to write again.
    m_db.flush();
    writeTogether(
        m_db, stops, [&] { orders(stops.begin(), stops.end()); },
        [&](auto stop) { orders(stop, stop + 1); });
    for (const PendingStop& pending : stops)
        state.written.push_back({pending.line, state.route.romaneio, pending.stop});
}

void PathFindImporter::writeRun(ReturnRun& run, RunState& state, StopLayout layout) {
    writePending(run, state, layout);
    if (state.written.empty())
        return;
    const std::vector<WrittenStop> stops = std::exchange(state.written, {});
    const bool coordinates = atualizaCoordenadas(run.codigoEmpresa(), state);
    std::vector<ReturnRun::NewLink> links;
    for (const WrittenStop& written : stops)
        links.push_back({written.romaneio, written.stop.placa, written.stop.ordemCarregamento,
                         written.stop.pedido});
    // The links of the stops from `from` up to `to`, numbered in file order, then their
    // coordinates.
    auto write = [&](std::size_t from, std::size_t to) {
        std::vector<Value> pedidos, clientes, latitudes, longitudes;
        for (std::size_t n = from; n < to; ++n) {
            const pathfind::Stop& stop = stops[n].stop;
            pedidos.emplace_back(stop.pedido);
            clientes.emplace_back(stop.codigoCliente);
            // Blanks in the file clear the stored coordinates: the texts go as read.
            latitudes.push_back(textOrNull(stop.latitude));
            longitudes.push_back(textOrNull(stop.longitude));
        }
        run.queueRetornosPedido(
            {links.begin() + static_cast<long>(from), links.begin() + static_cast<long>(to)});
        if (coordinates)
            m_db.queue(kCoordinatesUpdate, {{"PEDIDOS", arrayOf(pedidos)},
                                            {"CLIENTES", arrayOf(clientes)},
                                            {"LATITUDES", arrayOf(latitudes)},
                                            {"LONGITUDES", arrayOf(longitudes)}});
    };
    writeTogether(
        m_db, stops, [&] { write(0, stops.size()); },
        [&](auto stop) {
            const auto n = static_cast<std::size_t>(stop - stops.begin());
            write(n, n + 1);
        });
    run.noteLinks(links);
}

bool PathFindImporter::atualizaCoordenadas(double empresa, RunState& state) {
    if (!state.atualizaCoordenadas)
        state.atualizaCoordenadas = m_db.scalar("select atualizar_coordenadas_cliente\n"
                                                "  from zenta_ven.parametros\n"
                                                " where codigo_empresa = :codigo_empresa",
                                                {{"codigo_empresa", empresa}})
                                        .toInt(0) == 1;
    return *state.atualizaCoordenadas;
}

void PathFindImporter::gravaDespesaPedagio(ReturnRun& run, RunState& state,
                                           const std::string& placa, const DateTime& hoje,
                                           double pedagio, double entregas, double distancia,
                                           double kmInicial, double codigo_empresa,
                                           double codigoVeiculo, double romaneio) {
    // A route without a known vehicle has no owner to charge; its "Veículo não cadastrado." is
    // already recorded and its stops are rejected.
    if (codigoVeiculo < 1)
        return;
    auto reject = [&](const std::string& descricao) {
        run.registraInconsistencia(romaneio, 0, descricao, codigo_empresa, placa);
        run.countRejection();
    };

    if (!state.categoriaViagem)
        state.categoriaViagem = m_db.scalar("SELECT p.id_categoria_viagem\n"
                                            "  FROM zenta_ven.parametros p\n"
                                            " WHERE p.codigo_empresa = :codigo_empresa",
                                            {{"codigo_empresa", codigo_empresa}});
    Value categoria = *state.categoriaViagem;
    if (categoria.isNull()) {
        reject(messages::kSemCategoriaViagem);
        categoria = 0;
    }

    if (!state.tollType) {
        const Result tipo =
            m_db.query("SELECT TD.SEQUENCIAL_TIPO_DESPESA,\n"
                       "       TD.ID_GRUPO_DESPESA,\n"
                       "       TD.NECESSITA_APROVACAO\n"
                       "  FROM ZENTA_FRO.TIPO_DESPESA TD\n"
                       " WHERE TD.SEQUENCIAL_TIPO_DESPESA = :SEQUENCIAL_TIPO_DESPESA",
                       {{"SEQUENCIAL_TIPO_DESPESA", m_parameters.tollExpenseType()}});
        state.tollType =
            TollType{tipo.empty() ? Value() : tipo.value(0, "ID_GRUPO_DESPESA"),
                     !tipo.empty() && tipo.value(0, "NECESSITA_APROVACAO").toInt(0) == 1};
    }
    const TollType& tollType = *state.tollType;

    const std::string lancamentoStatement = "SELECT *\n"
                                            "  FROM ZENTA_FRO.LANCAMENTO_DESPESA\n"
                                            " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";
    const Params manifest = {{"SEQUENCIAL_ROMANEIO", romaneio}};
    Result lancamento = m_db.query(lancamentoStatement, manifest);
    if (!lancamento.empty()) {
        m_db.execute("UPDATE ZENTA_FRO.LANCAMENTO_DESPESA SET CODIGO_EQUIPAMENTO = "
                     ":CODIGO_EQUIPAMENTO,\n"
                     "       KM_INICIAL = :KM_INICIAL,\n"
                     "       KM_FINAL = :KM_FINAL,\n"
                     "       DATA_FINAL_VIAGEM = :DATA_FINAL_VIAGEM,\n"
                     "       QUANTIDADE_ENTREGA = :QUANTIDADE_ENTREGA\n"
                     " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                     {{"CODIGO_EQUIPAMENTO", codigoVeiculo},
                      {"KM_INICIAL", kmInicial},
                      {"KM_FINAL", distancia},
                      {"DATA_FINAL_VIAGEM", hoje},
                      {"QUANTIDADE_ENTREGA", entregas},
                      {"SEQUENCIAL_ROMANEIO", romaneio}});
    } else {
        try {
            // A refused expense is listed and the run goes on: only this write is undone.
            StatementRollback expense(m_db);
            const Value proprietario =
                LookupValue(m_db, "ZENTA_FRO.EQUIPAMENTO", "CODIGO_PROPRIETARIO",
                            "CODIGO_EQUIPAMENTO", codigoVeiculo);
            m_db.execute(
                "INSERT INTO ZENTA_FRO.LANCAMENTO_DESPESA\n"
                "  (SEQUENCIAL_CONTROLE, CODIGO_EQUIPAMENTO, CODIGO_PROPRIETARIO, DATA_VIAGEM,\n"
                "   DATA_FINAL_VIAGEM, QUANTIDADE_ENTREGA, KM_INICIAL, KM_FINAL,\n"
                "   SEQUENCIAL_ROMANEIO, ID_CATEGORIA_VIAGEM)\n"
                "VALUES\n"
                "  (nextval('zenta_fro.sq_lancamento_despesa'), :CODIGO_EQUIPAMENTO,\n"
                "   :CODIGO_PROPRIETARIO, :DATA_VIAGEM, :DATA_FINAL_VIAGEM, :QUANTIDADE_ENTREGA,\n"
                "   :KM_INICIAL, :KM_FINAL, :SEQUENCIAL_ROMANEIO, :ID_CATEGORIA_VIAGEM)",
                {{"CODIGO_EQUIPAMENTO", codigoVeiculo},
                 {"CODIGO_PROPRIETARIO", proprietario},
                 {"DATA_VIAGEM", hoje},
                 {"DATA_FINAL_VIAGEM", hoje},
                 {"QUANTIDADE_ENTREGA", entregas},
                 {"KM_INICIAL", kmInicial},
                 {"KM_FINAL", distancia},
                 {"SEQUENCIAL_ROMANEIO", romaneio},
                 {"ID_CATEGORIA_VIAGEM", categoria}});
            expense.keep();
        } catch (const QueuedStatementError&) {
            throw; // the header's own writes, collected here: they end the run
        } catch (const DatabaseError& error) {
            reject(error.what());
        }
        lancamento = m_db.query(lancamentoStatement, manifest);
    }

    if (!state.fornecedor)
        state.fornecedor = m_db.scalar("SELECT f.codigo_fornecedor\n"
                                       "  FROM zenta_fis.empresa emp,\n"
                                       "       zenta_ven.entidade et,\n"
                                       "       zenta_mat.fornecedor f\n"
                                       " WHERE f.id_entidade = et.id_entidade\n"
                                       "   AND et.cpf_cnpj = emp.cgc\n"
                                       "   AND emp.codigo_empresa = :codigo_empresa",
                                       {{"codigo_empresa", codigo_empresa}});
    Value fornecedor = *state.fornecedor;
    if (fornecedor.isNull()) {
        reject(messages::kSemFornecedor);
        fornecedor = 0;
    }

    // The host's block: update the item of this type, or insert it when there is none. A refused
    // item is listed and the run goes on, with the pair undone as one.
    const Params item = {
        {"SEQUENCIAL_CONTROLE",
         lancamento.empty() ? Value() : lancamento.value(0, "SEQUENCIAL_CONTROLE")},
        {"SEQUENCIAL_TIPO_DESPESA", m_parameters.tollExpenseType()},
        {"DATA_OCORRENCIA", hoje},
        {"VALOR_DESPESA", pedagio},
        {"ID_GRUPO_DESPESA", tollType.grupo},
        {"ORIGEM", "A"},
        {"CODIGO_FORNECEDOR", fornecedor},
        {"SITUACAO_APROVACAO", tollType.aprovacao ? "P" : "A"},
    };
    try {
        StatementRollback block(m_db);
        const long updated =
            m_db.execute("UPDATE ZENTA_FRO.ITEM_LANCAMENTO_DESPESA   ILD\n"
                         "   SET DATA_OCORRENCIA = :DATA_OCORRENCIA,\n"
                         "       VALOR_DESPESA = :VALOR_DESPESA,\n"
                         "       ID_GRUPO_DESPESA = :ID_GRUPO_DESPESA,\n"
                         "       ORIGEM = :ORIGEM,\n"
                         "       CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,\n"
                         "       SITUACAO_APROVACAO = :SITUACAO_APROVACAO,\n"
                         "       DATA_CRIACAO = LOCALTIMESTAMP(0),\n"
                         "       USUARIO_CRIACAO = upper(USER)\n"
                         " WHERE ILD.SEQUENCIAL_CONTROLE = :SEQUENCIAL_CONTROLE\n"
                         "   AND ILD.SEQUENCIAL_TIPO_DESPESA = :SEQUENCIAL_TIPO_DESPESA",
                         item);
        if (updated == 0)
            m_db.execute(
                "INSERT INTO ZENTA_FRO.ITEM_LANCAMENTO_DESPESA\n"
                "  (SEQUENCIAL_ITEM_LANCAMENTO, SEQUENCIAL_CONTROLE, SEQUENCIAL_TIPO_DESPESA,\n"
                "   DATA_OCORRENCIA, VALOR_DESPESA, ID_GRUPO_DESPESA, ORIGEM, CODIGO_FORNECEDOR,\n"
                "   SITUACAO_APROVACAO, DATA_CRIACAO, USUARIO_CRIACAO)\n"
                "VALUES\n"
                "  (nextval('zenta_fro.sq_item_lancamento_despesa'), :SEQUENCIAL_CONTROLE,\n"
                "   :SEQUENCIAL_TIPO_DESPESA, :DATA_OCORRENCIA, :VALOR_DESPESA,\n"
                "   :ID_GRUPO_DESPESA, :ORIGEM, :CODIGO_FORNECEDOR, :SITUACAO_APROVACAO,\n"
                "   LOCALTIMESTAMP(0), upper(USER))",
                item);
        block.keep();
    } catch (const QueuedStatementError&) {
        throw; // the header's own writes, collected here: they end the run
    } catch (const DatabaseError& error) {
        reject(error.what());
    }
}

} // namespace zenta::returns
