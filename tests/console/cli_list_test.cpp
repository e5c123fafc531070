/*
 * Runs the routing command line on a demo database and compares its exit status, output and error
 * text with exact expected values. Arguments go through list(); tab-separated output is read back
 * with table() and column(), which rely on the first line being the header. JSON output is parsed
 * instead, and a saved spreadsheet is checked through a text dump. The expected orders, routes and
 * captions are rows of the demo content, so a change to that content changes them too.
 */
#include "tests/support/host_database.h"
#include "tests/support/routing_cli.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zenta {
namespace {

using RunResult = test::RoutingRun;

// Keeps empty cells, so that a cell's position matches its column: a line "3001", tab, tab, "S"
// gives three cells, the middle one empty. An empty text gives no lines, and the newline that ends
// the text adds none.
std::vector<std::vector<std::string>> table(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        // What follows the last tab is a cell too, even when empty; without it a row with a blank
        // last column would be one cell short.
        cells.push_back(line.substr(start));
        lines.push_back(cells);
    }
    return lines;
}

// The column `name` of every row after the header.
std::vector<std::string> column(const std::string& text, const std::string& name) {
    const auto lines = table(text);
    std::vector<std::string> values;
    if (lines.empty())
        return values;
    const auto& header = lines.front();
    const auto at = std::find(header.begin(), header.end(), name);
    // A missing column comes back as one marker value, so that a failed comparison prints the name
    // that was not found.
    if (at == header.end())
        return {"<sem coluna " + name + ">"};
    const auto index = static_cast<std::size_t>(at - header.begin());
    // Starts at 1 to skip the header. A row too short for the column makes at() throw, which fails
    // the test instead of reading past the row.
    for (std::size_t i = 1; i < lines.size(); ++i)
        values.push_back(lines[i].at(index));
    return values;
}

class ListCommand : public ::testing::Test {
protected:
    RunResult list(const std::string& arguments) { return test::runRouting(m_host, arguments); }
    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
};

TEST_F(ListCommand, EachPageOfTheDemoCompany) {
    using Column = std::vector<std::string>;
    const RunResult pending = list("--company 3 list pending");
    ASSERT_EQ(pending.status, 0) << pending.out;
    // The inner parentheses keep the macro from taking the commas between the braces as argument
    // separators; a one-value list such as Column{"3007"} needs none.
    EXPECT_EQ(column(pending.out, "SEQUENCIAL_PEDIDO"),
              (Column{"3001", "3002", "3003", "3004", "3005", "3006", "3010"}));
    // Order 3010, the last one, carries the mark; it is also among the sent orders below, with
    // situation C.
    EXPECT_EQ(column(pending.out, "PEDIDO_INATIVO"), (Column{"", "", "", "", "", "", "S"}));
    // Row 1 is the second order, 3002. The comma in the address shows that it does not end a cell.
    EXPECT_EQ(column(pending.out, "ENDERECO")[1], "AV OTACILIO NEGRAO DE LIMA, 8000");
    // Every column of the statement, in its order.
    const auto header = table(pending.out).front();
    ASSERT_EQ(header.size(), 41u);
    EXPECT_EQ(header.front(), "SELECIONADO");
    EXPECT_EQ(header.back(), "CODIGO_REPRESENTANTE");

    const RunResult inconsistent = list("--company 3 list inconsistent");
    EXPECT_EQ(column(inconsistent.out, "SEQUENCIAL_PEDIDO"), Column{"3007"});
    EXPECT_EQ(column(inconsistent.out, "SITUACAO_SINTEGRA"), Column{"Bloqueado na SEFAZ"});

    const RunResult sent = list("--company 3 list sent");
    EXPECT_EQ(column(sent.out, "SEQUENCIAL_PEDIDO"), (Column{"3008", "3009", "3010"}));
    EXPECT_EQ(column(sent.out, "SITUACAO"), (Column{"L", "F", "C"}));

    const RunResult routed = list("--company 3 list routed");
    EXPECT_EQ(column(routed.out, "ID_RETORNO_ROTEIRIZADOR"), (Column{"3", "4"}));
    EXPECT_EQ(column(routed.out, "SITUACAODESC"), (Column{"Finalizado", "Pendente"}));
    // The list shows the size of a route's file, not its content, and an empty cell for the route
    // without one.
    EXPECT_EQ(column(routed.out, "ARQUIVO"), (Column{"27 bytes", ""}));
}

