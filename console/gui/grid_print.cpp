/*
 * Lays a grid out as a paginated report and paints it on a printer or in a preview. printGrid
 * works in the printer's pixels and in a strict order: it collects the cell texts, fits the column
 * widths, derives the row heights from those widths, splits the rows into pages and only then
 * draws, so that the page total is known for the first footer. Measuring and drawing take their
 * wrapping from the same helper, which keeps a drawn row inside its measured height. Texts are
 * painted through one small class that can also record them. The preview runs the whole process
 * again at each repaint.
 */
#include "console/gui/grid_print.h"

#include "console/core/display_format.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace zenta {

namespace {

constexpr double kMarginMm = 12.7;
constexpr double kBandMm = 6.35;

// `number` comes from the value and not from its text; it makes the cell align right.
struct Cell {
    QString text;
    bool number = false;
};

// The widest word of a text: a column narrower than that cuts the word.
double longestWord(const QFontMetricsF& metrics, const QString& text) {
    // Stays 0 for an empty or blank text, which has no words, so such a cell does not widen the
    // column's floor.
    double widest = 0;
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// Wrapped at blanks; a word wider than its box (a page too narrow for the list's longest words)
// breaks where it must instead of running out of its cell.
int wrapFlags(const QFontMetricsF& metrics, const QString& text, double width) {
    // The choice holds for the whole text: one word that is too wide lets the other words break
    // anywhere too. Horizontal alignment is left out because ReportPainter::text adds it.
    return (longestWord(metrics, text) > width ? Qt::TextWrapAnywhere : Qt::TextWordWrap) |
           Qt::AlignVCenter;
}

// Natural widths are kept while they fit; otherwise the widest columns give way to the same
// cap, so that short columns stay whole and long texts wrap. No column goes below its longest
// word (`floors`) while the floors fit the page; when they do not, the floors share it.
std::vector<double> fitWidths(std::vector<double> widths, std::vector<double> floors,
                              double available) {
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    // Columns that fit are not stretched, so a narrow list leaves the right of the page free.
    if (total <= available || widths.empty())
        return widths;
    // printGrid gives each floor a minimum of six characters, which can exceed the natural width
    // of a short column. Without this limit the column would grow while the others shrink.
    for (std::size_t c = 0; c < widths.size(); ++c)
        floors[c] = std::min(floors[c], widths[c]);
    const double floorTotal = std::accumulate(floors.begin(), floors.end(), 0.0);
    // The floors are scaled by one factor: floors of 300 and 500 on 400 pixels are halved to 150
    // and 250.
    if (floorTotal >= available) {
        for (double& w : floors)
            w *= available / floorTotal;
        return floors;
    }
    auto widthsUnder = [&](double cap) {
        std::vector<double> capped(widths.size());
        for (std::size_t c = 0; c < widths.size(); ++c)
            capped[c] = std::max(floors[c], std::min(widths[c], cap));
        return capped;
    };
    auto sum = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0);
    };
    // Bisects for the largest cap that fits. Widths under `low` always fit, starting from the bare
    // floors at cap 0, and widths under `high` never do, starting from the natural widths. With
    // widths 100, 300 and 800, small floors and 900 available, the cap closes in on 500: 100 + 300
    // + 500. Returning `low` keeps the result within the page.
    double low = 0;
    double high = *std::max_element(widths.begin(), widths.end());
    for (int step = 0; step < 60; ++step) {
        const double cap = (low + high) / 2;
        (sum(widthsUnder(cap)) > available ? high : low) = cap;
    }
    return widthsUnder(low);
}

// Holds references to a painter and a trace it does not own; both must outlive it. With a null
// trace it only paints.
class ReportPainter {
public:
    ReportPainter(QPainter& painter, std::vector<PrintedText>* trace)
        : m_painter(painter), m_trace(trace) {}

