// The initial load of master data against the export fixture: the lists, the bulk ticks, the
// staged keys, whole files byte for byte, the customer period, and the vehicle send of Ravex
// 2.0 companies through a scripted trip-monitoring form.

#include "export/core/initial_load.h"
#include "export/core/statements.h"
#include "host/core/helpers.h"
#include "host/core/text.h"
#include "tests/export/export_fixture.h"
#include "tests/support/test_services.h"
#include "tests/support/ui_messages.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::fileLines;
using test::folderFiles;
using test::linhaCliente;
using test::linhaProduto;
using test::lpad;
using test::pad;
using test::zeros;
using Lines = std::vector<std::string>;

// Given to the load in open(); the product test checks that the confirmation carries it.
const char* const kTitulo = "Integração Pedidos Pathfind";
// Expected lines have the shape that messages() returns: the kind of message, a colon, then the
// text.
const char* const kPerguntaProdutos =
    "confirmation: Deseja gerar a carga inicial dos produtos selecionados?";
const char* const kPerguntaVeiculos =
    "confirmation: Deseja gerar a carga inicial dos veículos selecionados?";

// Groups 10 and 20 in both families, each with one active product; one inactive group.
void loadGroups(test::HostDatabase& database) {
    // Codes and groups are spread so that the four active products cover each pairing of families
    // 1 and 2 with groups 10 and 20. That lets a test tell staging by pairs from staging families
    // and groups apart.
    database.run(R"SQL(
INSERT INTO zenta_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) VALUES
    (1, 10, 'BISCOITOS', 1), (1, 20, 'MASSAS', 1), (2, 10, 'CAFES', 1), (2, 20, 'CHAS', 1),
    (2, 30, 'FORA DE LINHA', 0);
INSERT INTO zenta_mat.material (codigo_material, codigo_familia, codigo_grupo) VALUES
    (110, 1, 10), (120, 1, 20), (210, 2, 10), (220, 2, 20), (230, 2, 30);
INSERT INTO zenta_ven.produto
    (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha, situacao,
     quantidade_caixa, peso_bruto, peso_liquido) VALUES
    (110, '5110', 'BISCOITO MAISENA', 110, 3, 0, 24, 4.8, 4.5),
    (120, '5120', 'ESPAGUETE', 120, 3, 0, 20, 10.4, 10),
    (210, '5210', 'CAFE TORRADO', 210, 4, 0, 10, 5.25, 5),
    (220, '5220', 'CHA MATE', 220, 4, 0, 12, 0.6, 0.5),
    (230, '5230', 'LICOR', 230, 4, 0, 6, 4.5, 4.2);
)SQL");
}

// The trip-monitoring form as the vehicle load drives it: every call recorded, with the
// vehicle the console's list stands on while a vehicle is sent.
class ScriptedMonitoramento : public EnvioCargaMonitoramento {
public:
    // The log and the load are held by reference, so both must outlive the form; in these tests
    // they belong to the fixture.
    ScriptedMonitoramento(Lines& calls, const CargaInicial& carga, std::optional<int> failAt)
        : m_calls(calls), m_carga(carga), m_failAt(failAt) {}
    // The release goes into the same log as the calls, so its place in the order can be checked
    // too, also when a send throws.
    ~ScriptedMonitoramento() override { m_calls.push_back("liberado"); }

    void mostra(int codigoEmpresa) override {
        m_calls.push_back("mostra " + std::to_string(codigoEmpresa));
    }
    // Writes down both the vehicle passed in and the one the list stands on, so a load that sends
    // the right code without moving the list shows up as a mismatch. The entry is made before the
    // failure below, so a failing send is logged as well.
    void enviaCarga(const Value& codigoVeiculo) override {
        m_calls.push_back("envia " + codigoVeiculo.toString() + " na linha de " +
                          m_carga.veiculoAtual().toString());
        // Sends are counted only while a failure is scripted. With m_failAt at 2 the first send
        // raises the count to 1 and passes, the second raises it to 2 and throws.
        if (m_failAt && ++m_sent == *m_failAt)
            throw std::runtime_error("conexão recusada");
    }
    void mostraModal() override { m_calls.push_back("modal"); }

private:
    Lines& m_calls;
    const CargaInicial& m_carga;
    // Empty means that no send fails.
    std::optional<int> m_failAt;
    int m_sent = 0;
};

