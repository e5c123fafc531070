// The console window's controls: tool bar, pages, lists with their buttons, the initial-load
// pages and the progress panel, and the wiring of their signals to the handlers.

#include "console/gui/console_form.h"
#include "host/gui/error_handler.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zenta {

namespace {

// The look of the host's plain list views.
const char* const kListStyle =
    "QTableView { font-family: Verdana; font-size: 8pt; background: white;"
    " alternate-background-color: #F1F0ED; selection-background-color: #0A246A;"
    " selection-color: white; }"
    "QHeaderView::section { background: #DEDEBC; padding: 2px; border: 1px solid #D4D0C8; }";

// Builds a date field with a drop-down calendar. The display format is fixed as day, month, year,
// so the field reads the same whatever the system locale is. `parent` owns the widget, as it does
// for those made by button() and page().
QDateEdit* dateField(const char* name, QWidget* parent) {
    auto* field = new QDateEdit(parent);
    field->setObjectName(name);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return field;
}

// The object name is copied into a QString, so `name` need not outlive the call: buildListPage
// passes the c_str() of a string local to its loop.
QPushButton* button(const QString& caption, const QString& hint, const char* name,
                    QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

// Returns a bare named widget; the caller gives it its layout. A page later passed to addTab is
// reparented by the tab widget, so the `parent` given here counts only until then.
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

    // NoWrap keeps each line of the text whole, and long lines are reached with the horizontal
    // bar. setEditorData casts to the type made here, so a change of editor class must be made in
    // both places.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* memo = new QPlainTextEdit(parent);
        // Qt::Popup makes the memo a window of its own that closes on a click outside it, while
        // `parent` stays its owner. A window is placed in screen coordinates, which
        // updateEditorGeometry supplies.
        memo->setWindowFlags(Qt::Popup);
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return memo;
    }
    // Reads the edit role, so the pop-up shows what the model hands out for editing, which need
    // not be the text drawn in the cell.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QPlainTextEdit*>(editor)->setPlainText(index.data(Qt::EditRole).toString());
    }
    // Does nothing, so closing the pop-up writes nothing to the model. The base class version
    // would hand the editor's text back to it.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // The cell's rectangle is relative to the viewport, so its bottom-left corner is mapped to
        // the screen and the pop-up hangs just below the cell. The size is fixed and does not
        // follow the column's width.
        const QPoint below = editor->parentWidget()->mapToGlobal(option.rect.bottomLeft());
        editor->setGeometry(QRect(below, QSize(800, 240)));
    }
};

} // namespace

// Creates the tool buttons and stores them; their clicks are wired in connectHandlers, which needs
// these pointers and so must run afterwards. An & in a caption makes the next letter the Alt
// shortcut, as Alt+L for the first button.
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

// Builds the orders page, with the filter row above and the lists below. Each buildListPage call
// also appends a ListPage to m_listPages, so the sequence of addTab calls here sets the order of
// both the tabs and that vector.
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

