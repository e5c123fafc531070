/*
 * Turns query results into remittance text files, one writer per kind of data. A writer opens its
 * statement, creates the folder, formats rows through the linha functions into a TextFile and
 * closes it; all of this runs inside reportingFailure, so an error at any of these steps becomes
 * one message and a SilentCancel. Simple files go through writeLines, while the order writers pair
 * the order result with OrderItems, which supplies the items of each order. The closing messages
 * stand after the guarded part and so appear only once the file is closed.
 */
#include "export/core/remittance_writers.h"

#include "export/core/file_names.h"
#include "export/core/messages.h"
#include "export/core/record_layouts.h"
#include "export/core/text_file.h"
#include "host/core/helpers.h"

#include <algorithm>
#include <unordered_map>

namespace zenta {

namespace {

// Runs a writer's body; any failure is told with the writer's sentence and the error's text,
// and ends the calling action.
template <class Body>
auto reportingFailure(Ui& ui, const char* failure, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const SilentCancel&) {
        // A cancel goes on unchanged: it ends the action without a message of its own, so the
        // handler below must not add one.
        throw;
    } catch (const std::exception& e) {
        ui.error(std::string(failure) + e.what());
        throw SilentCancel();
    }
}

Result openWithCompany(ExportEnvironment& env, Statement& statement, double company) {
    statement.bind("CODIGO_EMPRESA", Value(company));
    return statement.open(env.db);
}

// Folders that exist already are accepted; one that cannot be created throws, so this is called
// inside the guarded body, where the error becomes the writer's message.
std::filesystem::path prepareFolder(std::string_view folder) {
    const std::filesystem::path path = exportFolder(folder);
    std::filesystem::create_directories(path);
    return path;
}

// Pending events are handled between the two captions so that the panel can repaint with its new
// maximum before the file's path is shown.
void startProgress(ExportEnvironment& env, int rows, const std::filesystem::path& file) {
    env.ui.progressCaption(msg::kProgressoInicial);
    env.ui.progressMaximum(rows);
    env.ui.processEvents();
    env.ui.progressCaption(msg::kGerandoArquivo + file.string() + "...");
}

// One line per row of a single-file remittance.
template <class Line>
std::filesystem::path writeLines(ExportEnvironment& env, const Result& rows,
                                 const std::filesystem::path& folder, std::string_view base,
                                 Line&& line) {
    // The name takes the server's clock, not the workstation's. With no rows the loop is skipped,
    // and the file is still closed and its path returned.
    TextFile file(nomeArquivoRemessa(folder, base, env.clock.serverNow(), env.regional));
    startProgress(env, rows.rowCount(), file.path());
    RowProgress progress(env.ui, rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        file.writeLine(line(ResultRow(rows, r)));
        // Counts finished rows, so three rows report 1, 2 and 3 and the last one reaches the
        // maximum set above.
        progress.position(r + 1);
    }
    file.close();
    return file.path();
}

// Both customer files share this body and the name REMESSA_CLIENTE; roadnet reaches only the line
// formatter. The query runs before the folder is made, so a failing statement leaves nothing new
// on disk.
std::filesystem::path clientes(ExportEnvironment& env, std::string_view folder, double company,
                               Statement& statement, bool roadnet) {
    return reportingFailure(env.ui, msg::kFalhaClientes, [&] {
        const Result rows = openWithCompany(env, statement, company);
        const auto path = prepareFolder(folder);
        return writeLines(env, rows, path, "REMESSA_CLIENTE", [&](const ResultRow& row) {
            return linha::remessaCliente(row, roadnet);
        });
    });
}

// In initial-load mode the statement is opened just as the caller left it, so any value it needs
// must be bound beforehand, and company is ignored.
Result openProducts(ExportEnvironment& env, Statement& statement, double company,
                    ModoProdutos modo) {
    return modo == ModoProdutos::Exportacao ? openWithCompany(env, statement, company)
                                            : statement.open(env.db);
}

// The items of the orders being written. A statement that binds SEQUENCIAL_PEDIDO is run once
// per order; any other reads the items of every staged order at once (one round trip instead
// of one per order), with a SEQUENCIAL_PEDIDO column, and is split here by order.
class OrderItems {
public:
    // Decides from the statement's own bind names how items are read, so a caller may pass either
    // kind without a flag. In the batch case row numbers are filed under their order in result
    // order: rows of orders 7, 7 and 9 give 0 and 1 for 7 and 2 for 9, which keeps the statement's
    // sorting within an order.
    OrderItems(ExportEnvironment& env, Statement& statement, double company)
        : m_env(env), m_statement(statement), m_company(company) {
        const auto binds = sql::translateBinds(statement.sql).names;
        m_perOrder = std::find(binds.begin(), binds.end(), "SEQUENCIAL_PEDIDO") != binds.end();
        if (m_perOrder)
            return;
        m_all = openWithCompany(env, statement, company);
        const int column = m_all.columnIndex("SEQUENCIAL_PEDIDO");
        for (int r = 0; r < m_all.rowCount(); ++r)
            m_rows[m_all.value(r, column).toInt()].push_back(r);
    }