// A view that only keeps where each list stands.
struct CursorProbe : CargaInicialView {
    // One position serves every list, since the list argument is ignored; a test using this probe
    // should work with a single list.
    int row = -1;
    int linhaAtual(ListaCarga) const override { return row; }
    void posiciona(ListaCarga, int linha) override { row = linha; }
};

// Shared ground of the tests here: a database with the export fixture, a temporary folder, a
// scripted user and the console and load built on them. A test calls open() first, because the
// company, the parameters and the date in the file names are set there.
class InitialLoad : public testing::Test {
protected:
    // The data must be in place before the console opens its companies and parameters, as those
    // are read from it. The tests use layout 3 for PathFind, 4 for Ravex and 5 for Roadnet.
    void open(int layout) {
        test::loadExportFixture(m_database, m_dir.path() / "exportacao", layout);
        loadGroups(m_database);
        m_console.openEmpresas();
        m_console.selectCompany(test::kEmpresa);
        m_console.openParametros();
        m_console.applyDefaultPeriods();
        m_carga.setTitulo(kTitulo);
        // The date comes from the database server's clock, not the local one. It stays empty until
        // open() has run, so file() gives no usable name before that.
        m_today = ServerDateTime(db()).format("dd-mm-yyyy");
    }
    Database& db() { return m_database.db(); }
    // For REMESSA_PRODUTO the result is exportacao/REMESSA_PRODUTO-dd-mm-yyyy.txt inside the
    // temporary folder, with the day read in open().
    std::filesystem::path file(const std::string& base) const {
        return m_dir.path() / "exportacao" / (base + "-" + m_today + ".txt");
    }
    Lines messages() const { return test::messageLines(m_ui); }
    // Reads the numbers staged under one key, sorted so that the order of insertion doesn't
    // matter. Duplicates are kept, which the product staging test relies on.
    std::vector<std::int64_t> staged(int key) {
        const Result r = db().query("SELECT numero FROM zenta.clausula_in WHERE chave = :K"
                                    " ORDER BY numero",
                                    {{"K", Value(key)}});
        std::vector<std::int64_t> values;
        for (int i = 0; i < r.rowCount(); ++i)
            values.push_back(r.value(i, "numero").toInt());
        return values;
    }
    // Hands out the list's own rows, not a copy, so a tick set through it is what the load sees.
    RowSet& rows(ListaCarga lista) { return m_carga.lista(lista).rows(); }
    // The product-group row of (family, group).
    int grupo(std::int64_t family, std::int64_t group) {
        const RowSet& list = rows(ListaCarga::Produtos);
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.value(r, "CODIGO_FAMILIA").toInt() == family &&
                list.value(r, "CODIGO_GRUPO").toInt() == group)
                return r;
        // This marks the test as failed but does not stop it; the caller goes on with row -1.
        ADD_FAILURE() << "group " << family << ":" << group << " not listed";
        return -1;
    }
    // Finds the row by vehicle code, so tests don't depend on where a vehicle stands in the list.
    int veiculo(std::int64_t code) {
        const RowSet& list = rows(ListaCarga::Veiculos);
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.value(r, "CODIGO").toInt() == code)
                return r;
        ADD_FAILURE() << "vehicle " << code << " not listed";
        return -1;
    }
    std::vector<int> ticks(ListaCarga lista) { return rows(lista).tickedRows(); }
    // Values are compared as text; an absent description is expected as an empty string.
    Lines column(ListaCarga lista, const char* field) {
        Lines values;
        for (int r = 0; r < rows(lista).rowCount(); ++r)
            values.push_back(rows(lista).value(r, field).toString());
        return values;
    }
    // Days are in March 2024. The tests with 12 to 12 expect customers, so a period of a single
    // day is not empty.
    void setPeriod(int fromDay, int toDay) {
        m_console.setCustomerPeriod(DateTime::fromParts(2024, 3, fromDay),
                                    DateTime::fromParts(2024, 3, toDay));
    }

    // The order of these members matters: the services take the database and the user interface,
    // the console takes the services, and the load takes the console. They are built from top to
    // bottom and destroyed in reverse, so none outlives what it refers to.
    test::HostDatabase m_database;
    test::TempDir m_dir;
    ScriptedUi m_ui;
    test::TestServices m_services{m_database.db(), m_ui};
    RoutingConsole m_console{m_services};
    CargaInicial m_carga{m_console, RegionalSettings{}};
    std::string m_today;
};

