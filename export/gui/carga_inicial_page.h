#pragma once
// The console window's "Carga Inicial" pages: the product-group, vehicle and customer lists,
// the bulk tick buttons and the three "Gerar Carga" buttons, over the initial-load operations.

#include "console/gui/order_list_view.h"
#include "export/core/initial_load.h"

#include <QObject>
#include <QPointer>
#include <QTableView>
#include <array>
#include <memory>

class QWidget;

namespace zenta {

class BackgroundRunner;
class TF_IntegracaoPedidosRoteirizacao;

class CargaInicialPage : public QObject, public CargaInicialView {
public:
    // Fills the console's pages and takes over their buttons, the opening of the lists and the
    // console's search on this page. `monitoramento` creates the trip-monitoring form for the
    // vehicle send of Ravex 2.0 companies.
    CargaInicialPage(TF_IntegracaoPedidosRoteirizacao& console,
                     CriaEnvioCargaMonitoramento monitoramento);
    ~CargaInicialPage() override;

    CargaInicial& carga() { return *m_carga; }
    QTableView* view(ListaCarga lista) const { return m_grades[indice(lista)].view; }
    OrderListProxy* proxy(ListaCarga lista) const { return m_grades[indice(lista)].proxy; }
    // Writes the files of "Gerar Carga" on a worker thread under its panel.
    BackgroundRunner& runner() { return *m_runner; }

    // CargaInicialView
    void listaVaiMudar(ListaCarga lista) override;
    void listaMudou(ListaCarga lista) override;
    void marcasMudaram(ListaCarga lista) override;
    int linhaAtual(ListaCarga lista) const override;
    void posiciona(ListaCarga lista, int linha) override;
    void redesenha(ListaCarga lista, bool ativo) override;

private:
    struct Grade {
        QPointer<QTableView> view;
        OrderListModel* model = nullptr;
        OrderListProxy* proxy = nullptr;
        std::unique_ptr<OrderListGrid> grid;
    };
    static std::size_t indice(ListaCarga lista) { return static_cast<std::size_t>(lista); }

    void montaGrade(ListaCarga lista, QWidget* page, const char* name, int position,
                    std::vector<ColumnInfo> columns);
    void montaBotoesMarcacao(ListaCarga lista, QWidget* page, const char* suffix);
    void mostraColunas(ListaCarga lista);
    void conectaAcoes();
    // Runs a "Gerar Carga" action with the console's caption as the title of its questions.
    template <class Acao> void gera(Acao acao);

    TF_IntegracaoPedidosRoteirizacao& m_console;
    std::unique_ptr<CargaInicial> m_carga;
    std::unique_ptr<BackgroundRunner> m_runner;
    std::array<Grade, 3> m_grades;
};

// Joins the initial-load pages to a console; the page object belongs to the console.
CargaInicialPage* conectaCargaInicial(TF_IntegracaoPedidosRoteirizacao& console,
                                      CriaEnvioCargaMonitoramento monitoramento = {});

} // namespace zenta
