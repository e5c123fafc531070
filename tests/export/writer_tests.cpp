// The remittance writers against the fixture: whole files byte for byte, names, folders,
// progress, messages and failures.

#include "export/core/messages.h"
#include "export/core/remittance_writers.h"
#include "export/core/statements.h"
#include "host/core/cp1252.h"
#include "host/core/helpers.h"
#include "host/core/text.h"
#include "tests/export/export_fixture.h"
#include "tests/support/ui_messages.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace zenta {
namespace {

using test::fileLines;
using test::folderFiles;
using test::lpad;
using test::pad;
using Lines = std::vector<std::string>;

using test::cp;
using test::linhaCliente;
using test::linhaProduto;
using test::parteItem;
using test::partePedido;
using test::zeros;

// The representative's name as the order statement returns it, semicolon included. The fixed-width
// files keep that character because their fields are found by position.
const std::string kRep = "JOSÉ CONCEICAO; REPRESENTACOES";
// The Roadnet files separate fields with ";": the name loses it.
const std::string kRepRoadnet = "JOSÉ CONCEICAO REPRESENTACOES";

// Expected customer lines in the statement's own order: 201, 204, 202, 205. Both file sets drop
// "&" and "," from the texts, so "JOAO & FILHOS LTDA" keeps two blanks in a row and "RUA DO
// PORTO,5" becomes "RUA DO PORTO5". Nulls, such as the channel of 202 and the coordinates of 205,
// are expected as empty texts.
Lines clientes(bool roadnet) {
    // The coordinates are the one place where the two sets differ: "-23.5505" stays as it is for
    // the fixed-width file and becomes "-23,5505" for Roadnet.
    auto coordinate = [&](std::string text) { return roadnet ? ReplaceAll(text, ".", ",") : text; };
    return {linhaCliente("201", "JOAO  FILHOS LTDA", "AV BRASIL", "SAO PAULO", "CENTRO", "SP",
                         "01310100", "VAREJ", "0", coordinate("-23.5505"), coordinate("-46.6333"),
                         "11222333000181"),
            linhaCliente("204", "LONGA RUA", "RUA DOS BANDEIRANTES PAULISTAS DO PLANALTO CE1234",
                         "CIDADE", "BAIRRO", "MG", "30000000", "VAREJ", "0", coordinate("-19.9"),
                         coordinate("-43.9"), "44555666000117"),
            linhaCliente("202", "MERCADO AZUL", "RUA DO PORTO5", "SANTOS", "CAIS", "SP", "11010000",
                         "", "1", coordinate("-23.9608"), coordinate("-46.3336"), "22333444000190"),
            linhaCliente("205", "VIA LONGA", "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEI",
                         "BRASILIA", "ASA SUL", "DF", "70000000", "VAREJ", "0", "", "",
                         "55666777000126")};
}

// Shared ground for the writer tests: a loaded database with six staged orders, a scripted user
// interface that records messages and progress, and a clock set by hand. Each test passes m_env
// and one or more statements to a writer, then compares the files in folder() and what m_ui
// recorded.
class RemittanceWriters : public testing::Test {
protected:
    void SetUp() override {
        test::loadExportFixture(m_database, m_dir.path());
        test::stageOrders(db(), {7001, 7002, 7003, 7004, 7005, 7007});
        // The files are named after the server's date as the clock tells it, not the wall clock.
        m_clock.setServerNow(DateTime::fromParts(2024, 2, 29, 23, 59, 58));
        // Must stay the same day as the clock set above, in day-month-year form, because
        // expectedFile() builds each expected name from it.
        m_today = "29-02-2024";
    }
    Database& db() { return m_database.db(); }
    std::string folder() const { return (m_dir.path() / "exportacao" / "pathfind").string(); }
    // The suffix goes between the date and the extension and brings its own underscore: base
    // "REMESSA_PEDIDO" with "_1" gives "REMESSA_PEDIDO-29-02-2024_1.txt".
    std::filesystem::path expectedFile(const std::string& base, const std::string& suffix = {}) {
        return std::filesystem::path(folder()) / (base + "-" + m_today + suffix + ".txt");
    }
    std::vector<std::string> messages() const { return test::messageLines(m_ui); }

