/*
 * Ties the console window's controls to a RoutingConsole, which holds the data. The constructor
 * creates the Ui and the state before it builds the pages; FormShow then loads companies,
 * parameters and periods and adapts the window to the layout. A search first copies the date
 * fields into the state, and the state's notices before and after each list swap come back here to
 * refresh the matching grid. The remaining operations are functions attached through m_actions,
 * and progress calls from the Ui drive the panel at the bottom.
 */
#include "console/gui/console_form.h"

#include "console/gui/grid_print.h"
#include "host/core/grid_export.h"
#include "host/core/helpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zenta {

namespace {

const char* const kMensagemSemInconsistentes =
    "ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão";

QDate toQDate(const DateTime& dt) { return QDate(dt.year(), dt.month(), dt.day()); }
DateTime fromQDate(const QDate& d) { return DateTime::fromParts(d.year(), d.month(), d.day()); }

} // namespace

TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(const Services& services,
                                                                   QWidget* parent)
    : TF_Single_Form5(parent), m_db(services.db), m_settings(services.settings),
      m_regional(RegionalSettings::from(services.settings)) {
    setObjectName("F_IntegracaoPedidosRoteirizacao");
    setWindowTitle(QString::fromUtf8(kDesignCaption));
    // Must exist before the state, which receives it through withUi. It is also declared before
    // m_state in the class, so it is destroyed after it.
    m_qtUi = std::make_unique<QtUi>(this, this);
    m_state = std::make_unique<RoutingConsole>(services.withUi(*m_qtUi));
    m_state->setObserver(this);

    buildToolBar();
    m_pgPrincipal = new QTabWidget(this);
    m_pgPrincipal->setObjectName("pgPrincipal");
    m_pgPrincipal->addTab(buildPedidosPage(), QStringLiteral("Pedidos"));
    m_pgPrincipal->addTab(buildCargaInicialPage(), QStringLiteral("Carga Inicial"));
    // Beside the page tabs, so that it stays in reach whatever the layout shows.
    auto* integracoes = new QPushButton(QString::fromUtf8("Integrações"), m_pgPrincipal);
    integracoes->setObjectName("btnIntegracoes");
    m_pgPrincipal->setCornerWidget(integracoes, Qt::TopRightCorner);
    connect(integracoes, &QPushButton::clicked, this, [this] {
        if (m_actions.integracoes)
            m_actions.integracoes();
    });
    body()->addWidget(m_pgPrincipal, 1);
    body()->addWidget(buildProgressPanel());
    connectHandlers();
    // Comes last because it selects a page of m_pgPedidos, which has to be built by then.
    FormCreate();
}

TF_IntegracaoPedidosRoteirizacao::~TF_IntegracaoPedidosRoteirizacao() {
    FormDestroy();
    // The views read the lists that the state owns: they go first.
    m_state->setObserver(nullptr);
    // Left to Qt, child widgets would be deleted by the base class destructor, after m_state and
    // its lists are gone. Within a page the order is view, proxy, model, since each reads from the
    // next.
    for (auto& list : m_listPages) {
        list->view->setModel(nullptr);
        delete list->view;
        delete list->proxy;
        delete list->model;
    }
}

void TF_IntegracaoPedidosRoteirizacao::selectPage(QTabWidget* pages, QWidget* target) {
    // Pages chosen by the program do not count as the user's change of page.
    const bool wasChanging = m_changingPageInCode;
    m_changingPageInCode = true;
    pages->setCurrentWidget(target);
    m_changingPageInCode = wasChanging;
}

void TF_IntegracaoPedidosRoteirizacao::FormCreate() {
    // The route-details window of the returns list joins the console with that work.
    selectPage(m_pgPedidos, m_pgPedidos->widget(0));
}

// The order of the steps matters: the company is checked against the rows just loaded, the
// parameters are read for that company, and visibility and captions depend on the layout code in
// those parameters.
void TF_IntegracaoPedidosRoteirizacao::FormShow() {
    m_state->openEmpresas();
    // Without this, showing the form a second time would list every company twice. Each item
    // carries its code as data, which findData and cmbEmpresaCloseUp use.
    m_cmbEmpresa->clear();
    const RowSet& empresas = m_state->empresas();
    for (int r = 0; r < empresas.rowCount(); ++r)
        m_cmbEmpresa->addItem(QString::fromStdString(empresas.value(r, "RAZAO_SOCIAL").toString()),
                              static_cast<int>(empresas.value(r, "CODIGO_EMPRESA").toInt()));

    m_state->selectCompany(CurrentCompany(m_db));
    // Index -1 leaves the selector blank when the session's company is not among the listed ones,
    // so the screen agrees with the state.
    m_cmbEmpresa->setCurrentIndex(
        m_state->selectedCompany() ? m_cmbEmpresa->findData(*m_state->selectedCompany()) : -1);

    m_state->openParametros();
    Q_ParametrosAfterOpen();

    m_state->applyDefaultPeriods();
    // The fields must take over the defaults, because B_LocalizarClick reads the fields back into
    // the state before it searches.
    writePeriodFields();

    applyLayoutPresentation();

    selectPage(m_pgPrincipal, m_tabPedidos);
    selectPage(m_pgPedidos, m_pgPedidos->widget(0));
    hidePanel();
    // Both main pages are laid out once.
    selectPage(m_pgPrincipal, m_tbCargaInicial);
    selectPage(m_pgPrincipal, m_tabPedidos);
}

