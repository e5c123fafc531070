#pragma once
// The "Roteirizados" page of the console: the list of imported route returns, the details of one
// return (its manifests and their orders) with the cross-docking tick, the stored return file
// opened with the desktop's application, and the undo of a return by the host.

#include "console/core/routing_console.h"
#include "host/core/database.h"
#include "host/core/row_set.h"
#include "host/core/ui.h"
#include "returns/core/return_parameters.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zenta::returns {

namespace messages {
inline constexpr const char* kCarregamentoIniciado =
    "Não é possível selecionar um Romaneio com o carregamento já iniciado!";
inline constexpr const char* kDesfazerRota = "Deseja desfazer a rota importada pelo sistema?";
inline constexpr const char* kDesfazerRavex = "Processo desfazer rota Ravex não permitido.";
inline constexpr const char* kRotaNaoDesfeita =
    "A rota não pode ser desfeita, verifique o motivo no campo inconsistências.";
inline constexpr const char* kRotaDesfeita = "Processo desfazer rota concluído.";
} // namespace messages

// The cross-docking blocks; each commits at once (with any other pending work of the session).
// Marking makes every order's loading order its delivery order.
void MarkCrossDocking(Database& db, double sequencialRomaneio);
// Unmarking reverses the manifest's loading order: the order loaded last becomes number 1.
void UnmarkCrossDocking(Database& db, double sequencialRomaneio);

// The details window's two lists: manifests holding the return's orders (qryRomaneios, with the
// tick CROSS_DOCKING and CARREGAMENTO_INICIADO) and the return's orders (qryPedidos).
class RoteirizadosDetalhes {
public:
    RoteirizadosDetalhes(Database& db, Ui& ui) : m_db(db), m_ui(ui) {}

    // The show step: both lists for the return, and which columns and buttons show.
    void abre(double idRetorno, const ReturnParameters& parameters);
    void reabrePedidos();

    const RowSet& romaneios() const { return m_romaneios; }
    const RowSet& pedidos() const { return m_pedidos; }
    // Rows of `pedidos()` that belong to a manifest, in list order.
    std::vector<int> pedidosDoRomaneio(const Value& sequencialRomaneio) const;
    // The "ID Ravex" columns (layout 4).
    bool mostraIdRavex() const { return m_idRavex; }
    // The "Cross Docking" column and the three selection buttons (ROTEIRIZACAO_CROSSDOCKING 1).
    bool mostraCrossDocking() const { return m_crossDocking; }

    // The user set the tick of a manifest row to `marcado`.
    void crossDockingAlterado(int row, bool marcado);
    // The bulk buttons over the manifest rows in display order; manifests whose loading has
    // started are skipped.
    void selectAll(const std::vector<int>& displayed);
    void clearAll(const std::vector<int>& displayed);
    void invertSelection(const std::vector<int>& displayed);

    static std::vector<ColumnInfo> colunasRomaneios(bool idRavex, bool crossDocking);
    static std::vector<ColumnInfo> colunasPedidos(bool idRavex);

private:
    bool carregamentoIniciado(int row) const;
    // Sets the tick and runs the manifest's cross-docking block; the orders are not reloaded.
    void marca(int row, bool marcado);
    // The bulk buttons: marks every manifest not yet loading as `marcado` says, then reloads
    // the orders once when any changed, also when a manifest fails part-way.
    void marcaRomaneios(const std::vector<int>& displayed,
                        const std::function<bool(int row)>& marcado);

    Database& m_db;
    Ui& m_ui;
    double m_idRetorno = 0;
    bool m_idRavex = false;
    bool m_crossDocking = false;
    RowSet m_romaneios;
    RowSet m_pedidos;
};

// Opens a file with the desktop's default application for its type.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    virtual void openWithDefaultApplication(const std::filesystem::path& file) = 0;
};

// The name a stored return file is written under: the last component of the stored name only,
// so that a stored name never leads outside the folder.
std::string storedFileName(const std::string& nomeArquivo);

// openReturnFile: writes the stored bytes unchanged into `folder` (the user's temporary
// folder) under the stored name, replacing a file of that name, and opens it when a launcher is
// given. Nothing happens when there is no stored file.
std::optional<std::filesystem::path>
openReturnFile(const Value& arquivo, const std::string& nomeArquivo, DesktopLauncher* launcher,
               const std::filesystem::path& folder = std::filesystem::temp_directory_path());

// The console's route list as the undo needs it.
class ReturnListPort {
public:
    virtual ~ReturnListPort() = default;
    virtual bool empty() const = 0;
    virtual Value currentId() const = 0;
    // Closes and opens the list.
    virtual void reopen() = 0;
    // Moves to the return; false when it is not listed.
    virtual bool locate(const Value& idRetorno) = 0;
};

// The console's route list ("Roteirizados", qryRetorno) as the undo sees it. `currentRow` is
// the stored row the user stands on; `onLocate` moves the user's view to a stored row.
class ConsoleReturnList : public ReturnListPort {
public:
    ConsoleReturnList(RoutingConsole& console, int currentRow)
        : m_console(console), m_current(currentRow) {}
    bool empty() const override;
    Value currentId() const override;
    void reopen() override;
    bool locate(const Value& idRetorno) override;

    std::function<void(int row)> onLocate;

private:
    const RowSet& rows() const;

    RoutingConsole& m_console;
    int m_current;
};

enum class UndoOutcome { NotAsked, Refused, Kept, Undone };

// undoReturn: asks, refuses Ravex 2.0 returns, calls the host's undo and tells whether
// the return is gone. `caption` is the console's window caption.
UndoOutcome undoReturn(Database& db, Ui& ui, const ReturnParameters& parameters,
                       const std::string& caption, ReturnListPort& list);

} // namespace zenta::returns