TEST_F(InitialLoad, ListsShowActiveGroupsAndVehiclesWithTheirColumns) {
    open(3);
    // Building the load and opening the console leaves the list closed; it takes abreProdutos to
    // read it.
    EXPECT_FALSE(m_carga.lista(ListaCarga::Produtos).isOpen());
    m_carga.abreProdutos();
    m_carga.abreVeiculos();
    // By family and group; the inactive group is left out.
    Lines groups;
    for (int r = 0; r < rows(ListaCarga::Produtos).rowCount(); ++r)
        groups.push_back(rows(ListaCarga::Produtos).value(r, "CODIGO_FAMILIA").toString() + ":" +
                         rows(ListaCarga::Produtos).value(r, "CODIGO_GRUPO").toString() + " " +
                         rows(ListaCarga::Produtos).value(r, "FAMILIA").toString() + "/" +
                         rows(ListaCarga::Produtos).value(r, "GRUPO").toString());
    // The three groups of the fixture and the four active ones added by loadGroups. Group 2 coming
    // before group 10 shows that codes are sorted as numbers; as text, 10 would come first.
    EXPECT_EQ(groups, (Lines{"1:1 F1/G11", "1:2 F1/G12", "1:10 F1/BISCOITOS", "1:20 F1/MASSAS",
                             "2:1 F2/G21", "2:10 F2/CAFES", "2:20 F2/CHAS"}));
    // Active vehicles only, with the descriptions of their optional registers.
    EXPECT_EQ(column(ListaCarga::Veiculos, "CODIGO"), (Lines{"15", "17", "18"}));
    // Vehicles 17 and 18 have no description and 17 has no model either, yet they stay in the
    // list: a missing register must not drop the vehicle.
    EXPECT_EQ(column(ListaCarga::Veiculos, "DENOMINACAO"), (Lines{"TOCO", "", ""}));
    EXPECT_EQ(column(ListaCarga::Veiculos, "MODELO"), (Lines{"MODELO", "", "MODELO"}));
    // The list shows plates with a space, while the vehicle file expects them without it: ABC 1D23
    // here, ABC1D23 there.
    EXPECT_EQ(column(ListaCarga::Veiculos, "NUMERO_PLACA"),
              (Lines{"ABC 1D23", "DEF 4G56", "GHI 7J89"}));
    EXPECT_TRUE(ticks(ListaCarga::Produtos).empty());
    EXPECT_TRUE(ticks(ListaCarga::Veiculos).empty());

    // Hidden columns are skipped, so the expectations below cover what the user sees and in which
    // order.
    auto captions = [](const std::vector<ColumnInfo>& columns) {
        Lines shown;
        for (const ColumnInfo& c : columns)
            if (c.visible)
                shown.push_back(c.caption);
        return shown;
    };
    EXPECT_EQ(captions(colunasProdutos()), (Lines{"", "Família", "Grupo"}));
    EXPECT_EQ(captions(colunasVeiculos(false)),
              (Lines{"", "Código", "Descrição", "Placa", "UF", "Modelo", "Proprietário"}));
    // The flag adds the ID Ravex column right after the code and leaves the other columns in their
    // order.
    EXPECT_EQ(captions(colunasVeiculos(true)), (Lines{"", "Código", "ID Ravex", "Descrição",
                                                      "Placa", "UF", "Modelo", "Proprietário"}));
    EXPECT_EQ(captions(colunasClientes()),
              (Lines{"Código", "Razão Social", "Endereço", "CEP", "Cidade", "UF"}));
}

