// End to end: zenta-routing export, reexport and initial-load against the demo host database,
// comparing whole files and integration-state rows.

#include "host/core/cp1252.h"
#include "host/core/helpers.h"
#include "host/core/text.h"
#include "tests/export/export_fixture.h"
#include "tests/support/routing_cli.h"
#include "tools/fake-platforms/fake_platforms.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::fileLines;
using test::folderFiles;
using test::lpad;
using test::pad;
using Lines = std::vector<std::string>;

// What one run of the command left behind, already cut into lines, so that a test compares
// messages and progress counts separately. A text without a final newline loses its last piece
// when routing() fills this.
struct RunResult {
    int status;
    Lines out;
    Lines counts; // the progress counts on standard error, in order
};

const std::filesystem::path kData = ZENTA_SOURCE_DIR "/tests/export/data";

using test::cp;
using test::linhaCliente;
using test::linhaProduto;
using test::parteItem;
using test::partePedido;
using test::zeros;

// Each test gets its own fixture object from googletest, so one test's exported orders and files
// do not enter another's expectations. A test runs the command through routing(), then looks at
// three results: the lines it printed, the files under folder(company), and the rows that states()
// reads back from the same database.
class ExportCommand : public testing::Test {
protected:
    void SetUp() override {
        test::useFakeManager(m_fake, m_host);
        // Companies with an export path are pointed at a subfolder of the temporary directory
        // named after their code, which is what folder() computes: company 3 writes to <dir>/3.
        // Those whose path is NULL keep NULL, so they stay without a folder.
        m_host.db().execute("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = "
                            ":PASTA || '/' || codigo_empresa WHERE caminho_gravacao_arquivo_exp"
                            " IS NOT NULL",
                            {{"PASTA", Value(m_dir.path().string())}});
        // The date comes from the database server, not from this machine, so expected file names
        // and day offsets follow the server's calendar. It is read once, before the command
        // starts, and the expectations hold while the command runs on that same day.
        m_today = ServerDateTime(m_host.db()).date();
    }

    // Runs the command for one company with every question answered Yes; a test that needs a No
    // has to call runRouting itself.
    RunResult routing(int company, const std::string& arguments) {
        const test::RoutingRun run = test::runRouting(
            m_host, "--company " + std::to_string(company) + " --yes " + arguments);
        const std::string& out = run.out;
        Lines lines;
        // Cuts at each newline and stops when there is none left, so an unfinished last line is
        // dropped, and an empty line in the middle is kept as an empty string.
        for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(out.substr(start, end - start));
        Lines counts;
        // The same cut on standard error, keeping just the lines that end in " registros". Other
        // diagnostics printed there do not disturb the comparison of counts.
        for (std::size_t start = 0, end; (end = run.err.find('\n', start)) != std::string::npos;
             start = end + 1)
            if (const std::string line = run.err.substr(start, end - start);
                line.ends_with(" registros"))
                counts.push_back(line);
        return {run.status, lines, counts};
    }
    std::filesystem::path folder(int company) const {
        return m_dir.path() / std::to_string(company);
    }
    // Counts backwards from the server's date: with today at 10/03/2024, day(4, "yyyymmdd") gives
    // 20240306. The demo orders are dated relative to today, so expected dates have to be computed
    // and cannot be literals.
    std::string day(int daysBack, const char* pattern) const {
        return m_today.addDays(-daysBack).format(pattern);
    }
    // With today at 10/03/2024, dated("REMESSA_PEDIDO", "_1") gives
    // REMESSA_PEDIDO-10-03-2024_1.txt. The suffix goes after the date and before the extension.
    std::string dated(const std::string& base, const std::string& suffix = {}) const {
        return base + "-" + m_today.format("dd-mm-yyyy") + suffix + ".txt";
    }
    // The condition is put into the query as SQL text. An order that has no integration row yields
    // no line, so asking for a wide range of orders also proves that the others were left alone.
    Lines states(const std::string& condition) {
        return test::integrationStates(m_host.db(), condition);
    }

    test::HostDatabase m_host{test::HostDatabase::Content::Demo};
    test::TempDir m_dir;
    fake::FakePlatforms m_fake;
    DateTime m_today;
};

