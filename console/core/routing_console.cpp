/*
 * Holds the company choice, its parameters row, two periods and four lists in memory and fills
 * them from the database. The calls build on each other: openEmpresas must run before
 * selectCompany, which checks codes against those rows, and openParametros must follow a new
 * selection, because selecting alone leaves the old parameters in place. openList binds the
 * company and period held at that moment, so later changes show only after another search. The
 * functions at the end set ticks in a list's rows and turn ticked rows into staged order keys.
 */
#include "console/core/routing_console.h"

#include "host/core/helpers.h"

#include <numeric>

namespace zenta {

namespace {

// Oracle's TO_CHAR(code, '09') leaves a blank for the sign and gives "###" when the code does
// not fit in two digits; PostgreSQL would give " ##".
const char* const kEmpresaStatement =
    "SELECT /*PRG #9009*/ *\n"
    "  FROM ( SELECT CODIGO_EMPRESA,\n"
    "                CASE WHEN ABS(CODIGO_EMPRESA) > 99 THEN '###'\n"
    "                     ELSE TO_CHAR(CODIGO_EMPRESA, '09') END\n"
    "                || ' - ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
    "           FROM ZENTA_FIS.EMPRESA\n"
    "          WHERE ZENTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1 ) EMPRESAS\n"
    " ORDER BY RAZAO_SOCIAL";

const char* const kParametrosStatement =
    "SELECT P.* FROM ZENTA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// The enumerators run from 0 to 3 and match m_lists[4]; a fifth page needs a larger array as well.
std::size_t pageIndex(OrderPage page) { return static_cast<std::size_t>(page); }

} // namespace

// A provider's answer is taken as it stands, so its indexes must be stored rows of m_rows:
// markDisplayedRows writes through them. Without a provider, three rows give 0, 1, 2.
std::vector<int> ConsoleList::displayedRows() const {
    if (m_displayOrder)
        return m_displayOrder();
    std::vector<int> rows(static_cast<std::size_t>(m_rows.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// Ticks are kept in the row set, so they go with the rows replaced here. A result without rows
// still counts as open, which is why callers test isOpen() and empty() separately.
void ConsoleList::open(RowSet rows) {
    m_rows = std::move(rows);
    m_open = true;
}

RoutingConsole::RoutingConsole(const Services& services)
    : m_db(services.db), m_ui(&services.ui), m_http(services.http), m_settings(services.settings),
      m_clock(services.clock) {}

void RoutingConsole::openEmpresas() {
    m_empresas = RowSet::fromResult(m_db.query(kEmpresaStatement));
}

void RoutingConsole::selectCompany(std::optional<int> code) {
    // Cleared first, so that an unlisted code does not leave the previous company selected: with 3
    // and 7 listed, 7 selects 7 and 5 selects none.
    m_company.reset();
    if (!code)
        return;
    for (int r = 0; r < m_empresas.rowCount(); ++r)
        if (m_empresas.value(r, "CODIGO_EMPRESA").toInt() == *code)
            m_company = code;
}

std::string RoutingConsole::selectedCompanyText() const {
    if (!m_company)
        return {};
    for (int r = 0; r < m_empresas.rowCount(); ++r)
        if (m_empresas.value(r, "CODIGO_EMPRESA").toInt() == *m_company)
            return m_empresas.value(r, "RAZAO_SOCIAL").toString();
    return {};
}

void RoutingConsole::openParametros() {
    // Emptied before the query, so that after a failing statement the previous company's
    // parameters cannot pass for the new one's. openList does the reverse and keeps its old rows.
    m_parametros = Result();
    m_parametros = m_db.query(kParametrosStatement, {{"CODIGO_EMPRESA", companyKey()}});
}

// An unknown column gives null just as a missing row does, so a misspelt name raises no error.
Value RoutingConsole::parametro(std::string_view column) const {
    if (m_parametros.empty() || !m_parametros.hasColumn(column))
        return {};
    return m_parametros.value(0, column);
}

// Keys are bound as floating-point numbers holding whole numbers, as the host binds them.
Value RoutingConsole::companyKey() const {
    // Without a company the key stays null, and an SQL comparison with null is never true, so the
    // parameters query finds no row.
    std::optional<double> key;
    if (m_company)
        key = *m_company;
    return Value(key);
}

RoutingLayout RoutingConsole::layoutCode() const {
    return routingLayout(parametro("LAYOUT_EXPORTACAO_DADOS").toInt(0));
}

void RoutingConsole::setPeriod(DateTime from, DateTime to) {
    m_dataInicial = from.date();
    m_dataFinal = to.date();
}

void RoutingConsole::setCustomerPeriod(DateTime from, DateTime to) {
    m_cargaDataInicial = from.date();
    m_cargaDataFinal = to.date();
}

void RoutingConsole::applyDefaultPeriods() {
    // Read once, so that both periods end on the same day even around midnight. If today is 31
    // March, the orders start on 1 March.
    const DateTime today = m_clock.serverNow().date();
    setPeriod(today.addDays(-30), today);
    setCustomerPeriod(today.addDays(-360), today);
}

ConsoleList& RoutingConsole::list(OrderPage page) { return m_lists[pageIndex(page)]; }

const ConsoleList& RoutingConsole::list(OrderPage page) const { return m_lists[pageIndex(page)]; }

Params RoutingConsole::listParams() const {
    return {{"CODIGO_EMPRESA", companyKey()},
            {"DATA_INICIAL", m_dataInicial},
            {"DATA_FINAL", m_dataFinal}};
}

void RoutingConsole::openList(OrderPage page) {
    // Read first, so that a failing statement leaves the page as it was.
    RowSet rows = RowSet::fromResult(m_db.query(listStatement(page), listParams()));
    // The two notices must enclose the swap: the window passes them to its model as the begin and
    // end of a change.
    if (m_observer)
        m_observer->listAboutToChange(page);
    list(page).open(std::move(rows));
    if (m_observer)
        m_observer->listChanged(page);
}

void RoutingConsole::search(MainPage mainPage, OrderPage orderPage) {
    if (mainPage == MainPage::CargaInicial) {
        if (refreshInitialLoadCustomers)
            refreshInitialLoadCustomers();
        return;
    }
    // On "Roteirizados" the call below already opens the list, so this test avoids running its
    // statement twice.
    if (orderPage != OrderPage::Roteirizados)
        openList(orderPage);
    openList(OrderPage::Roteirizados);
    ui().progressHide();
    ui().processEvents();
}

void markDisplayedRows(ConsoleList& list, MarkAction action) {
    RowSet& rows = list.rows();
    // The indexes are a copy taken before the first tick changes, so a view that sorts or filters
    // by tick cannot disturb the loop.
    for (int row : list.displayedRows()) {
        switch (action) {
        case MarkAction::All:
            rows.setTicked(row, true);
            break;
        case MarkAction::None:
            rows.setTicked(row, false);
            break;
        case MarkAction::Invert:
            rows.setTicked(row, rows.value(row, RowSet::kTick).toInt() == 0);
            break;
        }
    }
}

void StageOrders(Database& db, const std::vector<long long>& orders) {
    // Clearing has to come first, or it would remove the new keys too.
    ClearInClause(db, staging::kOrders);
    AddInClauseNumbers(db, staging::kOrders, orders);
}

int StageSelectedOrders(Database& db, const ConsoleList& list) {
    std::vector<long long> orders;
    if (list.isOpen())
        for (int r : list.rows().tickedRows())
            orders.push_back(list.rows().value(r, "SEQUENCIAL_PEDIDO").toInt());
    // Also reached when the list is closed or has no ticks, so that orders staged earlier are not
    // taken for this selection. The count is of ticked rows: an order on two of them counts twice.
    StageOrders(db, orders);
    return static_cast<int>(orders.size());
}

} // namespace zenta
