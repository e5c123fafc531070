#pragma once
// The details of an imported route return ("Pedidos Detalhes"): its load manifests with the
// cross-docking tick and, under each manifest, its orders.

#include "host/core/settings.h"
#include "host/core/ui.h"
#include "host/gui/base_forms.h"
#include "returns/core/returns_page.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zenta {

// Tooltip of a manifest whose loading has started (its cross-docking tick cannot change).
inline constexpr const char* kCarregamentoIniciadoHint =
    "Carregamento já iniciado: o Cross Docking deste romaneio não pode ser alterado";

class TF_RoteirizadosDetalhes : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Cells read as in the console: its regional separators and formats.
    TF_RoteirizadosDetalhes(Database& db, Ui& ui, QWidget* parent = nullptr,
                            RegionalSettings regional = {});

    // The show step: both lists for the return, the columns and buttons of the company.
    void abre(double idRetorno, const returns::ReturnParameters& parameters);
    // btnDetalhesRotaClick: opens the return and shows the window modally.
    void mostra(double idRetorno, const returns::ReturnParameters& parameters);

    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    const returns::RoteirizadosDetalhes& detalhes() const { return m_detalhes; }
    QTreeWidget* cxGridPedidos() const { return m_tree; }
    // The order list shown under a manifest row.
    QTableWidget* pedidosDoRomaneio(int manifestRow) const;
    QLabel* lblRetorno() const { return m_retorno; }
    QPushButton* selecionarTodos() const { return m_todos; }
    QPushButton* desmarcarTodos() const { return m_nenhum; }
    QPushButton* inverterSelecao() const { return m_inverter; }

private:
    void preenche();
    void atualiza();
    std::vector<int> manifestosExibidos() const;
    void tickChanged(QTreeWidgetItem* item, int column);
    void marcaCarregamentoIniciado(QTreeWidgetItem* item, int columns);

    returns::RoteirizadosDetalhes m_detalhes;
    RegionalSettings m_regional;
    QLabel* m_retorno;
    QTreeWidget* m_tree;
    QPushButton* m_todos;
    QPushButton* m_nenhum;
    QPushButton* m_inverter;
    bool m_filling = false;
};

} // namespace zenta