// The closing line of a command that wrote these files (full paths, in order).
std::string summary(const std::string& what, const Lines& files) {
    // Each file adds its own "; arquivo " part: summary("2 veículo(s)", {"/x/a.txt"}) gives
    // "summary: 2 veículo(s); arquivo /x/a.txt". The order of the list matters, because the result
    // is compared as one string.
    std::string text = "summary: " + what;
    for (const auto& file : files)
        text += "; arquivo " + file;
    return text;
}

// The question that opens the output of an export in these tests, including the one that then
// stops for want of a folder.
const char* const kConfirma = "confirmation: Confirma a geração dos Arquivos de Roteirização "
                              "de Remessa para os pedidos selecionados?";

TEST_F(ExportCommand, PathFindFilesAndStatesThenReexport) {
    // Three orders of three different customers, so each of the files has several lines and their
    // order can be checked as well.
    const RunResult run = routing(3, "export --orders 3001,3002,3003");
    ASSERT_EQ(run.status, 0);
    // The registration check's progress, then every file's, each ending on all its rows.
    ASSERT_EQ(run.counts.size(), 4u);
    // Compares the two numbers of a count such as "3/3 registros": the text before the slash, and
    // the text between the slash and the blank. The totals themselves are not fixed here, just
    // that each count reached its end.
    for (const std::string& count : run.counts) {
        const auto slash = count.find('/');
        EXPECT_EQ(count.substr(0, slash), count.substr(slash + 1, count.find(' ') - slash - 1))
            << count;
    }
    const auto path = [&](const std::string& name) { return (folder(3) / name).string(); };
    EXPECT_EQ(run.out,
              (Lines{kConfirma, "answer: Yes", "information: Arquivos gerados com sucesso!",
                     summary("3 pedido(s) exportado(s)",
                             {path(dated("REMESSA_CLIENTE")), path(dated("REMESSA_PEDIDO")),
                              path(dated("REMESSA_PRODUTO"))})}));

    // The whole folder is compared, so a leftover or an extra file would fail the test too.
    EXPECT_EQ(folderFiles(folder(3)),
              (Lines{dated("REMESSA_CLIENTE"), dated("REMESSA_PEDIDO"), dated("REMESSA_PRODUTO")}));
    // Customers come in the order of their names, not of their codes or of the orders: 103, 102,
    // 101. Street and number are joined without a separator here, and 103, which has no
    // coordinates, keeps two empty fields in their place.
    EXPECT_EQ(
        fileLines(folder(3) / dated("REMESSA_CLIENTE")),
        (Lines{linhaCliente("103", "Joao  Filhos Comercio Ltda", "AV BRASIL", "CONTAGEM",
                            "ELDORADO", "MG", "32310000", "ATAC", "0", "", "", "34567890000117"),
               linhaCliente("102", "Restaurante Sabor Mineiro Ltda",
                            "AV OTACILIO NEGRAO DE LIMA8000", "BELO HORIZONTE", "PAMPULHA", "MG",
                            "31365450", "VAREJ", "0", "-19.8512", "-43.9772", "23456789000106"),
               linhaCliente("101", "Supermercado Bom Preco Ltda", "RUA DAS FLORES123",
                            "BELO HORIZONTE", "CENTRO", "MG", "30110010", "VAREJ", "0", "-19.9191",
                            "-43.9386", "12345678000195")}));
    // Product 2002 is expected twice, once among the products sorted by description and once more
    // at the end. Comparing sorted or unique lines would hide that; the initial load, further
    // down, writes the same product once.
    EXPECT_EQ(
        fileLines(folder(3) / dated("REMESSA_PRODUTO")),
        (Lines{
            linhaProduto("1001", "10", "ALCATRA BOVINA RESFRIADA KG", "1.00", "1.00", "1.00"),
            linhaProduto("2001", "20", "ARROZ TIPO 1 FD 30KG", "6.00", "30.50", "30.00"),
            linhaProduto("2002", "20", "FEIJAO CARIOCA FD 10KG", "10.00", "10.20", "10.00"),
            linhaProduto("1002", "10", "LINGUICA TOSCANA PCT 5KG", "4.00", "5.20", "5.00"),
            linhaProduto("2003", "20", "MACARRAO ESPAGUETE CX 20X500G", "20.00", "10.40", "10.00"),
            linhaProduto("2002", "20", "FEIJAO CARIOCA FD 10KG", "10.00", "10.20", "10.00")}));
    const std::string pedidos = (folder(3) / dated("REMESSA_PEDIDO")).string();
    // One line per order: its own part, followed directly by one part per item, with no line break
    // between them. The order part takes 118 characters, which is where the check of the second
    // file cuts the line.
    EXPECT_EQ(
        fileLines(pedidos),
        (Lines{
            partePedido("101", day(1, "yyyymmdd"), "3001", "10",
                        "Carlos Menezes Representações Ltda", "2217.45") +
                parteItem("1001", "25.500", "26.00") + parteItem("2001", "300.000", "10.00"),
            // The label line (a free gift) travels with its order.
            partePedido("102", day(2, "yyyymmdd"), "3002", "20", "Ana Paula Vendas ME", "2324.00") +
                parteItem("1002", "20.400", "4.00") + parteItem("2002", "10.000", "1.00") +
                parteItem("2003", "120.000", "12.00"),
            partePedido("103", day(4, "yyyymmdd"), "3003", "30",
                        "Roberto; Souza & Filhos Representações", "2340.00") +
                parteItem("2002", "300.000", "30.00")}));
    // The range reaches to 3007 although three orders were exported, which shows that no
    // integration row appeared for 3004 to 3007. The last field is the full path of the order
    // file.
    EXPECT_EQ(states("sequencial_pedido BETWEEN 3001 AND 3007"),
              (Lines{"3001|L|E|" + pedidos, "3002|L|E|" + pedidos, "3003|L|E|" + pedidos}));

    // The sent page: 3008 again, and 3010 whose cancellation in the host is recorded now.
    const RunResult again = routing(3, "reexport --orders 3008,3010");
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.out,
              (Lines{"confirmation: Confima a geração dos Arquivos de Remessa para "
                     "os pedidos selecionados?",
                     "answer: Yes", "information: Arquivos gerados com sucesso!",
                     summary("2 pedido(s) reenviado(s)", {path(dated("REMESSA_CLIENTE", "_1")),
                                                          path(dated("REMESSA_PEDIDO", "_1")),
                                                          path(dated("REMESSA_PRODUTO", "_1"))})}));
    const std::string segundo = (folder(3) / dated("REMESSA_PEDIDO", "_1")).string();
    const Lines lines = fileLines(segundo);
    ASSERT_EQ(lines.size(), 2u);
    // Compares just the order part of the line, its first 118 characters; the items that follow
    // are left out of this check.
    EXPECT_EQ(lines[0].substr(0, 118), partePedido("101", day(5, "yyyymmdd"), "3008", "10",
                                                   "Carlos Menezes Representações Ltda", "634.80"));
    // 3009 was not ticked and must keep the state and file name it had before, while 3008 and 3010
    // now point to the second file. 3010 is in that file as well, but with state C instead of L.
    EXPECT_EQ(states("sequencial_pedido IN (3008, 3009, 3010)"),
              (Lines{"3008|L|E|" + segundo,
                     "3009|F|E|/tmp/zenta-demo/exportacao/pathfind\\REMESSA_PEDIDO-" +
                         day(9, "dd-mm-yyyy") + ".txt",
                     "3010|C|E|" + segundo}));
}

