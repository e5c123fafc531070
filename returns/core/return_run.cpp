/*
 * Runs one import of planned routes and keeps the account of what was refused. execute resets the
 * run, opens the source, inserts the return's record and passes itself to the importer's callback,
 * which uses the order checks, the vehicle lookup and the inserts here. Refusals go to the
 * inconsistency log and, for orders, to a count that helps choose between rollback and commit;
 * finish handles what follows a commit. Rows of ZENTA.CLAUSULA_IN carry numbers from one step to a
 * later one, so the keys must be cleared before the run stages anything.
 */
#include "returns/core/return_run.h"

#include "host/core/helpers.h"
#include "host/core/text.h"

namespace zenta::returns {

namespace {

// InconsistencyLog::append fills its rows by position in this order, while reloadStored reads by
// name. A field added or moved here must be added or moved in both the append and the query.
const char* const kLogFields[] = {
    "ID_INCONSISTENCIA",   "SEQUENCIAL_PEDIDO", "PLACA",          "DESCRICAO_INCONSISTENCIA",
    "SEQUENCIAL_ROMANEIO", "CODIGO_EMPRESA",    "DATA_IMPORTACAO"};

// The vehicle lookup differs between the importers only in how plates are compared.
const char* vehicleStatement(Importer importer) {
    switch (importer) {
    // Trims, then turns hyphens into spaces: "ABC-1234" matches "ABC 1234" but not "ABC1234". The
    // other two statements remove hyphens and spaces, so there all three forms match.
    case Importer::PathFind:
        return "SELECT E.CODIGO_EQUIPAMENTO\n"
               "  FROM ZENTA_FRO.EQUIPAMENTO E\n"
               "  LEFT JOIN ZENTA_FIS.BEM B ON E.ID_BEM = B.ID_BEM\n"
               "  LEFT JOIN ZENTA_FRO.MODELO M ON E.CODIGO_MODELO = M.CODIGO_MODELO\n"
               " WHERE REPLACE(TRIM(E.NUMERO_PLACA),'-', ' ') = REPLACE(TRIM(:placa),'-', ' ')\n"
               "   AND E.ATIVO_INATIVO = 'A'";
    case Importer::Roadnet:
        return "SELECT E.CODIGO_EQUIPAMENTO\n"
               "  FROM ZENTA_FRO.EQUIPAMENTO E\n"
               "  LEFT JOIN ZENTA_FIS.BEM B ON E.ID_BEM = B.ID_BEM\n"
               "  LEFT JOIN ZENTA_FRO.MODELO M ON E.CODIGO_MODELO = M.CODIGO_MODELO\n"
               " WHERE REPLACE(REPLACE(TRIM(E.NUMERO_PLACA),'-', ''),' ','') = "
               "REPLACE(REPLACE(TRIM(:placa),'-', ''),' ','')\n"
               "   AND E.ATIVO_INATIVO = 'A'";
    case Importer::Visilog:
        break;
    }
    return "SELECT E.CODIGO_EQUIPAMENTO\n"
           "  FROM ZENTA_FRO.EQUIPAMENTO E\n"
           "  LEFT JOIN ZENTA_FIS.BEM B ON E.ID_BEM = B.ID_BEM\n"
           "  LEFT JOIN ZENTA_FRO.MODELO M ON E.CODIGO_MODELO = M.CODIGO_MODELO\n"
           " WHERE REPLACE( REPLACE(E.NUMERO_PLACA,'-', ''), ' ', '') =  "
           "REPLACE( REPLACE(:placa,'-', ''), ' ' , '')\n"
           "   AND E.ATIVO_INATIVO = 'A'";
}

// The names must stay those of the placeholders in the order queries that use it.
Params orderKey(double pedido, double codigoEmpresa) {
    return {{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", codigoEmpresa}};
}

// Hides the progress panel however the run ends.
class ProgressGuard {
public:
    explicit ProgressGuard(Ui& ui) : m_ui(ui) {}
    ~ProgressGuard() { m_ui.progressHide(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    Ui& m_ui;
};

} // namespace

const char* inconsistencyCaption(Importer importer) {
    switch (importer) {
    case Importer::PathFind:
        return "Importação Pathfind Inconsistências";
    case Importer::Roadnet:
        return "Importação Roadnet Inconsistências";
    case Importer::Visilog:
        break;
    }
    return "Importação de Rotas Visilog";
}

InconsistencyLog::InconsistencyLog() {
    for (const char* field : kLogFields)
        m_rows.addField(field);
}

// The message is cut to kMessageWidth for this list only; registraInconsistencia writes the full
// text to the table, so a list filled by reloadStored holds it uncut.
void InconsistencyLog::append(const Inconsistency& i) {
    m_rows.appendRow({i.id, i.pedido, textOrNull(i.placa),
                      textOrNull(leftCharacters(i.descricao, kMessageWidth)), i.romaneio,
                      i.codigoEmpresa, i.data});
}

// Replaces the rows in memory by those still in the table, picked by the inconsistency numbers
// that registraInconsistencia staged under kOrders; despite its name the key holds no order
// numbers here. An order refused twice in the run has two rows in memory but one after the reload,
// since rejects deletes the earlier one.
void InconsistencyLog::reloadStored(Database& db) {
    const Result stored = db.query(
        "SELECT R.ID_INCONSISTENCIA, R.SEQUENCIAL_PEDIDO, R.PLACA, R.DESCRICAO_INCONSISTENCIA,\n"
        "       R.SEQUENCIAL_ROMANEIO, R.CODIGO_EMPRESA, R.DATA_IMPORTACAO\n"
        "  FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS R\n"
        " WHERE R.ID_INCONSISTENCIA IN (SELECT C.NUMERO FROM ZENTA.CLAUSULA_IN C\n"
        "                                WHERE C.CHAVE = :CHAVE)\n"
        " ORDER BY R.SEQUENCIAL_PEDIDO",
        {{"CHAVE", staging::kOrders}});
    m_rows.clear();
    for (int r = 0; r < stored.rowCount(); ++r) {
        std::vector<Value> row;
        for (const char* field : kLogFields)
            row.push_back(stored.value(r, field));
        m_rows.appendRow(std::move(row));
    }
}

// Three of the seven fields are described for display; the others stay in the rows as data.
std::vector<ColumnInfo> InconsistencyLog::columns() {
    return {{"SEQUENCIAL_PEDIDO", "Pedido", true, "", 0},
            {"PLACA", "Placa", true, "", 0},
            {"DESCRICAO_INCONSISTENCIA", "Mensagem", true, "", 0}};
}

// Keeps references to the database, the windows and the clock, which must outlive the run. Nothing
// is read or written until execute.
ReturnRun::ReturnRun(Database& db, Ui& ui, Clock& clock, Importer importer, double codigoEmpresa,
                     RunMode mode)
    : m_db(db), m_ui(ui), m_clock(clock), m_importer(importer), m_codigoEmpresa(codigoEmpresa),
      m_mode(mode), m_rejectionMessage(messages::kRejeitado) {}

// Returns the return's number when the run succeeds, kRunFailed after a cancellation or an error,
// and m_rejectionResult or kRunRejected when orders were refused. The log and the summary stay
// filled after a rollback, so a caller can still show what happened.
double ReturnRun::execute(const std::function<Source()>& open,
                          const std::function<void(ReturnRun&)>& process) {
    // The same object may run again, so counts, messages, log and vehicle codes of an earlier run
    // must go first. A stale vehicle code would otherwise hide a change made to the vehicles
    // between runs.
    m_rejections = 0;
    m_rejectionMessage = messages::kRejeitado;
    m_rejectionResult = kRunRejected;
    m_summary = {};
    m_log.clear();
    m_veiculos.clear();
    ClearInClause(m_db, staging::kOrders);
    // Visilog runs neither stage manifests under this key nor reach AjustaOrdemPedidos, which
    // reads it, so they leave it alone.
    if (m_importer != Importer::Visilog)
        ClearInClause(m_db, staging::kVehicles);

    // Declared outside the try, so the panel is hidden only when execute returns, after the
    // messages of finish or of the handlers.
    ProgressGuard progress(m_ui);
    Source source;
    try {
        // Opened before the transaction begins, so no transaction of this run waits on a file or a
        // service. `source` is declared outside the try because finish still needs the file's
        // bytes.
        source = open();
        // Joins and ends: the host expects a return run to commit or roll back its session.
        Transaction transaction(m_db, TransactionMode::JoinAndEnd);
        m_usuario = DatabaseUser(m_db);
        m_id = NextSequenceValue(m_db, "ZENTA_VEN.SQ_RETORNO_ROTEIRIZADOR");
        m_summary.idRetorno = m_id;
        // Inserted before the callback runs because each link to an order carries this number. The
        // file's contents are left out; finish adds them after the commit.
        m_db.execute("INSERT INTO ZENTA_VEN.RETORNO_ROTEIRIZADOR\n"
                     "  (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO,\n"
                     "   SITUACAO)\n"
                     "VALUES\n"
                     "  (:ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :DATA_IMPORTACAO,\n"
                     "   :NOME_ARQUIVO, :SITUACAO)",
                     {{"ID_RETORNO_ROTEIRIZADOR", m_id},
                      {"CODIGO_EMPRESA", m_codigoEmpresa},
                      {"DATA_IMPORTACAO", m_clock.serverNow()},
                      {"NOME_ARQUIVO", textOrNull(source.nomeArquivo)},
                      {"SITUACAO", "F"}});
        process(*this);

        // With two refused orders, a PathFind or Roadnet import is undone whole, while a Visilog
        // import is committed with the routes that passed. In any mode but Import nothing is kept,
        // whatever the count.
        const bool keep =
            m_mode == RunMode::Import && (m_rejections == 0 || m_importer == Importer::Visilog);
        if (!keep) {
            transaction.rollback();
            if (m_rejections == 0)
                return m_id; // check mode: the file would have been imported
            m_ui.error(m_rejectionMessage);
            return m_rejectionResult;
        }
        transaction.commit();
    } catch (const SilentCancel&) {
        // Handled before the general case, so that a cancellation ends the run without an error
        // message.
        return kRunFailed;
    } catch (const std::exception& error) {
        m_ui.error(std::string(messages::kErroImportacao) + error.what());
        return kRunFailed;
    }
    // Called outside the try: the data is committed by now, and an error from here must not be
    // reported as a failed import.
    return finish(source);
}

// For Visilog, refusals give kRunRejected although the accepted routes stay committed, so that
// result does not mean that nothing was written. The other importers get here only without
// refusals and always return the number, with a warning when a follow-up failed.
double ReturnRun::finish(const Source& source) {
    if (m_importer == Importer::Visilog) {
        if (m_rejections > 0) {
            m_ui.error(messages::kRejeitado);
            // Has to follow the commit message path of execute: the rows it reads are the ones
            // this run stored and kept.
            m_log.reloadStored(m_db);
            return kRunRejected;
        }
        m_ui.information(messages::kImportado);
        return m_id;
    }
    // Committed: the manifests exist and a second import of the file would be refused, so the
    // import is done whatever follows; a follow-up that fails is told as such, and each is tried.
    std::vector<std::string> failed;
    try {
        if (source.arquivo)
            m_db.execute("UPDATE ZENTA_VEN.RETORNO_ROTEIRIZADOR\n"
                         "SET ARQUIVO = :ARQUIVO\n"
                         "WHERE ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR",
                         {{"ARQUIVO", *source.arquivo}, {"ID_RETORNO_ROTEIRIZADOR", m_id}});
    } catch (const std::exception& error) {
        failed.push_back(messages::kArquivoNaoGuardado + std::string(error.what()));
    }
    // Has its own try, so that a failure to store the file does not leave the orders of the new
    // manifests without their renumbering.
    try {
        AjustaOrdemPedidos();
    } catch (const std::exception& error) {
        failed.push_back(messages::kOrdemNaoAjustada + std::string(error.what()));
    }
    if (failed.empty()) {
        m_ui.information(messages::kImportado);
        return m_id;
    }
    // One warning lists all failures, a line for each, instead of a window for each.
    std::string text = messages::kImportadoComFalha + formatNumber(m_id) + ").";
    for (const auto& step : failed)
        text += "\n" + step;
    m_ui.warning(text);
    return m_id;
}

// Takes effect only where execute rolls back; finish uses the standard message and result for
// Visilog. The last call wins, and the next execute restores the defaults.
void ReturnRun::replaceRejection(std::string message, double result) {
    m_rejectionMessage = std::move(message);
    m_rejectionResult = result;
}

// Passes `failed` through, so that checks can be chained with ||. The order's old rows are deleted
// before the new one is written; in the opposite order the delete would take the new row with it.
// When the check passes nothing is touched, older rows included.
bool ReturnRun::rejects(bool failed, double romaneio, double pedido, const std::string& descricao,
                        double codigo_empresa, const std::string& placa) {
    if (failed) {
        limpaInconsistenciaPedido(romaneio, pedido);
        registraInconsistencia(romaneio, pedido, descricao, codigo_empresa, placa);
    }
    return failed;
}

// One check with its own query. Like the two that follow, it records the inconsistency but leaves
// the rejection count alone; rejeitaPedido is what counts.
bool ReturnRun::pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa,
                                           const std::string& placa) {
    const Result found = m_db.query("SELECT 1\n"
                                    "  FROM ZENTA_VEN.PEDIDO P\n"
                                    " WHERE P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                                    "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA",
                                    orderKey(pedido, codigo_empresa));
    return rejects(found.empty(), romaneio, pedido, messages::kPedidoNaoEhEmpresa, codigo_empresa,
                   placa);
}

bool ReturnRun::pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa,
                                  const std::string& placa) {
    const Result found = m_db.query("SELECT R.SEQUENCIAL_ROMANEIO\n"
                                    "  FROM ZENTA_VEN.ROMANEIO R, ZENTA_VEN.PEDIDO P\n"
                                    " WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
                                    "   AND P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                                    "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA",
                                    orderKey(pedido, codigo_empresa));
    // Read from the row before `rejects` is called, because its message argument is built even
    // when the check passes and there is no row to read.
    const std::string existing =
        found.empty() ? std::string() : formatNumber(found.value(0, 0).toDouble());
    return rejects(!found.empty(), romaneio, pedido,
                   std::string(messages::kPedidoTemRomaneio) + existing + ".", codigo_empresa,
                   placa);
}

// Situations "C" and "R" both refuse the order, with the same message. An order that does not
// exist passes this check, so it cannot stand in for the company check.
bool ReturnRun::pedidoCancelado(double romaneio, double pedido, double codigo_empresa,
                                const std::string& placa) {
    const Result found = m_db.query("SELECT 1\n"
                                    "  FROM ZENTA_VEN.PEDIDO P\n"
                                    " WHERE P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                                    "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA\n"
                                    "   AND P.SITUACAO IN ('C','R')",
                                    orderKey(pedido, codigo_empresa));
    return rejects(!found.empty(), romaneio, pedido, messages::kPedidoCancelado, codigo_empresa,
                   placa);
}

// Makes the three checks on a single read of the order and counts at most one rejection for it.
bool ReturnRun::pedidoRejeitado(double romaneio, double pedido, double codigo_empresa,
                                const std::string& placa) {
    return rejeitaPedido(lePedido(pedido, codigo_empresa), romaneio, pedido, codigo_empresa, placa);
}

namespace {

// The three checks in one read of the order (its key is unique).
const char* const kOrderCheck = "SELECT P.SITUACAO, R.SEQUENCIAL_ROMANEIO\n"
                                "  FROM ZENTA_VEN.PEDIDO P\n"
                                "  LEFT JOIN ZENTA_VEN.ROMANEIO R\n"
                                "    ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
                                " WHERE P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                                "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA";

// Reads by column name, so it serves both the single query and the one of antecipaPedidos; either
// must keep these two names.
OrderCheck orderCheckOf(const Result& found, int row) {
    return {true, found.text(row, "SITUACAO"), found.value(row, "SEQUENCIAL_ROMANEIO")};
}

} // namespace

// A read made ahead is taken out of the map as it is used. An order that comes up again is
// therefore queried anew and judged by its current row, not by a copy from before the run worked
// on it.
OrderCheck ReturnRun::lePedido(double pedido, double codigo_empresa) {
    if (codigo_empresa == m_antecipadosEmpresa) {
        if (auto read = m_antecipados.extract(pedido); !read.empty())
            return std::move(read.mapped());
    }
    const Result found = m_db.query(kOrderCheck, orderKey(pedido, codigo_empresa));
    return found.empty() ? OrderCheck{} : orderCheckOf(found, 0);
}

// Reads many orders in one query, for lePedido to use. For company 5 and orders 101 and 102, with
// only 101 in the table, 101 gets its row and 102 keeps the empty OrderCheck, so 102 is refused
// later without another query. Each call drops what the last one read, even when the list is
// empty.
void ReturnRun::antecipaPedidos(const std::vector<double>& pedidos, double codigo_empresa) {
    m_antecipados.clear();
    // The map is keyed by order number alone, so the company is kept beside it and compared before
    // an entry is used.
    m_antecipadosEmpresa = codigo_empresa;
    if (pedidos.empty())
        return;
    std::vector<Value> keys;
    for (const double pedido : pedidos) {
        keys.emplace_back(pedido);
        m_antecipados[pedido] = OrderCheck{};
    }
    const Result found =
        m_db.query("SELECT P.SEQUENCIAL_PEDIDO, P.SITUACAO, R.SEQUENCIAL_ROMANEIO\n"
                   "  FROM ZENTA_VEN.PEDIDO P\n"
                   "  LEFT JOIN ZENTA_VEN.ROMANEIO R\n"
                   "    ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
                   " WHERE P.SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS numeric[]))\n"
                   "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA",
                   {{"PEDIDOS", arrayOf(keys)}, {"CODIGO_EMPRESA", codigo_empresa}});
    for (int r = 0; r < found.rowCount(); ++r)
        m_antecipados[found.value(r, "SEQUENCIAL_PEDIDO").toDouble()] = orderCheckOf(found, r);
}

// True as well for an order that was looked for and not found, but no longer true once lePedido
// has taken the entry.
bool ReturnRun::pedidoAntecipado(double pedido, double codigo_empresa) const {
    return codigo_empresa == m_antecipadosEmpresa && m_antecipados.count(pedido) > 0;
}

// The || chain stops at the first check that fails: a cancelled order that already has a manifest
// gets the manifest message only. This keeps one inconsistency and one count per order.
bool ReturnRun::rejeitaPedido(const OrderCheck& lido, double romaneio, double pedido,
                              double codigo_empresa, const std::string& placa) {
    // Each check records its own inconsistency in turn.
    const bool linked = !lido.romaneio.isNull();
    const std::string manifest = linked ? formatNumber(lido.romaneio.toDouble()) : std::string();
    const bool rejected = rejects(!lido.own, romaneio, pedido, messages::kPedidoNaoEhEmpresa,
                                  codigo_empresa, placa) ||
                          rejects(linked, romaneio, pedido,
                                  std::string(messages::kPedidoTemRomaneio) + manifest + ".",
                                  codigo_empresa, placa) ||
                          rejects(lido.situacao == "C" || lido.situacao == "R", romaneio, pedido,
                                  messages::kPedidoCancelado, codigo_empresa, placa);
    if (rejected)
        countRejection();
    return rejected;
}

// Returns 0 for an unknown plate after recording it, without counting a rejection; the caller has
// to act on the 0. Unknown plates are remembered as well, so a second route with that plate costs
// no query but still gets its own inconsistency. Plates are remembered as written: "ABC-1234" and
// "ABC1234" are looked up separately.
int ReturnRun::codigoVeiculo(double romaneio, double codigo_empresa, const std::string& placa) {
    // A run's routes come in a few vehicles, and the run changes none: each plate is looked up
    // once.
    auto known = m_veiculos.find(placa);
    if (known == m_veiculos.end()) {
        const Result found =
            m_db.query(vehicleStatement(m_importer), {{"placa", textOrNull(placa)}});
        std::optional<int> code;
        if (!found.empty())
            code = static_cast<int>(found.value(0, 0).toInt());
        known = m_veiculos.emplace(placa, code).first;
    }
    if (!known->second) {
        // Recorded directly, not through rejects: its delete goes by order number, and with 0 it
        // would remove the vehicle inconsistencies already stored for other routes.
        registraInconsistencia(romaneio, 0, messages::kVeiculoNaoCadastrado, codigo_empresa, placa);
        return 0;
    }
    return *known->second;
}

// Goes by the order alone, whatever the run, the company or the manifest, so rows left by earlier
// imports of the order go too.
void ReturnRun::limpaInconsistenciaPedido(double /*romaneio*/, double pedido) {
    m_db.execute("DELETE FROM ZENTA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS\n"
                 "WHERE SEQUENCIAL_PEDIDO =:SEQUENCIAL_PEDIDO",
                 {{"SEQUENCIAL_PEDIDO", pedido}});
}

// The numbers under kVehicles are those of the manifests, staged by insereRomaneio; the key's name
// says otherwise. The procedure is called once for each.
void ReturnRun::AjustaOrdemPedidos() {
    // Joins and ends: the renumbering after a committed run is a unit of its own.
    Transaction block(m_db, TransactionMode::JoinAndEnd);
    const Result manifests = m_db.query("SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = :CHAVE",
                                        {{"CHAVE", staging::kVehicles}});
    // One after the other without waiting for each: the commit collects them.
    for (int r = 0; r < manifests.rowCount(); ++r)
        m_db.queue("CALL pkg_romaneio.ajusta_sequencia_pedidos(:numero)",
                   {{"numero", manifests.value(r, 0)}});
    block.commit();
}

// Adds one row to the log and, when the run stores inconsistencies, the same row to the table. It
// deletes nothing; that is left to rejects.
void ReturnRun::registraInconsistencia(double romaneio, double pedido, const std::string& descricao,
                                       double codigo_empresa, const std::string& placa) {
    Inconsistency row;
    row.id = NextSequenceValue(m_db, "ZENTA_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON");
    row.romaneio = romaneio;
    row.pedido = pedido;
    row.descricao = descricao;
    row.codigoEmpresa = codigo_empresa;
    row.data = m_clock.serverNow();
    row.placa = placa;
    if (storesInconsistencies()) {
        // Cut to the day before both uses, so that the table and the log show the same value. Rows
        // that are not stored keep the time.
        row.data = row.data.date();
        m_db.execute("INSERT INTO ZENTA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (\n"
                     "  ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO,\n"
                     "  DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, PLACA)\n"
                     "VALUES (\n"
                     "  :ID_INCONSISTENCIA, :SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO,\n"
                     "  :DESCRICAO_INCONSISTENCIA, :CODIGO_EMPRESA, :DATA_IMPORTACAO, :PLACA)",
                     {{"ID_INCONSISTENCIA", row.id},
                      {"SEQUENCIAL_ROMANEIO", row.romaneio},
                      {"SEQUENCIAL_PEDIDO", row.pedido},
                      {"DESCRICAO_INCONSISTENCIA", textOrNull(row.descricao)},
                      {"CODIGO_EMPRESA", row.codigoEmpresa},
                      {"DATA_IMPORTACAO", row.data},
                      {"PLACA", textOrNull(row.placa)}});
    }
    m_log.append(row);
    // The key holds the number of the inconsistency, not that of the order; reloadStored finds the
    // run's rows by it.
    AddInClauseValue(m_db, staging::kOrders, row.id);
}

namespace {

// Columns and values are matched by position, with the constants written in place and only what
// varies bound. LOCALTIMESTAMP is the start of the transaction in PostgreSQL, so the manifests of
// a run share the same DATA and DATA_SAIDA, in whole seconds.
const char* const kManifestInsert =
    "INSERT INTO ZENTA_VEN.ROMANEIO\n"
    "  (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, TIPO_TRANSPORTE, EXPEDIDO, "
    "LIBERADO,\n"
    "   VALOR_FRETE, LOCAL_EXPEDICAO, POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE,\n"
    "   FRETE, DATA, DATA_SAIDA, KM_FINAL, KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO,\n"
    "   IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE,\n"
    "   PAGAR_DESCARGA, PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM,\n"
    "   USUARIO_VISTO, CODIGO_VEICULO, VALOR_PEDAGIO, PLACA_VEICULO,\n"
    "   SEQUENCIAL_TRANSPORTADORA)\n"
    "VALUES\n"
    "  (:SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, 0, :TIPO_TRANSPORTE, 0, 1,\n"
    "   0, 'L', 0, :CODIGO_MODALIDADE_FRETE,\n"
    "   :FRETE, LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), :KM_FINAL, 0, 0, 0, 0,\n"
    "   0, 0, 0, 0,\n"
    "   0, 0, 0, 0,\n"
    "   :USUARIO_VISTO, :CODIGO_VEICULO, :VALOR_PEDAGIO, :PLACA_VEICULO,\n"
    "   :SEQUENCIAL_TRANSPORTADORA)";

// The manifest, then its number staged as AddInClauseValue stages it, as one statement.
const std::string kManifestInsertStaging = std::string("WITH ROMANEIO AS (\n") + kManifestInsert +
                                           "\nRETURNING SEQUENCIAL_ROMANEIO)\n"
                                           "INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , NUMERO )\n"
                                           "SELECT :CHAVE , SEQUENCIAL_ROMANEIO FROM ROMANEIO";

} // namespace

// Inserts a manifest and, except for Visilog, stages its number for AjustaOrdemPedidos in the same
// round trip. With a tag the statement is only queued, so an error in it may show up after this
// method has returned.
void ReturnRun::insereRomaneio(const NewManifest& m, const std::string& placa,
                               std::optional<long> queuedWithTag) {
    const bool staged = m_importer != Importer::Visilog;
    const Params params = {{"SEQUENCIAL_ROMANEIO", m.sequencialRomaneio},
                           {"CODIGO_EMPRESA", m_codigoEmpresa},
                           {"TIPO_TRANSPORTE", m.tipoTransporte},
                           {"CODIGO_MODALIDADE_FRETE", m.codigoModalidadeFrete},
                           {"FRETE", m.frete},
                           {"KM_FINAL", m.kmFinal},
                           {"USUARIO_VISTO", textOrNull(m_usuario)},
                           {"CODIGO_VEICULO", m.codigoVeiculo},
                           {"VALOR_PEDAGIO", m.valorPedagio},
                           {"PLACA_VEICULO", m.placaVeiculo},
                           {"SEQUENCIAL_TRANSPORTADORA", m.sequencialTransportadora},
                           {"CHAVE", staging::kVehicles}};
    const std::string_view statement =
        staged ? std::string_view(kManifestInsertStaging) : std::string_view(kManifestInsert);
    if (queuedWithTag)
        m_db.queue(statement, params, *queuedWithTag);
    else
        m_db.execute(statement, params);
    // Must come before the links of this manifest are noted, since noteLink takes the last entry
    // as their manifest.
    m_summary.manifests.push_back({m, placa});
}

namespace {

const char* const kLinkInsert =
    "INSERT INTO ZENTA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
    "  (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA,\n"
    "   PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO, CODIGO_ROTA_VISILOG)\n"
    "VALUES\n"
    "  (nextval(lower(:SEQUENCIA)::regclass), :ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA,\n"
    "   :PLACA, :ORDEM_CARREGAMENTO, :SEQUENCIAL_PEDIDO, :CODIGO_ROTA_VISILOG)";

// The link, then the order staged as AddInClauseValue stages it, as one statement.
const std::string kLinkInsertStaging = std::string("WITH LINK AS (\n") + kLinkInsert +
                                       "\nRETURNING SEQUENCIAL_PEDIDO)\n"
                                       "INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , NUMERO )\n"
                                       "SELECT :CHAVE , SEQUENCIAL_PEDIDO FROM LINK";

} // namespace

// Links an order to the return. Call it after insereRomaneio for the same route: the summary gets
// its manifest from there, not from an argument.
void ReturnRun::insereRetornoPedido(const std::string& placa, double ordemCarregamento,
                                    double pedido, const Value& codigoRotaVisilog) {
    // The insert draws the row's number itself: one round trip, the same number.
    ExecuteDrawingSequence(m_db, "ZENTA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO", kLinkInsert,
                           linkParams(placa, ordemCarregamento, pedido, codigoRotaVisilog));
    noteLink(placa, ordemCarregamento, pedido);
}

void ReturnRun::insereRetornoPedidoEstagiado(const std::string& placa, double ordemCarregamento,
                                             double pedido) {
    Params params = linkParams(placa, ordemCarregamento, pedido, Value());
    // Here the key holds order numbers, whatever its name says.
    params.emplace_back("CHAVE", staging::kProductFamilies);
    ExecuteDrawingSequence(m_db, "ZENTA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO", kLinkInsertStaging,
                           std::move(params));
    noteLink(placa, ordemCarregamento, pedido);
}

// Queues all links as one statement, without noting them in the summary; noteLinks does that
// separately. The three arrays are filled in step, because unnest pairs them by position.
// ORDINALITY keeps the place in the list, so orders 7, 3 and 9 draw their numbers in that
// sequence.
void ReturnRun::queueRetornosPedido(const std::vector<NewLink>& links) {
    if (links.empty())
        return;
    std::vector<Value> placas;
    std::vector<Value> ordens;
    std::vector<Value> pedidos;
    for (const NewLink& link : links) {
        placas.push_back(textOrNull(link.placa));
        ordens.emplace_back(link.ordemCarregamento);
        pedidos.emplace_back(link.pedido);
    }
    m_db.queue(
        "WITH PARADA AS (\n"
        "SELECT * FROM unnest(CAST(:PLACAS AS text[]), CAST(:ORDENS AS numeric[]),\n"
        "                     CAST(:PEDIDOS AS numeric[]))\n"
        "       WITH ORDINALITY AS S(PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO, ORDEM))\n"
        "INSERT INTO ZENTA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
        "  (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA,\n"
        "   PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)\n"
        "SELECT nextval('zenta_ven.sq_retorno_roteirizador_pedido'), :ID_RETORNO_ROTEIRIZADOR,\n"
        "       :CODIGO_EMPRESA,\n"
        "       S.PLACA, S.ORDEM_CARREGAMENTO, S.SEQUENCIAL_PEDIDO\n"
        "  FROM PARADA S\n"
        " ORDER BY S.ORDEM",
        {{"PLACAS", arrayOf(placas)},
         {"ORDENS", arrayOf(ordens)},
         {"PEDIDOS", arrayOf(pedidos)},
         {"ID_RETORNO_ROTEIRIZADOR", m_id},
         {"CODIGO_EMPRESA", m_codigoEmpresa}});
}

// Uses the manifest each link carries, as a list may cover several routes, where noteLink would
// put them all under the last one.
void ReturnRun::noteLinks(const std::vector<NewLink>& links) {
    for (const NewLink& link : links)
        m_summary.links.push_back({link.romaneio, link.pedido, link.ordemCarregamento, link.placa});
}

// SEQUENCIA stays null here, as the callers give the sequence's name to ExecuteDrawingSequence.
Params ReturnRun::linkParams(const std::string& placa, double ordemCarregamento, double pedido,
                             const Value& codigoRotaVisilog) const {
    return {{"SEQUENCIA", Value()},
            {"ID_RETORNO_ROTEIRIZADOR", m_id},
            {"CODIGO_EMPRESA", m_codigoEmpresa},
            {"PLACA", textOrNull(placa)},
            {"ORDEM_CARREGAMENTO", ordemCarregamento},
            {"SEQUENCIAL_PEDIDO", pedido},
            {"CODIGO_ROTA_VISILOG", codigoRotaVisilog}};
}

void ReturnRun::noteLink(const std::string& placa, double ordemCarregamento, double pedido) {
    // Without a manifest in the summary the link is noted under 0.
    const double romaneio =
        m_summary.manifests.empty() ? 0 : m_summary.manifests.back().record.sequencialRomaneio;
    m_summary.links.push_back({romaneio, pedido, ordemCarregamento, placa});
}

} // namespace zenta::returns
