/*
 * Puts the product, vehicle and customer lists of the initial load on the console's existing tab
 * pages and wires them to the CargaInicial object that owns the data. For each list it builds a
 * chain of list, model, sorting proxy and table view, kept together in m_grades under the list's
 * index. Control runs both ways: console actions call into CargaInicial, which reports back
 * through the view methods here when lists, ticks or position change. Each grid must be set up
 * before its buttons or any of those callbacks, since they all look it up in m_grades. Generation
 * runs go through the background runner.
 */
#include "export/gui/carga_inicial_page.h"

#include "console/gui/console_form.h"
#include "export/core/messages.h"
#include "host/gui/background_run.h"
#include "host/gui/error_handler.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace zenta {

namespace {

// The page's own spacers give way to the list, which takes the free height.
void removeSpacers(QBoxLayout* layout) {
    // Walks backwards because takeAt shifts the later items down; going forwards would skip the
    // item after each removed spacer. takeAt hands over ownership, hence the delete.
    for (int i = layout->count() - 1; i >= 0; --i)
        if (layout->itemAt(i)->spacerItem())
            delete layout->takeAt(i);
}

// The cast gives null both for a page without a layout and for one whose layout is not a box, and
// either stops the setup with an exception naming the page.
QBoxLayout* pageLayout(QWidget* page) {
    auto* layout = qobject_cast<QBoxLayout*>(page->layout());
    if (!layout)
        throw std::logic_error("página da carga inicial sem layout: " +
                               page->objectName().toStdString());
    return layout;
}

QWidget* consolePage(TF_IntegracaoPedidosRoteirizacao& console, const char* name) {
    auto* page = console.findChild<QWidget*>(name);
    if (!page)
        throw std::logic_error(std::string("página da carga inicial ausente: ") + name);
    return page;
}

} // namespace

// The view and the way to execute are handed to CargaInicial before any grid or action exists, and
// the console's actions are connected last, once there are lists for them to work on.
CargaInicialPage::CargaInicialPage(TF_IntegracaoPedidosRoteirizacao& console,
                                   CriaEnvioCargaMonitoramento monitoramento)
    : QObject(&console), m_console(console),
      m_carga(std::make_unique<CargaInicial>(console.state(),
                                             RegionalSettings::from(console.settings()))),
      m_runner(std::make_unique<BackgroundRunner>(&console, &console.state().ui())) {
    setObjectName("CargaInicialPage");
    m_carga->setView(this);
    m_carga->setMonitoramento(std::move(monitoramento));
    m_carga->setExecucao([this](const std::function<void(Ui&)>& grava) {
        m_runner->run(msg::kGerandoCargaInicial, grava);
    });

    QWidget* produtos = consolePage(console, "tbProdutos");
    QWidget* veiculos = consolePage(console, "tbVeiculos");
    QWidget* clientes = consolePage(console, "tbCargaClientes");
    montaGrade(ListaCarga::Produtos, produtos, "cxGridProdutos", 0, colunasProdutos());
    montaBotoesMarcacao(ListaCarga::Produtos, produtos, "Produtos");
    montaGrade(ListaCarga::Veiculos, veiculos, "cxGridVeiculos", 0, colunasVeiculos(true));
    montaBotoesMarcacao(ListaCarga::Veiculos, veiculos, "Veiculos");
    // Below the period fields.
    montaGrade(ListaCarga::Clientes, clientes, "cxGridClientes", 1, colunasClientes());
    conectaAcoes();
    // The console decides on "ID Ravex" when it is first shown, which may come after the
    // vehicle list was opened: the column follows whenever the pages change.
    for (const char* pages : {"pgPrincipal", "pgCargaInicial"})
        if (auto* tabs = console.findChild<QTabWidget*>(pages))
            connect(tabs, &QTabWidget::currentChanged, this,
                    [this] { mostraColunas(ListaCarga::Veiculos); });
}