TEST_F(InitialLoad, MarkingWorksOnTheDisplayedRows) {
    open(3);
    m_carga.abreProdutos();
    ConsoleList& produtos = m_carga.lista(ListaCarga::Produtos);
    // Group 1:2 is row 1 and group 2:10 is row 5 of the seven rows; the numbers below follow from
    // that.
    rows(ListaCarga::Produtos).setTicked(grupo(1, 2), true);
    rows(ListaCarga::Produtos).setTicked(grupo(2, 10), true);
    const std::vector<int> before = ticks(ListaCarga::Produtos);

    // Seven rows with two ticked leave five after inverting. A second inversion must bring back
    // exactly the first two.
    m_carga.marcaRegistros(ListaCarga::Produtos, MarkAction::Invert);
    EXPECT_EQ(ticks(ListaCarga::Produtos).size(), 5u);
    m_carga.marcaRegistros(ListaCarga::Produtos, MarkAction::Invert);
    EXPECT_EQ(ticks(ListaCarga::Produtos), before);
    // Each run leaves two captions, its text and then an empty one when the panel goes.
    EXPECT_EQ(m_ui.progressCaptions(), (Lines{"Invertendo seleção de registros...", "",
                                              "Invertendo seleção de registros...", ""}));
    // The maximum is the index of the last displayed row: 6 for seven rows, and 2 further down for
    // three.
    EXPECT_EQ(m_ui.progressMaximumValue(), 6);
    EXPECT_FALSE(m_ui.progressVisible());

    // The view shows three rows, the last one first: only those change.
    produtos.setDisplayOrder([] { return std::vector<int>{6, 0, 1}; });
    m_carga.marcaRegistros(ListaCarga::Produtos, MarkAction::All);
    // Rows 6, 0 and 1 gain a tick; row 5 keeps the one from the start although it is not
    // displayed.
    EXPECT_EQ(ticks(ListaCarga::Produtos), (std::vector<int>{0, 1, 5, 6}));
    EXPECT_EQ(m_ui.progressMaximumValue(), 2);
    m_carga.marcaRegistros(ListaCarga::Produtos, MarkAction::None);
    // Unmarking clears the three displayed rows again and leaves row 5, which the view does not
    // show.
    EXPECT_EQ(ticks(ListaCarga::Produtos), (std::vector<int>{5}));
    // Two captions per run put the third run at index 4 and the fourth at index 6.
    EXPECT_EQ(m_ui.progressCaptions()[4], "Selecionando registros...");
    EXPECT_EQ(m_ui.progressCaptions()[6], "Desmarcando registros...");

    // Vehicles are found again by their code.
    m_carga.abreVeiculos();
    m_carga.marcaRegistros(ListaCarga::Veiculos, MarkAction::Invert);
    EXPECT_EQ(ticks(ListaCarga::Veiculos), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(InitialLoad, MarkingFailureIsToldAndHidesThePanel) {
    open(3);
    m_carga.abreVeiculos();
    // The failure comes from the view's own callback while the marking runs. It must end as a
    // message and not as an exception reaching the caller, and the panel must still be closed.
    m_carga.lista(ListaCarga::Veiculos).setDisplayOrder([]() -> std::vector<int> {
        throw std::runtime_error("grade indisponível");
    });
    m_carga.marcaRegistros(ListaCarga::Veiculos, MarkAction::All);
    EXPECT_EQ(messages(), (Lines{"error: Ocorreu o seguinte erro: grade indisponível"}));
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_EQ(m_ui.progressCaptions().back(), "");
}

// Ticking (family 1, group 10) and (family 2, group 20) stages both families and both groups,
// so the products of family 1 in group 20 and of family 2 in group 10 go too.
TEST_F(InitialLoad, ProductGroupsStageFamiliesAndGroupsApart) {
    open(3);
    m_carga.abreProdutos();
    rows(ListaCarga::Produtos).setTicked(grupo(1, 10), true);
    rows(ListaCarga::Produtos).setTicked(grupo(2, 20), true);
    // The result is the number of ticked rows, not of distinct keys or of products.
    EXPECT_EQ(m_carga.preparaCargaProdutos(), 2);
    EXPECT_EQ(staged(staging::kProductFamilies), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(staged(staging::kProductGroups), (std::vector<std::int64_t>{10, 20}));
    // The same family twice is staged twice.
    rows(ListaCarga::Produtos).setTicked(grupo(1, 20), true);
    // Staging starts afresh each time. If the earlier keys stayed, the families would read 1, 1,
    // 1, 2, 2 instead of 1, 1, 2.
    EXPECT_EQ(m_carga.preparaCargaProdutos(), 3);
    EXPECT_EQ(staged(staging::kProductFamilies), (std::vector<std::int64_t>{1, 1, 2}));
    EXPECT_EQ(staged(staging::kProductGroups), (std::vector<std::int64_t>{10, 20, 20}));
}

struct ProductCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits or underscores.
    const char* name;
    int layout;
    Lines lines;
};

// Adds the layout case to the common fixture, so one test body runs once per layout.
class InitialLoadProducts : public InitialLoad, public testing::WithParamInterface<ProductCase> {};

TEST_P(InitialLoadProducts, WritesTheLayoutsProductFile) {
    open(GetParam().layout);
    m_carga.abreProdutos();
    rows(ListaCarga::Produtos).setTicked(grupo(1, 10), true);
    rows(ListaCarga::Produtos).setTicked(grupo(2, 20), true);
    // Answers are queued beforehand, because the question is asked inside the call that follows.
    m_ui.answerConfirm(true);
    m_carga.gerarCargaProdutos();

    // The folder must hold this file and no other.
    EXPECT_EQ(folderFiles(m_dir.path() / "exportacao"),
              (Lines{file("REMESSA_PRODUTO").filename().string()}));
    // Two groups are ticked but four products come out, since families and groups are staged
    // apart. They are ordered by description, so 5120 ESPAGUETE comes last despite its code. In
    // layout 3 amounts have two decimals and no leading zero: 0.6 becomes .60.
    EXPECT_EQ(fileLines(file("REMESSA_PRODUTO")), GetParam().lines);
    EXPECT_EQ(messages(), (Lines{kPerguntaProdutos, "information: Arquivo gerado com sucesso!"}));
    EXPECT_EQ(m_ui.messages()[0].title, kTitulo);
    EXPECT_FALSE(m_ui.progressVisible());
    // Ticks stay as they were.
    EXPECT_EQ(ticks(ListaCarga::Produtos).size(), 2u);
}

// Both layouts start from the same ticks and select the same products; they differ in how a line
// is built, Roadnet writing just code and description.
INSTANTIATE_TEST_SUITE_P(
    Layouts, InitialLoadProducts,
    testing::Values(
        ProductCase{"PathFind",
                    3,
                    {linhaProduto("5110", "3", "BISCOITO MAISENA", "24.00", "4.80", "4.50"),
                     linhaProduto("5210", "4", "CAFE TORRADO", "10.00", "5.25", "5.00"),
                     linhaProduto("5220", "4", "CHA MATE", "12.00", ".60", ".50"),
                     linhaProduto("5120", "3", "ESPAGUETE", "20.00", "10.40", "10.00")}},
        ProductCase{
            "Roadnet",
            5,
            {"5110;BISCOITO MAISENA;", "5210;CAFE TORRADO;", "5220;CHA MATE;", "5120;ESPAGUETE;"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(InitialLoad, NoTickedRowWritesNothing) {
    open(3);
    m_carga.abreProdutos();
    m_carga.abreVeiculos();
    // A leftover key from an earlier load. It must be gone at the end, which shows that staging is
    // cleared before the lack of ticked rows is noticed.
    AddInClauseValue(db(), staging::kProductGroups, Value(99));
    m_ui.answerConfirm(true);
    m_ui.answerConfirm(true);
    // The user has already been told by then: the exception stops the load without a second
    // message.
    EXPECT_THROW(m_carga.gerarCargaProdutos(), SilentCancel);
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_THROW(m_carga.gerarCargaVeiculos(), SilentCancel);
    EXPECT_FALSE(m_ui.progressVisible());
    // The question comes before the check for ticked rows, so the user confirms first and is told
    // afterwards.
    EXPECT_EQ(messages(),
              (Lines{kPerguntaProdutos,
                     "error: OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um "
                     "registro. Por favor verifique.",
                     kPerguntaVeiculos,
                     "error: OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um "
                     "veículo. Por favor verifique."}));
    EXPECT_TRUE(staged(staging::kProductGroups).empty());
    EXPECT_TRUE(folderFiles(m_dir.path() / "exportacao").empty());
}

TEST_F(InitialLoad, DeclinedQuestionStagesAndWritesNothing) {
    open(3);
    m_carga.abreVeiculos();
    rows(ListaCarga::Veiculos).setTicked(veiculo(15), true);
    // Unlike in the test without ticked rows, this leftover key must survive: a declined question
    // ends the load before staging is touched, and without an exception.
    AddInClauseValue(db(), staging::kVehicles, Value(99));
    m_ui.answerConfirm(false);
    m_carga.gerarCargaVeiculos();
    EXPECT_EQ(messages(), (Lines{kPerguntaVeiculos}));
    EXPECT_EQ(staged(staging::kVehicles), (std::vector<std::int64_t>{99}));
    EXPECT_TRUE(folderFiles(m_dir.path() / "exportacao").empty());
}

TEST_F(InitialLoad, VehicleFileAndTheRowTheListStoodOn) {
    open(3);
    m_carga.abreVeiculos();
    // Vehicle 17 is ticked before 15, yet the file has 15 first: the order of ticking has no
    // influence.
    rows(ListaCarga::Veiculos).setTicked(veiculo(17), true);
    rows(ListaCarga::Veiculos).setTicked(veiculo(15), true);
    CursorProbe cursor;
    // Row 2 holds vehicle 18, which is not ticked, so finding the cursor there afterwards shows
    // that the load put it back.
    cursor.posiciona(ListaCarga::Veiculos, 2);
    m_carga.setView(&cursor);
    m_ui.answerConfirm(true);
    m_carga.gerarCargaVeiculos();
    const std::string tail = zeros(4) + zeros(3) + zeros(7);
    // Plates are filled up to 20 characters and codes to 15 digits with leading zeros, so 15
    // becomes 000000000000015.
    EXPECT_EQ(
        fileLines(file("REMESSA_VEICULO")),
        (Lines{pad("ABC1D23", 20) + lpad("15", 15, '0') + "000" + "001200000" + tail + "0000004550",
               pad("DEF4G56", 20) + lpad("17", 15, '0') + "000" + "000000050" + tail +
                   "0000000000"}));
    // The keys stay staged after the file is written; it is the next load that replaces them.
    EXPECT_EQ(staged(staging::kVehicles), (std::vector<std::int64_t>{15, 17}));
    EXPECT_EQ(messages(), (Lines{kPerguntaVeiculos, "information: Arquivo gerado com sucesso!"}));
    EXPECT_EQ(cursor.linhaAtual(ListaCarga::Veiculos), 2);

    // A folder that cannot be made: the writer tells it, the panel goes, the row stays.
    std::ofstream(m_dir / "ocupado") << "x";
    // The name ocupado already belongs to a plain file, so no folder can be created beneath it.
    db().execute("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = :P",
                 {{"P", Value((m_dir / "ocupado" / "pasta").string())}});
    // The changed path takes effect once the console reads its parameters again.
    m_console.openParametros();
    // With the earlier messages gone, the question is message 0 and the writer's error message 1.
    m_ui.clear();
    m_ui.answerConfirm(true);
    cursor.posiciona(ListaCarga::Veiculos, 1);
    EXPECT_THROW(m_carga.gerarCargaVeiculos(), SilentCancel);
    ASSERT_EQ(m_ui.messages().size(), 2u);
    // Searching from position 0 and finding the text there means that the message starts with it.
    // The rest is the system's own wording, which differs between platforms.
    EXPECT_EQ(m_ui.messages()[1].text.rfind(
                  "Não foi possível gerar o arquivo de remessa para veículos! \rOcorreu o "
                  "seguinte erro: ",
                  0),
              0u);
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_EQ(cursor.linhaAtual(ListaCarga::Veiculos), 1);
    // The probe is local to this test while the load belongs to the fixture and lives longer, so
    // the pointer has to be taken back before the test ends.
    m_carga.setView(nullptr);
}

// Opens layout 4 with all three vehicles ticked and a factory for the scripted form in place, so a
// test has only to set the answer and, if wanted, a failure.
class InitialLoadRavex : public InitialLoad {
protected:
    void SetUp() override {
        open(4);
        // The factory runs when the load asks for a form, not here. That is why a test can still
        // set m_failAt after SetUp and have it reach the form.
        m_carga.setMonitoramento([this] {
            ++m_forms;
            return std::make_unique<ScriptedMonitoramento>(m_calls, m_carga, m_failAt);
        });
        m_carga.abreVeiculos();
        m_carga.lista(ListaCarga::Veiculos).rows().setTicked(veiculo(15), true);
        m_carga.lista(ListaCarga::Veiculos).rows().setTicked(veiculo(17), true);
        m_carga.lista(ListaCarga::Veiculos).rows().setTicked(veiculo(18), true);
    }
    Lines m_calls;
    std::optional<int> m_failAt;
    // Counts the forms created, which tells a form that was never made from one that was made and
    // not used.
    int m_forms = 0;
};

// Three ticked vehicles: three sends, each with the list standing on its vehicle, then the
// form modal until closed, released, and the list read again without ticks.
TEST_F(InitialLoadRavex, EachTickedVehicleIsSentThroughTheMonitoringForm) {
    m_ui.answerConfirm(true);
    m_carga.gerarCargaVeiculos();
    EXPECT_EQ(m_forms, 1);
    // The company code goes to the form before the first send, and the release comes after the
    // modal display, not before it.
    EXPECT_EQ(m_calls, (Lines{"mostra 7", "envia 15 na linha de 15", "envia 17 na linha de 17",
                              "envia 18 na linha de 18", "modal", "liberado"}));
    EXPECT_TRUE(ticks(ListaCarga::Veiculos).empty());
    EXPECT_EQ(rows(ListaCarga::Veiculos).rowCount(), 3);
    // No success message follows: in this layout the load ends with the form, and no file is
    // written either.
    EXPECT_EQ(messages(), (Lines{kPerguntaVeiculos}));
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_EQ(staged(staging::kVehicles), (std::vector<std::int64_t>{15, 17, 18}));
    EXPECT_TRUE(folderFiles(m_dir.path() / "exportacao").empty());
    // The list stands where it stood before.
    EXPECT_TRUE(m_carga.veiculoAtual().isNull());
}

TEST_F(InitialLoadRavex, FailedSendStillReleasesTheForm) {
    m_failAt = 2;
    m_ui.answerConfirm(true);
    // The form's own exception reaches the caller unchanged, not turned into a SilentCancel.
    // Vehicle 18 is not sent and the form is not shown modally, but it is released and the panel
    // closed.
    EXPECT_THROW(m_carga.gerarCargaVeiculos(), std::runtime_error);
    EXPECT_EQ(m_calls, (Lines{"mostra 7", "envia 15 na linha de 15", "envia 17 na linha de 17",
                              "liberado"}));
    EXPECT_FALSE(m_ui.progressVisible());
}

TEST_F(InitialLoadRavex, NoTickedVehicleNeverCreatesTheForm) {
    // Removes the ticks set in SetUp. The check for ticked vehicles must come before the form is
    // made, so the factory isn't called at all.
    m_carga.marcaRegistros(ListaCarga::Veiculos, MarkAction::None);
    m_ui.answerConfirm(true);
    EXPECT_THROW(m_carga.gerarCargaVeiculos(), SilentCancel);
    EXPECT_EQ(m_forms, 0);
    EXPECT_TRUE(m_calls.empty());
}

Lines customersOfTheTenthAndEleventh(bool roadnet) {
    // The layouts share these lines except for the decimal sign of the coordinates: -23.5505 for
    // PathFind becomes -23,5505 for Roadnet.
    auto coordinate = [&](std::string text) { return roadnet ? ReplaceAll(text, ".", ",") : text; };
    // The order is that of the names, JOAO, LONGA, MERCADO, and not of the codes, which run 201,
    // 204, 202.
    return {linhaCliente("201", "JOAO  FILHOS LTDA", "AV BRASIL", "SAO PAULO", "CENTRO", "SP",
                         "01310100", "VAREJ", "0", coordinate("-23.5505"), coordinate("-46.6333"),
                         "11222333000181"),
            linhaCliente("204", "LONGA RUA", "RUA DOS BANDEIRANTES PAULISTAS DO PLANALTO CE1234",
                         "CIDADE", "BAIRRO", "MG", "30000000", "VAREJ", "0", coordinate("-19.9"),
                         coordinate("-43.9"), "44555666000117"),
            // The customer's own coordinates come before its delivery place's.
            linhaCliente("202", "MERCADO AZUL", "RUA DO PORTO5", "SANTOS", "CAIS", "SP", "11010000",
                         "", "1", coordinate("-22.9"), coordinate("-47.06"), "22333444000190")};
}

struct CustomerCase {
    const char* name;
    int layout;
    Lines success; // the writer's message, if any
};

class InitialLoadCustomers : public InitialLoad,
                             public testing::WithParamInterface<CustomerCase> {};

// The period fields change, but nobody searches: the file holds the customers of the period
// the list was opened with, and afterwards the list shows the new period.
TEST_P(InitialLoadCustomers, FileFollowsThePeriodTheListWasOpenedWith) {
    open(GetParam().layout);
    setPeriod(10, 11);
    // Refreshing the list is what binds the period; setPeriod alone changes just the fields.
    m_carga.atualizaCargaClientes();
    EXPECT_EQ(column(ListaCarga::Clientes, "CODIGO_CLIENTE"), (Lines{"201", "204", "202"}));
    setPeriod(12, 12);
    // Works in two steps: the file is written with the bound period, 10 to 11, and then the list
    // is refreshed from the fields, now 12 to 12. No answer is queued, because this load asks no
    // question.
    m_carga.gerarCargaClientes();

    EXPECT_EQ(fileLines(file("REMESSA_CLIENTE")),
              customersOfTheTenthAndEleventh(GetParam().layout == 5));
    EXPECT_EQ(messages(), GetParam().success);
    // Customer 201 belongs to both periods; 205 replaces 204 and 202.
    EXPECT_EQ(column(ListaCarga::Clientes, "CODIGO_CLIENTE"), (Lines{"201", "205"}));
}

// Before the list was ever opened no period is bound: the file comes out empty, and then the
// list opens for the period fields.
TEST_P(InitialLoadCustomers, BeforeTheListWasOpenedTheFileIsEmpty) {
    open(GetParam().layout);
    setPeriod(12, 12);
    EXPECT_FALSE(m_carga.lista(ListaCarga::Clientes).isOpen());
    m_carga.gerarCargaClientes();
    EXPECT_EQ(test::readFile(file("REMESSA_CLIENTE")), "");
    // An empty file counts as success too: Roadnet reports it and PathFind stays silent, just as
    // with customers in the file.
    EXPECT_EQ(messages(), GetParam().success);
    EXPECT_TRUE(m_carga.lista(ListaCarga::Clientes).isOpen());
    EXPECT_EQ(column(ListaCarga::Clientes, "CODIGO_CLIENTE"), (Lines{"201", "205"}));
}

// PathFind has an empty list of messages, so any message at all would fail its case.
INSTANTIATE_TEST_SUITE_P(
    Layouts, InitialLoadCustomers,
    testing::Values(CustomerCase{"PathFindSaysNothing", 3, {}},
                    CustomerCase{
                        "RoadnetTellsSuccess", 5, {"information: Arquivo gerado com sucesso!"}}),
    [](const auto& row) { return std::string(row.param.name); });

// "&Localizar" on "Carga Inicial" refreshes the customer list and nothing else.
TEST_F(InitialLoad, SearchOnThePageRefreshesTheCustomers) {
    open(3);
    // The console reaches the load through this callback, which has to be set before the search.
    m_console.refreshInitialLoadCustomers = [this] { m_carga.atualizaCargaClientes(); };
    setPeriod(10, 11);
    // The order page passed along has no effect while the main page is CargaInicial; the check on
    // its list below confirms that it stays closed.
    m_console.search(MainPage::CargaInicial, OrderPage::Pendentes);
    EXPECT_EQ(column(ListaCarga::Clientes, "CODIGO_CLIENTE"), (Lines{"201", "204", "202"}));
    EXPECT_FALSE(m_console.list(OrderPage::Pendentes).isOpen());
}

} // namespace
} // namespace zenta