// The registration check runs first: 3006 goes to customer 107, whom the tax authority reports
// inactive, so only 3001 is exported: the export did part of its work.
TEST_F(ExportCommand, TaxCheckKeepsABlockedOrderOutOfTheFiles) {
    // Status 4 stands for work done in part: it differs from 0, and from the 3 that the other
    // tests expect when nothing was done.
    const RunResult run = routing(3, "export --orders 3001,3006");
    ASSERT_EQ(run.status, 4);
    ASSERT_EQ(run.out.size(), 4u);
    EXPECT_EQ(Lines(run.out.begin(), run.out.begin() + 3),
              (Lines{kConfirma, "answer: Yes", "information: Arquivos gerados com sucesso!"}));
    // rfind with position 0 matches at the start of the line and nowhere else. The line is checked
    // by its beginning and by the part about the refused order, so the file paths between them are
    // not compared.
    EXPECT_EQ(run.out[3].rfind("summary: 1 pedido(s) exportado(s); arquivo ", 0), 0u);
    EXPECT_NE(run.out[3].find("; 1 recusado(s): 3006; feito em parte: pedido(s) não "
                              "exportado(s): 3006 (já enviados, ou bloqueados na consulta à "
                              "SEFAZ: veja list inconsistent)"),
              std::string::npos)
        << run.out[3];
    // Two ticked orders, for customers 101 and 107, make two requests. A check that asked again
    // for the same customer, or walked through other pending orders, would raise the number.
    EXPECT_EQ(m_fake.requests().size(), 2u);
    const std::string pedidos = (folder(3) / dated("REMESSA_PEDIDO")).string();
    ASSERT_EQ(fileLines(pedidos).size(), 1u);
    // The blocked order gets no integration row at all; its refusal is recorded on the order
    // itself, as the next check reads.
    EXPECT_EQ(states("sequencial_pedido BETWEEN 3001 AND 3007"), (Lines{"3001|L|E|" + pedidos}));
    EXPECT_EQ(m_host.db().scalar("SELECT situacao_sintegra FROM zenta_ven.pedido"
                                 " WHERE sequencial_pedido = 3006"),
              Value("B"));
}

