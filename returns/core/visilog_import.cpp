/*
 * Imports the routes of a Visilog answer as load manifests. VisilogImporter parses the answer and
 * starts a ReturnRun, whose execute gets two steps: one sets up the progress display and names the
 * source, the other hands the routes in turn to a VisilogRun. That class inserts a manifest per
 * route, links the accepted orders to it and deletes it again if none was accepted. Afterwards the
 * importer keeps the run's log and a summary reduced to the manifests that still have orders.
 */
#include "returns/core/visilog_import.h"

#include "host/core/helpers.h"
#include "host/core/text.h"
#include "returns/core/visilog_answer.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

namespace zenta::returns {

namespace {

using visilog_answer::Json;
using visilog_answer::numero;
using visilog_answer::texto;

// qryBuscaProprietario: the carrier whose entity carries the tax number of the vehicle's owner.
const char* const kBuscaProprietario =
    "select SEQUENCIAL_TRANSPORTADORA\n"
    "  from zenta_ven.transportadora t, zenta_ven.entidade e, zenta_fro.equipamento eq,\n"
    "       zenta_fro.proprietario p\n"
    " where t.id_entidade = e.id_entidade\n"
    "   and eq.codigo_proprietario = p.codigo_proprietario\n"
    "   and p.cnpj_cpf = e.cpf_cnpj\n"
    "   and eq.codigo_equipamento = :CODIGO_EQUIPAMENTO";

// One run over the answer's routes.
class VisilogRun {
public:
    // Keeps references only, so the run and the parameters must outlive this object.
    VisilogRun(ReturnRun& run, const ReturnParameters& parameters)
        : m_run(run), m_db(run.db()), m_ui(run.ui()), m_parameters(parameters) {}

    void rota(const Json& rota, std::size_t numeroRota) {
        // Routes and orders are counted from 1 in the messages, so the first element of the answer
        // is "na rota 1".
        const std::string onde = fmt::format("na rota {}", numeroRota);
        if (!rota.is_object())
            throw std::runtime_error(fmt::format("A rota {} não é um objeto JSON.", numeroRota));
        const std::string placa = trim(texto(rota, "ROT_PLACA", onde));
        // Drawn before the plate is checked because the inconsistency of a blank plate is recorded
        // under this number too; such a route uses up a number without getting a manifest.
        const double romaneio = NextSequenceValue(m_db, "ZENTA_VEN.SQ_ROMANEIO");
        const double empresa = m_run.codigoEmpresa();
        if (placa.empty()) {
            m_run.registraInconsistencia(
                romaneio, 0, messages::kPlacaNaoCadastrada + texto(rota, "ROT_CODROTA", onde),
                empresa, "");
            // Recording an inconsistency and counting a rejection are separate calls: a blank
            // plate needs both, while an unknown plate further down is not counted here.
            m_run.countRejection();
            return;
        }

        // An unknown plate is recorded but rejects nothing: the route goes without vehicle.
        const int veiculo = m_run.codigoVeiculo(romaneio, empresa, placa);
        NewManifest manifest;
        manifest.sequencialRomaneio = romaneio;
        manifest.tipoTransporte = "TE";
        manifest.codigoModalidadeFrete = textOrNull(m_parameters.fretePadrao.toString());
        manifest.frete = Value();
        manifest.kmFinal = 0;
        manifest.codigoVeiculo = veiculo;
        manifest.placaVeiculo = placa;
        // The carrier is found through the vehicle: its owner's tax number has to match that of
        // the carrier's entity.
        manifest.sequencialTransportadora =
            m_db.scalar(kBuscaProprietario, {{"CODIGO_EQUIPAMENTO", veiculo}});
        // Inserted before the orders are looked at, since only their checks show whether the
        // manifest will keep any; the DELETE at the end takes it back if not.
        m_run.insereRomaneio(manifest, placa);

        // A missing ROT_LISTPED, or one that is no list, raises no error: it counts as zero
        // orders, and the manifest is deleted below.
        const auto lista = rota.find("ROT_LISTPED");
        const bool temPedidos = lista != rota.end() && lista->is_array();
        // The size of the whole list, rejected orders included, is the base for reversing the
        // delivery sequence. With 5 orders, PED_ROTA_SEQ 1 gets loading order 5 - 1 + 1 = 5 and
        // PED_ROTA_SEQ 5 gets 1. A rejected order leaves its number unused; the others do not move
        // up.
        const std::size_t total = temPedidos ? lista->size() : 0;
        int aceitos = 0;
        for (std::size_t i = 0; i < total; ++i) {
            if (pedido((*lista)[i], i + 1, numeroRota, total, romaneio, placa))
                ++aceitos;
            // Lets the user interface handle its pending events between orders, so that a long
            // route does not freeze the window.
            m_ui.processEvents();
        }
        if (aceitos == 0)
            m_db.execute("DELETE FROM ZENTA_VEN.ROMANEIO\n"
                         "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                         {{"SEQUENCIAL_ROMANEIO", romaneio}});
    }

private:
    // True when the order was accepted into the route's manifest.
    bool pedido(const Json& item, std::size_t numeroPedido, std::size_t numeroRota,
                std::size_t total, double romaneio, const std::string& placa) {
        if (!item.is_object())
            throw std::runtime_error(fmt::format("O pedido {} da rota {} não é um objeto JSON.",
                                                 numeroPedido, numeroRota));
        const std::string onde = fmt::format("no pedido {} da rota {}", numeroPedido, numeroRota);
        // PED_DOC and PED_ROTA_SEQ are read before the order is checked, so a missing one raises
        // an error even for an order that would be rejected. PED_ROTA is read only once the order
        // is accepted.
        const double sequencial = numero(item, "PED_DOC", onde);
        // The order delivered last is loaded first.
        const double ordemCarregamento =
            static_cast<double>(total) - numero(item, "PED_ROTA_SEQ", onde) + 1;
        if (m_run.pedidoRejeitado(romaneio, sequencial, m_run.codigoEmpresa(), placa))
            return false;
        m_run.insereRetornoPedido(placa, ordemCarregamento, sequencial,
                                  numero(item, "PED_ROTA", onde));
        // Only the loading order is written; unlike the Roadnet import, this leaves ORDEM_ENTREGA
        // as it is.
        m_db.execute("UPDATE ZENTA_VEN.PEDIDO\n"
                     "SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                     "    USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
                     "    DATA_INCLUSAO_ROMANEIO = LOCALTIMESTAMP(0),\n"
                     "    ORDEM_CARREGAMENTO = :ORDEM_CARREGAMENTO\n"
                     "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                     {{"SEQUENCIAL_ROMANEIO", romaneio},
                      {"USUARIO_INCLUSAO_ROMANEIO", textOrNull(m_run.usuario())},
                      {"ORDEM_CARREGAMENTO", ordemCarregamento},
                      {"SEQUENCIAL_PEDIDO", sequencial}});
        return true;
    }

