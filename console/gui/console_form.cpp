#include "console/gui/console_form.h"

#include "console/gui/grid_print.h"
#include "host/core/helpers.h"
#include "host/gui/error_handler.h"
#include "host/core/grid_export.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zenta {

namespace {

const char* const kMensagemSemInconsistentes =
    "ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão";

// The look of the host's plain list views.
const char* const kListStyle =
    "QTableView { font-family: Verdana; font-size: 8pt; background: white;"
    " alternate-background-color: #F1F0ED; selection-background-color: #0A246A;"
    " selection-color: white; }"
    "QHeaderView::section { background: #DEDEBC; padding: 2px; border: 1px solid #D4D0C8; }";

QDate toQDate(const DateTime& dt) {
    return QDate(dt.year(), dt.month(), dt.day());
}
DateTime fromQDate(const QDate& d) {
    return DateTime::fromParts(d.year(), d.month(), d.day());
}

QDateEdit* dateField(const char* name, QWidget* parent) {
    auto* field = new QDateEdit(parent);
    field->setObjectName(name);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return field;
}

QPushButton* button(const QString& caption, const QString& hint, const char* name,
                    QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QWidget* page(const char* name, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

// The long inconsistency text opens read-only in a pop-up 800 pixels wide with both scroll
// bars.
class MemoPopupDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* memo = new QPlainTextEdit(parent);
        memo->setWindowFlags(Qt::Popup);
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return memo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QPlainTextEdit*>(editor)->setPlainText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        const QPoint below = editor->parentWidget()->mapToGlobal(option.rect.bottomLeft());
        editor->setGeometry(QRect(below, QSize(800, 240)));
    }
};

} // namespace

struct TF_IntegracaoPedidosRoteirizacao::ListPage {
    OrderPage page;
    QTableView* view = nullptr;
    OrderListModel* model = nullptr;
    OrderListProxy* proxy = nullptr;
    std::unique_ptr<OrderListGrid> grid;
};

TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(const Services& services,
                                                                   QWidget* parent)
    : TF_Single_Form5(parent), m_db(services.db), m_settings(services.settings),
      m_regional(RegionalSettings::from(services.settings)) {
    setObjectName("F_IntegracaoPedidosRoteirizacao");
    setWindowTitle(QString::fromUtf8(kDesignCaption));
    m_qtUi = std::make_unique<QtUi>(this, this);
    m_state = std::make_unique<RoutingConsole>(services.withUi(*m_qtUi));
    m_state->setObserver(this);

    buildToolBar();
    m_pgPrincipal = new QTabWidget(this);
    m_pgPrincipal->setObjectName("pgPrincipal");
    m_pgPrincipal->addTab(buildPedidosPage(), QStringLiteral("Pedidos"));
    m_pgPrincipal->addTab(buildCargaInicialPage(), QStringLiteral("Carga Inicial"));
    body()->addWidget(m_pgPrincipal, 1);
    body()->addWidget(buildProgressPanel());
    connectHandlers();
    FormCreate();
}

TF_IntegracaoPedidosRoteirizacao::~TF_IntegracaoPedidosRoteirizacao() {
    FormDestroy();
    // The views read the lists that the state owns: they go first.
    m_state->setObserver(nullptr);
    for (auto& list : m_listPages) {
        list->view->setModel(nullptr);
        delete list->view;
        delete list->proxy;
        delete list->model;
    }
}

void TF_IntegracaoPedidosRoteirizacao::buildToolBar() {
    m_localizar = addToolButton(QStringLiteral("&Localizar"), QStringLiteral("Localizar Pedidos"));
    m_localizar->setObjectName("B_Localizar");
    m_gerar = addToolButton(QString::fromUtf8(kGerarCaption),
                            QString::fromUtf8("Gerar Arquivo Exportação"));
    m_gerar->setObjectName("B_Gerar");
    m_processarRetorno = addToolButton(QStringLiteral("&Processar Retorno"),
                                       QStringLiteral("Processar Arquivo de Retorno"));
    m_processarRetorno->setObjectName("B_ProcessarRetorno");
}

