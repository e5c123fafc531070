#pragma once
// Printing a list as a report: title, company and period at the top of every page, "Página n
// de m" at the bottom, the column headers shaded grey and repeated on every page, columns
// sized to their content (long texts wrap when the page is too narrow), numbers to the right,
// cells in the formats of the screen. A4 landscape.

#include "host/core/row_set.h"
#include "host/core/settings.h"

#include <QRectF>
#include <QString>
#include <vector>

class QPrinter;
class QWidget;

namespace zenta {

// What a report says above its list.
struct ReportHeading {
    QString title;
    QString company;
    QString period;
};

// One text the report painted, in the printer's device pixels (kept for those who check a
// report without reading the paper).
struct PrintedText {
    int page = 0; // from 1
    QRectF rect;  // the box the text was given
    QString text;
    bool rightAligned = false;
};

// Page set-up of the console's list prints: A4 landscape, margins 12.7 mm, header and footer
// bands 6.35 mm.
void setUpListPrinter(QPrinter& printer);
// Paints the report onto the printer's pages; returns the number of pages. `trace`, when
// given, receives every text painted.
int printGrid(QPrinter& printer, const GridView& grid, const RegionalSettings& regional,
              const ReportHeading& heading, std::vector<PrintedText>* trace = nullptr);
// The maximised print preview of a list's report.
void showPrintPreview(QWidget* parent, const GridView& grid, const RegionalSettings& regional,
                      const ReportHeading& heading);

} // namespace zenta
