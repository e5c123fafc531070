#pragma once
// The routing-integration console window: company and period, the four order lists, the
// initial-load pages and the progress panel that long operations drive.

#include "console/core/routing_console.h"
#include "console/gui/grid_print.h"
#include "console/gui/order_list_view.h"
#include "host/core/database.h"
#include "host/core/services.h"
#include "host/core/settings.h"
#include "host/gui/base_forms.h"
#include "host/gui/qt_ui.h"

#include <QPointer>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace zenta {

// Actions that other parts of the console attach to its buttons and pages; a button whose
// action is not attached does nothing.
struct ConsoleActions {
    std::function<void()> gerar;             // B_Gerar: generate or send
    std::function<void()> processarRetorno;  // B_ProcessarRetorno: import returns
    std::function<void()> detalhesRota;      // route details; also a double click on a route
    std::function<void()> excluirRota;       // undo a route
    std::function<void()> visualizarArquivo; // open the stored return file
    std::function<void()> gerarCargaProdutos;
    std::function<void()> gerarCargaVeiculos;
    std::function<void()> gerarCargaClientes;
    // The initial-load product-group and vehicle lists: open when their page becomes active
    // and they are not open yet.
    std::function<bool()> produtosAberto;
    std::function<void()> abrirProdutos;
    std::function<bool()> veiculosAberto;
    std::function<void()> abrirVeiculos;
    // The "Integrações" window of the console's company.
    std::function<void()> integracoes;
};

class TF_IntegracaoPedidosRoteirizacao : public TF_Single_Form5,
                                         public ProgressPanel,
                                         private ListObserver {
    Q_OBJECT
public:
    // The console shows its messages and progress itself; the rest comes from the services.
    explicit TF_IntegracaoPedidosRoteirizacao(const Services& services, QWidget* parent = nullptr);
    ~TF_IntegracaoPedidosRoteirizacao() override;

    // The console's state: company, Q_Parametros, periods, lists and the Ui whose progress
    // calls drive this window's panel.
    RoutingConsole& state() { return *m_state; }
    const Settings& settings() const { return m_settings; }
    ConsoleActions& actions() { return m_actions; }

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void Q_ParametrosAfterOpen();
    void cmbEmpresaCloseUp();
    void pgPrincipalChange();
    void pgCargaInicialChange();
    void tabPedidosShow();
    void tbCargaInicialShow() {}
    void B_LocalizarClick();
    void B_GerarClick();
    void B_ProcessarRetornoClick();
    void btnExportaExcelClick();
    void exportSentList();
    void printInconsistentList();
    void btnDetalhesRotaClick();
    void markRows(OrderPage page, MarkAction action);

    MainPage currentMainPage() const;
    OrderPage currentOrderPage() const;

    // The lists as the user sees them (filters, sort, column order).
    const OrderListGrid& grid(OrderPage page) const;
    // Title, company and period of the inconsistent list's printed report.
    ReportHeading reportHeading() const;
    QTableView* listView(OrderPage page) const;
    OrderListProxy* listProxy(OrderPage page) const;
    // While an operation changes a list's rows step by step, the user keeps seeing the list as
    // it stood: a picture of it covers the view until the list is thawed.
    void freezeList(OrderPage page, bool frozen);
    bool listFrozen(OrderPage page) const;
    // Whether the vehicle list shows its "ID Ravex" column (layout 4).
    bool vehicleIdRavexVisible() const { return m_vehicleIdRavexVisible; }

    // ProgressPanel
    void showPanel() override;
    void setCaption(const std::string& caption) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void hidePanel() override;

private:
    // One order list's page: its view, model, proxy and the grid that exports and prints read.
    struct ListPage {
        OrderPage page;
        QTableView* view = nullptr;
        OrderListModel* model = nullptr;
        OrderListProxy* proxy = nullptr;
        std::unique_ptr<OrderListGrid> grid;
        QPointer<QLabel> frozenPicture;
    };

    void buildToolBar();
    QWidget* buildPedidosPage();
    QWidget* buildCargaInicialPage();
    QWidget* buildProgressPanel();
    QWidget* buildListPage(OrderPage page, const char* objectName);
    void connectHandlers();
    void selectPage(QTabWidget* pages, QWidget* page);
    void applyLayoutPresentation();
    void updateVisualizarArquivo();
    void exportList(OrderPage page);
    void readPeriodFields();
    void writePeriodFields();

    void listAboutToChange(OrderPage page) override;
    void listChanged(OrderPage page) override;

    Database& m_db;
    const Settings& m_settings;
    RegionalSettings m_regional;
    std::unique_ptr<QtUi> m_qtUi;
    std::unique_ptr<RoutingConsole> m_state;
    ConsoleActions m_actions;
    std::vector<std::unique_ptr<ListPage>> m_listPages;
    bool m_changingPageInCode = false;
    bool m_vehicleIdRavexVisible = false;

    // Controls; their object names are the designers' names (B_Localizar, pgPrincipal, ...).
    QPushButton* m_localizar = nullptr;
    QPushButton* m_gerar = nullptr;
    QPushButton* m_processarRetorno = nullptr;
    QTabWidget* m_pgPrincipal = nullptr;
    QWidget* m_tabPedidos = nullptr;
    QWidget* m_tbCargaInicial = nullptr;
    QComboBox* m_cmbEmpresa = nullptr;
    QDateEdit* m_edtDataInicial = nullptr;
    QDateEdit* m_edtDataFinal = nullptr;
    QTabWidget* m_pgPedidos = nullptr;
    QPushButton* m_btnVisualizarArq = nullptr;
    QTabWidget* m_pgCargaInicial = nullptr;
    QWidget* m_tbProdutos = nullptr;
    QWidget* m_tbVeiculos = nullptr;
    QWidget* m_tbCargaClientes = nullptr;
    QPushButton* m_gerarCargaVeiculos = nullptr;
    QDateEdit* m_cxDtInicialCargaDados = nullptr;
    QDateEdit* m_cxDtFinalCargaDados = nullptr;
    QWidget* m_pnlProgressBar = nullptr;
    QLabel* m_cxLblProgressBar = nullptr;
    QProgressBar* m_cxProgressBar = nullptr;
};

} // namespace zenta
