#pragma once
// The session's accounting inconsistencies after an online-accounting error, with a printed
// report.

#include "host/core/database.h"
#include "host/core/row_set.h"
#include "host/gui/base_forms.h"

class QTableWidget;
class QPrinter;

namespace zenta {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    TF_ProcessarContabilizacaoInconsistencia(Database& db, RowSet inconsistencies,
                                             QWidget* parent = nullptr);

    void B_ImprimeClick();
    // The report as printed: title, company and period, one line per inconsistency.
    QString reportHtml() const;
    void printReport(QPrinter& printer) const;

    // Where "&Imprime" prints: the default printer, or a PDF file when one is set (tests and
    // machines without a printer).
    static void setPdfTarget(const QString& file);

    QTableWidget* grid() const { return m_grid; }
    const QString& companyText() const { return m_company; }
    const QString& periodText() const { return m_period; }

private:
    RowSet m_rows;
    QString m_company;
    QString m_period;
    QTableWidget* m_grid;
};

} // namespace zenta
