// Every record layout of the remittance files, byte for byte, from hand-built rows.

#include "export/core/record_layouts.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

// Expected records are spelled as text plus padding, so each fixed width can be added up from the
// test itself. The count must not be negative: the cast would turn it into a huge size and the
// string constructor would throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string zeros(int n) { return std::string(static_cast<std::size_t>(n), '0'); }

// Only the four arguments vary between cases. The fixed values still exercise conversions: the
// code is a double that must print as 1234 with no decimals, the city carries an accent, and the
// district has parentheses that must go while its full stop stays.
ValueRow cliente(std::string razao, std::string endereco, std::string latitude,
                 std::string longitude) {
    return ValueRow{{"CODIGO_CLIENTE", Value(1234.0)},
                    {"RAZAO_SOCIAL", Value(std::move(razao))},
                    {"ENDERECO", Value(std::move(endereco))},
                    {"MUNICIPIO", Value("SÃO PAULO")},
                    {"BAIRRO", Value("JD. (NOVO)")},
                    {"ESTADO", Value("SP")},
                    {"CEP", Value("01310100")},
                    {"CANAL", Value("VAREJ")},
                    {"SITUACAO", Value("0")},
                    {"LATITUDE", Value(std::move(latitude))},
                    {"LONGITUDE", Value(std::move(longitude))},
                    {"HORA_INICIAL", Value("0000")},
                    {"HORA_FINAL", Value("0000")},
                    {"CNPJ", Value("11222333000181")}};
}

// The first four values after the name go into the call, and the last four are the finished fields
// expected back, already padded or cut to the widths noted beside them. A new row must supply its
// own padding, because the test adds none.
struct ClienteCase {
    const char* name;
    std::string razao;
    std::string endereco;
    bool roadnet;
    std::string razaoField;     // 30
    std::string enderecoField;  // 50
    std::string latitudeField;  // 10
    std::string longitudeField; // 10
    // Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
    // name instead of a dump of the struct's bytes.
    friend void PrintTo(const ClienteCase& c, std::ostream* os) { *os << c.name; }
};

class RemessaCliente : public testing::TestWithParam<ClienteCase> {};

// The coordinates are the same for every row, so a difference in the last two expected fields
// comes from the roadnet flag alone.
TEST_P(RemessaCliente, IsTheFixedLayout) {
    const auto& c = GetParam();
    const std::string line =
        linha::remessaCliente(cliente(c.razao, c.endereco, "-23.5505", "-46.6333"), c.roadnet);
    // The widths are 2, 15, 30, 50, 30, 30, 20, 10, 5, 1, 10, 1, 10, 1, 4, 4 and 14, which add up
    // to 237. The single blank after each coordinate is separate from that coordinate's own
    // padding to 10.
    const std::string expected =
        "10" + ("1234" + blanks(11)) + c.razaoField + c.enderecoField + ("SAO PAULO" + blanks(21)) +
        ("JD. NOVO" + blanks(22)) + ("SP" + blanks(18)) + "01310100  " + "VAREJ" + "0" +
        c.latitudeField + " " + c.longitudeField + " " + "0000" + "0000" + "11222333000181";
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.size(), 237u);
}

