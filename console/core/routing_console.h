#pragma once
// The routing console's state and operations, apart from any window: the permitted companies,
// the chosen company's sales parameters (the one source of configuration of every operation
// started from the console), the periods, and the four lists with their ticks. The window and
// the command line drive the same object; operations of the export, return, monitoring and
// tax-check subsystems take it to read company, parameters, lists and the Ui.

#include "console/core/order_lists.h"
#include "console/core/routing_layout.h"
#include "host/core/database.h"
#include "host/core/row_set.h"
#include "host/core/services.h"
#include "host/core/ui.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zenta {

enum class MainPage { Pedidos, CargaInicial };

// One list of the console: a statement's rows in memory, with the order in which the user's
// view shows them (sort and filter applied) when a view is attached.
class ConsoleList {
public:
    bool isOpen() const { return m_open; }
    const RowSet& rows() const { return m_rows; }
    RowSet& rows() { return m_rows; }

    // Stored row indexes in display order; every row in stored order when no view is attached.
    std::vector<int> displayedRows() const;
    void setDisplayOrder(std::function<std::vector<int>()> provider) {
        m_displayOrder = std::move(provider);
    }

    void open(RowSet rows);

private:
    RowSet m_rows;
    bool m_open = false;
    std::function<std::vector<int>()> m_displayOrder;
};

// Told before and after a list's rows are replaced, so that views can follow.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    virtual void listAboutToChange(OrderPage page) = 0;
    virtual void listChanged(OrderPage page) = 0;
};

class RoutingConsole {
public:
    // The console speaks to the user through the services' Ui until told another.
    explicit RoutingConsole(const Services& services);
    RoutingConsole(const RoutingConsole&) = delete;
    RoutingConsole& operator=(const RoutingConsole&) = delete;

    Database& db() const { return m_db; }
    Ui& ui() const { return *m_ui; }
    void setUi(Ui& ui) { m_ui = &ui; }
    HttpClient& http() const { return m_http; }
    const Settings& settings() const { return m_settings; }
    Clock& clock() const { return m_clock; }
    // What the operations started from the console are handed: its Ui and the host's services.
    Services services() const { return {m_db, m_http, m_settings, m_clock, *m_ui}; }

    // Q_Empresa: CODIGO_EMPRESA and the display text RAZAO_SOCIAL (" 03 - NAME") of the
    // companies the session's user may work for.
    void openEmpresas();
    const RowSet& empresas() const { return m_empresas; }
    // The selector's key. Only a listed company can be selected; any other code leaves the
    // selector empty and every list then comes back without rows.
    void selectCompany(std::optional<int> code);
    std::optional<int> selectedCompany() const { return m_company; }
    // The selector's display text; empty when no company is selected.
    std::string selectedCompanyText() const;

    // Q_Parametros: closes and opens the sales parameters of the selected company.
    void openParametros();
    bool hasParametros() const { return !m_parametros.empty(); }
    // A column of the parameters row by name; null when the company has no row.
    Value parametro(std::string_view column) const;
    // LAYOUT_EXPORTACAO_DADOS; 0 without a parameters row.
    RoutingLayout layoutCode() const;

    // Periods, each cut to the day.
    DateTime dataInicial() const { return m_dataInicial; }
    DateTime dataFinal() const { return m_dataFinal; }
    void setPeriod(DateTime from, DateTime to);
    DateTime cargaDataInicial() const { return m_cargaDataInicial; }
    DateTime cargaDataFinal() const { return m_cargaDataFinal; }
    void setCustomerPeriod(DateTime from, DateTime to);
    // From the server clock: the last 30 days for the orders, the last 360 for the
    // initial-load customers.
    void applyDefaultPeriods();

    ConsoleList& list(OrderPage page);
    const ConsoleList& list(OrderPage page) const;
    // Closes the page's list, binds company and period and opens it again. On a database error
    // the list keeps what it held.
    void openList(OrderPage page);

    // "&Localizar": the initial-load customer list on "Carga Inicial"; otherwise the order list
    // of the page shown (none on "Roteirizados"), then the route returns; finally the progress
    // panel is hidden.
    void search(MainPage mainPage, OrderPage orderPage);
    // Refreshes the initial-load customer list; set by the initial-load operations.
    std::function<void()> refreshInitialLoadCustomers;

    void setObserver(ListObserver* observer) { m_observer = observer; }

private:
    Params listParams() const;
    Value companyKey() const;

    Database& m_db;
    Ui* m_ui;
    HttpClient& m_http;
    const Settings& m_settings;
    Clock& m_clock;
    RowSet m_empresas;
    std::optional<int> m_company;
    Result m_parametros;
    DateTime m_dataInicial, m_dataFinal, m_cargaDataInicial, m_cargaDataFinal;
    ConsoleList m_lists[4];
    ListObserver* m_observer = nullptr;
};

enum class MarkAction { None = 0, All = 1, Invert = 2 };
// Select all / none / invert: sets the tick of the rows the view shows (filters respected);
// rows the view hides keep theirs.
void markDisplayedRows(ConsoleList& list, MarkAction action);

// Stages these orders under key 1 of the key-staging table, replacing what was staged before.
void StageOrders(Database& db, const std::vector<long long>& orders);

// Stages the ticked orders of a list (all rows, whatever the view shows) under key 1 of the
// key-staging table and returns how many there were.
int StageSelectedOrders(Database& db, const ConsoleList& list);

} // namespace zenta