    // `flags` must carry no horizontal alignment, since left or right is added here.
    void text(const QRectF& box, const QString& text, int flags, bool right = false) {
        m_painter.drawText(box, flags | (right ? Qt::AlignRight : Qt::AlignLeft), text);
        if (m_trace)
            m_trace->push_back({m_page, box, text, right});
    }
    // Sets only the number written to the trace; the printer's page is advanced separately by
    // newPage().
    void setPage(int page) { m_page = page; }

private:
    QPainter& m_painter;
    std::vector<PrintedText>* m_trace;
    int m_page = 1;
};

} // namespace

// printGrid does not call this and lays out for whatever page the printer has, so the caller sets
// the printer up first.
void setUpListPrinter(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
}

// Returns 0 and leaves the trace untouched when painting cannot start. Otherwise it returns at
// least 1, as an empty grid still prints its heading and column headers. Texts are appended to
// `trace`, which is not cleared first.
int printGrid(QPrinter& printer, const GridView& grid, const RegionalSettings& regional,
              const ReportHeading& heading, std::vector<PrintedText>* trace) {
    const std::vector<ColumnInfo> columns = grid.visibleColumns();
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const QFont font(QStringLiteral("Verdana"), 8);
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = font;
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    // The metrics are tied to the printer so that they measure in its pixels; screen metrics would
    // not match the printed text.
    const QFontMetricsF metrics(font, &printer);
    const QFontMetricsF boldMetrics(bold, &printer);
    const QFontMetricsF titleMetrics(titleFont, &printer);

    const double dotsPerMm = printer.resolution() / 25.4;
    // The page's margins are already outside the paint area; the footer band sits inside it.
    const QRectF page(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    // At 1200 dots per inch, for example, 6.35 mm comes to 300 pixels.
    const double band = kBandMm * dotsPerMm;
    const double padding = metrics.averageCharWidth();

    // The cells as the screen writes them.
    const int rowCount = grid.displayRowCount();
    std::vector<std::vector<Cell>> cells(static_cast<std::size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r)
        for (const ColumnInfo& c : columns) {
            const Value value = grid.displayValue(r, c);
            cells[static_cast<std::size_t>(r)].push_back(
                {QString::fromStdString(displayText(value, c, regional)), value.isNumber()});
        }

    std::vector<double> widths;
    std::vector<double> floors;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const QString caption = QString::fromStdString(columns[c].caption);
        double w = boldMetrics.horizontalAdvance(caption);
        double word = std::max(longestWord(boldMetrics, caption), 6 * metrics.averageCharWidth());
        for (const auto& row : cells) {
            w = std::max(w, metrics.horizontalAdvance(row[c].text));
            word = std::max(word, longestWord(metrics, row[c].text));
        }
        // The extra pixel and the rounding up keep the widest text from wrapping through rounding.
        // With a text of 100.4 and a padding of 10.2 the column is 122 wide, which leaves 101.6
        // inside.
        widths.push_back(std::ceil(w + 2 * padding + 1));
        floors.push_back(std::ceil(word + 2 * padding + 1));
    }
    widths = fitWidths(std::move(widths), std::move(floors), page.width());

    // Heights: a row is as tall as its most wrapped cell.
    const double lineGap = metrics.height() / 3;
    // `inner` must equal the width drawRow leaves between its paddings, or the text would wrap
    // differently from what was measured. The height of 1e6 leaves only the width to limit the
    // text. A row of empty cells still gets one line.
    auto rowHeight = [&](const QFontMetricsF& m, auto textOf) {
        double h = m.height();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double inner = widths[c] - 2 * padding;
            const QString text = textOf(c);
            h = std::max(
                h,
                m.boundingRect(QRectF(0, 0, inner, 1e6), wrapFlags(m, text, inner), text).height());
        }
        return h + lineGap;
    };
    const double headerHeight = rowHeight(
        boldMetrics, [&](std::size_t c) { return QString::fromStdString(columns[c].caption); });
    std::vector<double> heights;
    for (const auto& row : cells)
        heights.push_back(rowHeight(metrics, [&](std::size_t c) { return row[c].text; }));

    // Room for the title line and the two lines below it. Another heading line needs its height
    // added here, or it would run into the table.
    const double headingHeight = titleMetrics.height() + 2 * metrics.height() + lineGap;
    const double tableTop = headingHeight;
    const double tableBottom = page.height() - band;

    // Rows per page, then the pages.
    std::vector<std::vector<int>> pages(1);
    double y = tableTop + headerHeight;
    for (int r = 0; r < rowCount; ++r) {
        const double h = heights[static_cast<std::size_t>(r)];
        // With room for 1000 pixels and rows of 400, the third would end at 1200 and opens a new
        // page. The second test keeps a row that is taller than the page from leaving an empty
        // page before it.
        if (y + h > tableBottom && !pages.back().empty()) {
            pages.emplace_back();
            y = tableTop + headerHeight;
        }
        pages.back().push_back(r);
        y += h;
    }
    const int pageCount = static_cast<int>(pages.size());

    ReportPainter out(painter, trace);
    // The caller must set the painter's font first, and `m` must be the metrics of that font. The
    // fill comes before the border and the text, which it would otherwise cover. The pen is left
    // black for the texts that follow.
    auto drawRow = [&](double top, double height, auto cellOf, bool header,
                       const QFontMetricsF& m) {
        double left = page.left();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QRectF box(left, top, widths[c], height);
            if (header)
                painter.fillRect(box, QColor(0xD4, 0xD0, 0xC8));
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawRect(box);
            painter.setPen(Qt::black);
            const Cell cell = cellOf(c);
            const QRectF inner = box.adjusted(padding, 0, -padding, 0);
            out.text(inner, cell.text, wrapFlags(m, cell.text, inner.width()), cell.number);
            left += widths[c];
        }
    };

    for (int p = 0; p < pageCount; ++p) {
        // begin() has already opened the first page, so newPage() is called only between pages;
        // calling it for the first would leave a blank sheet.
        if (p > 0)
            printer.newPage();
        out.setPage(p + 1);
        painter.setFont(titleFont);
        out.text(QRectF(page.left(), 0, page.width(), titleMetrics.height()), heading.title,
                 Qt::AlignVCenter);
        painter.setFont(font);
        const double infoTop = titleMetrics.height();
        out.text(QRectF(page.left(), infoTop, page.width(), metrics.height()),
                 QStringLiteral("Empresa: ") + heading.company, Qt::AlignVCenter);
        out.text(QRectF(page.left(), infoTop + metrics.height(), page.width(), metrics.height()),
                 QString::fromUtf8("Período: ") + heading.period, Qt::AlignVCenter);

        painter.setFont(bold);
        drawRow(
            tableTop, headerHeight,
            [&](std::size_t c) {
                return Cell{QString::fromStdString(columns[c].caption), false};
            },
            true, boldMetrics);
        painter.setFont(font);
        // Starts where the page split started counting, so the rows end where that calculation
        // placed them.
        double top = tableTop + headerHeight;
        for (const int r : pages[static_cast<std::size_t>(p)]) {
            const double h = heights[static_cast<std::size_t>(r)];
            drawRow(
                top, h, [&](std::size_t c) { return cells[static_cast<std::size_t>(r)][c]; }, false,
                metrics);
            top += h;
        }
        out.text(QRectF(page.left(), page.height() - band, page.width(), band),
                 QString::fromUtf8("Página %1 de %2").arg(p + 1).arg(pageCount), Qt::AlignVCenter,
                 true);
    }
    painter.end();
    return pageCount;
}

// Blocks until the dialog closes, which is why the lambda may capture the arguments by reference.
// Each paint request prints the full report to the printer it is given, so a page set-up changed
// in the dialog leads to a new layout.
void showPrintPreview(QWidget* parent, const GridView& grid, const RegionalSettings& regional,
                      const ReportHeading& heading) {
    QPrinter printer(QPrinter::HighResolution);
    setUpListPrinter(printer);
    printer.setDocName(heading.title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QString::fromUtf8("Visualizar Impressão - ") + heading.title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter* target) { printGrid(*target, grid, regional, heading); });
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

} // namespace zenta