TEST_F(ExportCommand, RoadnetPedidoAndProdutoFiles) {
    // Company 5 has another layout: fields separated by ";" and decimal commas, with an order
    // file, an item file and the customer file. The customer file brings its own message, in the
    // singular, before the closing one in the plural.
    const RunResult run = routing(5, "export --orders 5001,5003");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, (Lines{kConfirma, "answer: Yes", "information: Arquivo gerado com sucesso!",
                              "information: Arquivos gerados com sucesso!",
                              summary("2 pedido(s) exportado(s)",
                                      {(folder(5) / dated("Pedido")).string(),
                                       (folder(5) / dated("Produto")).string(),
                                       (folder(5) / dated("REMESSA_CLIENTE")).string()})}));
    // The quantities of 5001 add up over its items in the other file: 25,500 + 300,000 = 325,500.
    // The last field is 35,50, that is 25,50 + 10,00, although the item line shows 26,00, so it is
    // not the sum of that column.
    EXPECT_EQ(fileLines(folder(5) / dated("Pedido")),
              (Lines{cp("5001;101;10;Carlos Menezes Representações Ltda;325,500;25,500;35,50"),
                     // The name's ";" would open a field of its own in this file.
                     cp("5003;103;30;Roberto Souza & Filhos Representações;300,000;0,000;"
                        "30,00")}));
    // The last field numbers the lines through the whole file and does not start again with each
    // order: 5003 goes on with 3.
    EXPECT_EQ(fileLines(folder(5) / dated("Produto")),
              (Lines{"5001;1001;25,500;25,500;26,00;1", "5001;2001;300,000;0,000;10,00;2",
                     "5003;2002;300,000;0,000;30,00;3"}));
    const std::string pedido = (folder(5) / dated("Pedido")).string();
    EXPECT_EQ(states("sequencial_pedido IN (5001, 5003)"),
              (Lines{"5001|L|E|" + pedido, "5003|L|E|" + pedido}));
}

TEST_F(ExportCommand, GenericPedAndCli) {
    std::filesystem::create_directories(folder(1)); // this layout writes into an existing one
    const RunResult run = routing(1, "export --orders 1001");
    ASSERT_EQ(run.status, 0);
    // The registration check walks the company's seven pending orders, then the two files.
    EXPECT_EQ(run.counts, (Lines{"7/7 registros", "1/1 registros", "1/1 registros"}));
    // The names are taken from the folder instead of being predicted. The checks below rely on the
    // customer file coming first in that list and the order file second.
    const Lines files = folderFiles(folder(1));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(run.out,
              (Lines{kConfirma, "answer: Yes", "information: Arquivo gerado com sucesso!",
                     summary("1 pedido(s) exportado(s)",
                             {(folder(1) / files[0]).string(), (folder(1) / files[1]).string()})}));
    // Fixed-width fields, with street and number separated by a comma and the name keeping its
    // accent, unlike the PathFind customer file. cp is applied inside pad, so the 60 positions are
    // counted on the converted name and not on its UTF-8 bytes.
    EXPECT_EQ(fileLines(folder(1) / files[0]),
              (Lines{lpad("101", 15) + pad(cp("Supermercado Bom Preço Ltda"), 60) +
                     pad("RUA DAS FLORES, 123", 50) + pad("BELO HORIZONTE", 30) +
                     pad("MINAS GERAIS", 20) + lpad("30110010", 10) + lpad("3132221000", 20) +
                     lpad("3132221000", 20)}));
    // Each quantity takes 16 positions: nine digits, a comma and six decimals, so 325,5 becomes
    // 000000325,500000.
    EXPECT_EQ(fileLines(folder(1) / files[1]), (Lines{lpad("101", 15) + lpad("1001", 15) + " " +
                                                      "000000325,500000" + "000000035,500000"}));
    // This layout records the bare file name, where the PathFind and Roadnet exports record the
    // full path.
    EXPECT_EQ(states("sequencial_pedido = 1001"), (Lines{"1001|L|E|" + files[1]}));
}

