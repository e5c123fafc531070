// The remittance statements against the fixture, row for row and value for value.

#include "export/core/statements.h"
#include "host/core/helpers.h"
#include "tests/export/export_fixture.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::stageOrders;

// A result as text: one line per row, values separated by "|", null as "~".
std::vector<std::string> rowsOf(const Result& result) {
    std::vector<std::string> rows;
    for (int r = 0; r < result.rowCount(); ++r) {
        std::string line;
        for (int c = 0; c < result.columnCount(); ++c) {
            if (c)
                line += '|';
            line += result.value(r, c).isNull() ? "~" : result.value(r, c).toString();
        }
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> columnsOf(const Result& result) {
    std::vector<std::string> names;
    for (int c = 0; c < result.columnCount(); ++c)
        names.push_back(result.columnName(c));
    return names;
}

class RemittanceStatements : public testing::Test {
protected:
    void SetUp() override {
        test::loadExportFixture(m_database, m_folder.path());
        stageOrders(db(), {7001, 7002, 7003, 7004, 7005, 7007, 8001});
    }
    Database& db() { return m_database.db(); }
    Result run(const std::string& sql, Params params = {{"CODIGO_EMPRESA", Value(7.0)}}) {
        return db().query(sql, params);
    }

    test::HostDatabase m_database;
    test::TempDir m_folder;
};

TEST_F(RemittanceStatements, CustomersOnceEachWithTheAddressRule) {
    const Result result = run(sql::qryRemessaCliente());
    EXPECT_EQ(columnsOf(result),
              (std::vector<std::string>{"codigo_cliente", "razao_social", "endereco", "municipio",
                                        "bairro", "estado", "cep", "canal", "situacao", "latitude",
                                        "longitude", "hora_inicial", "hora_final", "cnpj"}));
    // 203 lives abroad ('EX') and is left out; 201 comes once for its own order and as the
    // remittance customer of 7005; 202's order goes to its delivery place.
    EXPECT_EQ(rowsOf(result),
              (std::vector<std::string>{
                  "201|JOAO & FILHOS LTDA|AV BRASIL,|SAO PAULO|CENTRO|SP|01310100|VAREJ|0|"
                  "-23.5505|-46.6333|0000|0000|11222333000181",
                  "204|LONGA RUA|RUA DOS BANDEIRANTES PAULISTAS DO PLANALTO CE,1234|CIDADE|"
                  "BAIRRO|MG|30000000|VAREJ|0|-19.9|-43.9|0000|0000|44555666000117",
                  "202|MERCADO AZUL|RUA DO PORTO,5|SANTOS|CAIS|SP|11010000|~|1|-23.9608|"
                  "-46.3336|0000|0000|22333444000190",
                  // A street too long for the number rule keeps 49 characters and the comma.
                  "205|VIA LONGA|AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEI,|BRASILIA|"
                  "ASA SUL|DF|70000000|VAREJ|0|~|~|0000|0000|55666777000126"}));
}

TEST_F(RemittanceStatements, InitialLoadCustomersOfThePeriod) {
    Params params = {{"DATA_FATURAMENTO_INICIAL", Value(DateTime::fromParts(2024, 3, 10))},
                     {"DATA_FATURAMENTO_FINAL", Value(DateTime::fromParts(2024, 3, 11))},
                     {"CODIGO_EMPRESA", Value(7.0)}};
    // Every delivery place of the customer counts, coordinates are the customer's own first.
    EXPECT_EQ(rowsOf(run(sql::Q_CargaIinicialCliente(), params)),
              (std::vector<std::string>{
                  "201|JOAO & FILHOS LTDA|AV BRASIL,|SAO PAULO|CENTRO|SP|01310100|VAREJ|0|"
                  "-23.5505|-46.6333|0000|0000|11222333000181",
                  "204|LONGA RUA|RUA DOS BANDEIRANTES PAULISTAS DO PLANALTO CE,1234|CIDADE|"
                  "BAIRRO|MG|30000000|VAREJ|0|-19.9|-43.9|0000|0000|44555666000117",
                  "202|MERCADO AZUL|RUA DO PORTO,5|SANTOS|CAIS|SP|11010000|~|1|-22.9|-47.06|"
                  "0000|0000|22333444000190"}));

    // Cancelled orders bring nobody; a period never set brings nothing.
    db().execute("UPDATE zenta_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 7007");
    params[0].second = Value(DateTime::fromParts(2024, 3, 12));
    params[1].second = Value(DateTime::fromParts(2024, 3, 12));
    const auto rows = rowsOf(run(sql::Q_CargaIinicialCliente(), params));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(0, 4), "201|");
    params[0].second = Value();
    params[1].second = Value();
    EXPECT_TRUE(run(sql::Q_CargaIinicialCliente(), params).empty());
}

TEST_F(RemittanceStatements, ProductsOfActiveItemsInTwoDecimalTexts) {
    EXPECT_EQ(rowsOf(run(sql::qryRemessaProduto())),
              (std::vector<std::string>{
                  "7001|1001|7|ARROZ TIPO 1 PACOTE 5 KG EMBAL|.50|1234.56|5.00|A|25|1",
                  "7001|1002|8|FEIJAO|10.00|10.20|10.00|A|50|2",
                  "7002|1002|8|FEIJAO|10.00|10.20|10.00|A|1.92|3",
                  "7003|1002|8|FEIJAO|10.00|10.20|10.00|A|20|4",
                  "7004|1001|7|ARROZ TIPO 1 PACOTE 5 KG EMBAL|.50|1234.56|5.00|A|0|5",
                  "7007|1004|9|SAL|1.00|1.00|1.00|A|20|6"}));
}

TEST_F(RemittanceStatements, InitialLoadProductsOfTheStagedFamiliesAndGroups) {
    ClearInClause(db(), staging::kProductFamilies);
    ClearInClause(db(), staging::kProductGroups);
    AddInClauseValue(db(), staging::kProductFamilies, Value(1));
    AddInClauseValue(db(), staging::kProductFamilies, Value(2));
    AddInClauseValue(db(), staging::kProductGroups, Value(1));
    // Family 1 with group 1 and family 2 with group 1; the inactive oil stays out, and so does
    // the salt of group 2.
    EXPECT_EQ(rowsOf(run(sql::qryCargaInicialProduto(), {})),
              (std::vector<std::string>{"1001|7|ARROZ TIPO 1 PACOTE 5 KG EMBAL|.50|1234.56|5.00|A",
                                        "1002|8|FEIJAO|10.00|10.20|10.00|A"}));
}

TEST_F(RemittanceStatements, OrdersWithTheirSumsByCustomerAndNumber) {
    const Result result = run(sql::qryRemessaPedido());
    EXPECT_EQ(columnsOf(result),
              (std::vector<std::string>{"codigo_cliente", "tipo_entrega", "ano", "mes", "dia",
                                        "sequencial_pedido", "numero_pedido",
                                        "codigo_representante", "nome_representante", "valor_total",
                                        "total_qtde", "total_peso", "peso_cco"}));
    EXPECT_EQ(rowsOf(result),
              (std::vector<std::string>{
                  "201|O|2024|03|17|7005|10|10|JOSÉ CONCEICAO; REPRESENTACOES|1.00|1.00|0.000|0",
                  "201|O|2024|03|15|7001|11|10|JOSÉ CONCEICAO; REPRESENTACOES|81.67|13.25|"
                  "62.500|50",
                  // No delivery date: the issue date; no representative: nulls.
                  "202|O|2024|03|10|7002|12|~|~|1.92|.50|.480|0",
                  "203|O|2024|03|16|7003|13|10|JOSÉ CONCEICAO; REPRESENTACOES|20.00|2.00|"
                  "20.000|0",
                  "204|O|2024|03|16|7004|14|10|JOSÉ CONCEICAO; REPRESENTACOES|0.00|1.00|5.000|5",
                  // Shipped in bulk: the shipped quantity, but the weight by units.
                  "205|O|2024|03|17|7007|17|10|JOSÉ CONCEICAO; REPRESENTACOES|20.00|2.00|"
                  "3.000|0"}));
}

struct ItemsCase {
    const char* name;
    long long order;
    std::vector<std::string> rows;
    friend void PrintTo(const ItemsCase& c, std::ostream* os) { *os << c.name; }
};

class RemittanceItems : public RemittanceStatements,
                        public testing::WithParamInterface<ItemsCase> {};

TEST_P(RemittanceItems, OneRowPerItemByProductCode) {
    const Result result =
        run(sql::qryRemessaItensPedido(),
            {{"CODIGO_EMPRESA", Value(7.0)}, {"SEQUENCIAL_PEDIDO", Value(GetParam().order)}});
    EXPECT_EQ(rowsOf(result), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RemittanceItems,
    testing::Values(ItemsCase{"ThreeItems",
                              7001,
                              {"7001|1001|10.00|50.000|25.00|0|50|1",
                               "7001|1002|1.00|12.500|50.00|0|0|2",
                               "7001|1003|2.00|0.000|6.67|0|0|3"}},
                    // Half a box shipped rounds up to one.
                    ItemsCase{"ShippedHalfBox", 7002, {"7002|1002|1.00|.480|1.92|0|0|1"}},
                    // Bulk shipping: the ordered units, not the shipped ones.
                    ItemsCase{"ShippedInBulk", 7007, {"7007|1004|3.00|3.000|20.00|0|0|1"}},
                    ItemsCase{"OtherCompanysOrder", 8001, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RemittanceStatements, VehiclesInHundredthsWithoutSeparator) {
    ClearInClause(db(), staging::kVehicles);
    for (int code : {15, 16, 17, 18})
        AddInClauseValue(db(), staging::kVehicles, Value(code));
    EXPECT_EQ(rowsOf(run(sql::qryRemessaVeiculo(), {})),
              (std::vector<std::string>{"ABC1D23|15|000|1200000|4550", "DEF4G56|17|000|50|000",
                                        "GHI7J89|18|000|~|~"}));
}

// The number texts do not depend on the server's locale settings: a session whose lc_numeric
// writes a decimal comma gets the same texts.
TEST_F(RemittanceStatements, NumberTextsIgnoreTheSessionLocale) {
    const auto withC = rowsOf(run(sql::qryRemessaPedido()));
    for (const char* locale : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
        try {
            db().execute(std::string("SET lc_numeric = '") + locale + "'");
        } catch (const DatabaseError&) {
            continue; // not installed on this machine
        }
        EXPECT_EQ(rowsOf(run(sql::qryRemessaPedido())), withC) << locale;
        db().execute("RESET lc_numeric");
        return;
    }
    GTEST_SKIP() << "no locale with a decimal comma is installed";
}

} // namespace
} // namespace zenta