QWidget* TF_IntegracaoPedidosRoteirizacao::buildPedidosPage() {
    m_tabPedidos = page("tabPedidos", this);
    auto* layout = new QVBoxLayout(m_tabPedidos);

    auto* top = new QWidget(m_tabPedidos);
    top->setObjectName("pnlFiltro");
    auto* filters = new QHBoxLayout(top);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("Empresa"), top));
    m_cmbEmpresa = new QComboBox(top);
    m_cmbEmpresa->setObjectName("cmbEmpresa");
    m_cmbEmpresa->setMinimumWidth(360);
    filters->addWidget(m_cmbEmpresa);
    filters->addSpacing(24);
    filters->addWidget(new QLabel(QString::fromUtf8("Período"), top));
    m_edtDataInicial = dateField("edtDataInicial", top);
    m_edtDataFinal = dateField("edtDataFinal", top);
    filters->addWidget(m_edtDataInicial);
    filters->addWidget(new QLabel(QStringLiteral("a"), top));
    filters->addWidget(m_edtDataFinal);
    filters->addStretch(1);
    layout->addWidget(top);

    m_pgPedidos = new QTabWidget(m_tabPedidos);
    m_pgPedidos->setObjectName("pgPedidos");
    m_pgPedidos->addTab(buildListPage(OrderPage::Pendentes, "tabPedidoPendente"),
                        QStringLiteral("Pendentes"));
    m_pgPedidos->addTab(buildListPage(OrderPage::Inconsistentes, "tabPedidosInconsistente"),
                        QStringLiteral("Inconsistentes"));
    m_pgPedidos->addTab(buildListPage(OrderPage::Enviados, "tabPedidoEnviado"),
                        QStringLiteral("Enviados"));
    m_pgPedidos->addTab(buildListPage(OrderPage::Roteirizados, "tabPedidoRoteirizado"),
                        QStringLiteral("Roteirizados"));
    layout->addWidget(m_pgPedidos, 1);
    return m_tabPedidos;
}

