#pragma once
// What every route return import shares: the return record and its order links, the new load
// manifests, the order checks with their inconsistencies, the staging keys of a run, the
// reordering of the new manifests' orders, and the run protocol (one transaction; result id, 0
// or -1). The PathFind and Roadnet importers build on it, and so does the Visilog one.
//
// A run in short:
//     ReturnRun run(db, ui, clock, Importer::Roadnet, codigoEmpresa);
//     const double result = run.execute(
//         [&] { return ReturnRun::Source{fileName, bytes}; },   // inside the transaction
//         [&](ReturnRun& r) {
//             const double romaneio = r.insereRomaneio(manifest);
//             if (!r.pedidoRejeitado(romaneio, pedido, codigoEmpresa, placa)) {
//                 r.insereRetornoPedido(placa, ordem, pedido);
//                 ... the importer's own update of the order ...
//             }
//         });
// `execute` clears the run's staging keys, opens (or joins) the transaction, inserts the return
// record, runs the processing, and ends by the importer's rule: PathFind and Roadnet roll back on
// any rejection and keep their inconsistencies in memory only; Visilog stores them and commits
// whatever was accepted. Errors roll back and give -1 with the import error message.

#include "host/core/clock.h"
#include "host/core/database.h"
#include "host/core/row_set.h"
#include "host/core/ui.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zenta::returns {

enum class Importer { PathFind, Roadnet, Visilog };

namespace messages {
inline constexpr const char* kPedidoNaoEhEmpresa = "O pedido não é da empresa selecionada.";
inline constexpr const char* kPedidoTemRomaneio = "O pedido já está vinculado ao romaneio ";
inline constexpr const char* kPedidoCancelado = "O pedido está cancelado ou reprovado.";
inline constexpr const char* kVeiculoNaoCadastrado = "Veículo não cadastrado.";
inline constexpr const char* kRejeitado =
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! "
    "Favor verique.";
inline constexpr const char* kImportado = "Arquivo importado com sucesso!";
inline constexpr const char* kErroImportacao =
    "Não foi possível importar o arquivo. Ocorreu o seguinte erro: ";
// The import was committed but a step after it failed (+ the return's id, then one line per
// failed step with its error).
inline constexpr const char* kImportadoComFalha =
    "O arquivo foi importado e os romaneios foram criados (retorno ";
inline constexpr const char* kArquivoNaoGuardado =
    "Não foi possível guardar o arquivo junto ao retorno: ";
inline constexpr const char* kOrdemNaoAjustada =
    "Não foi possível ajustar a ordem de carregamento dos pedidos: ";
} // namespace messages

// Results of a run, besides the id of the committed return record.
inline constexpr double kRunRejected = 0;
inline constexpr double kRunFailed = -1;

// Check mode runs the same import and always rolls it back: nothing stays, nothing is stored,
// nothing is reordered, and success is not announced.
enum class RunMode { Import, Check };

// Caption of the importer's inconsistency window.
const char* inconsistencyCaption(Importer importer);

// What the three order checks read of an order.
struct OrderCheck {
    bool own = false; // the order is one of the company's
    std::string situacao;
    Value romaneio; // the manifest the order is in, null when none
    bool fails() const { return !own || !romaneio.isNull() || situacao == "C" || situacao == "R"; }
};

struct Inconsistency {
    double id = 0;
    double romaneio = 0;
    double pedido = 0;
    std::string descricao;
    double codigoEmpresa = 0;
    DateTime data;
    std::string placa;
};

// The inconsistency window's list (qryInconsistencias): ID_INCONSISTENCIA, SEQUENCIAL_PEDIDO,
// PLACA, DESCRICAO_INCONSISTENCIA (at most 250 characters), SEQUENCIAL_ROMANEIO,
// CODIGO_EMPRESA, DATA_IMPORTACAO.
class InconsistencyLog {
public:
    static constexpr std::size_t kMessageWidth = 250;

    InconsistencyLog();
    const RowSet& rows() const { return m_rows; }
    void clear() { m_rows.clear(); }
    void append(const Inconsistency& inconsistency);
    // The inconsistencies staged under key 1, as stored, ordered by order number.
    void reloadStored(Database& db);
    // The window's three columns: "Pedido", "Placa", "Mensagem".
    static std::vector<ColumnInfo> columns();

private:
    RowSet m_rows;
};

// A load manifest as an import creates it; null values are not written.
struct NewManifest {
    double sequencialRomaneio = 0;
    std::string tipoTransporte = "PR";
    Value codigoModalidadeFrete;
    Value frete = "E";
    double kmFinal = 0;
    Value codigoVeiculo;
    Value valorPedagio;
    Value placaVeiculo;
    Value sequencialTransportadora;
};

// What a run created, in order (what check mode prints).
struct RunSummary {
    struct Link {
        double romaneio = 0;
        double pedido = 0;
        double ordemCarregamento = 0;
        std::string placa;
    };
    struct Manifest {
        NewManifest record;
        std::string placa; // the route's plate as read
    };
    double idRetorno = 0;
    std::vector<Manifest> manifests;
    std::vector<Link> links;
};

class ReturnRun {
public:
    struct Source {
        std::string nomeArquivo;      // NOME_ARQUIVO of the return record
        std::optional<Bytes> arquivo; // stored in ARQUIVO after the commit; none for Visilog
    };

