#include "returns/core/pathfind_import.h"

#include "host/core/helpers.h"

namespace zenta::returns {

using pathfind::StopLayout;

namespace {

const char* const kOrderUpdate = "UPDATE ZENTA_VEN.PEDIDO\n"
                                 "SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                                 "    USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
                                 "    DATA_INCLUSAO_ROMANEIO = LOCALTIMESTAMP(0)\n"
                                 "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
const char* const kOrderUpdateMonitoring =
    "UPDATE ZENTA_VEN.PEDIDO\n"
    "SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
    "    USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
    "    DATA_INCLUSAO_ROMANEIO = LOCALTIMESTAMP(0),\n"
    "    ROTA_MONITORAMENTO_ID = :ROTA_MONITORAMENTO_ID,\n"
    "    ROTA_MONITORAMENTO_CODIGO = :ROTA_MONITORAMENTO_CODIGO,\n"
    "    ROTA_MONITORAMENTO_POI = :ROTA_MONITORAMENTO_POI\n"
    "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";

// The order's update, then the coordinates of its place of delivery when it has one, of its
// customer otherwise, in one statement: the place is the one the update found on the order.
std::string withCoordinates(const char* orderUpdate) {
    return std::string("WITH ATUALIZADO AS (\n") + orderUpdate +
           "\nRETURNING COALESCE(SEQUENCIAL_LOCAL_ENTREGA, 0) AS SEQUENCIAL_LOCAL_ENTREGA),\n"
           "LOCAL_ENTREGA AS (\n"
           "UPDATE ZENTA_FIN.LOCAL_ENTREGA\n"
           "SET LATITUDE  = :LATITUDE,\n"
           "LONGITUDE = :LONGITUDE\n"
           "WHERE SEQUENCIAL_LOCAL_ENTREGA = (SELECT SEQUENCIAL_LOCAL_ENTREGA FROM ATUALIZADO\n"
           "                                   WHERE SEQUENCIAL_LOCAL_ENTREGA > 0))\n"
           "UPDATE ZENTA_FIN.CLIENTE\n"
           "SET LATITUDE  = :LATITUDE,\n"
           "LONGITUDE = :LONGITUDE\n"
           "WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
           "  AND NOT EXISTS (SELECT 1 FROM ATUALIZADO WHERE SEQUENCIAL_LOCAL_ENTREGA > 0)";
}

const char* orderUpdate(StopLayout layout) {
    return layout == StopLayout::Plain ? kOrderUpdate : kOrderUpdateMonitoring;
}

const std::string& orderAndCoordinatesUpdate(StopLayout layout) {
    static const std::string plain = withCoordinates(kOrderUpdate);
    static const std::string monitoring = withCoordinates(kOrderUpdateMonitoring);
    return layout == StopLayout::Plain ? plain : monitoring;
}

} // namespace

PathFindImporter::PathFindImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                                   RunMode mode)
    : FileReturnImporter(db, ui, clock, std::move(parameters), Importer::PathFind, mode) {}

double PathFindImporter::processaRetorno(const std::filesystem::path& caminho,
                                         int codigo_empresa) {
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
                if (header)
                    headerStep(run, line, state);
                if (polyline)
                    polylineStep(line, state);
                if (!header && !polyline)
                    stopStep(run, line, layout, state);
            });
            if (layout == StopLayout::Monitoring && run.rejections() > 0 &&
                state.lastIdRoute != state.idRoute)
                run.replaceRejection(messages::kMesmoIdRoute, kRunFailed);
        });
}

void PathFindImporter::headerStep(ReturnRun& run, std::string_view line, RunState& state) {
    ClearInClause(m_db, staging::kProductFamilies);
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
    run.insereRomaneio(manifest, route.placa);

    if (m_parameters.tollExpenseType() > 0 && header.pedagio > 0)
        gravaDespesaPedagio(run, state, route.placa, m_clock.serverNow().date(),
                            header.pedagio, header.entregas, header.distancia, 0,
                            run.codigoEmpresa(), route.veiculo, route.romaneio);
}

void PathFindImporter::polylineStep(std::string_view line, const RunState& state) {
    m_db.execute("UPDATE ZENTA_VEN.ROMANEIO\n"
                 "SET POLYLINE_ROTEIRIZADOR = :POLYLINE_ROTEIRIZADOR\n"
                 "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                 {{"POLYLINE_ROTEIRIZADOR", textOrNull(pathfind::readPolyline(line))},
                  {"SEQUENCIAL_ROMANEIO", state.route.romaneio}});
}

void PathFindImporter::stopStep(ReturnRun& run, std::string_view line, StopLayout layout,
                                RunState& state) {
    if (layout == StopLayout::Monitoring) {
        const std::string idRoute = pathfind::readIdRoute(line);
        if (state.idRoute.empty())
            state.idRoute = idRoute;
        state.lastIdRoute = idRoute;
    }
    const pathfind::Stop stop = pathfind::readStop(line, layout);
    const Route& route = state.route;
    const double empresa = run.codigoEmpresa();
    if (run.pedidoRejeitado(route.romaneio, stop.pedido, empresa, route.placa))
        return;
    // The route's vehicle was already reported when its manifest was created.
    if (route.veiculo < 1 || (layout == StopLayout::Monitoring && stop.idRoute != state.idRoute)) {
        run.countRejection();
        return;
    }

    run.insereRetornoPedidoEstagiado(stop.placa, stop.ordemCarregamento, stop.pedido);
    Params params = {{"SEQUENCIAL_ROMANEIO", route.romaneio},
                     {"USUARIO_INCLUSAO_ROMANEIO", textOrNull(run.usuario())},
                     {"SEQUENCIAL_PEDIDO", stop.pedido}};
    if (layout == StopLayout::Monitoring) {
        params.emplace_back("ROTA_MONITORAMENTO_ID", textOrNull(state.idRoute));
        params.emplace_back("ROTA_MONITORAMENTO_CODIGO", textOrNull(stop.codigoRota));
        params.emplace_back("ROTA_MONITORAMENTO_POI", textOrNull(stop.poi));
    }
    if (!atualizaCoordenadas(empresa, state)) {
        m_db.execute(orderUpdate(layout), params);
        return;
    }
    // Blanks in the file clear the stored coordinates: the texts go as read. An unknown customer
    // matches no row.
    params.emplace_back("LATITUDE", textOrNull(stop.latitude));
    params.emplace_back("LONGITUDE", textOrNull(stop.longitude));
    params.emplace_back("CODIGO_CLIENTE", stop.codigoCliente);
    m_db.execute(orderAndCoordinatesUpdate(layout), params);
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
        state.tollType = TollType{
            tipo.empty() ? Value() : tipo.value(0, "ID_GRUPO_DESPESA"),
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
    } catch (const DatabaseError& error) {
        reject(error.what());
    }
}

} // namespace zenta::returns