// Builds one list tab. The rows pass from the state's list through OrderListModel and
// OrderListProxy to the table view, and OrderListGrid sits over view, proxy and model to report
// the rows as displayed. m_state must therefore exist before this is called. The switch below adds
// the buttons that suit `orderPage`.
QWidget* TF_IntegracaoPedidosRoteirizacao::buildListPage(OrderPage orderPage,
                                                         const char* objectName) {
    // Indexed by the numeric value of OrderPage, so these names must stand in the order of the
    // enumerators, and a new page needs a name here.
    static const char* const kGridNames[] = {"cxGridPedidos", "cxGridPedidosInconsistente",
                                             "cxGridPedidosEnviados", "cxGridRetorno"};
    QWidget* tab = page(objectName, this);
    auto* layout = new QVBoxLayout(tab);

    // The model and proxy are children of the form and the view is a child of the tab, so Qt
    // deletes them. The grid has no Qt parent and is owned by the ListPage.
    auto list = std::make_unique<ListPage>();
    list->page = orderPage;
    list->model = new OrderListModel(m_state->list(orderPage), orderPage, m_regional, this);
    list->proxy = new OrderListProxy(this);
    list->proxy->setSourceModel(list->model);
    list->view = new QTableView(tab);
    list->view->setObjectName(kGridNames[static_cast<int>(orderPage)]);
    list->view->setModel(list->proxy);
    list->view->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current section. Column -1 clears that and
    // asks the proxy for its source order, so the list opens in the model's order until the user
    // clicks a header.
    list->view->sortByColumn(-1, Qt::AscendingOrder);
    list->view->setAlternatingRowColors(true);
    list->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->view->setSelectionMode(QAbstractItemView::SingleSelection);
    list->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->view->setStyleSheet(QString::fromUtf8(kListStyle));
    // Columns can be dragged, so their place on the screen may differ from their logical index.
    // The column numbers used in this method, the tick column and the memo's column 2, are logical
    // and follow their data.
    list->view->horizontalHeader()->setSectionsMovable(true);
    list->view->verticalHeader()->setDefaultSectionSize(20);
    list->view->verticalHeader()->hide();
    // A negative tick column means that the list has none, and then no width is set.
    if (list->model->tickColumn() >= 0)
        list->view->setColumnWidth(list->model->tickColumn(), 24);
    list->grid = std::make_unique<OrderListGrid>(*list->view, *list->proxy, *list->model);
    const OrderListGrid* grid = list->grid.get();
    // Lets the state's list ask for its rows in screen order. The lambda holds a raw pointer that
    // stays valid when `list` is moved into m_listPages below, because only the unique_ptr moves
    // and not the object. The callback must not run once that ListPage is destroyed.
    m_state->list(orderPage).setDisplayOrder([grid] { return grid->displayedRows(); });

    // The user's filter: any visible column but the tick.
    auto* filter = new QLineEdit(tab);
    filter->setObjectName(QString(objectName) + "Filtro");
    filter->setPlaceholderText(QStringLiteral("Filtrar"));
    filter->setClearButtonEnabled(true);
    // The lambda copies this pointer instead of going through `list`, which is local and is moved
    // away at the end of the method.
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
            // The name joins action and page, giving for example btnSelecionarTodosPendente and
            // btnInverterSelecaoEnviado, so the two pages do not share an object name.
            const std::string name =
                std::string(action == MarkAction::All    ? "btnSelecionarTodos"
                            : action == MarkAction::None ? "btnDesmarcarTodos"
                                                         : "btnInverterSelecao") +
                prefix;
            auto* b =
                button(QString::fromUtf8(caption), QString::fromUtf8(caption), name.c_str(), tab);
            // `action = action` makes a real copy, since C++17 does not allow a structured binding
            // to be captured by name. A reference would not do either: `marks` is gone by the time
            // of the click.
            connect(
                b, &QPushButton::clicked, this,
                guarded([this, orderPage, action = action](bool) { markRows(orderPage, action); }));
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        auto* exportButton = button(QStringLiteral("Excel"), exportHint,
                                    pending ? "btnExportaExcel" : "SpeedButton1", tab);
        // `pending` is captured by value, so the button remembers which of the two pages it was
        // built for.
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
        // The view does not take ownership of a delegate, so it is passed as the parent too. The
        // triggers replace the NoEditTriggers set above, which would keep mouse and keyboard from
        // opening the pop-up. Double click is not among them and is left to the details handler
        // connected next.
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
        // The action is tested at the click and not when the page is built, so it may be assigned
        // later. While it is unset the button does nothing.
        connect(excluir, &QPushButton::clicked, this, guarded([this](bool) {
                    if (m_actions.excluirRota)
                        m_actions.excluirRota();
                }));
        m_btnVisualizarArq =
            button(QStringLiteral("Arquivo"), QStringLiteral("Visualizar Arquivo de Retorno"),
                   "btnVisualizarArq", tab);
        // Starts disabled; updateVisualizarArquivo is called at each change of the current row to
        // set the state anew.
        m_btnVisualizarArq->setEnabled(false);
        connect(m_btnVisualizarArq, &QPushButton::clicked, this, guarded([this](bool) {
                    if (m_actions.visualizarArquivo)
                        m_actions.visualizarArquivo();
                }));
        // setModel creates the selection model, so this connection must come after it. Another
        // setModel would install a new selection model, and this connection would stay with the
        // old one.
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

// Builds the initial-load page. The tabs are filled first and added at the end, so their order
// comes from the addTab calls and not from the order of construction. The stretch in each tab
// pushes its button to the bottom.
QWidget* TF_IntegracaoPedidosRoteirizacao::buildCargaInicialPage() {
    m_tbCargaInicial = page("tbCargaInicial", this);
    auto* layout = new QVBoxLayout(m_tbCargaInicial);
    m_pgCargaInicial = new QTabWidget(m_tbCargaInicial);
    m_pgCargaInicial->setObjectName("pgCargaInicial");

    // Makes the load button of one tab. `action` is a pointer to a member of ConsoleActions that
    // is looked up in m_actions at each click, so an action assigned later is still found. The
    // test skips an empty one, because calling an empty std::function throws.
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

// The panel is returned hidden and takes no room in a layout until other code shows it.
QWidget* TF_IntegracaoPedidosRoteirizacao::buildProgressPanel() {
    m_pnlProgressBar = page("pnlProgressBar", this);
    auto* layout = new QVBoxLayout(m_pnlProgressBar);
    m_cxLblProgressBar = new QLabel(QStringLiteral("..."), m_pnlProgressBar);
    m_cxLblProgressBar->setObjectName("cxLblProgressBar");
    m_cxLblProgressBar->setAlignment(Qt::AlignCenter);
    m_cxLblProgressBar->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
    m_cxProgressBar = new QProgressBar(m_pnlProgressBar);
    m_cxProgressBar->setObjectName("cxProgressBar");
    // A new QProgressBar stands before its minimum and shows no percentage; this puts it at 0%.
    m_cxProgressBar->setValue(0);
    layout->addWidget(m_cxLblProgressBar);
    layout->addWidget(m_cxProgressBar);
    m_pnlProgressBar->hide();
    return m_pnlProgressBar;
}

// Must run after the pages and the tool bar are built, since it uses their widgets. Tab changes
// made while the pages are being filled do not reach the handlers, because nothing is connected
// yet.
void TF_IntegracaoPedidosRoteirizacao::connectHandlers() {
    connect(m_localizar, &QPushButton::clicked, this,
            guarded([this](bool) { B_LocalizarClick(); }));
    connect(m_gerar, &QPushButton::clicked, this, guarded([this](bool) { B_GerarClick(); }));
    connect(m_processarRetorno, &QPushButton::clicked, this,
            guarded([this](bool) { B_ProcessarRetornoClick(); }));
    // `activated` fires only when the user picks an entry, even the one already chosen. Selecting
    // a company in code does not call the handler.
    connect(m_cmbEmpresa, &QComboBox::activated, this,
            guarded([this](int) { cmbEmpresaCloseUp(); }));
    // tabPedidosShow runs whenever the orders page comes to the front, by the user or by code;
    // pgPrincipalChange is left out while m_changingPageInCode is set. The signal is delivered
    // during the page change itself, so the flag must be set before the change and cleared only
    // after it.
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
    // One handler serves all four fields; it ignores the date it is passed and calls
    // readPeriodFields. dateChanged also fires when code sets a date, so setting a start and then
    // an end runs it in between, with only the start updated, unless signals are blocked.
    auto periodChanged = guarded([this](QDate) { readPeriodFields(); });
    for (QDateEdit* field :
         {m_edtDataInicial, m_edtDataFinal, m_cxDtInicialCargaDados, m_cxDtFinalCargaDados})
        connect(field, &QDateEdit::dateChanged, this, periodChanged);
}

} // namespace zenta
