#pragma once
// Printing a list as the user sees it: A4 landscape, columns fitted to the page width, the
// column headers shaded grey and repeated on every page.

#include "host/core/row_set.h"
#include "host/core/settings.h"

class QPrinter;
class QWidget;

namespace zenta {

// Page set-up of the console's list prints: A4 landscape, margins 12.7 mm, header and footer
// bands 6.35 mm.
void setUpListPrinter(QPrinter& printer);
// Paints the list onto the printer's pages; returns the number of pages.
int printGrid(QPrinter& printer, const GridView& grid, const RegionalSettings& regional);
// The maximised print preview of a list.
void showPrintPreview(QWidget* parent, const GridView& grid, const RegionalSettings& regional);

} // namespace zenta