// Works from the company the window opens on. Choosing another one runs only
// Q_ParametrosAfterOpen, so the title and button captions stay as set here.
void TF_IntegracaoPedidosRoteirizacao::applyLayoutPresentation() {
    const LayoutPresentation presentation = layoutPresentation(m_state->layoutCode());
    if (!presentation.windowCaption.empty())
        setWindowTitle(QString::fromStdString(presentation.windowCaption));
    if (presentation.ravex) {
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbProdutos), false);
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbCargaClientes), false);
        m_vehicleIdRavexVisible = true;
    }
    m_gerar->setText(QString::fromStdString(presentation.gerarCaption));
    m_gerarCargaVeiculos->setText(QString::fromStdString(presentation.veiculosCaption));
}

void TF_IntegracaoPedidosRoteirizacao::FormDestroy() {}

void TF_IntegracaoPedidosRoteirizacao::Q_ParametrosAfterOpen() {
    const LayoutVisibility visibility = layoutVisibility(m_state->layoutCode());
    setToolButtonVisible(m_processarRetorno, visibility.processarRetorno);
    // Hiding a tab keeps its index, so widget 3 remains "Roteirizados" and currentOrderPage can go
    // on mapping tab indexes to kOrderPages.
    m_pgPedidos->setTabVisible(m_pgPedidos->indexOf(m_pgPedidos->widget(3)),
                               visibility.roteirizados);
    m_pgPrincipal->setTabVisible(m_pgPrincipal->indexOf(m_tbCargaInicial), visibility.cargaInicial);
}

// With no current item the data is invalid, which becomes "no company". The order lists are not
// reopened here: they keep their rows until the next search.
void TF_IntegracaoPedidosRoteirizacao::cmbEmpresaCloseUp() {
    const QVariant key = m_cmbEmpresa->currentData();
    m_state->selectCompany(key.isValid() ? std::optional<int>(key.toInt()) : std::nullopt);
    m_state->openParametros();
    Q_ParametrosAfterOpen();
}

void TF_IntegracaoPedidosRoteirizacao::pgPrincipalChange() {
    if (m_pgPrincipal->currentWidget() == m_tbCargaInicial &&
        roadnetInitialLoad(m_state->layoutCode())) {
        // Shown again because a console opened on a Ravex company has hidden both. They come
        // before the hiding of the vehicle tab, so that a visible page is there to take its place.
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbCargaClientes), true);
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbProdutos), true);
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbVeiculos), false);
    }
    // Entering the main page need not change the inner tab, so the opening of the active inner
    // page's list is started from here.
    pgCargaInicialChange();
}

// Opens the product or vehicle list when its page becomes active, and skips this once the matching
// check reports it open. The check is optional: when none is attached the list counts as not open,
// and the opening action runs on every arrival.
void TF_IntegracaoPedidosRoteirizacao::pgCargaInicialChange() {
    QWidget* active = m_pgCargaInicial->currentWidget();
    if (active == m_tbProdutos && m_actions.abrirProdutos &&
        !(m_actions.produtosAberto && m_actions.produtosAberto()))
        m_actions.abrirProdutos();
    if (active == m_tbVeiculos && m_actions.abrirVeiculos &&
        !(m_actions.veiculosAberto && m_actions.veiculosAberto()))
        m_actions.abrirVeiculos();
}

void TF_IntegracaoPedidosRoteirizacao::tabPedidosShow() {
    selectPage(m_pgPedidos, m_pgPedidos->widget(0));
}

MainPage TF_IntegracaoPedidosRoteirizacao::currentMainPage() const {
    return m_pgPrincipal->currentWidget() == m_tbCargaInicial ? MainPage::CargaInicial
                                                              : MainPage::Pedidos;
}

