/*
 * Imports a Roadnet return file line by line inside the run that runFile opens. A change of route
 * number draws a new manifest number, looks up the vehicle and inserts the manifest; the stops
 * that follow are checked, staged and linked to it by the UPDATE. The route number, manifest
 * number and vehicle kept between lines describe the manifest being filled, so the lines must be
 * handled in file order.
 */
#include "returns/core/roadnet_import.h"

#include "host/core/helpers.h"
#include "returns/core/route_files.h"

namespace zenta::returns {

RoadnetImporter::RoadnetImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                                 RunMode mode)
    : FileReturnImporter(db, ui, clock, std::move(parameters), Importer::Roadnet, mode) {}

double RoadnetImporter::processaRetorno(const std::filesystem::path& caminho, int codigo_empresa) {
    return runFile(
        caminho, codigo_empresa, [&](ReturnRun& run, const std::vector<std::string>& lines) {
            // Lines before the first route number other than 0 belong to no manifest: their stops
            // meet a manifest without vehicle and are rejected.
            double rotaAnterior = 0;
            double romaneio = 0;
            int veiculo = 0;
            forEachLine(lines, [&](std::size_t, std::string_view line) {
                const roadnet::Stop stop = roadnet::readStop(line);
                // Only the previous line is compared, so route numbers 7, 7, 8, 7 open three
                // manifests, the last 7 getting one of its own.
                if (stop.rota != rotaAnterior) {
                    ClearInClause(m_db, staging::kProductFamilies);
                    romaneio = NextSequenceValue(m_db, "ZENTA_VEN.SQ_ROMANEIO");
                    veiculo = run.codigoVeiculo(romaneio, codigo_empresa, stop.placa);
                    NewManifest manifest;
                    manifest.sequencialRomaneio = romaneio;
                    manifest.codigoModalidadeFrete = fretePadrao();
                    // The distance comes from the first stop of the route; the distance on its
                    // later stops is not used.
                    manifest.kmFinal = stop.distancia;
                    manifest.codigoVeiculo = veiculo > 0 ? Value(veiculo) : Value();
                    manifest.valorPedagio = 0;
                    run.insereRomaneio(manifest, stop.placa);
                }
                // Set before the early returns below, so that a rejected stop does not make the
                // next stop of the same route open another manifest.
                rotaAnterior = stop.rota;

                if (run.pedidoRejeitado(romaneio, stop.pedido, codigo_empresa, stop.placa))
                    return;
                // The vehicle was looked up once, with the plate of the route's first stop;
                // without one, each stop that passed the order check above counts as a rejection.
                if (veiculo < 1) {
                    run.countRejection();
                    return;
                }
                run.insereRetornoPedidoEstagiado(stop.placa, stop.sequencia, stop.pedido);
                m_db.execute("UPDATE ZENTA_VEN.PEDIDO\n"
                             "SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                             "    ORDEM_CARREGAMENTO = :ORDEM_CARREGAMENTO,\n"
                             "    ORDEM_ENTREGA = :ORDEM_ENTREGA,\n"
                             "    USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
                             "    DATA_INCLUSAO_ROMANEIO = LOCALTIMESTAMP(0)\n"
                             "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                             {{"SEQUENCIAL_ROMANEIO", romaneio},
                              {"ORDEM_CARREGAMENTO", stop.sequencia},
                              {"ORDEM_ENTREGA", stop.sequencia},
                              {"USUARIO_INCLUSAO_ROMANEIO", textOrNull(run.usuario())},
                              {"SEQUENCIAL_PEDIDO", stop.pedido}});
            });
        });
}

} // namespace zenta::returns
