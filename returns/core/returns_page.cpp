/*
 * Backs the page that lists imported routing returns: it loads the manifests and orders of one
 * return, switches cross docking on or off per manifest, writes a return's stored file to disk and
 * undoes a whole return. RoteirizadosDetalhes keeps two row sets: manifests are read once by abre,
 * while orders are read again after ticks because a tick renumbers them in the database. Each tick
 * is its own unit of work, so a bulk change can end partly done. The undo works through a list
 * port, which ConsoleReturnList implements over the console's list, and judges success by whether
 * the return is still listed afterwards.
 */
#include "returns/core/returns_page.h"

#include <fstream>

namespace zenta::returns {

namespace {

// The field behind the tick: marca writes it, invertSelection reads it and colunasRomaneios shows
// it, so it has to match the cross_docking alias in the query of abre.
constexpr const char* kTick = "CROSS_DOCKING";

ColumnInfo column(const char* field, const char* caption, bool visible = true,
                  const char* format = "") {
    return {field, caption, visible, format, 0};
}

// Runs the block of one cross-docking change: joins an open unit of work and commits it.
template <class Work> void crossDockingBlock(Database& db, Work&& work) {
    // Joins and ends: a cross-docking tick on the returns page is committed when it is set.
    Transaction block(db, TransactionMode::JoinAndEnd);
    // An exception from work skips the commit below and reaches the caller, so the statements of
    // one change are committed together or not at all by this block.
    work();
    block.commit();
}

} // namespace

// Flags the manifest and makes its loading order equal to its delivery order, in one block. Orders
// delivered 1, 2, 3 are then also loaded 1, 2, 3.
void MarkCrossDocking(Database& db, double sequencialRomaneio) {
    const Params manifest = {{"sequencial_romaneio", sequencialRomaneio}};
    crossDockingBlock(db, [&] {
        db.execute("update zenta_Ven.romaneio rom set cross_docking = 1 "
                   "where rom.sequencial_romaneio = :sequencial_romaneio",
                   manifest);
        db.execute("update zenta_Ven.pedido ped set ordem_carregamento = ped.ordem_entrega "
                   "where ped.sequencial_romaneio = :sequencial_romaneio",
                   manifest);
    });
}

// Clears the flag and reverses the loading order the manifest has at that moment. The new numbers
// come from ordem_carregamento, not from ordem_entrega: orders A, B, C loaded as 1, 2, 3 are read
// as C, B, A and become C=1, B=2, A=3. Gaps disappear, since numbering is by position in the
// result.
void UnmarkCrossDocking(Database& db, double sequencialRomaneio) {
    const Params manifest = {{"sequencial_romaneio", sequencialRomaneio}};
    crossDockingBlock(db, [&] {
        const Result orders = db.query("select ped.sequencial_pedido\n"
                                       "  from zenta_Ven.pedido ped\n"
                                       " where ped.sequencial_romaneio = :sequencial_romaneio\n"
                                       " order by ped.ordem_carregamento desc",
                                       manifest);
        // The offset keeps the new numbers apart from the old ones while both exist.
        for (int r = 0; r < orders.rowCount(); ++r) {
            // Row indexes start at 0 and loading numbers at 1. The position of the entries
            // matters, because the second update picks the order's key out of this list by index.
            const Params order = {{"numero", r + 1}, {"sequencial_pedido", orders.value(r, 0)}};
            db.execute("update zenta_Ven.pedido ped set ordem_carregamento = :numero + 10000 "
                       "where ped.sequencial_pedido = :sequencial_pedido",
                       order);
            // This statement has no :numero, so it gets a list holding just the second entry, the
            // order's key.
            db.execute("update zenta_Ven.pedido ped "
                       "set ordem_carregamento = ped.ordem_carregamento - 10000 "
                       "where ped.sequencial_pedido = :sequencial_pedido",
                       {order[1]});
        }
        db.execute("update zenta_Ven.romaneio rom set cross_docking = 0 "
                   "where rom.sequencial_romaneio = :sequencial_romaneio",
                   manifest);
    });
}

// Loads both lists for one return. The id has to be stored before reabrePedidos runs, since that
// query takes it from m_idRetorno.
void RoteirizadosDetalhes::abre(double idRetorno, const ReturnParameters& parameters) {
    m_idRetorno = idRetorno;
    m_idRavex = parameters.layout() == RoutingLayout::Ravex;
    m_crossDocking = parameters.crossDocking();
    reabrePedidos();
    // The grouping gives one row per manifest however many of its orders belong to the return.
    // Vehicle, model and owner are left joins, so a manifest without a vehicle still appears,
    // while orders with no manifest drop out. The carregamento_iniciado count covers lots of every
    // order in the manifest, including orders outside this return, and keeps the value it had when
    // this query ran.
    m_romaneios = RowSet::fromResult(m_db.query(
        "SELECT p.sequencial_romaneio,\n"
        "       ro.data_saida,\n"
        "       ro.hora_saida,\n"
        "       e.numero_placa,\n"
        "       m.descricao modelo,\n"
        "       pr.descricao proprietario,\n"
        "       ro.id_integracao_ravex,\n"
        "       COALESCE(ro.cross_docking, 0) cross_docking,\n"
        "       (SELECT count(*)\n"
        "          FROM zenta_ven.pedido pc, zenta_ven.item_pedido i,\n"
        "               zenta_ven.item_pedido_lote l\n"
        "         WHERE pc.sequencial_romaneio = p.sequencial_romaneio\n"
        "           AND i.sequencial_pedido = pc.sequencial_pedido\n"
        "           AND l.sequencial_item_pedido = i.sequencial_item_pedido)\n"
        "           carregamento_iniciado\n"
        "  FROM zenta_ven.retorno_roteirizador_pedido r\n"
        "  JOIN zenta_ven.pedido p ON p.sequencial_pedido = r.sequencial_pedido\n"
        "  JOIN zenta_ven.romaneio ro ON ro.sequencial_romaneio = p.sequencial_romaneio\n"
        "  LEFT JOIN zenta_fro.equipamento e ON e.codigo_equipamento = ro.codigo_veiculo\n"
        "  LEFT JOIN zenta_fro.modelo m ON m.codigo_modelo = e.codigo_modelo\n"
        "  LEFT JOIN zenta_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario\n"
        " WHERE r.id_retorno_roteirizador = :id_retorno_roteirizador\n"
        " GROUP BY p.sequencial_romaneio, ro.data_saida, ro.hora_saida, e.numero_placa,\n"
        "          m.descricao, pr.descricao, ro.id_integracao_ravex, ro.cross_docking\n"
        " ORDER BY p.sequencial_romaneio",
        {{"id_retorno_roteirizador", m_idRetorno}}));
}

// Replaces the whole order list, so row indexes obtained earlier from pedidosDoRomaneio no longer
// apply. The manifest list is left alone, which lets a bulk change go on using its row numbers.
void RoteirizadosDetalhes::reabrePedidos() {
    m_pedidos = RowSet::fromResult(
        m_db.query("SELECT p.sequencial_pedido, p.data_emissao, c.razao_social, p.valor,\n"
                   "       p.ordem_carregamento, p.sequencial_romaneio, p.id_integracao_ravex\n"
                   "  FROM zenta_ven.retorno_roteirizador_pedido r,\n"
                   "       zenta_ven.pedido p,\n"
                   "       zenta_fin.cliente c\n"
                   " WHERE r.id_retorno_roteirizador = :id_retorno_roteirizador\n"
                   "   AND r.sequencial_pedido = p.sequencial_pedido\n"
                   "   AND p.codigo_cliente = c.codigo_cliente\n"
                   " ORDER BY p.sequencial_romaneio, p.ordem_carregamento, p.SEQUENCIAL_PEDIDO",
                   {{"id_retorno_roteirizador", m_idRetorno}}));
}

std::vector<int> RoteirizadosDetalhes::pedidosDoRomaneio(const Value& sequencialRomaneio) const {
    std::vector<int> rows;
    // The two fallbacks differ on purpose: a missing number on both sides gives -1 against -2, so
    // an order without a manifest doesn't match a null argument.
    for (int r = 0; r < m_pedidos.rowCount(); ++r)
        if (m_pedidos.value(r, "SEQUENCIAL_ROMANEIO").toDouble(-1) ==
            sequencialRomaneio.toDouble(-2))
            rows.push_back(r);
    return rows;
}

// One lot recorded on any item of the manifest is enough to count as started, and both the single
// tick and the bulk changes then leave its loading order untouched.
bool RoteirizadosDetalhes::carregamentoIniciado(int row) const {
    return m_romaneios.value(row, "CARREGAMENTO_INICIADO").toInt(0) > 0;
}

// Updates the row shown and the database, but not the order list. Callers run reabrePedidos
// afterwards, once per user action rather than once per manifest.
void RoteirizadosDetalhes::marca(int row, bool marcado) {
    m_romaneios.setValue(row, kTick, marcado ? 1 : 0);
    const double romaneio = m_romaneios.value(row, "SEQUENCIAL_ROMANEIO").toDouble();
    if (marcado)
        MarkCrossDocking(m_db, romaneio);
    else
        UnmarkCrossDocking(m_db, romaneio);
}

// Shared by the three bulk commands. Manifests whose loading has started are passed over without a
// warning, unlike in crossDockingAlterado, and the orders are read again just once at the end, if
// anything changed.
void RoteirizadosDetalhes::marcaRomaneios(const std::vector<int>& displayed,
                                          const std::function<bool(int row)>& marcado) {
    bool changed = false;
    try {
        for (const int row : displayed) {
            if (carregamentoIniciado(row))
                continue;
            // The predicate is evaluated before marca writes the tick, so invertSelection decides
            // from the old value: a row at 0 becomes 1 and a row at 1 becomes 0.
            marca(row, marcado(row));
            changed = true;
        }
    } catch (...) {
        // Each manifest's block committed on its own: the list shows those done before the
        // failure, and the failure itself is what the user hears about.
        if (changed) {
            // A second failure while refreshing is swallowed here so that the rethrow below still
            // carries the error that stopped the loop.
            try {
                reabrePedidos();
            } catch (...) {
            }
        }
        throw;
    }
    if (changed)
        reabrePedidos();
}

// Handles a tick on one row. A started manifest is refused before any database write, with its
// tick reset and a warning shown.
void RoteirizadosDetalhes::crossDockingAlterado(int row, bool marcado) {
    if (carregamentoIniciado(row)) {
        m_romaneios.setValue(row, kTick, 0);
        m_ui.warning(messages::kCarregamentoIniciado);
        return;
    }
    marca(row, marcado);
    reabrePedidos();
}

void RoteirizadosDetalhes::selectAll(const std::vector<int>& displayed) {
    marcaRomaneios(displayed, [](int) { return true; });
}

void RoteirizadosDetalhes::clearAll(const std::vector<int>& displayed) {
    marcaRomaneios(displayed, [](int) { return false; });
}

void RoteirizadosDetalhes::invertSelection(const std::vector<int>& displayed) {
    marcaRomaneios(displayed,
                   [this](int row) { return m_romaneios.value(row, kTick).toInt(0) == 0; });
}

std::vector<ColumnInfo> RoteirizadosDetalhes::colunasRomaneios(bool idRavex, bool crossDocking) {
    return {column("SEQUENCIAL_ROMANEIO", "Romaneio"),
            column(kTick, "Cross Docking", crossDocking),
            column("ID_INTEGRACAO_RAVEX", "ID Ravex", idRavex),
            column("DATA_SAIDA", "Data Saída", true, "dd/mm/yyyy"),
            column("HORA_SAIDA", "Hora Saída"),
            column("NUMERO_PLACA", "Placa"),
            column("MODELO", "Modelo"),
            column("PROPRIETARIO", "Proprietário")};
}

std::vector<ColumnInfo> RoteirizadosDetalhes::colunasPedidos(bool idRavex) {
    return {column("SEQUENCIAL_PEDIDO", "Pedido"),
            column("ID_INTEGRACAO_RAVEX", "ID Ravex", idRavex),
            column("DATA_EMISSAO", "Emissão", true, "dd/mm/yyyy"),
            column("RAZAO_SOCIAL", "Cliente"),
            column("VALOR", "Valor", true, ",0.00"),
            column("ORDEM_CARREGAMENTO", "Ordem")};
}

// Reduces a stored name to its last component: "C:\rotas\saida.txt" gives "saida.txt". A name
// ending in a separator leaves nothing, and that case, like "." and "..", falls back to
// "retorno.txt" because none of them can name a file.
std::string storedFileName(const std::string& nomeArquivo) {
    // Stored names come from Windows workstations too: either separator ends a folder.
    const auto slash = nomeArquivo.find_last_of("/\\");
    std::string name = slash == std::string::npos ? nomeArquivo : nomeArquivo.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        name = "retorno.txt";
    return name;
}

// Writes the stored content into folder, replacing a file of the same name, and returns its path.
// A null content writes nothing and gives no path; a null launcher writes the file without opening
// it.
std::optional<std::filesystem::path> openReturnFile(const Value& arquivo,
                                                    const std::string& nomeArquivo,
                                                    DesktopLauncher* launcher,
                                                    const std::filesystem::path& folder) {
    if (arquivo.isNull())
        return std::nullopt;
    const std::filesystem::path file = folder / storedFileName(nomeArquivo);
    {
        // Binary mode keeps the bytes as stored, with no line-ending translation on Windows.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (const Bytes* bytes = arquivo.bytes())
            out.write(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<std::streamsize>(bytes->size()));
        else
            out << arquivo.toString();
        // Closing before the test flushes the buffer, so a write that fails only at that point,
        // such as on a full disk, still raises the error instead of handing a truncated file to
        // the launcher.
        out.close();
        if (!out)
            throw UserError("Não foi possível gravar o arquivo " + file.string() + ".");
    }
    if (launcher)
        launcher->openWithDefaultApplication(file);
    return file;
}

const RowSet& ConsoleReturnList::rows() const {
    return m_console.list(OrderPage::Roteirizados).rows();
}

bool ConsoleReturnList::empty() const {
    // The open check comes first, so the rows of a list that isn't open are never consulted.
    return !m_console.list(OrderPage::Roteirizados).isOpen() || rows().empty();
}

// Gives a null value when there is no current row, including when m_current lies beyond the rows
// now in the list.
Value ConsoleReturnList::currentId() const {
    if (empty() || m_current < 0 || m_current >= rows().rowCount())
        return {};
    return rows().value(m_current, "ID_RETORNO_ROTEIRIZADOR");
}

// The position goes back to the first row, so anyone who needs the former return must take its id
// before calling this and use locate afterwards.
void ConsoleReturnList::reopen() {
    m_console.openList(OrderPage::Roteirizados);
    m_current = 0;
}

// Moves the current row to the return and then notifies onLocate, if set. When the id isn't found
// the position stays as it was. The fallbacks -1 and -2 keep a null id from matching a row without
// one.
bool ConsoleReturnList::locate(const Value& idRetorno) {
    for (int r = 0; r < rows().rowCount(); ++r) {
        if (rows().value(r, "ID_RETORNO_ROTEIRIZADOR").toDouble(-1) == idRetorno.toDouble(-2)) {
            m_current = r;
            if (onLocate)
                onLocate(r);
            return true;
        }
    }
    return false;
}

// Asks, calls the undo procedure and reports what the reopened list shows. An empty list or a
// declined question ends as NotAsked, and the Ravex layout is refused after the question but
// before any database call.
UndoOutcome undoReturn(Database& db, Ui& ui, const ReturnParameters& parameters,
                       const std::string& caption, ReturnListPort& list) {
    if (list.empty())
        return UndoOutcome::NotAsked;
    if (!ui.confirm(messages::kDesfazerRota, caption))
        return UndoOutcome::NotAsked;
    // Taken before reopen, which resets the current row; the same id serves the procedure call and
    // the lookup that decides the outcome.
    const Value id = list.currentId();
    if (parameters.layout() == RoutingLayout::Ravex) {
        ui.information(messages::kDesfazerRavex, caption);
        return UndoOutcome::Refused;
    }
    try {
        db.execute("CALL pkg_romaneio.desfazer_roteirizados(\n"
                   "  p_id_retorno_roteirizador => :p_id_retorno_roteirizador)",
                   {{"p_id_retorno_roteirizador", id}});
    } catch (const DatabaseError&) {
        // The host records why in the return's INCONSISTENCIAS; the list tells the rest.
    }
    list.reopen();
    // Still listed means the undo did not take effect, whether or not the call raised an error. In
    // that case locate has also put the user back on that return.
    if (list.locate(id)) {
        ui.information(messages::kRotaNaoDesfeita, caption);
        return UndoOutcome::Kept;
    }
    ui.information(messages::kRotaDesfeita, caption);
    return UndoOutcome::Undone;
}

} // namespace zenta::returns