QWidget* TF_IntegracaoPedidosRoteirizacao::buildListPage(OrderPage orderPage,
                                                         const char* objectName) {
    static const char* const kGridNames[] = {"cxGridPedidos", "cxGridPedidosInconsistente",
                                             "cxGridPedidosEnviados", "cxGridRetorno"};
    QWidget* tab = page(objectName, this);
    auto* layout = new QVBoxLayout(tab);

    auto list = std::make_unique<ListPage>();
    list->page = orderPage;
    list->model = new OrderListModel(m_state->list(orderPage), orderPage, m_regional, this);
    list->proxy = new OrderListProxy(this);
    list->proxy->setSourceModel(list->model);
    list->view = new QTableView(tab);
    list->view->setObjectName(kGridNames[static_cast<int>(orderPage)]);
    list->view->setModel(list->proxy);
    list->view->setSortingEnabled(true);
    list->view->sortByColumn(-1, Qt::AscendingOrder);
    list->view->setAlternatingRowColors(true);
    list->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->view->setSelectionMode(QAbstractItemView::SingleSelection);
    list->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->view->setStyleSheet(QString::fromUtf8(kListStyle));
    list->view->horizontalHeader()->setSectionsMovable(true);
    list->view->verticalHeader()->setDefaultSectionSize(20);
    list->view->verticalHeader()->hide();
    if (list->model->tickColumn() >= 0)
        list->view->setColumnWidth(list->model->tickColumn(), 24);
    list->grid = std::make_unique<OrderListGrid>(*list->view, *list->proxy, *list->model);
    const OrderListGrid* grid = list->grid.get();
    m_state->list(orderPage).setDisplayOrder([grid] { return grid->displayedRows(); });

    // The user's filter: any visible column but the tick.
    auto* filter = new QLineEdit(tab);
    filter->setObjectName(QString(objectName) + "Filtro");
    filter->setPlaceholderText(QStringLiteral("Filtrar"));
    filter->setClearButtonEnabled(true);
    OrderListProxy* proxy = list->proxy;
    connect(filter, &QLineEdit::textChanged, this,
            [proxy](const QString& text) { proxy->setFilterText(text); });
    layout->addWidget(filter);
    layout->addWidget(list->view, 1);

    auto* buttons = new QHBoxLayout();
    const QString exportHint = QString::fromUtf8("Gerar arquivo de Conferência no Excel");
    switch (orderPage) {
    case OrderPage::Pendentes:
    case OrderPage::Enviados: {
        const bool pending = orderPage == OrderPage::Pendentes;
        const char* prefix = pending ? "Pendente" : "Enviado";
        const std::pair<MarkAction, const char*> marks[] = {
            {MarkAction::All, "Selecionar Todos"},
            {MarkAction::None, "Desmarcar Todos"},
            {MarkAction::Invert, "Inverter Seleção"}};
        for (const auto& [action, caption] : marks) {
            const std::string name =
                std::string(action == MarkAction::All    ? "btnSelecionarTodos"
                            : action == MarkAction::None ? "btnDesmarcarTodos"
                                                         : "btnInverterSelecao") +
                prefix;
            auto* b =
                button(QString::fromUtf8(caption), QString::fromUtf8(caption), name.c_str(), tab);
            connect(
                b, &QPushButton::clicked, this,
                guarded([this, orderPage, action = action](bool) { markRows(orderPage, action); }));
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        auto* exportButton = button(QStringLiteral("Excel"), exportHint,
                                    pending ? "btnExportaExcel" : "SpeedButton1", tab);
        connect(exportButton, &QPushButton::clicked, this, guarded([this, pending](bool) {
                    pending ? btnExportaExcelClick() : exportSentList();
                }));
        buttons->addWidget(exportButton);
        break;
    }
    case OrderPage::Inconsistentes: {
        buttons->addStretch(1);
        auto* print =
            button(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"), "SpeedButton3", tab);
        connect(print, &QPushButton::clicked, this,
                guarded([this](bool) { printInconsistentList(); }));
        buttons->addWidget(print);
        break;
    }
    case OrderPage::Roteirizados: {
        list->view->setItemDelegateForColumn(2, new MemoPopupDelegate(list->view));
        list->view->setEditTriggers(QAbstractItemView::SelectedClicked |
                                    QAbstractItemView::EditKeyPressed);
        connect(list->view, &QTableView::doubleClicked, this,
                guarded([this](const QModelIndex&) { btnDetalhesRotaClick(); }));
        auto* detalhes = button(QStringLiteral("Detalhes"), QStringLiteral("Visualizar Detalhes"),
                                "btnDetalhesRota", tab);
        connect(detalhes, &QPushButton::clicked, this,
                guarded([this](bool) { btnDetalhesRotaClick(); }));
        auto* excluir = button(QStringLiteral("Excluir"), QStringLiteral("Excluir Rota"),
                               "btnExcluirRota", tab);
        connect(excluir, &QPushButton::clicked, this, guarded([this](bool) {
                    if (m_actions.excluirRota)
                        m_actions.excluirRota();
                }));
        m_btnVisualizarArq =
            button(QStringLiteral("Arquivo"), QStringLiteral("Visualizar Arquivo de Retorno"),
                   "btnVisualizarArq", tab);
        m_btnVisualizarArq->setEnabled(false);
        connect(m_btnVisualizarArq, &QPushButton::clicked, this, guarded([this](bool) {
                    if (m_actions.visualizarArquivo)
                        m_actions.visualizarArquivo();
                }));
        connect(list->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { updateVisualizarArquivo(); });
        buttons->addWidget(detalhes);
        buttons->addWidget(excluir);
        buttons->addWidget(m_btnVisualizarArq);
        buttons->addStretch(1);
        break;
    }
    }
    layout->addLayout(buttons);
    m_listPages.push_back(std::move(list));
    return tab;
}

QWidget* TF_IntegracaoPedidosRoteirizacao::buildCargaInicialPage() {
    m_tbCargaInicial = page("tbCargaInicial", this);
    auto* layout = new QVBoxLayout(m_tbCargaInicial);
    m_pgCargaInicial = new QTabWidget(m_tbCargaInicial);
    m_pgCargaInicial->setObjectName("pgCargaInicial");

    auto gerarCarga = [this](QWidget* tab, const char* name,
                             std::function<void()> ConsoleActions::*action) {
        auto* b = button(QStringLiteral("Gerar Carga"), QStringLiteral("Gerar Carga"), name, tab);
        connect(b, &QPushButton::clicked, this, guarded([this, action](bool) {
                    if (m_actions.*action)
                        (m_actions.*action)();
                }));
        return b;
    };

    m_tbProdutos = page("tbProdutos", m_pgCargaInicial);
    auto* produtos = new QVBoxLayout(m_tbProdutos);
    produtos->addStretch(1);
    produtos->addWidget(
        gerarCarga(m_tbProdutos, "btnGerarCargaProdutos", &ConsoleActions::gerarCargaProdutos), 0,
        Qt::AlignLeft);

    m_tbVeiculos = page("tbVeiculos", m_pgCargaInicial);
    auto* veiculos = new QVBoxLayout(m_tbVeiculos);
    veiculos->addStretch(1);
    m_gerarCargaVeiculos =
        gerarCarga(m_tbVeiculos, "btnGerarCargaVeiculos", &ConsoleActions::gerarCargaVeiculos);
    veiculos->addWidget(m_gerarCargaVeiculos, 0, Qt::AlignLeft);

    m_tbCargaClientes = page("tbCargaClientes", m_pgCargaInicial);
    auto* clientes = new QVBoxLayout(m_tbCargaClientes);
    auto* periodo = new QHBoxLayout();
    periodo->addWidget(
        new QLabel(QStringLiteral("Clientes com Fatramento entre"), m_tbCargaClientes));
    m_cxDtInicialCargaDados = dateField("cxDtInicialCargaDados", m_tbCargaClientes);
    m_cxDtFinalCargaDados = dateField("cxDtFinalCargaDados", m_tbCargaClientes);
    periodo->addWidget(m_cxDtInicialCargaDados);
    periodo->addWidget(new QLabel(QStringLiteral("e"), m_tbCargaClientes));
    periodo->addWidget(m_cxDtFinalCargaDados);
    periodo->addStretch(1);
    clientes->addLayout(periodo);
    clientes->addStretch(1);
    clientes->addWidget(
        gerarCarga(m_tbCargaClientes, "btnGerarCargaClientes", &ConsoleActions::gerarCargaClientes),
        0, Qt::AlignLeft);

    m_pgCargaInicial->addTab(m_tbProdutos, QStringLiteral("Produtos"));
    m_pgCargaInicial->addTab(m_tbVeiculos, QString::fromUtf8("Veículos"));
    m_pgCargaInicial->addTab(m_tbCargaClientes, QStringLiteral("Clientes"));
    layout->addWidget(m_pgCargaInicial);
    return m_tbCargaInicial;
}

QWidget* TF_IntegracaoPedidosRoteirizacao::buildProgressPanel() {
    m_pnlProgressBar = page("pnlProgressBar", this);
    auto* layout = new QVBoxLayout(m_pnlProgressBar);
    m_cxLblProgressBar = new QLabel(QStringLiteral("..."), m_pnlProgressBar);
    m_cxLblProgressBar->setObjectName("cxLblProgressBar");
    m_cxLblProgressBar->setAlignment(Qt::AlignCenter);
    m_cxLblProgressBar->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
    m_cxProgressBar = new QProgressBar(m_pnlProgressBar);
    m_cxProgressBar->setObjectName("cxProgressBar");
    m_cxProgressBar->setValue(0);
    layout->addWidget(m_cxLblProgressBar);
    layout->addWidget(m_cxProgressBar);
    m_pnlProgressBar->hide();
    return m_pnlProgressBar;
}

void TF_IntegracaoPedidosRoteirizacao::connectHandlers() {
    connect(m_localizar, &QPushButton::clicked, this,
            guarded([this](bool) { B_LocalizarClick(); }));
    connect(m_gerar, &QPushButton::clicked, this, guarded([this](bool) { B_GerarClick(); }));
    connect(m_processarRetorno, &QPushButton::clicked, this,
            guarded([this](bool) { B_ProcessarRetornoClick(); }));
    connect(m_cmbEmpresa, &QComboBox::activated, this,
            guarded([this](int) { cmbEmpresaCloseUp(); }));
    connect(m_pgPrincipal, &QTabWidget::currentChanged, this, guarded([this](int) {
                if (m_pgPrincipal->currentWidget() == m_tabPedidos)
                    tabPedidosShow();
                if (!m_changingPageInCode)
                    pgPrincipalChange();
            }));
    connect(m_pgCargaInicial, &QTabWidget::currentChanged, this, guarded([this](int) {
                if (!m_changingPageInCode)
                    pgCargaInicialChange();
            }));
    auto periodChanged = guarded([this](QDate) { readPeriodFields(); });
    for (QDateEdit* field :
         {m_edtDataInicial, m_edtDataFinal, m_cxDtInicialCargaDados, m_cxDtFinalCargaDados})
        connect(field, &QDateEdit::dateChanged, this, periodChanged);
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

void TF_IntegracaoPedidosRoteirizacao::FormShow() {
    m_state->openEmpresas();
    m_cmbEmpresa->clear();
    const RowSet& empresas = m_state->empresas();
    for (int r = 0; r < empresas.rowCount(); ++r)
        m_cmbEmpresa->addItem(QString::fromStdString(empresas.value(r, "RAZAO_SOCIAL").toString()),
                              static_cast<int>(empresas.value(r, "CODIGO_EMPRESA").toInt()));

    m_state->selectCompany(CurrentCompany(m_db));
    m_cmbEmpresa->setCurrentIndex(
        m_state->selectedCompany() ? m_cmbEmpresa->findData(*m_state->selectedCompany()) : -1);

    m_state->openParametros();
    Q_ParametrosAfterOpen();

    m_state->applyDefaultPeriods();
    writePeriodFields();

    applyLayoutPresentation();

    selectPage(m_pgPrincipal, m_tabPedidos);
    selectPage(m_pgPedidos, m_pgPedidos->widget(0));
    hidePanel();
    // Both main pages are laid out once.
    selectPage(m_pgPrincipal, m_tbCargaInicial);
    selectPage(m_pgPrincipal, m_tabPedidos);
}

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
    m_processarRetorno->setVisible(visibility.processarRetorno);
    m_pgPedidos->setTabVisible(m_pgPedidos->indexOf(m_pgPedidos->widget(3)),
                               visibility.roteirizados);
    m_pgPrincipal->setTabVisible(m_pgPrincipal->indexOf(m_tbCargaInicial), visibility.cargaInicial);
}

void TF_IntegracaoPedidosRoteirizacao::cmbEmpresaCloseUp() {
    const QVariant key = m_cmbEmpresa->currentData();
    m_state->selectCompany(key.isValid() ? std::optional<int>(key.toInt()) : std::nullopt);
    m_state->openParametros();
    Q_ParametrosAfterOpen();
}

void TF_IntegracaoPedidosRoteirizacao::pgPrincipalChange() {
    if (m_pgPrincipal->currentWidget() == m_tbCargaInicial &&
        roadnetInitialLoad(m_state->layoutCode())) {
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbCargaClientes), true);
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbProdutos), true);
        m_pgCargaInicial->setTabVisible(m_pgCargaInicial->indexOf(m_tbVeiculos), false);
    }
    pgCargaInicialChange();
}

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
    m_listPages[static_cast<std::size_t>(orderPage)]->model->ticksChanged();
}

