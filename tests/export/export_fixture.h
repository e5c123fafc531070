#pragma once
// A small host database for the export tests: company 7 (PathFind) with customers, delivery
// places, products, orders and vehicles chosen so that every rule of the remittance
// statements shows in their rows. Order numbers and values are spelled out in the .cpp.

#include "export/core/export_console.h"
#include "host/core/scripted_ui.h"
#include "tests/support/fake_manager.h"
#include "tests/support/host_database.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zenta::test {

inline constexpr int kEmpresa = 7;

// Inserts the fixture rows; `folder` becomes company 7's export folder.
void loadExportFixture(HostDatabase& database, const std::filesystem::path& folder, int layout = 3);

// `orders` more orders of company 7 (100001 on), five items each of 50 more products, for 1,000
// more customers; then ANALYZE.
void addBulkOrders(HostDatabase& database, long orders);

// Stages order numbers under key 1 as the console would.
void stageOrders(Database& db, const std::vector<long long>& orders);

// Every line of a file (CR LF separated; the last line must end with CR LF too).
std::vector<std::string> fileLines(const std::filesystem::path& file);

// The files of a folder, by name.
std::vector<std::string> folderFiles(const std::filesystem::path& folder);

std::string pad(std::string text, std::size_t width); // blanks on the right
std::string lpad(std::string text, std::size_t width, char fill = ' ');
std::string zeros(std::size_t count);
// Expected lines are built in the files' code page, so that widths count its bytes.
std::string cp(const std::string& utf8);

// Expected lines of the fixed-width set: a REMESSA_CLIENTE line, a REMESSA_PRODUTO line, and a
// REMESSA_PEDIDO line's order part (`date` as yyyymmdd; `name` is the representative's, in UTF-8)
// and item part.
std::string linhaCliente(const std::string& code, const std::string& name,
                         const std::string& street, const std::string& city,
                         const std::string& district, const std::string& state,
                         const std::string& cep, const std::string& canal,
                         const std::string& situacao, const std::string& lat,
                         const std::string& lon, const std::string& cnpj);
std::string linhaProduto(const std::string& code, const std::string& line, const std::string& name,
                         const std::string& box, const std::string& gross, const std::string& net);
std::string partePedido(const std::string& customer, const std::string& date,
                        const std::string& order, const std::string& rep, const std::string& name,
                        const std::string& value);
std::string parteItem(const std::string& product, const std::string& weight,
                      const std::string& box);

// ZENTA_VEN.PEDIDO_INTEGRACAO rows matching `condition` (test SQL) as
// "order|status|integration|file", by order.
std::vector<std::string> integrationStates(Database& db, const std::string& condition = "TRUE");
// Every ZENTA_VEN.CLIENTE_INTEGRACAO row as "customer|integration|file", by customer.
std::vector<std::string> customerIntegrationStates(Database& db);

// An ExportConsole over hand-built lists: the pending and sent lists are RowSets with the
// console's column names; the display order defaults to every row.
class FakeConsole : public ExportConsole {
public:
    FakeConsole(Database& db, Ui& ui, int layout, std::string folder);

    ExportEnvironment& environment() override { return m_env; }
    double codigoEmpresa() const override { return kEmpresa; }
    Value parametro(std::string_view column) const override;
    OrderListView pedidosPendentes() const override { return view(m_pendentes, m_pendingOrder); }
    OrderListView pedidosEnviados() const override { return view(m_enviados, m_sentOrder); }
    void localizar() override {
        ++m_searches;
        if (onLocalizar)
            onLocalizar();
    }
    std::function<void()> onLocalizar;

    RowSet& pendentes() { return m_pendentes; }
    RowSet& enviados() { return m_enviados; }
    // Hides rows from the view (a filter), or reorders them.
    void setPendingDisplay(std::vector<int> order) { m_pendingOrder = std::move(order); }
    int searches() const { return m_searches; }
    void setFolder(std::string folder) { m_folder = std::move(folder); }

    // Adds a list row for order `pedido` with the list columns the runs read; ticked.
    static void addOrderRow(RowSet& rows, const std::vector<std::pair<std::string, Value>>& values);
    // A pending-list row with what every layout reads.
    static void addPendingRow(RowSet& rows, long long order, long long customer,
                              const char* situacao = "L", int ticked = 1);

private:
    static OrderListView view(const RowSet& rows, const std::vector<int>& order);

    SystemClock m_systemClock;
    SettableClock m_clock;
    ExportEnvironment m_env;
    int m_layout;
    std::string m_folder;
    RowSet m_pendentes;
    RowSet m_enviados;
    std::vector<int> m_pendingOrder;
    std::vector<int> m_sentOrder;
    int m_searches = 0;
};

} // namespace zenta::test