// The long name is cut at 30 characters counted without accents, which falls just after the blank
// following DE; counting UTF-8 bytes of the original would cut it earlier. Row names become test
// name suffixes, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, RemessaCliente,
    testing::Values(
        // The ampersand goes, the blanks around it stay.
        ClienteCase{"AmpersandDropped", "JOAO & FILHOS LTDA", "AV BRASIL,100", false,
                    "JOAO  FILHOS LTDA" + blanks(13), "AV BRASIL100" + blanks(38), "-23.5505  ",
                    "-46.6333  "},
        // The statement's trailing comma for a missing number disappears with the punctuation.
        ClienteCase{"StreetWithoutNumber", "ACME", "AV BRASIL,", false, "ACME" + blanks(26),
                    "AV BRASIL" + blanks(41), "-23.5505  ", "-46.6333  "},
        ClienteCase{"RoadnetDecimalComma", "ACME", "RUA DAS FLORES,123", true, "ACME" + blanks(26),
                    "RUA DAS FLORES123" + blanks(33), "-23,5505  ", "-46,6333  "},
        ClienteCase{"AccentsAndLongNameCut", "AÇÚCAR É BOM DISTRIBUIDORA DE ALIMENTOS", "RUA Ü,1",
                    false, "ACUCAR E BOM DISTRIBUIDORA DE ", "RUA U1" + blanks(44), "-23.5505  ",
                    "-46.6333  "}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RemessaProduto, QuantitiesAsTheStatementWritesThem) {
    const ValueRow row{{"CODIGO_PRODUTO", Value("P-100")},
                       {"SEQUENCIAL_LINHA", Value(7.0)},
                       {"DESCRICAO", Value("ARROZ TIPO 1 5KG")},
                       {"QUANTIDADE_CAIXA", Value(".50")},
                       {"PESO_BRUTO", Value("1234.56")},
                       {"PESO_LIQUIDO", Value("0.00")},
                       {"SITUACAO", Value("A")}};
    // The two blanks after the description and the two runs of 15 zeros are constant filler that
    // holds the later columns in place.
    const std::string expected = "P-100" + blanks(10) + "7" + blanks(9) + "ARROZ TIPO 1 5KG" +
                                 blanks(44) + blanks(2) + "00.50" + "000000001234.56" +
                                 "000000000000.00" + zeros(15) + zeros(15) + "A";
    EXPECT_EQ(linha::remessaProduto(row), expected);
    EXPECT_EQ(expected.size(), 153u);
}

ValueRow item(std::string produto, std::string peso, std::string quantidade) {
    return ValueRow{{"CODIGO_PRODUTO", Value(std::move(produto))},
                    {"PESO_BRUTO", Value(std::move(peso))},
                    {"VOLUME", Value(0)},
                    {"QUANTIDADE_CAIXA", Value(std::move(quantidade))}};
}

// The order part takes 118 characters and each item 68, appended with no separator, so item n,
// counted from 0, starts at 118 + 68n and three items end at 322. The order number sits at offset
// 43 with length 15, where the run consistency tests also read it, so moving an earlier field
// breaks both.
TEST(RemessaPedido, OrderPartThenOneItemPartEach) {
    const ValueRow order{{"CODIGO_CLIENTE", Value(1234.0)},
                         {"TIPO_ENTREGA", Value("O")},
                         {"ANO", Value("2024")},
                         {"MES", Value("03")},
                         {"DIA", Value("15")},
                         {"SEQUENCIAL_PEDIDO", Value(4567.0)},
                         {"CODIGO_REPRESENTANTE", Value(12.0)},
                         {"NOME_REPRESENTANTE", Value("JOSE DA SILVA")},
                         {"VALOR_TOTAL", Value("150.75")}};
    std::string line = linha::remessaPedidoParte(order);
    const std::string orderPart = blanks(15) + " " + blanks(3) + "1234" + blanks(11) + "O" +
                                  "2024" + "03" + "15" + "000000000004567" + blanks(3) +
                                  "00000012" + "JOSE DA SILVA" + blanks(27) + "000150.75";
    EXPECT_EQ(line, orderPart);
    EXPECT_EQ(line.size(), 118u);

    line += linha::remessaPedidoItem(item("P-1", "10.500", "3.00"));
    line += linha::remessaPedidoItem(item("P-2", ".250", "1.00"));
    line += linha::remessaPedidoItem(item("P-3", "0.000", "12.00"));
    EXPECT_EQ(line.size(), 322u);
    EXPECT_EQ(line.substr(118, 68),
              "P-1" + blanks(12) + "00000000010.500" + zeros(15) + zeros(16) + "0003.00");
    EXPECT_EQ(line.substr(118 + 68, 68),
              "P-2" + blanks(12) + "00000000000.250" + zeros(15) + zeros(16) + "0001.00");
    EXPECT_EQ(line.substr(118 + 136, 68),
              "P-3" + blanks(12) + "00000000000.000" + zeros(15) + zeros(16) + "0012.00");
}