OrderPage TF_IntegracaoPedidosRoteirizacao::currentOrderPage() const {
    // The index is -1 when there is no current tab; it then becomes 0, "Pendentes", instead of
    // reading before the array. The tabs must stand in the order of kOrderPages.
    return kOrderPages[std::max(0, m_pgPedidos->currentIndex())];
}

void TF_IntegracaoPedidosRoteirizacao::readPeriodFields() {
    m_state->setPeriod(fromQDate(m_edtDataInicial->date()), fromQDate(m_edtDataFinal->date()));
    m_state->setCustomerPeriod(fromQDate(m_cxDtInicialCargaDados->date()),
                               fromQDate(m_cxDtFinalCargaDados->date()));
}

void TF_IntegracaoPedidosRoteirizacao::writePeriodFields() {
    // Each field would otherwise read the other's old date back into the state.
    const QSignalBlocker blockInicial(m_edtDataInicial), blockFinal(m_edtDataFinal),
        blockCargaInicial(m_cxDtInicialCargaDados), blockCargaFinal(m_cxDtFinalCargaDados);
    m_edtDataInicial->setDate(toQDate(m_state->dataInicial()));
    m_edtDataFinal->setDate(toQDate(m_state->dataFinal()));
    m_cxDtInicialCargaDados->setDate(toQDate(m_state->cargaDataInicial()));
    m_cxDtFinalCargaDados->setDate(toQDate(m_state->cargaDataFinal()));
}

void TF_IntegracaoPedidosRoteirizacao::B_LocalizarClick() {
    // The search binds the dates held by the state, so the fields have to be read first.
    readPeriodFields();
    m_state->search(currentMainPage(), currentOrderPage());
}

void TF_IntegracaoPedidosRoteirizacao::B_GerarClick() {
    if (m_actions.gerar)
        m_actions.gerar();
}

void TF_IntegracaoPedidosRoteirizacao::B_ProcessarRetornoClick() {
    if (m_actions.processarRetorno)
        m_actions.processarRetorno();
}

void TF_IntegracaoPedidosRoteirizacao::btnDetalhesRotaClick() {
    if (m_actions.detalhesRota)
        m_actions.detalhesRota();
}

void TF_IntegracaoPedidosRoteirizacao::markRows(OrderPage orderPage, MarkAction action) {
    markDisplayedRows(m_state->list(orderPage), action);
    // The ticks were written straight into the row set, past the model, so the model has to be
    // told.
    m_listPages[static_cast<std::size_t>(orderPage)]->model->ticksChanged();
}

// A closed or empty list is passed over without a message, whereas printing warns the user in that
// case.
void TF_IntegracaoPedidosRoteirizacao::exportList(OrderPage orderPage) {
    const ConsoleList& list = m_state->list(orderPage);
    if (list.isOpen() && !list.rows().empty())
        ExportGridToSpreadsheet(grid(orderPage), m_state->ui());
}

void TF_IntegracaoPedidosRoteirizacao::btnExportaExcelClick() { exportList(OrderPage::Pendentes); }

void TF_IntegracaoPedidosRoteirizacao::exportSentList() { exportList(OrderPage::Enviados); }

void TF_IntegracaoPedidosRoteirizacao::printInconsistentList() {
    const ConsoleList& list = m_state->list(OrderPage::Inconsistentes);
    if (!list.isOpen() || list.rows().empty()) {
        m_state->ui().warning(kMensagemSemInconsistentes);
        return;
    }
    showPrintPreview(this, grid(OrderPage::Inconsistentes), m_regional, reportHeading());
}

ReportHeading TF_IntegracaoPedidosRoteirizacao::reportHeading() const {
    ReportHeading heading;
    heading.title = QStringLiteral("Pedidos Inconsistentes");
    // The display text starts with the blank that TO_CHAR leaves for the sign: " 03 - NAME" is
    // printed as "03 - NAME".
    heading.company = QString::fromStdString(m_state->selectedCompanyText()).trimmed();
    heading.period =
        QString::fromStdString(m_state->dataInicial().format(m_regional.shortDateFormat) + " a " +
                               m_state->dataFinal().format(m_regional.shortDateFormat));
    return heading;
}

const OrderListGrid& TF_IntegracaoPedidosRoteirizacao::grid(OrderPage orderPage) const {
    return *m_listPages[static_cast<std::size_t>(orderPage)]->grid;
}

QTableView* TF_IntegracaoPedidosRoteirizacao::listView(OrderPage orderPage) const {
    return m_listPages[static_cast<std::size_t>(orderPage)]->view;
}