TEST_F(ListCommand, PeriodCompanyAndJson) {
    // Company 2 filters by delivery date: a one-day period finds the order delivered that day.
    const std::string day = m_host.db()
                                .scalar("SELECT to_char(data_entrega, 'DD/MM/YYYY') FROM "
                                        "zenta_ven.pedido WHERE sequencial_pedido = 2001")
                                .toString();
    // Both ends of the period are the same day, so the order is found only if the range includes
    // its bounds. Reading the day from the database keeps the test independent of the demo's
    // dates.
    const RunResult pending =
        list("--company 2 --from " + day + " --to " + day + " --json list pending");
    ASSERT_EQ(pending.status, 0);
    // One newline means one object and no header line, so the whole output parses as a single JSON
    // value.
    ASSERT_EQ(std::count(pending.out.begin(), pending.out.end(), '\n'), 1) << pending.out;
    const auto row = nlohmann::json::parse(pending.out);
    EXPECT_EQ(row["SEQUENCIAL_PEDIDO"], 2001);
    EXPECT_EQ(row["SELECIONADO"], 0);
    EXPECT_EQ(row["RAZAO_SOCIAL"], "Supermercado Bom Preço Ltda");
    EXPECT_EQ(row["PEDIDO_INATIVO"], nullptr);

    // A company the user may not work for is not on the console: nothing is listed.
    m_host.run("DELETE FROM zenta.usuario_empresa WHERE codigo_empresa = 4");
    // Status 3 goes with a well-formed command that cannot be carried out, its reason on the error
    // output; the incomplete or unknown page names below end with 2.
    const RunResult refused = list("--company 4 list pending");
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "zenta-routing: empresa 4 não encontrada ou sem permissão para o usuário\n");

    EXPECT_EQ(list("list").status, 2);
    EXPECT_EQ(list("list everything").status, 2);
}

// The Portuguese names list the same pages; the "Carga Inicial" lists show the codes that
// initial-load takes.
TEST_F(ListCommand, PortugueseNamesAndInitialLoadLists) {
    using Column = std::vector<std::string>;
    // Whole outputs are compared, so the header, the rows and their order must agree under both
    // names.
    EXPECT_EQ(list("--company 3 list pendentes").out, list("--company 3 list pending").out);
    EXPECT_EQ(list("--company 3 list roteirizados").out, list("--company 3 list routed").out);

    const RunResult products = list("--company 3 list produtos");
    ASSERT_EQ(products.status, 0) << products.err;
    EXPECT_EQ(table(products.out).front(),
              (Column{"CODIGO_GRUPO", "GRUPO", "CODIGO_FAMILIA", "FAMILIA", "SELECIONADO"}));
    EXPECT_EQ(column(products.out, "GRUPO")[0], "CARNE BOVINA");
    EXPECT_EQ(list("--company 3 list products").out, products.out);

    const RunResult vehicles = list("--company 3 list veiculos");
    ASSERT_EQ(vehicles.status, 0) << vehicles.err;
    EXPECT_EQ(column(vehicles.out, "CODIGO"), (Column{"1", "2", "3", "15", "16", "17"}));

    // The period of a hundred years keeps the date filter from leaving customers out.
    const RunResult customers = list("--company 3 --from 01/01/2000 --to 31/12/2099 list clientes");
    ASSERT_EQ(customers.status, 0) << customers.err;
    EXPECT_FALSE(column(customers.out, "CODIGO_CLIENTE").empty());

    // Ravex 2.0 offers no product page.
    const RunResult ravex = list("--company 4 list produtos");
    EXPECT_EQ(ravex.status, 3);
    EXPECT_EQ(ravex.err, "zenta-routing: a página \"Produtos\" da carga inicial não existe para "
                         "o layout Ravex 2.0 da empresa 4\n");
}

TEST_F(ListCommand, ExportGridSavesTheListWithoutADialog) {
    test::TempDir dir;
    const RunResult pending = list("--company 3 list pending");
    const auto orders = column(pending.out, "SEQUENCIAL_PEDIDO");
    ASSERT_FALSE(orders.empty());

    const auto file = dir / "pendentes.xlsx";
    const RunResult saved = list("--company 3 export-grid pending --out '" + file.string() + "'");
    ASSERT_EQ(saved.status, 0);
    EXPECT_EQ(saved.out, "information: Exportação do grid concluída.\nsummary: " +
                             std::to_string(orders.size()) + " pedido(s) na planilha " +
                             file.string() + "\n");
    // The file holds the list: its captions, then one line per order in the list's order.
    const std::string dumped = test::dumpWorkbook(file);
    EXPECT_NE(dumped.find("B1 text \"Pedido\" bold"), std::string::npos) << dumped;
    // Captions take sheet row 1, so order i is in row i + 2: the first, 3001, is looked for as "B2
    // number 3001.0".
    for (std::size_t i = 0; i < orders.size(); ++i)
        EXPECT_NE(dumped.find("B" + std::to_string(i + 2) + " number " + orders[i] + ".0"),
                  std::string::npos)
            << orders[i];

    // Three commands that end with 2: the routed page, a missing --out, and a .csv name where
    // .xlsx was accepted above.
    EXPECT_EQ(list("--company 3 export-grid routed --out x.xls").status, 2);
    EXPECT_EQ(list("--company 3 export-grid pending").status, 2);
    EXPECT_EQ(
        list("--company 3 export-grid pending --out '" + (dir / "x.csv").string() + "'").status, 2);
}

} // namespace
} // namespace zenta