// Capacities are whole digits without a decimal point, so 4550 stands for 45.50 and is only
// zero-filled to 10 places, while the load capacity gets 9.
TEST(RemessaVeiculo, PlateAndCapacitiesInHundredths) {
    const ValueRow row{{"NUMERO_PLACA", Value("ABC1D23")},
                       {"CODIGO", Value(15.0)},
                       {"SITUACAO", Value("000")},
                       {"CAPACIDADE_CARGA", Value("1200000")},
                       {"CAPACIDADE_M3", Value("4550")}};
    const std::string expected = "ABC1D23" + blanks(13) + "000000000000015" + "000" + "001200000" +
                                 zeros(4) + zeros(3) + zeros(7) + "0000004550";
    EXPECT_EQ(linha::remessaVeiculo(row), expected);
    EXPECT_EQ(expected.size(), 71u);
}

// A text field can neither start a field of its own nor end the record: its separators go and
// its line breaks become one blank.
TEST(Roadnet, PedidoFieldsWithRegionalWeightAndNoStraySeparator) {
    const RegionalSettings brazil;
    const ValueRow order{{"SEQUENCIAL_PEDIDO", Value(4567.0)},
                         {"CODIGO_CLIENTE", Value(1234.0)},
                         {"CODIGO_REPRESENTANTE", Value(12.0)},
                         {"NOME_REPRESENTANTE", Value("SILVA; FILHOS\r\n9999;1;2")},
                         {"TOTAL_PESO", Value("1500.500")},
                         {"PESO_CCO", Value(1234.5)},
                         {"TOTAL_QTDE", Value("10.00")}};
    // The total weight is text and only swaps its point for a comma, giving 1500,500, whereas the
    // numeric weight is formatted with a thousands separator and three decimals, giving 1.234,500.
    // The CR LF pair yields one blank, not two.
    EXPECT_EQ(linha::pedidoRoadnet(order, brazil),
              "4567;1234;12;SILVA FILHOS 999912;1500,500;1.234,500;10,00");
}

// Text stays as written apart from the decimal comma, so .250 becomes ,250 with no zero added,
// while the number 0.0 becomes 0,000. The final 5 is the argument passed in, not a column of the
// row.
TEST(Roadnet, ProdutoLineCarriesItsNumber) {
    const RegionalSettings brazil;
    const ValueRow row{{"SEQUENCIAL_PEDIDO", Value(4567.0)},
                       {"CODIGO_PRODUTO", Value("P-1")},
                       {"PESO_BRUTO", Value(".250")},
                       {"PESO_CCO", Value(0.0)},
                       {"QUANTIDADE_CAIXA", Value("3.00")}};
    EXPECT_EQ(linha::produtoRoadnet(row, 5, brazil), "4567;P-1;,250;0,000;3,00;5");
}

// Accents survive here, unlike in the fixed-width customer record. Separators inside a value are
// removed even from the product code, so the line still has exactly two fields.
TEST(Roadnet, InitialLoadProductEndsWithSeparator) {
    const ValueRow row{{"CODIGO_PRODUTO", Value("P-1")}, {"DESCRICAO", Value("FEIJÃO")}};
    EXPECT_EQ(linha::remessaProdutoRoadnet(row), "P-1;FEIJÃO;");
    const ValueRow broken{{"CODIGO_PRODUTO", Value("P;2")}, {"DESCRICAO", Value("A\nB;C")}};
    EXPECT_EQ(linha::remessaProdutoRoadnet(broken), "P2;A BC;");
}

// No padding happens in these functions: the caller must hand over fields already aligned to their
// full width, or every later column shifts.
TEST(GenericSet, PedAndCliConcatenateTheAlignedFields) {
    TPedidoRoteirizador order;
    order.idCliente = blanks(12) + "123";
    order.numeroPedido = blanks(11) + "4567";
    order.pedidoInativo = " ";
    order.peso = "000001500,500000";
    order.volume = "000000010,000000";
    EXPECT_EQ(linha::ped(order), blanks(12) + "123" + blanks(11) + "4567" + " " +
                                     "000001500,500000" + "000000010,000000");

    // One distinct letter per member makes a swapped or dropped field visible. The braces fill
    // members in declaration order, so reordering the struct also changes what this checks.
    TClienteRoteirizador customer{"a", "b", "c", "d", "e", "f", "g", "h"};
    EXPECT_EQ(linha::cli(customer), "abcdefgh");
}

} // namespace
} // namespace zenta