CargaInicialPage::~CargaInicialPage() {
    // The page goes with the console, after the console's own state and actions; only views
    // that are still there need to let go of the lists this page owns.
    for (Grade& grade : m_grades)
        if (QTableView* view = grade.view.data())
            view->setModel(nullptr);
}

// Builds one list's chain and places the view at the given position of the page's layout. The
// model reads the list owned by m_carga, while the proxy sorts for display without changing the
// order of the list itself.
void CargaInicialPage::montaGrade(ListaCarga lista, QWidget* page, const char* name, int position,
                                  std::vector<ColumnInfo> columns) {
    Grade& grade = m_grades[indice(lista)];
    grade.model = new OrderListModel(m_carga->lista(lista), std::move(columns),
                                     RegionalSettings::from(m_console.settings()), this);
    grade.proxy = new OrderListProxy(this);
    grade.proxy->setSourceModel(grade.model);
    auto* view = new QTableView(page);
    grade.view = view;
    view->setObjectName(name);
    view->setModel(grade.proxy);
    view->setSortingEnabled(true);
    // Enabling sorting makes the view sort at once by the header's current section; column -1
    // undoes that and shows the rows in list order until the user clicks a heading.
    view->sortByColumn(-1, Qt::AscendingOrder);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    if (grade.model->tickColumn() >= 0)
        view->setColumnWidth(grade.model->tickColumn(), 24);
    grade.grid = std::make_unique<OrderListGrid>(*view, *grade.proxy, *grade.model);
    // The lambda keeps a bare pointer, so the grid held in m_grades must outlive every request for
    // the display order. Through it the list can follow the order the user sees.
    const OrderListGrid* grid = grade.grid.get();
    m_carga->lista(lista).setDisplayOrder([grid] { return grid->displayedRows(); });
    mostraColunas(lista);

    QBoxLayout* layout = pageLayout(page);
    // Spacers go before the insertion because they count as layout items: position 1 for the
    // customers is meant among the items that remain.
    removeSpacers(layout);
    layout->insertWidget(position, view, 1);
}

// Must follow montaGrade for the same list, since the row is placed right after its view: with the
// grid at 0, the buttons land at 1. The suffix keeps object names distinct, as in
// btnSelecionarTodosProdutos and btnSelecionarTodosVeiculos.
void CargaInicialPage::montaBotoesMarcacao(ListaCarga lista, QWidget* page, const char* suffix) {
    struct Botao {
        const char* name;
        const char* hint;
        MarkAction acao;
    };
    static const Botao kBotoes[] = {
        {"btnSelecionarTodos", "Selecionar Todos", MarkAction::All},
        {"btnDesmarcarTodos", "Desmarcar Todos", MarkAction::None},
        {"btnInverterSelecao", "Inverter Seleção", MarkAction::Invert},
    };
    auto* row = new QHBoxLayout();
    for (const Botao& botao : kBotoes) {
        auto* button = new QPushButton(QString::fromUtf8(botao.hint), page);
        button->setObjectName(QString::fromUtf8(botao.name) + QString::fromUtf8(suffix));
        button->setToolTip(QString::fromUtf8(botao.hint));
        const MarkAction acao = botao.acao;
        connect(button, &QPushButton::clicked, this,
                guarded([this, lista, acao](bool) { m_carga->marcaRegistros(lista, acao); }));
        row->addWidget(button);
    }
    row->addStretch(1);
    QBoxLayout* layout = pageLayout(page);
    layout->insertLayout(layout->indexOf(view(lista)) + 1, row);
}

// Starts from the column's own visible flag and overrides it for the Ravex id alone. It is safe to
// repeat, as it sets the state of all columns afresh each time.
void CargaInicialPage::mostraColunas(ListaCarga lista) {
    Grade& grade = m_grades[indice(lista)];
    for (int c = 0; c < grade.model->columnCount(); ++c) {
        const ColumnInfo& column = grade.model->columnInfo(c);
        bool visible = column.visible;
        // Shown under Ravex 2.0 only, as the console decided when it was first shown.
        if (column.field == "ID_INTEGRACAO_RAVEX")
            visible = m_console.vehicleIdRavexVisible();
        grade.view->setColumnHidden(c, !visible);
    }
}

