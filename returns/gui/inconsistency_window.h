/*
 * Declares one window that does all the work and three thin subclasses that each fix the importer
 * passed to it. The importer decides the object name and title; rows, grid and export are the same
 * for all three. Callers that know the importer only at run time use the factory function.
 */
#pragma once
// The importers' inconsistency windows: the run's rejected orders (order, plate, message) with
// the list export.

#include "host/core/ui.h"
#include "host/gui/base_forms.h"
#include "returns/core/return_run.h"

class QPushButton;
class QTableWidget;

namespace zenta {

class TF_ImportacaoRotas : public TF_Single_Form5 {
    Q_OBJECT
public:
    TF_ImportacaoRotas(returns::Importer importer, const returns::InconsistencyLog& log, Ui& ui,
                       QWidget* parent = nullptr);

    // "Exportar": the list as a workbook, whatever it holds.
    void btnExportarExcelClick();

    QTableWidget* cxGridPendentes() const { return m_grid; }
    QPushButton* btnExportarExcel() const { return m_exportar; }

private:
    // Set once in the constructor and read by both the grid and the export.
    RowSet m_rows;
    // Held by reference and used on export, so it must outlive the window.
    Ui& m_ui;
    // Created as a child of the window, which deletes it through Qt's parent ownership.
    QTableWidget* m_grid;
    QPushButton* m_exportar;
};

// Adds no behaviour. Q_OBJECT gives the subclass a class name of its own in Qt's meta-object
// system, and the same holds for the two below.
class TF_ImportacaoPathFindRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    TF_ImportacaoPathFindRotas(const returns::InconsistencyLog& log, Ui& ui,
                               QWidget* parent = nullptr)
        : TF_ImportacaoRotas(returns::Importer::PathFind, log, ui, parent) {}
};

class TF_ImportacaoRoadnetRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    TF_ImportacaoRoadnetRotas(const returns::InconsistencyLog& log, Ui& ui,
                              QWidget* parent = nullptr)
        : TF_ImportacaoRotas(returns::Importer::Roadnet, log, ui, parent) {}
};

class TF_ImportacaoVisilogRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    TF_ImportacaoVisilogRotas(const returns::InconsistencyLog& log, Ui& ui,
                              QWidget* parent = nullptr)
        : TF_ImportacaoRotas(returns::Importer::Visilog, log, ui, parent) {}
};

// The window of an importer, owned by `parent`.
TF_ImportacaoRotas* createInconsistencyWindow(returns::Importer importer,
                                              const returns::InconsistencyLog& log, Ui& ui,
                                              QWidget* parent);

} // namespace zenta