TEST_F(ExportCommand, VisilogCustomersByTheirState) {
    std::filesystem::create_directories(folder(2));
    const RunResult run = routing(2, "export --orders 2001,2002,2003");
    ASSERT_EQ(run.status, 0);
    const Lines files = folderFiles(folder(2));
    ASSERT_EQ(files.size(), 2u);
    const std::string cli = files[0];
    const std::string ped = files[1];
    // Customers have integration states of their own beside those of the orders, so both tables
    // are checked, each against its own workbook name.
    EXPECT_EQ(states("sequencial_pedido BETWEEN 2001 AND 2003"),
              (Lines{"2001|L|E|" + ped, "2002|L|E|" + ped, "2003|L|E|" + ped}));
    const Lines rows = test::customerIntegrationStates(m_host.db());
    // 101 was sent before and stays out; 102 was marked for resending; 103 is new.
    EXPECT_EQ(rows, (Lines{"101|E|Clientes_01012024.xls", "102|E|" + cli, "103|E|" + cli}));

    // What a spreadsheet reader finds in the two workbooks.
    EXPECT_EQ(test::dumpWorkbook(folder(2) / cli), test::readFile(kData / "visilog_clientes.dump"));
    // The stored dump holds markers where the dates stand, because these move with the day of the
    // run. They are replaced with the same offsets that the demo orders have: 1, 2 and 4 days
    // back.
    std::string pedidos = test::readFile(kData / "visilog_pedidos.dump");
    pedidos = ReplaceAll(pedidos, "@ENTREGA_2001@", day(1, "yyyy-mm-dd"));
    pedidos = ReplaceAll(pedidos, "@ENTREGA_2002@", day(2, "yyyy-mm-dd"));
    pedidos = ReplaceAll(pedidos, "@ENTREGA_2003@", day(4, "yyyy-mm-dd"));
    EXPECT_EQ(test::dumpWorkbook(folder(2) / ped), pedidos);
}

// Two kinds of refusal: 2 when the command line cannot be understood, 3 when it is understood but
// nothing could be done.
TEST_F(ExportCommand, CommandLineMistakes) {
    EXPECT_EQ(routing(3, "export").status, 2);
    EXPECT_EQ(routing(3, "export --orders 3001,x").status, 2);
    // An order the pending list does not show cannot be ticked: nothing is done.
    EXPECT_EQ(routing(3, "export --orders 3009").status, 3);
    // 3001 is a valid pending order, yet it was named beside "x". An empty result shows that the
    // good half of a faulty list is not exported.
    EXPECT_TRUE(states("sequencial_pedido = 3001").empty());
}

TEST_F(ExportCommand, CompanyWithoutExportFolder) {
    // Overrides the path set in SetUp with a single blank, not NULL: a blank path has to count as
    // not configured too. The question still comes first, and the summary repeats the text of the
    // error box.
    m_host.db().execute("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = ' '"
                        " WHERE codigo_empresa = 3");
    const RunResult run = routing(3, "export --orders 3001");
    EXPECT_EQ(run.status, 3) << "the export stopped at its own error box";
    EXPECT_EQ(run.out,
              (Lines{kConfirma, "answer: Yes",
                     "error: OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo "
                     "Exportação\" nos Parâmetros Venda aba \"Roteirização\". Por favor "
                     "verifique.",
                     "summary: nada foi feito: OPERAÇÃO NÃO PERMITIDA! É necessário configurar o "
                     "\"Caminho Arquivo Exportação\" nos Parâmetros Venda aba \"Roteirização\". "
                     "Por favor verifique."}));
}

