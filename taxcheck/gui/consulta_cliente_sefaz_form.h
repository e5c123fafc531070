#pragma once
// "Consulta Cliente Sefaz": the window of the batch registration check. It only shows what the
// batch reports (label, progress, one coloured line per order); the batch runs on a worker
// thread as soon as the window shows, under a run panel whose "Cancelar" stops it between two
// orders, and the user closes the window after reading the lines.

#include "host/core/settings.h"
#include "host/gui/background_run.h"
#include "host/gui/base_forms.h"
#include "taxcheck/core/tax_check_batch.h"

#include <QAbstractTableModel>
#include <exception>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QTableView;

namespace zenta {

// The result lines with their font colours ("Green", "Red", anything else black).
class TaxCheckLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void clear();
    void append(const RowSet& lines, int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Line {
        QString pedido;
        QString cliente;
        QString situacao;
        QString bloqueado;
        QString cor;
    };
    std::vector<Line> m_lines;
};

class TF_ConsultaClienteSefazMultiSelecao : public TF_Single_Form5, private TaxCheckView {
    Q_OBJECT
public:
    // `ui`: where the run's messages and the console's progress go (message boxes on the
    // window when none).
    explicit TF_ConsultaClienteSefazMultiSelecao(TaxCheckBatch& batch, QWidget* parent = nullptr,
                                                 Ui* ui = nullptr);
    ~TF_ConsultaClienteSefazMultiSelecao() override;

    // Shows the window modally; the batch runs in its show step. A failure of the batch closes
    // the window and is raised here, so that the export after it does not run.
    void runModal();

    BackgroundRunner& runner() { return *m_runner; }
    QLabel* label() const { return m_label; }
    QProgressBar* progressBar() const { return m_progress; }
    QTableView* grid() const { return m_grid; }
    TaxCheckLinesModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setLabel(const std::string& text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void linesCleared() override;
    void lineAdded(const RowSet& lines, int row) override;

    TaxCheckBatch& m_batch;
    std::unique_ptr<BackgroundRunner> m_runner;
    QLabel* m_label;
    QProgressBar* m_progress;
    QTableView* m_grid;
    TaxCheckLinesModel* m_model;
    bool m_started = false;
    std::exception_ptr m_failure;
};

// What the generate action on "Pendentes" calls before the export: checks the ticked orders of
// the pending list that ask for it, in the batch window owned by `owner`; does nothing when no
// such order is ticked. Blocked orders come back unticked in `pending`. A check the person
// stopped ends in SilentCancel once the window is closed (the window has said where it stopped).
void gerenciaConsultaClienteSefaz(QWidget* owner, const Services& services, RowSet& pending);

} // namespace zenta