// Runs one generation method, given as a member pointer. The title is read anew each time because
// the window's may have changed, and the cancel flag is cleared so that a cancel from an earlier
// run does not carry over.
template <class Acao> void CargaInicialPage::gera(Acao acao) {
    m_carga->setTitulo(m_console.windowTitle().toStdString());
    m_runner->cancelFlag().clear();
    (m_carga.get()->*acao)();
}

void CargaInicialPage::conectaAcoes() {
    ConsoleActions& actions = m_console.actions();
    actions.gerarCargaProdutos = [this] { gera(&CargaInicial::gerarCargaProdutos); };
    actions.gerarCargaVeiculos = [this] { gera(&CargaInicial::gerarCargaVeiculos); };
    actions.gerarCargaClientes = [this] { gera(&CargaInicial::gerarCargaClientes); };
    actions.produtosAberto = [this] { return m_carga->lista(ListaCarga::Produtos).isOpen(); };
    actions.abrirProdutos = [this] { m_carga->abreProdutos(); };
    actions.veiculosAberto = [this] { return m_carga->lista(ListaCarga::Veiculos).isOpen(); };
    actions.abrirVeiculos = [this] { m_carga->abreVeiculos(); };
    m_console.state().refreshInitialLoadCustomers = [this] { m_carga->atualizaCargaClientes(); };
}

// Opens the model's change bracket. It must be paired with listaMudou, which closes it, with the
// list altered only in between.
void CargaInicialPage::listaVaiMudar(ListaCarga lista) {
    m_grades[indice(lista)].model->beginListChange();
}

void CargaInicialPage::listaMudou(ListaCarga lista) {
    Grade& grade = m_grades[indice(lista)];
    grade.model->endListChange();
    mostraColunas(lista);
    grade.view->resizeColumnsToContents();
}

void CargaInicialPage::marcasMudaram(ListaCarga lista) {
    m_grades[indice(lista)].model->ticksChanged();
}

// Answers with a row of the list, not of the screen: under sorting, the top displayed row may be
// row 7 of the list, and 7 is returned. Without a current row it gives -1.
int CargaInicialPage::linhaAtual(ListaCarga lista) const {
    const Grade& grade = m_grades[indice(lista)];
    const QModelIndex current = grade.view->currentIndex();
    return current.isValid() ? grade.proxy->mapToSource(current).row() : -1;
}

// Takes a list row, the counterpart of linhaAtual, and maps it to where the proxy shows it. A row
// outside the list clears the current one: with 5 rows, both -1 and 5 do so.
void CargaInicialPage::posiciona(ListaCarga lista, int linha) {
    Grade& grade = m_grades[indice(lista)];
    if (linha < 0 || linha >= grade.model->rowCount()) {
        grade.view->setCurrentIndex({});
        return;
    }
    grade.view->setCurrentIndex(grade.proxy->mapFromSource(grade.model->index(linha, 0)));
}

// Before painting is switched off, the focus moves from the grid to the console. Switching it on
// again does not give the focus back.
void CargaInicialPage::redesenha(ListaCarga lista, bool ativo) {
    QTableView* grade = view(lista);
    if (!ativo && grade->hasFocus())
        m_console.setFocus();
    grade->setUpdatesEnabled(ativo);
}

// The page becomes a child of the console, which deletes it; callers must not delete the returned
// pointer.
CargaInicialPage* conectaCargaInicial(TF_IntegracaoPedidosRoteirizacao& console,
                                      CriaEnvioCargaMonitoramento monitoramento) {
    return new CargaInicialPage(console, std::move(monitoramento));
}

} // namespace zenta
