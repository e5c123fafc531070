/*
 * Shows a run's rejected orders in a read-only grid and exports them. The constructor takes over
 * the log's rows and fills the grid from them; the export reads the same rows and column list, not
 * the grid's cells. A factory picks the window class for the importer.
 */
#include "returns/gui/inconsistency_window.h"

#include "host/core/grid_export.h"
#include "host/gui/error_handler.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zenta {

TF_ImportacaoRotas::TF_ImportacaoRotas(returns::Importer importer,
                                       const returns::InconsistencyLog& log, Ui& ui,
                                       QWidget* parent)
    : TF_Single_Form5(parent), m_rows(log.rows()), m_ui(ui) {
    // Visilog is the fallback of this choice, as it is in createInconsistencyWindow.
    setObjectName(importer == returns::Importer::PathFind  ? "F_ImportacaoPathFindRotas"
                  : importer == returns::Importer::Roadnet ? "F_ImportacaoRoadnetRotas"
                                                           : "F_ImportacaoVisilogRotas");
    setWindowTitle(QString::fromUtf8(returns::inconsistencyCaption(importer)));
    resize(900, 450);

    m_exportar = addToolButton(QStringLiteral("Exportar"), QStringLiteral("Exportar"));
    m_exportar->setObjectName("btnExportarExcel");
    // Qt does not support exceptions leaving a slot, so the click runs inside runGuarded.
    connect(m_exportar, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnExportarExcelClick(); }); });

    const auto columns = returns::InconsistencyLog::columns();
    m_grid = new QTableWidget(m_rows.rowCount(), static_cast<int>(columns.size()), this);
    m_grid->setObjectName("cxGridPendentes");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headers;
    for (const auto& column : columns)
        headers << QString::fromStdString(column.caption);
    m_grid->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < m_rows.rowCount(); ++r)
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            // Cells are looked up by field name, so the column list alone decides which fields
            // appear and in what order.
            const Value& value = m_rows.value(r, columns[static_cast<std::size_t>(c)].field);
            auto* item = new QTableWidgetItem(QString::fromStdString(value.toString()));
            // Read like the console's lists: numbers from the right.
            item->setTextAlignment(Qt::AlignVCenter |
                                   (value.isNumber() ? Qt::AlignRight : Qt::AlignLeft));
            // The table takes ownership of the item, which is why it is never deleted here.
            m_grid->setItem(r, c, item);
        }
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Only the first column is fitted to its content, and this has to come after the cells are
    // filled. The last column takes the remaining width.
    m_grid->resizeColumnToContents(0);
    body()->addWidget(m_grid);
}

void TF_ImportacaoRotas::btnExportarExcelClick() {
    // The view is local, so the export must be finished with it when the call returns.
    const RowSetView view(m_rows, returns::InconsistencyLog::columns());
    ExportGridToSpreadsheet(view, m_ui);
}

TF_ImportacaoRotas* createInconsistencyWindow(returns::Importer importer,
                                              const returns::InconsistencyLog& log, Ui& ui,
                                              QWidget* parent) {
    switch (importer) {
    case returns::Importer::PathFind:
        return new TF_ImportacaoPathFindRotas(log, ui, parent);
    case returns::Importer::Roadnet:
        return new TF_ImportacaoRoadnetRotas(log, ui, parent);
    case returns::Importer::Visilog:
        // Leaves the switch for the return below it, so a value outside the three cases also gets
        // a window.
        break;
    }
    return new TF_ImportacaoVisilogRotas(log, ui, parent);
}

} // namespace zenta