    // `clock` dates the return record and its inconsistencies (the server's "now").
    ReturnRun(Database& db, Ui& ui, Clock& clock, Importer importer, double codigoEmpresa,
              RunMode mode = RunMode::Import);

    // The run protocol. `open` runs first inside the error handling (reading the input);
    // `process` after the return record is inserted. Returns the return's id, 0 when rejected,
    // -1 on error; a SilentCancel from `process` (its message already shown) rolls back and gives
    // -1 without another message.
    double execute(const std::function<Source()>& open,
                   const std::function<void(ReturnRun&)>& process);

    // The order checks; each records its inconsistency (clearing the order's old ones first) and
    // returns true when the order is rejected.
    bool pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa,
                                    const std::string& placa);
    bool pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa,
                           const std::string& placa);
    bool pedidoCancelado(double romaneio, double pedido, double codigo_empresa,
                         const std::string& placa);
    // Checks 1 to 3 in order; the first failure counts one rejection.
    bool pedidoRejeitado(double romaneio, double pedido, double codigo_empresa,
                         const std::string& placa);
    // The same checks in two halves: what they read of the order, then the inconsistency of the
    // first that fails (recorded and counted; false when none fails).
    OrderCheck lePedido(double pedido, double codigo_empresa);
    bool rejeitaPedido(const OrderCheck& pedidoLido, double romaneio, double pedido,
                       double codigo_empresa, const std::string& placa);
    // Reads what the checks need of many orders in one statement; the next lePedido of each of
    // them takes it from there, once. Only for orders the run writes after their check.
    void antecipaPedidos(const std::vector<double>& pedidos, double codigo_empresa);
    bool pedidoAntecipado(double pedido, double codigo_empresa) const;
    // The active vehicle with the plate (compared the importer's way); 0 with "Veículo não
    // cadastrado." recorded when there is none.
    int codigoVeiculo(double romaneio, double codigo_empresa, const std::string& placa);
    void limpaInconsistenciaPedido(double romaneio, double pedido);
    // Renumbers the orders of every manifest staged under key 2 (host procedure), in one unit.
    void AjustaOrdemPedidos();
    // Records an inconsistency: in the window's list, in the table for Visilog, staged under key
    // 1. Counts nothing.
    void registraInconsistencia(double romaneio, double pedido, const std::string& descricao,
                                double codigo_empresa, const std::string& placa);

    // Inserts the manifest (server date as DATA and DATA_SAIDA, the session's user as
    // USUARIO_VISTO) and, for PathFind and Roadnet, stages it under key 2 in the same
    // statement. `placa` is the route's plate as read, for the summary. With `queuedWithTag`
    // the statement is queued (Database::queue) with that tag.
    void insereRomaneio(const NewManifest& manifest, const std::string& placa = {},
                        std::optional<long> queuedWithTag = std::nullopt);
    // The return order link of an accepted order.
    void insereRetornoPedido(const std::string& placa, double ordemCarregamento, double pedido,
                             const Value& codigoRotaVisilog = {});
    // The same link, with the order staged under key 3 (the orders of the manifest being built)
    // by the same statement: what the Roadnet import does for every accepted stop.
    void insereRetornoPedidoEstagiado(const std::string& placa, double ordemCarregamento,
                                      double pedido);
    // The links of many accepted orders (of any of the run's manifests) in one statement,
    // numbered in their order, queued (Database::queue); once it went through,
    // noteLinks(links) counts them as created.
    struct NewLink {
        double romaneio = 0; // the manifest the order went into
        std::string placa;
        double ordemCarregamento = 0;
        double pedido = 0;
    };
    void queueRetornosPedido(const std::vector<NewLink>& links);
    void noteLinks(const std::vector<NewLink>& links);

    void countRejection() { ++m_rejections; }
    int rejections() const { return m_rejections; }
    // Ends a run with rejections with another message and result (PathFind's idRoute rule).
    void replaceRejection(std::string message, double result);

    Database& db() { return m_db; }
    Ui& ui() { return m_ui; }
    Clock& clock() { return m_clock; }
    double codigoEmpresa() const { return m_codigoEmpresa; }
    const std::string& usuario() const { return m_usuario; }
    InconsistencyLog& log() { return m_log; }
    const InconsistencyLog& log() const { return m_log; }
    const RunSummary& summary() const { return m_summary; }

private:
    bool storesInconsistencies() const { return m_importer == Importer::Visilog; }
    bool rejects(bool failed, double romaneio, double pedido, const std::string& descricao,
                 double codigo_empresa, const std::string& placa);
    double finish(const Source& source);
    Params linkParams(const std::string& placa, double ordemCarregamento, double pedido,
                      const Value& codigoRotaVisilog) const;
    // Counts a link of the manifest created last.
    void noteLink(const std::string& placa, double ordemCarregamento, double pedido);

    Database& m_db;
    Ui& m_ui;
    Clock& m_clock;
    Importer m_importer;
    double m_codigoEmpresa;
    RunMode m_mode;
    double m_id = 0;
    std::string m_usuario;
    int m_rejections = 0;
    std::string m_rejectionMessage;
    double m_rejectionResult = kRunRejected;
    InconsistencyLog m_log;
    RunSummary m_summary;
    // The vehicle of each plate looked up in the run; none when there is no active one.
    std::unordered_map<std::string, std::optional<int>> m_veiculos;
    double m_antecipadosEmpresa = 0;
    std::unordered_map<double, OrderCheck> m_antecipados;
};

} // namespace zenta::returns
