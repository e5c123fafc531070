#include "console/gui/grid_print.h"

#include "console/core/display_format.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <numeric>

namespace zenta {

namespace {

constexpr double kMarginMm = 12.7;
constexpr double kBandMm = 6.35;

} // namespace

void setUpListPrinter(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
}

int printGrid(QPrinter& printer, const GridView& grid, const RegionalSettings& regional) {
    const std::vector<ColumnInfo> columns = grid.visibleColumns();
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    QFont font(QStringLiteral("Verdana"), 8);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const double dotsPerMm = printer.resolution() / 25.4;
    // The page's margins are already outside the paint area; the bands sit inside it.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, static_cast<int>(kBandMm * dotsPerMm), page.width(),
                     page.height() - static_cast<int>(2 * kBandMm * dotsPerMm));

    // Natural widths, then scaled so that all columns fit the page width.
    std::vector<double> widths;
    for (const ColumnInfo& c : columns) {
        int w = metrics.horizontalAdvance(QString::fromStdString(c.caption));
        for (int r = 0; r < grid.displayRowCount(); ++r)
            w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(
                                displayText(grid.displayValue(r, c), c, regional))));
        widths.push_back(w + 2.0 * metrics.averageCharWidth());
    }
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (total > 0)
        for (double& w : widths)
            w = w * area.width() / total;

    const int rowHeight = metrics.height() + metrics.height() / 2;
    auto drawRow = [&](int top, auto textOf, bool header) {
        double left = area.left();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QRectF cell(left, top, widths[c], rowHeight);
            if (header)
                painter.fillRect(cell, QColor(0xD4, 0xD0, 0xC8));
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const QString text = textOf(c);
            painter.drawText(
                cell.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                metrics.elidedText(text, Qt::ElideRight, static_cast<int>(widths[c]) - 4));
            left += widths[c];
        }
    };
    auto header = [&](int top) {
        drawRow(
            top, [&](std::size_t c) { return QString::fromStdString(columns[c].caption); }, true);
        return top + rowHeight;
    };

    int pages = 1;
    int top = header(area.top());
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        if (top + rowHeight > area.bottom()) {
            printer.newPage();
            ++pages;
            top = header(area.top());
        }
        drawRow(
            top,
            [&](std::size_t c) {
                return QString::fromStdString(
                    displayText(grid.displayValue(r, columns[c]), columns[c], regional));
            },
            false);
        top += rowHeight;
    }
    painter.end();
    return pages;
}

void showPrintPreview(QWidget* parent, const GridView& grid, const RegionalSettings& regional) {
    QPrinter printer(QPrinter::HighResolution);
    setUpListPrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter* target) { printGrid(*target, grid, regional); });
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

} // namespace zenta