    // Calls each once per item, in result order, and not at all for an order without items. The
    // per-order path binds and queries anew on every call; the other only looks up what the
    // constructor read.
    template <class Each> void forEach(std::int64_t order, Each&& each) {
        if (m_perOrder) {
            m_statement.bind("SEQUENCIAL_PEDIDO", Value(order));
            const Result items = openWithCompany(m_env, m_statement, m_company);
            for (int i = 0; i < items.rowCount(); ++i)
                each(ResultRow(items, i));
            return;
        }
        if (const auto found = m_rows.find(order); found != m_rows.end())
            for (int r : found->second)
                each(ResultRow(m_all, r));
    }

private:
    ExportEnvironment& m_env;
    Statement& m_statement;
    double m_company;
    bool m_perOrder = true;
    // m_rows holds row numbers into this result, so replacing it without rebuilding the map would
    // hand out items of the wrong order.
    Result m_all;
    std::unordered_map<std::int64_t, std::vector<int>> m_rows;
};

// Stands after the guarded body, so a failed run, which leaves by SilentCancel, does not get here.
void finishProducts(ExportEnvironment& env, bool tellSuccess) {
    env.ui.progressHide();
    if (tellSuccess)
        env.ui.information(msg::kArquivoGerado);
}

} // namespace

std::filesystem::path escreveRemessaClientes(ExportEnvironment& env, std::string_view folder,
                                             double company, Statement& statement) {
    return clientes(env, folder, company, statement, false);
}

std::filesystem::path escreveRemessaClientesRoadnet(ExportEnvironment& env, std::string_view folder,
                                                    double company, Statement& statement) {
    auto path = clientes(env, folder, company, statement, true);
    env.ui.information(msg::kArquivoGerado);
    return path;
}

void escreveRemessaProdutos(ExportEnvironment& env, std::string_view folder, double company,
                            ModoProdutos modo, Statement& statement) {
    reportingFailure(env.ui, msg::kFalhaProdutos, [&] {
        const Result rows = openProducts(env, statement, company, modo);
        const auto path = prepareFolder(folder);
        writeLines(env, rows, path, "REMESSA_PRODUTO",
                   [](const ResultRow& row) { return linha::remessaProduto(row); });
    });
    finishProducts(env, modo == ModoProdutos::CargaInicial);
}

void escreveRemessaProdutosRoadnet(ExportEnvironment& env, std::string_view folder, double company,
                                   ModoProdutos modo, Statement& statement) {
    reportingFailure(env.ui, msg::kFalhaProdutos, [&] {
        const Result rows = openProducts(env, statement, company, modo);
        const auto path = prepareFolder(folder);
        writeLines(env, rows, path, "REMESSA_PRODUTO",
                   [](const ResultRow& row) { return linha::remessaProdutoRoadnet(row); });
    });
    // Success is told whatever modo is; here modo decides only whether the company is bound.
    finishProducts(env, true);
}