    test::HostDatabase m_database;
    test::TempDir m_dir;
    ScriptedUi m_ui;
    SettableClock m_clock;
    // Built from the database, the user interface and the clock, so it has to be declared after
    // them: members are initialised in declaration order.
    ExportEnvironment m_env{m_database.db(), m_ui, RegionalSettings{}, m_clock};
    std::string m_today;
    // These statements carry no parameter values of their own. The company goes to the writers as
    // the separate argument 7, and the item statement also needs the number of the order being
    // written.
    Statement m_clientes{sql::qryRemessaCliente(), {}};
    Statement m_produtos{sql::qryRemessaProduto(), {}};
    Statement m_pedidos{sql::qryRemessaPedido(), {}};
    Statement m_itens{sql::qryRemessaItensPedido(), {}};
};

TEST_F(RemittanceWriters, FixedWidthSetByteForByte) {
    // Opened by the test itself so that the visibility checks mean something: the panel must still
    // be there after the customer file and gone after the order file.
    m_ui.progressShow();
    const auto customers = escreveRemessaClientes(m_env, folder(), 7, m_clientes);
    EXPECT_EQ(customers, expectedFile("REMESSA_CLIENTE"));
    EXPECT_TRUE(m_ui.progressVisible()); // the customer file leaves the panel to the run
    escreveRemessaProdutos(m_env, folder(), 7, ModoProdutos::Exportacao, m_produtos);
    const auto orders = escreveRemessaPedidos(m_env, folder(), 7, m_pedidos, m_itens);
    EXPECT_EQ(orders, expectedFile("REMESSA_PEDIDO"));

    EXPECT_EQ(fileLines(customers), clientes(false));
    // One line per active item, not per product, so 1002 comes three times, for orders 7001, 7002
    // and 7003. Product 1003 is missing here although the order file below lists it, because the
    // product statement returns active products only.
    EXPECT_EQ(
        fileLines(expectedFile("REMESSA_PRODUTO")),
        (Lines{
            linhaProduto("1001", "7", "ARROZ TIPO 1 PACOTE 5 KG EMBAL", ".50", "1234.56", "5.00"),
            linhaProduto("1002", "8", "FEIJAO", "10.00", "10.20", "10.00"),
            linhaProduto("1002", "8", "FEIJAO", "10.00", "10.20", "10.00"),
            linhaProduto("1002", "8", "FEIJAO", "10.00", "10.20", "10.00"),
            linhaProduto("1001", "7", "ARROZ TIPO 1 PACOTE 5 KG EMBAL", ".50", "1234.56", "5.00"),
            linhaProduto("1004", "9", "SAL", "1.00", "1.00", "1.00")}));
    const Lines orderLines = fileLines(orders);
    // Each order is a single line, its header followed directly by its items. Order 7005 precedes
    // 7001 because the statement sorts by customer and then by order number, 10 before 11. The
    // item parts take weight before quantity, the reverse of the statement's columns. Order 7002
    // has no representative, so both of those fields are blank.
    EXPECT_EQ(orderLines,
              (Lines{partePedido("201", "20240317", "7005", "10", kRep, "1.00") +
                         parteItem("1003", "0.000", "1.00"),
                     partePedido("201", "20240315", "7001", "10", kRep, "81.67") +
                         parteItem("1001", "50.000", "10.00") +
                         parteItem("1002", "12.500", "1.00") + parteItem("1003", "0.000", "2.00"),
                     partePedido("202", "20240310", "7002", "", "", "1.92") +
                         parteItem("1002", ".480", "1.00"),
                     partePedido("203", "20240316", "7003", "10", kRep, "20.00") +
                         parteItem("1002", "20.000", "2.00"),
                     partePedido("204", "20240316", "7004", "10", kRep, "0.00") +
                         parteItem("1001", "5.000", "1.00"),
                     partePedido("205", "20240317", "7007", "10", kRep, "20.00") +
                         parteItem("1004", "3.000", "3.00")}));
    // An assertion rather than an expectation, because the next line indexes into the list.
    ASSERT_EQ(orderLines.size(), 6u);
    // Order 7001 has three items, so its line is 118 + 3 * 68 = 322 bytes long.
    EXPECT_EQ(orderLines[1].size(), 118u + 3 * 68u);

    // A single message for three files: neither the customer writer nor the product writer in
    // export mode reports success, so the text comes from the order writer.
    EXPECT_EQ(messages(), (Lines{"information: Arquivos gerados com sucesso!"}));
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_EQ(m_ui.progressCaptions().back(),
              "Gerando arquivo " + expectedFile("REMESSA_PEDIDO").string() + "...");
    // The order file has six orders holding eight items between them, so the value 6 shows that
    // the bar counts orders.
    EXPECT_EQ(m_ui.progressMaximumValue(), 6);
    // The bar ends on every row written, however fast they went.
    EXPECT_EQ(m_ui.progressPositionValue(), 6);
}

TEST_F(RemittanceWriters, RoadnetSetByteForByte) {
    const auto customers = escreveRemessaClientesRoadnet(m_env, folder(), 7, m_clientes);
    // One call writes two files, "Pedido" and "Produto", and returns the path of the first. The
    // second has to be looked up by name.
    const auto orders = escreveArquivosPedidosRoadnet(m_env, folder(), 7, m_pedidos, m_itens);
    EXPECT_EQ(orders, expectedFile("Pedido"));
    EXPECT_EQ(fileLines(customers), clientes(true));
    // The last three fields are total weight, peso_cco and total quantity. For 7001 the statement
    // gives 62.500, 50 and 13.25, written as "62,500;50,000;13,25". Peso_cco is brought to three
    // decimals, while a quantity of ".50" keeps its missing leading zero and becomes ",50".
    EXPECT_EQ(fileLines(orders), (Lines{cp("7005;201;10;" + kRepRoadnet + ";0,000;0,000;1,00"),
                                        cp("7001;201;10;" + kRepRoadnet + ";62,500;50,000;13,25"),
                                        "7002;202;;;,480;0,000;,50",
                                        cp("7003;203;10;" + kRepRoadnet + ";20,000;0,000;2,00"),
                                        cp("7004;204;10;" + kRepRoadnet + ";5,000;5,000;1,00"),
                                        cp("7007;205;10;" + kRepRoadnet + ";3,000;0,000;2,00")}));
    // Numbered across the orders, not per order.
    EXPECT_EQ(fileLines(expectedFile("Produto")),
              (Lines{"7005;1003;0,000;0,000;1,00;1", "7001;1001;50,000;50,000;10,00;2",
                     "7001;1002;12,500;0,000;1,00;3", "7001;1003;0,000;0,000;2,00;4",
                     "7002;1002;,480;0,000;1,00;5", "7003;1002;20,000;0,000;2,00;6",
                     "7004;1001;5,000;5,000;1,00;7", "7007;1004;3,000;0,000;3,00;8"}));
    // Unlike its fixed-width counterpart, the Roadnet customer writer reports success itself,
    // hence two messages, the first in the singular.
    EXPECT_EQ(messages(), (Lines{"information: Arquivo gerado com sucesso!",
                                 "information: Arquivos gerados com sucesso!"}));
}

// The run reads the items of all its orders in one statement; the files are those that one
// statement per order writes.
TEST_F(RemittanceWriters, ItemsReadAtOnceWriteTheSameFiles) {
    // Binary mode keeps line ends exactly as written, so the comparison covers them too.
    auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Statement all{sql::qryRemessaItensPedidos(), {}};
    const auto perOrder = escreveRemessaPedidos(m_env, folder(), 7, m_pedidos, m_itens);
    const auto atOnce = escreveRemessaPedidos(m_env, folder(), 7, m_pedidos, all);
    // Different paths prove that the second call made a new file, so the next check does not
    // compare a file with itself.
    EXPECT_NE(perOrder, atOnce);
    EXPECT_EQ(bytes(atOnce), bytes(perOrder));

    const auto roadnetPerOrder =
        escreveArquivosPedidosRoadnet(m_env, folder(), 7, m_pedidos, m_itens);
    const auto roadnetAtOnce = escreveArquivosPedidosRoadnet(m_env, folder(), 7, m_pedidos, all);
    EXPECT_EQ(bytes(roadnetAtOnce), bytes(roadnetPerOrder));
    // The second Roadnet call finds "Produto" taken and writes "Produto" with "_1", which holds
    // the items read at once.
    EXPECT_EQ(bytes(expectedFile("Produto", "_1")), bytes(expectedFile("Produto")));
}

TEST_F(RemittanceWriters, SameDayFilesAreNumberedPerBase) {
    escreveRemessaPedidos(m_env, folder(), 7, m_pedidos, m_itens);
    EXPECT_EQ(escreveRemessaPedidos(m_env, folder(), 7, m_pedidos, m_itens),
              expectedFile("REMESSA_PEDIDO", "_1"));
    EXPECT_EQ(escreveRemessaPedidos(m_env, folder(), 7, m_pedidos, m_itens),
              expectedFile("REMESSA_PEDIDO", "_2"));
    // The Roadnet files of one run can carry different numbers.
    std::ofstream(expectedFile("Pedido")) << "x";
    EXPECT_EQ(escreveArquivosPedidosRoadnet(m_env, folder(), 7, m_pedidos, m_itens),
              expectedFile("Pedido", "_1"));
    // "Pedido" was already taken and moved on to "_1", while "Produto" had no earlier file and
    // keeps the plain name.
    EXPECT_TRUE(std::filesystem::exists(expectedFile("Produto")));
}

TEST_F(RemittanceWriters, NoActiveProductGivesAnEmptyFile) {
    // Staging again replaces the six orders of SetUp. The only item of 7005 is product 1003, which
    // the product statement leaves out, so no row remains.
    test::stageOrders(db(), {7005});
    escreveRemessaProdutos(m_env, folder(), 7, ModoProdutos::Exportacao, m_produtos);
    EXPECT_EQ(test::readFile(expectedFile("REMESSA_PRODUTO")), "");
    EXPECT_TRUE(messages().empty()); // export mode tells nothing
}

TEST_F(RemittanceWriters, InitialLoadProductsInBothSets) {
    // The initial load takes its families and groups from these staged lists instead of
    // parameters. They are cleared first so that only the values added below select products.
    ClearInClause(db(), staging::kProductFamilies);
    ClearInClause(db(), staging::kProductGroups);
    AddInClauseValue(db(), staging::kProductFamilies, Value(1));
    AddInClauseValue(db(), staging::kProductFamilies, Value(2));
    AddInClauseValue(db(), staging::kProductGroups, Value(1));
    Statement produtos{sql::qryCargaInicialProduto(), {}};
    escreveRemessaProdutos(m_env, folder(), 7, ModoProdutos::CargaInicial, produtos);
    EXPECT_EQ(fileLines(expectedFile("REMESSA_PRODUTO")),
              (Lines{linhaProduto("1001", "7", "ARROZ TIPO 1 PACOTE 5 KG EMBAL", ".50", "1234.56",
                                  "5.00"),
                     linhaProduto("1002", "8", "FEIJAO", "10.00", "10.20", "10.00")}));
    // Both product writers use the same base name, so this file gets "_1". Its lines hold just
    // code and name, each closed by a semicolon.
    escreveRemessaProdutosRoadnet(m_env, folder(), 7, ModoProdutos::CargaInicial, produtos);
    EXPECT_EQ(fileLines(expectedFile("REMESSA_PRODUTO", "_1")),
              (Lines{"1001;ARROZ TIPO 1 PACOTE 5 KG EMBAL;", "1002;FEIJAO;"}));
    // In initial load mode each product writer reports success, whereas export mode stays silent.
    EXPECT_EQ(messages(), (Lines{"information: Arquivo gerado com sucesso!",
                                 "information: Arquivo gerado com sucesso!"}));
}

TEST_F(RemittanceWriters, VehiclesWithPlateWithoutBlanks) {
    ClearInClause(db(), staging::kVehicles);
    // Four vehicles are staged but three lines are expected: the statement returns no row for 16.
    for (int code : {15, 16, 17, 18})
        AddInClauseValue(db(), staging::kVehicles, Value(code));
    Statement veiculos{sql::qryRemessaVeiculo(), {}};
    escreveRemessaVeiculos(m_env, folder(), veiculos);
    // Fourteen zeros for fields that have no column in the vehicle statement.
    const std::string tail = zeros(4) + zeros(3) + zeros(7);
    // The statement's hundredths are filled with zeros on the left, to nine digits for the first
    // amount and ten for the last: 1200000 becomes "001200000" and 4550 becomes "0000004550". The
    // nulls of vehicle 18 are written as zeros, which keeps the positions fixed.
    EXPECT_EQ(
        fileLines(expectedFile("REMESSA_VEICULO")),
        (Lines{pad("ABC1D23", 20) + lpad("15", 15, '0') + "000" + "001200000" + tail + "0000004550",
               pad("DEF4G56", 20) + lpad("17", 15, '0') + "000" + "000000050" + tail + "0000000000",
               pad("GHI7J89", 20) + lpad("18", 15, '0') + "000" + "000000000" + tail +
                   "0000000000"}));
    EXPECT_EQ(messages(), (Lines{"information: Arquivo gerado com sucesso!"}));
}

TEST_F(RemittanceWriters, StatementFailureIsToldAndEndsTheAction) {
    db().execute("DROP TABLE zenta_fin.tipo_cadastro CASCADE");
    // SilentCancel ends the action without adding a second message, which is why exactly one is
    // expected below.
    EXPECT_THROW(escreveRemessaClientes(m_env, folder(), 7, m_clientes), SilentCancel);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].kind, MessageKind::Error);
    // A result of 0 from rfind with start position 0 means that the text begins with the given
    // prefix. The database's own error, naming the dropped table, is looked for separately.
    EXPECT_EQ(m_ui.messages()[0].text.rfind(std::string(msg::kFalhaClientes), 0), 0u);
    EXPECT_NE(m_ui.messages()[0].text.find("tipo_cadastro"), std::string::npos);
    EXPECT_TRUE(folderFiles(folder()).empty());
}