void TF_IntegracaoPedidosRoteirizacao::exportList(OrderPage orderPage) {
    const ConsoleList& list = m_state->list(orderPage);
    if (list.isOpen() && !list.rows().empty())
        ExportGridToSpreadsheet(grid(orderPage), m_state->ui());
}

void TF_IntegracaoPedidosRoteirizacao::btnExportaExcelClick() {
    exportList(OrderPage::Pendentes);
}

void TF_IntegracaoPedidosRoteirizacao::exportSentList() {
    exportList(OrderPage::Enviados);
}

void TF_IntegracaoPedidosRoteirizacao::printInconsistentList() {
    const ConsoleList& list = m_state->list(OrderPage::Inconsistentes);
    if (!list.isOpen() || list.rows().empty()) {
        m_state->ui().warning(kMensagemSemInconsistentes);
        return;
    }
    showPrintPreview(this, grid(OrderPage::Inconsistentes), m_regional);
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

void TF_IntegracaoPedidosRoteirizacao::updateVisualizarArquivo() {
    const ListPage& routes = *m_listPages[static_cast<std::size_t>(OrderPage::Roteirizados)];
    const QModelIndex current = routes.view->currentIndex();
    bool hasFile = false;
    if (current.isValid()) {
        const int row = routes.proxy->mapToSource(current).row();
        const Value& file = routes.model->list().rows().value(row, "ARQUIVO");
        hasFile = file.bytes() && !file.bytes()->empty();
    }
    m_btnVisualizarArq->setEnabled(hasFile);
}

void TF_IntegracaoPedidosRoteirizacao::listAboutToChange(OrderPage orderPage) {
    m_listPages[static_cast<std::size_t>(orderPage)]->model->beginListChange();
}

void TF_IntegracaoPedidosRoteirizacao::listChanged(OrderPage orderPage) {
    ListPage& list = *m_listPages[static_cast<std::size_t>(orderPage)];
    list.model->endListChange();
    list.view->resizeColumnsToContents();
    if (orderPage == OrderPage::Roteirizados)
        updateVisualizarArquivo();
}

void TF_IntegracaoPedidosRoteirizacao::showPanel() {
    m_pnlProgressBar->show();
    m_pnlProgressBar->repaint();
}

void TF_IntegracaoPedidosRoteirizacao::setCaption(const std::string& caption) {
    m_cxLblProgressBar->setText(QString::fromStdString(caption));
    m_cxLblProgressBar->repaint();
}

void TF_IntegracaoPedidosRoteirizacao::setMaximum(int maximum) {
    m_cxProgressBar->setMaximum(maximum);
}

void TF_IntegracaoPedidosRoteirizacao::setPosition(int position) {
    m_cxProgressBar->setValue(position);
}

void TF_IntegracaoPedidosRoteirizacao::hidePanel() {
    m_pnlProgressBar->hide();
}

} // namespace zenta