// Ticking groups (1, 2) and (2, 1) stages families 1 and 2 and groups 1 and 2: the products of
// (1, 1) and (2, 2) come along; family 3 and its inactive product stay out.
TEST_F(ExportCommand, InitialLoadOfProductGroups) {
    // The ticked pairs are taken apart into a set of families and a set of groups, and all
    // combinations are loaded: two pairs become 2 x 2 = 4, which is why five products come out.
    const RunResult run = routing(3, "initial-load products --groups 1:2,2:1");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.counts, (Lines{"5/5 registros"}));
    EXPECT_EQ(run.out, (Lines{"confirmation: Deseja gerar a carga inicial dos produtos "
                              "selecionados?",
                              "answer: Yes", "information: Arquivo gerado com sucesso!",
                              summary("2 grupo(s) de produtos",
                                      {(folder(3) / dated("REMESSA_PRODUTO")).string()})}));
    EXPECT_EQ(folderFiles(folder(3)), (Lines{dated("REMESSA_PRODUTO")}));
    EXPECT_EQ(
        fileLines(folder(3) / dated("REMESSA_PRODUTO")),
        (Lines{linhaProduto("1001", "10", "ALCATRA BOVINA RESFRIADA KG", "1.00", "1.00", "1.00"),
               linhaProduto("2001", "20", "ARROZ TIPO 1 FD 30KG", "6.00", "30.50", "30.00"),
               linhaProduto("2002", "20", "FEIJAO CARIOCA FD 10KG", "10.00", "10.20", "10.00"),
               linhaProduto("1002", "10", "LINGUICA TOSCANA PCT 5KG", "4.00", "5.20", "5.00"),
               linhaProduto("2003", "20", "MACARRAO ESPAGUETE CX 20X500G", "20.00", "10.40",
                            "10.00")}));

    const RunResult roadnet = routing(5, "initial-load products --groups 1:1");
    ASSERT_EQ(roadnet.status, 0);
    EXPECT_EQ(roadnet.out.back(),
              summary("1 grupo(s) de produtos", {(folder(5) / dated("REMESSA_PRODUTO")).string()}));
    // Reads the raw content instead of lines, so the closing ";" and the CR LF at the end of the
    // line are part of the comparison. This layout writes code and description and nothing else.
    EXPECT_EQ(test::readFile(folder(5) / dated("REMESSA_PRODUTO")),
              "1001;ALCATRA BOVINA RESFRIADA KG;\r\n");
}

TEST_F(ExportCommand, InitialLoadOfVehicles) {
    // The vehicles are named as 17, 15, but the file is expected with 15 first: the order of the
    // argument does not decide the order of the lines.
    const RunResult run = routing(3, "initial-load vehicles --vehicles 17,15");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              (Lines{"confirmation: Deseja gerar a carga inicial dos veículos "
                     "selecionados?",
                     "answer: Yes", "information: Arquivo gerado com sucesso!",
                     summary("2 veículo(s)", {(folder(3) / dated("REMESSA_VEICULO")).string()})}));
    // The 14 zeros that both lines share. With them a line is 20 + 15 + 3 + 9 + 14 + 10 = 71
    // characters long.
    const std::string tail = zeros(4) + zeros(3) + zeros(7);
    EXPECT_EQ(
        fileLines(folder(3) / dated("REMESSA_VEICULO")),
        (Lines{pad("ABC1D23", 20) + lpad("15", 15, '0') + "000" + "001200000" + tail + "0000004550",
               pad("DEF4G56", 20) + lpad("17", 15, '0') + "000" + "000150075" + tail +
                   "0000000050"}));

    // A declined question writes nothing.
    const test::RoutingRun declined =
        test::runRouting(m_host, "--company 3 --no initial-load vehicles --vehicles 16");
    EXPECT_EQ(declined.out, "confirmation: Deseja gerar a carga inicial dos veículos "
                            "selecionados?\nanswer: No\n"
                            "summary: nada foi feito: a pergunta \"Deseja gerar a carga inicial "
                            "dos veículos selecionados?\" foi respondida Não\n");
    EXPECT_EQ(declined.status, 3);
    // Still just the file of the first run: the declined one added no second file with a suffix.
    EXPECT_EQ(folderFiles(folder(3)), (Lines{dated("REMESSA_VEICULO")}));
}

