/*
 * Shows accounting inconsistencies in a read-only grid and prints the same rows as an HTML table.
 * The constructor uses the database only for the company name and the server's date, and keeps the
 * rows. Grid and report both read them through one column table and one cell formatter, so screen
 * and paper agree. The print button sets up a printer, or the PDF file set for the whole process,
 * and renders the report to it.
 */
#include "host/gui/accounting_inconsistencies.h"

#include "host/core/helpers.h"

#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zenta {

namespace {

struct Column {
    const char* caption;
    const char* field;
};
// Drives the grid's columns, its headers and the report's table alike, so a column added or moved
// here changes both. Captions are UTF-8 and have to go through fromUtf8.
constexpr Column kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
    {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO"},
};

QString& pdfTarget() {
    static QString file;
    return file;
}

QString cellText(const Value& value) {
    // The kind test keeps the date form to real timestamps: a text that would convert to a date
    // keeps its own spelling. The time of day is dropped.
    if (auto dt = value.toDateTime(); dt && value.kind() == Value::Kind::Timestamp)
        return QString::fromStdString(dt->format("dd/mm/yyyy"));
    return QString::fromStdString(value.toString());
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(
    Database& db, RowSet inconsistencies, QWidget* parent)
    : TF_Single_Form5(parent), m_rows(std::move(inconsistencies)) {
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(900, 420);

    m_company = QString::fromStdString(CompanyName(db, CurrentCompany(db)));
    // Both ends of the period are the server's current date, read once here; a report printed
    // later still carries the day the form was opened.
    const std::string today = ServerDateTime(db).format("dd/mm/yyyy");
    m_period = QString::fromStdString(today + " a " + today);

    auto* imprime = addToolButton(QStringLiteral("&Imprime"), QStringLiteral("Imprimir"));
    imprime->setObjectName("B_Imprime");
    connect(imprime, &QPushButton::clicked, this, [this] { B_ImprimeClick(); });

    m_grid = new QTableWidget(m_rows.rowCount(), static_cast<int>(std::size(kColumns)), this);
    m_grid->setObjectName("cxGridInconsistencias");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const auto& c : kColumns)
        headers << QString::fromUtf8(c.caption);
    m_grid->setHorizontalHeaderLabels(headers);
    // Reads m_rows, since the constructor's argument was moved from in the initialiser list. The
    // table takes ownership of each item.
    for (int r = 0; r < m_rows.rowCount(); ++r)
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
            m_grid->setItem(r, c,
                            new QTableWidgetItem(cellText(m_rows.value(r, kColumns[c].field))));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(m_grid);
}

QString TF_ProcessarContabilizacaoInconsistencia::reportHtml() const {
    // The two-argument arg fills both markers in one pass, so a company name holding "%2" is not
    // taken for a marker. Escaping keeps & and < in the data from becoming markup.
    QString html = QStringLiteral("<html><body style=\"font-family: Verdana; font-size: 8pt\">"
                                  "<h3>Relação Inconsistências Contabilização</h3>"
                                  "<p><b>Empresa:</b> %1<br><b>Período:</b> %2</p>"
                                  "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                                  "border=\"1\"><tr>")
                       .arg(m_company.toHtmlEscaped(), m_period.toHtmlEscaped());
    for (const auto& c : kColumns)
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(QString::fromUtf8(c.caption));
    html += QStringLiteral("</tr>");
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (const auto& c : kColumns)
            html += QStringLiteral("<td>%1</td>")
                        .arg(cellText(m_rows.value(r, c.field)).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

void TF_ProcessarContabilizacaoInconsistencia::printReport(QPrinter& printer) const {
    QTextDocument document;
    document.setHtml(reportHtml());
    document.print(&printer);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!pdfTarget().isEmpty()) {
        // The format is set explicitly, so the file name needs no .pdf suffix to select it.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfTarget());
    }
    printReport(printer);
}

void TF_ProcessarContabilizacaoInconsistencia::setPdfTarget(const QString& file) {
    pdfTarget() = file;
}

} // namespace zenta