TEST_F(RemittanceWriters, FolderThatCannotBeCreatedIsTold) {
    // A regular file stands where the path needs a directory, so "ocupado/pasta" cannot be
    // created.
    std::ofstream(m_dir / "ocupado") << "x";
    const std::string blocked = (m_dir / "ocupado" / "pasta").string();
    EXPECT_THROW(escreveRemessaVeiculos(m_env, blocked, m_clientes), SilentCancel);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].text.rfind(std::string(msg::kFalhaVeiculos), 0), 0u);
}

// A failure after the file exists leaves no partial file behind and ends the action, so the
// run cannot record the orders as sent.
TEST_F(RemittanceWriters, FailureWhileWritingRemovesThePartialFile) {
    // The first order (7005) is written before its items fail.
    Statement brokenItems{"SELECT 1 / (:SEQUENCIAL_PEDIDO - 7005) X, :CODIGO_EMPRESA Y", {}};
    // Order 7005 comes first in the statement, so 7005 - 7005 makes the divisor zero on the very
    // first item query.
    EXPECT_THROW(escreveRemessaPedidos(m_env, folder(), 7, m_pedidos, brokenItems), SilentCancel);
    EXPECT_TRUE(folderFiles(folder()).empty());
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].text, std::string(msg::kFalhaPedidos) + "division by zero");

    m_ui.clear();
    EXPECT_THROW(escreveArquivosPedidosRoadnet(m_env, folder(), 7, m_pedidos, brokenItems),
                 SilentCancel);
    // The Roadnet writer produces two files, and an empty folder shows that neither is left.
    EXPECT_TRUE(folderFiles(folder()).empty());
}

} // namespace
} // namespace zenta
