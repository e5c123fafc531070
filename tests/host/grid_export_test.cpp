/*
 * Tests the export of a grid to a spreadsheet file, from the file dialog to the cells written. An
 * OrderList supplies the rows and the view, and a ScriptedUi is loaded with the user's answers
 * before each export and records the requests and messages that result. The workbook is then read
 * back as text, or the file's first bytes are checked.
 */
#include "host/core/grid_export.h"
#include "host/core/scripted_ui.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace zenta {
namespace {

using test::TempDir;

// Two orders shown newest first, with a hidden column between the visible ones.
struct OrderList {
    // Declared before view, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the rows outlive the view.
    RowSet rows;
    std::unique_ptr<RowSetView> view;
    OrderList() {
        for (const char* field : {"SEQUENCIAL_PEDIDO", "NOME_CLIENTE", "INTERNO", "DATA_EMISSAO",
                                  "VALOR_TOTAL", "OBSERVACAO"})
            rows.addField(field);
        // The last field is null here, and the export writes no cell for it: the expected text has
        // no E3.
        rows.appendRow(
            {10, "Mercado São José", "x", DateTime::fromParts(2024, 3, 1), 1234.5, Value{}});
        rows.appendRow(
            {11, "Padaria Pão & Cia", "y", DateTime::fromParts(2024, 3, 2, 14, 30), 7, "urgente"});
        // The final vector is the row order: {1, 0} puts order 11 above order 10. INTERNO is not
        // visible, so it takes no column and DATA_EMISSAO moves up to C.
        view = std::make_unique<RowSetView>(
            rows,
            std::vector<ColumnInfo>{{"SEQUENCIAL_PEDIDO", "Pedido", true, "", 10},
                                    {"NOME_CLIENTE", "Cliente", true, "", 40},
                                    {"INTERNO", "Interno", false, "", 0},
                                    {"DATA_EMISSAO", "Emissão", true, "dd/mm/yyyy", 12},
                                    {"VALOR_TOTAL", "Valor Total", true, ",0.00", 14},
                                    {"OBSERVACAO", "Observação", true, "", 20}},
            std::vector<int>{1, 0});
    }
};

std::string dump(const std::filesystem::path& file) { return test::dumpWorkbook(file); }

TEST(GridExport, WritesTheListAsTheUserSeesIt) {
    // Each width is the column's character count times 256 plus 182, so 10 gives 2742 and 40 gives
    // 10422. The date cell keeps its time of 14:30 although its format shows only the day, and
    // amounts stay numbers.
    const char* expected = "sheet \"Plan1\"\n"
                           "width A 2742\nwidth B 10422\nwidth C 3254\nwidth D 3766\n"
                           "width E 5302\n"
                           "A1 text \"Pedido\" bold\nB1 text \"Cliente\" bold\n"
                           "C1 text \"Emissão\" bold\nD1 text \"Valor Total\" bold\n"
                           "E1 text \"Observação\" bold\n"
                           "A2 number 11.0\nB2 text \"Padaria Pão & Cia\"\n"
                           "C2 date 2024-03-02 14:30:00 format=\"dd/mm/yyyy\"\n"
                           "D2 number 7.0\nE2 text \"urgente\"\n"
                           "A3 number 10.0\nB3 text \"Mercado São José\"\n"
                           "C3 date 2024-03-01 00:00:00 format=\"dd/mm/yyyy\"\n"
                           "D3 number 1234.5\n";
    // Both file types, in any mix of case, must give the same content.
    for (const char* name : {"pedidos.xlsx", "PEDIDOS.XLS", "Pedidos.Xlsx"}) {
        TempDir dir;
        OrderList list;
        ScriptedUi ui;
        ui.answerFile(dir / name);
        ExportGridToSpreadsheet(*list.view, ui);
        ASSERT_EQ(ui.messages().size(), 1u) << name;
        EXPECT_EQ(ui.messages()[0],
                  (ScriptedUi::Message{MessageKind::Information, kGridExportDone, ""}));
        EXPECT_EQ(dump(dir / name), expected) << name;
    }
}

TEST(GridExport, TheDialogAndItsQuestion) {
    TempDir dir;
    OrderList list;
    ScriptedUi ui;
    ui.answerFile(std::nullopt); // cancelled
    ExportGridToSpreadsheet(*list.view, ui);
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(ui.fileRequests().size(), 1u);
    const FileDialogRequest& request = ui.fileRequests()[0];
    EXPECT_EQ(request.title, "Exportar dados do grid");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].caption, "Excel XLSX (*.xlsx)");
    EXPECT_EQ(request.filters[0].pattern, "*.XLSX");
    EXPECT_EQ(request.filters[1].caption, "Excel XLS (*.xls)");
    EXPECT_EQ(request.filters[1].pattern, "*.XLS");

    const auto existing = dir / "lista.xlsx";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // export looks at the file.
    std::ofstream(existing) << "keep me";
    ui.answerFile(existing);
    // Refusing the replacement ends the export: the old content stays, and the question is the
    // only message, as the cancelled run above left none.
    ui.answerConfirm(false);
    ExportGridToSpreadsheet(*list.view, ui);
    EXPECT_EQ(test::readFile(existing), "keep me");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0],
              (ScriptedUi::Message{MessageKind::Confirmation,
                                   "Arquivo já existe. Deseja substituí-lo?", ""}));

    ui.answerFile(existing);
    ui.answerConfirm(true);
    ExportGridToSpreadsheet(*list.view, ui);
    // An xlsx file is a ZIP archive, which begins with "PK", so the old text has been replaced.
    EXPECT_EQ(test::readFile(existing).substr(0, 2), "PK");
    EXPECT_EQ(ui.messages().back().text, kGridExportDone);
}

TEST(GridExport, RefusesOtherExtensionsAndReportsWriteFailures) {
    TempDir dir;
    OrderList list;
    ScriptedUi ui;
    // The extension is checked before anything is written, so no file appears.
    ui.answerFile(dir / "pedidos.csv");
    try {
        ExportGridToSpreadsheet(*list.view, ui);
        FAIL() << "accepted .csv";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), kUnsupportedSpreadsheetExtension);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "pedidos.csv"));

    // The extension is valid but the folder does not exist, so the failure comes from writing and
    // reaches the caller as an exception.
    ui.answerFile(dir / "missing" / "pedidos.xls");
    EXPECT_THROW(ExportGridToSpreadsheet(*list.view, ui), std::runtime_error);
    EXPECT_TRUE(ui.messages().empty()); // no completion message
}

} // namespace
} // namespace zenta