std::filesystem::path escreveRemessaPedidos(ExportEnvironment& env, std::string_view folder,
                                            double company, Statement& pedidos, Statement& itens) {
    auto written = reportingFailure(env.ui, msg::kFalhaPedidos, [&] {
        const Result orders = openWithCompany(env, pedidos, company);
        // Built before the folder and the file, so with a batch statement a failing item query
        // stops the run while nothing has been created.
        OrderItems items(env, itens, company);
        const auto path = prepareFolder(folder);
        TextFile file(
            nomeArquivoRemessa(path, "REMESSA_PEDIDO", env.clock.serverNow(), env.regional));
        startProgress(env, orders.rowCount(), file.path());
        RowProgress progress(env.ui, orders.rowCount());
        for (int r = 0; r < orders.rowCount(); ++r) {
            const ResultRow order(orders, r);
            // Leaves the line open, since the item parts are appended to it: an order with two
            // items becomes one line of three parts.
            file.write(linha::remessaPedidoParte(order));
            items.forEach(order.value("SEQUENCIAL_PEDIDO").toInt(), [&](const ResultRow& item) {
                file.write(linha::remessaPedidoItem(item));
            });
            // Every order line ends, even one whose items all vanished since it was listed:
            // the next order must not run on into it.
            file.endLine();
            progress.position(r + 1);
        }
        file.close();
        return file.path();
    });
    env.ui.progressHide();
    env.ui.information(msg::kArquivosGerados);
    return written;
}

std::filesystem::path escreveArquivosPedidosRoadnet(ExportEnvironment& env, std::string_view folder,
                                                    double company, Statement& pedidos,
                                                    Statement& itens) {
    auto written = reportingFailure(env.ui, msg::kFalhaPedidos, [&] {
        const Result orders = openWithCompany(env, pedidos, company);
        OrderItems items(env, itens, company);
        const auto path = prepareFolder(folder);
        // Read once for both names, so that the Pedido and Produto files carry the same moment
        // even if the clock moves on between them.
        const DateTime today = env.clock.serverNow();
        TextFile orderFile(nomeArquivoRemessa(path, "Pedido", today, env.regional));
        TextFile itemFile(nomeArquivoRemessa(path, "Produto", today, env.regional));
        startProgress(env, orders.rowCount(), orderFile.path());
        RowProgress progress(env.ui, orders.rowCount());
        // Runs on through all orders instead of restarting: an order with two items followed by
        // one with three numbers them 1 to 5.
        int itemLine = 0;
        for (int r = 0; r < orders.rowCount(); ++r) {
            const ResultRow order(orders, r);
            orderFile.writeLine(linha::pedidoRoadnet(order, env.regional));
            items.forEach(order.value("SEQUENCIAL_PEDIDO").toInt(), [&](const ResultRow& item) {
                itemFile.writeLine(linha::produtoRoadnet(item, ++itemLine, env.regional));
            });
            progress.position(r + 1);
        }
        // The item file first: an order file that stays must never lack its items.
        itemFile.close();
        orderFile.close();
        return orderFile.path();
    });
    env.ui.progressHide();
    env.ui.information(msg::kArquivosGerados);
    return written;
}

void escreveRemessaVeiculos(ExportEnvironment& env, std::string_view folder, Statement& veiculos) {
    reportingFailure(env.ui, msg::kFalhaVeiculos, [&] {
        // No company is bound here; the statement runs with whatever its caller has set.
        const Result rows = veiculos.open(env.db);
        const auto path = prepareFolder(folder);
        writeLines(env, rows, path, "REMESSA_VEICULO",
                   [](const ResultRow& row) { return linha::remessaVeiculo(row); });
    });
    env.ui.progressHide();
    env.ui.information(msg::kArquivoGerado);
}

} // namespace zenta