    ReturnRun& m_run;
    Database& m_db;
    Ui& m_ui;
    const ReturnParameters& m_parameters;
};

// The manifests that kept orders: the others were deleted again by the run.
RunSummary keptManifests(RunSummary summary) {
    // VisilogRun deletes an empty manifest with its own SQL, past the ReturnRun, so the summary
    // can still list it. A manifest stays here only if at least one link carries its number; the
    // links themselves are not changed.
    const auto& links = summary.links;
    std::erase_if(summary.manifests, [&](const RunSummary::Manifest& m) {
        return std::none_of(links.begin(), links.end(), [&](const RunSummary::Link& link) {
            return link.romaneio == m.record.sequencialRomaneio;
        });
    });
    return summary;
}

} // namespace

VisilogImporter::VisilogImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                                 double codigo_empresa, RunMode mode)
    : m_db(db), m_ui(ui), m_clock(clock), m_parameters(std::move(parameters)),
      m_codigoEmpresa(codigo_empresa), m_mode(mode) {}

double VisilogImporter::processaRetorno(const std::string& arquivoJSon) {
    // Cleared first, so that an importer used again does not show the previous run's log and
    // summary when the new answer is refused below.
    m_log.clear();
    m_summary = {};
    const Json rotas = visilog_answer::parse(arquivoJSon);
    // Text that is no JSON arrives as a discarded value and not as an exception. Valid JSON that
    // is no list, such as a single object, is refused the same way, before a run is started.
    if (rotas.is_discarded() || !rotas.is_array()) {
        // A run clears the staged inconsistencies itself; an answer that starts none, here.
        ClearInClause(m_db, staging::kOrders);
        return kRunRejected;
    }

    ReturnRun run(m_db, m_ui, m_clock, Importer::Visilog, m_codigoEmpresa, m_mode);
    const double result = run.execute(
        [&] {
            m_ui.progressShow();
            m_ui.progressCaption("Importando rotas Visilog...");
            m_ui.progressMaximum(static_cast<int>(rotas.size()));
            m_ui.progressPosition(0);
            return ReturnRun::Source{kVisilogNomeArquivo, std::nullopt};
        },
        [&](ReturnRun& r) {
            VisilogRun visilogRun(r, m_parameters);
            for (std::size_t i = 0; i < rotas.size(); ++i) {
                // Routes are written as they are read, so a wrong value in route 3 raises its
                // error after the statements for routes 1 and 2 have been executed.
                visilogRun.rota(rotas[i], i + 1);
                m_ui.progressPosition(static_cast<int>(i + 1));
                m_ui.processEvents();
            }
        });
    // Log and summary are complete only once execute has returned, so they are copied here and not
    // inside the steps.
    m_log = run.log();
    m_summary = keptManifests(run.summary());
    return result;
}

} // namespace zenta::returns