// Customers billed (here: issued) between three and two days ago: orders 2 and 11 of the story.
// The customer's own coordinates come before those of its delivery place.
TEST_F(ExportCommand, InitialLoadOfCustomersOfAPeriod) {
    // Begins with a blank because it is appended to the command's words. The older date goes
    // first; InitialLoadMistakes shows that a reversed period is refused.
    const std::string period = " --from " + day(3, "dd/mm/yyyy") + " --to " + day(2, "dd/mm/yyyy");
    const RunResult run = routing(3, "initial-load customers" + period);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.counts, (Lines{"2/2 registros"}));
    // The fixed-width customer file tells nothing; the summary does.
    EXPECT_EQ(run.out,
              (Lines{summary("2 cliente(s)", {(folder(3) / dated("REMESSA_CLIENTE")).string()})}));
    // The same two customers for both layouts, which differ in the decimal sign of the coordinates
    // alone: -19.9387 for company 3, -19,9387 for company 5. Customer 102 has other coordinates
    // here than in the order export, -19.8512 there, because the initial load prefers the
    // customer's own.
    auto customers = [](bool roadnet) {
        auto coordinate = [&](std::string text) {
            return roadnet ? ReplaceAll(text, ".", ",") : text;
        };
        return Lines{
            linhaCliente("103", "Joao  Filhos Comercio Ltda", "AV BRASIL", "CONTAGEM", "ELDORADO",
                         "MG", "32310000", "ATAC", "0", "", "", "34567890000117"),
            linhaCliente("102", "Restaurante Sabor Mineiro Ltda", "AV OTACILIO NEGRAO DE LIMA8000",
                         "BELO HORIZONTE", "PAMPULHA", "MG", "31365450", "VAREJ", "0",
                         coordinate("-19.9387"), coordinate("-43.9731"), "23456789000106")};
    };
    EXPECT_EQ(fileLines(folder(3) / dated("REMESSA_CLIENTE")), customers(false));

    const RunResult roadnet = routing(5, "initial-load customers" + period);
    ASSERT_EQ(roadnet.status, 0);
    EXPECT_EQ(roadnet.out,
              (Lines{"information: Arquivo gerado com sucesso!",
                     summary("2 cliente(s)", {(folder(5) / dated("REMESSA_CLIENTE")).string()})}));
    EXPECT_EQ(fileLines(folder(5) / dated("REMESSA_CLIENTE")), customers(true));
}

TEST_F(ExportCommand, InitialLoadMistakes) {
    // In turn: no page, an unknown page, no groups, a group without its second half, a word too
    // many, a period that ends before it starts, and a day that the calendar does not have.
    for (const char* arguments :
         {"initial-load", "initial-load catalogo", "initial-load products",
          "initial-load products --groups 1", "initial-load vehicles --vehicles 15 extra",
          "initial-load customers --from 10/03/2024 --to 01/03/2024",
          "initial-load customers --from 31/02/2024"})
        EXPECT_EQ(routing(3, arguments).status, 2) << arguments;
    // Codes the lists do not show, and pages the company's layout does not offer: the command
    // line is right, the company has nothing to do with it.
    EXPECT_EQ(routing(3, "initial-load products --groups 3:2").status, 3);
    EXPECT_EQ(routing(3, "initial-load vehicles --vehicles 18").status, 3);
    // Company 5 does load products and customers in the tests above, so its refusal here concerns
    // the vehicles page and not the company as a whole.
    EXPECT_EQ(routing(4, "initial-load products --groups 1:1").status, 3);
    EXPECT_EQ(routing(5, "initial-load vehicles --vehicles 15").status, 3);
    EXPECT_EQ(routing(1, "initial-load customers").status, 3);
    EXPECT_TRUE(folderFiles(folder(3)).empty());
}

} // namespace
} // namespace zenta