OrderListProxy* TF_IntegracaoPedidosRoteirizacao::listProxy(OrderPage orderPage) const {
    return m_listPages[static_cast<std::size_t>(orderPage)]->proxy;
}

// Calls do not nest: a second freeze keeps the first picture, and a single thaw removes it.
// Deleting the label empties the QPointer by itself, which listFrozen relies on, and thawing a
// list that is not frozen deletes a null pointer, which does nothing.
void TF_IntegracaoPedidosRoteirizacao::freezeList(OrderPage orderPage, bool frozen) {
    ListPage& list = *m_listPages[static_cast<std::size_t>(orderPage)];
    if (!frozen) {
        delete list.frozenPicture.data();
        return;
    }
    if (list.frozenPicture)
        return;
    // A sibling over the view, not a child: the view goes on repainting underneath unseen.
    auto* picture = new QLabel(list.view->parentWidget());
    picture->setObjectName(list.view->objectName() + "Congelado");
    picture->setPixmap(list.view->grab());
    picture->setGeometry(list.view->geometry());
    picture->show();
    picture->raise();
    // Drawn at once, since a queued update would wait for the event loop, which may not run while
    // the operation is working.
    picture->repaint();
    list.frozenPicture = picture;
}

bool TF_IntegracaoPedidosRoteirizacao::listFrozen(OrderPage orderPage) const {
    return !m_listPages[static_cast<std::size_t>(orderPage)]->frozenPicture.isNull();
}

void TF_IntegracaoPedidosRoteirizacao::updateVisualizarArquivo() {
    const ListPage& routes = *m_listPages[static_cast<std::size_t>(OrderPage::Roteirizados)];
    const QModelIndex current = routes.view->currentIndex();
    bool hasFile = false;
    if (current.isValid()) {
        // The view's index belongs to the proxy. With a sort or filter its row 0 may be stored row
        // 5, so it is mapped back before the list is read.
        const int row = routes.proxy->mapToSource(current).row();
        const Value& file = routes.model->list().rows().value(row, "ARQUIVO");
        // Covers both a value without bytes and a stored file of length zero; either one leaves
        // the button disabled.
        hasFile = file.bytes() && !file.bytes()->empty();
    }
    m_btnVisualizarArq->setEnabled(hasFile);
}

void TF_IntegracaoPedidosRoteirizacao::listAboutToChange(OrderPage orderPage) {
    // Has to happen while the old rows are still in place; listChanged completes the pair.
    m_listPages[static_cast<std::size_t>(orderPage)]->model->beginListChange();
}

void TF_IntegracaoPedidosRoteirizacao::listChanged(OrderPage orderPage) {
    ListPage& list = *m_listPages[static_cast<std::size_t>(orderPage)];
    // The model must finish the change before the columns are measured, because the widths come
    // from the new rows.
    list.model->endListChange();
    list.view->resizeColumnsToContents();
    // A long name or address would push the columns after it off the screen: such a column
    // keeps a width that fits a list of fourteen columns at 1366 pixels, its text elided and
    // whole in the tooltip.
    constexpr int kWidest = 170;
    // Widths are only cut, never raised: a column of 90 pixels stays at 90 and one of 300 becomes
    // 170.
    for (int c = 0; c < list.view->model()->columnCount(); ++c)
        if (list.view->columnWidth(c) > kWidest)
            list.view->setColumnWidth(c, kWidest);
    // The new rows may no longer include the route that was current, so the file button is judged
    // again.
    if (orderPage == OrderPage::Roteirizados)
        updateVisualizarArquivo();
}

void TF_IntegracaoPedidosRoteirizacao::showPanel() {
    m_pnlProgressBar->show();
    // Painted immediately, so that the panel appears even if the operation does not return to the
    // event loop for a while; setCaption does the same for its text.
    m_pnlProgressBar->repaint();
}

void TF_IntegracaoPedidosRoteirizacao::setCaption(const std::string& caption) {
    m_cxLblProgressBar->setText(QString::fromStdString(caption));
    m_cxLblProgressBar->repaint();
}

void TF_IntegracaoPedidosRoteirizacao::setMaximum(int maximum) {
    // If the minimum is 0 as well, a maximum of 0 makes Qt show a busy indicator instead of a
    // share.
    m_cxProgressBar->setMaximum(maximum);
}

void TF_IntegracaoPedidosRoteirizacao::setPosition(int position) {
    // QProgressBar ignores values outside its range, so the maximum has to be set first: with a
    // maximum of 100, position 120 leaves the bar where it was.
    m_cxProgressBar->setValue(position);
}

void TF_IntegracaoPedidosRoteirizacao::hidePanel() { m_pnlProgressBar->hide(); }

} // namespace zenta
