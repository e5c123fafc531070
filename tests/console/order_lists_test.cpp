/*
 * Runs the routing console's lists against a PostgreSQL test database and checks which orders each
 * list holds and what their columns contain. The fixture seeds the master data, then opens the
 * companies, selects company 1, opens its parameters and sets the period, in that order. A test
 * then changes rows with SQL and calls orders(), which reopens a list, before cell() reads single
 * values from the rows loaded. Later tests cover refreshing, ticking and staging rows in a
 * database table. The closing test compares the list statements with an earlier set stored as a
 * data file.
 */
#include "console/core/routing_console.h"
#include "host/core/helpers.h"
#include "host/core/scripted_ui.h"
#include "tests/support/host_database.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_services.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace zenta {
namespace {

using test::HostDatabase;

// Company 1 with its sales parameters, two customers (the second with a delivery place in
// another state), a representative and three products; orders are added per test, all in
// March 2024 unless a test moves them.
class OrderLists : public ::testing::Test {
protected:
    OrderLists() {
        // Customer 20 has no number, district, postal code or telephone entity, so that the
        // address tests can see what stands in for missing values. The '*' rows open both
        // companies to whichever database user runs the tests. The parameters choose the issue
        // date ('E') for the period and situation 'L' for the orders to route.
        m_host.run(R"(
            INSERT INTO zenta_fis.empresa (codigo_empresa, razao_social) VALUES
                (1, 'Distribuidora Um'), (2, 'Distribuidora Dois');
            INSERT INTO zenta.usuario_empresa VALUES ('*', 1), ('*', 2);
            INSERT INTO zenta_ven.parametros
                (codigo_empresa, layout_exportacao_dados, roteirizar_pedidos_filtro,
                 roteirizar_pedidos) VALUES (1, 3, 'E', 'L'), (2, 3, 'E', 'L');
            INSERT INTO zenta_mat.estado (uf, nome) VALUES
                ('MG', 'MINAS GERAIS'), ('SP', 'SAO PAULO');
            INSERT INTO zenta_fin.representante (codigo_representante, razao_social,
                nome_fantasia) VALUES (1, 'Representante Um Ltda', 'REP UM');
            INSERT INTO zenta_fin.cliente (codigo_cliente, razao_social, nome_fantazia, endereco,
                numero, bairro, cidade, uf, cep, id_entidade) VALUES
                (10, 'Cliente Dez Ltda', 'DEZ', 'RUA DAS FLORES', '123', 'CENTRO',
                 'BELO HORIZONTE', 'MG', '30.110-010', 77),
                (20, 'Cliente Vinte Ltda', 'VINTE', 'RUA SEM BAIRRO', NULL, NULL, 'CONTAGEM',
                 'MG', NULL, NULL);
            INSERT INTO zenta_fin.entidade_telefone (id_entidade, ddd, numero) VALUES
                (77, '31', '3222-1000');
            INSERT INTO zenta_fin.local_entrega (sequencial_local_entrega, codigo_cliente,
                endereco, numero, bairro, cidade, uf, cep) VALUES
                (5, 20, 'AV PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', 'SP', '01310-100');
            INSERT INTO zenta_ven.produto (sequencial_produto, codigo_produto, descricao,
                codigo_unidade_medida, codigo_unidade_peso, peso_liquido) VALUES
                (1, '1', 'CAIXA', 'CX', NULL, 2),
                (2, '2', 'CARNE KG', 'UN', 'KG', 1.5),
                (3, '3', 'SEM PESO', 'FD', NULL, NULL);
        )");
        // The company can only be selected from the opened list of permitted companies, so the
        // seed rows must be in place before this call. The parameters opened afterwards are those
        // of the selected company.
        m_console.openEmpresas();
        m_console.selectCompany(1);
        m_console.openParametros();
        m_console.setPeriod(DateTime::fromParts(2024, 3, 1), DateTime::fromParts(2024, 3, 31));
    }

    // A closed order of company 1 in the routing situation, issued, billed and delivered in
    // March, with one item; `set` changes it afterwards.
    void addOrder(int number, const std::string& set = {}, bool withItem = true) {
        // The number is written as the key itself, so a test can name an order by it when adding
        // items or reading cells.
        m_host.run("INSERT INTO zenta_ven.pedido (sequencial_pedido, codigo_empresa, "
                   "codigo_cliente, codigo_representante, data_emissao, data_entrega, "
                   "data_faturamento, situacao, fechado) VALUES (" +
                   std::to_string(number) +
                   ", 1, 10, 1, '2024-03-10', '2024-03-12', '2024-03-11', 'L', 1)");
        // The changes are pasted in as the SET part of an UPDATE, so they can override any column
        // of the insert above, the company and dates included.
        if (!set.empty())
            m_host.run("UPDATE zenta_ven.pedido SET " + set +
                       " WHERE sequencial_pedido = " + std::to_string(number));
        // Orders without an item are not listed, so a plain item is the default. Tests that count
        // or price items pass false and add their own.
        if (withItem)
            addItem(number, "sequencial_produto = 1, quantidade = 1, valor_unitario = 10, "
                            "tipo_unidade_medida = 'U'");
    }
    // Adds an item of product 1 and then applies `set`, which may change the product too. `set`
    // must not be empty, because the UPDATE would then have no assignment.
    void addItem(int order, const std::string& set) {
        m_host.run("INSERT INTO zenta_ven.item_pedido (sequencial_pedido, sequencial_produto) "
                   "VALUES (" +
                   std::to_string(order) + ", 1)");
        // The database assigns the item's key, so the new row is found as the one with the highest
        // key. This works because items are added one at a time with rising keys.
        m_host.run("UPDATE zenta_ven.item_pedido SET " + set +
                   " WHERE sequencial_item_pedido = (SELECT max(sequencial_item_pedido) "
                   "FROM zenta_ven.item_pedido)");
    }
    // Records that an order went out in a file. `situacaoPedido` is the order's situation at the
    // time of sending, which the lists compare with its present one.
    void integrationRow(int order, const char* situacaoPedido, const char* situacaoIntegracao,
                        const char* file = "REMESSA_PEDIDO-10-03-2024.txt") {
        m_host.db().execute(
            "INSERT INTO zenta_ven.pedido_integracao VALUES "
            "(nextval('zenta_ven.sq_pedido_integracao'),"
            " :P, :SP, :SI, :F)",
            {{"P", order}, {"SP", situacaoPedido}, {"SI", situacaoIntegracao}, {"F", file}});
    }

    // Reopens the list, so the result reflects the database as it is now, and replaces the rows
    // that cell() reads. The numbers keep row order and duplicates, so comparing them also checks
    // the sorting and that an order appears once.
    std::vector<std::int64_t> orders(OrderPage page) {
        m_console.openList(page);
        std::vector<std::int64_t> numbers;
        const RowSet& rows = m_console.list(page).rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            numbers.push_back(rows.value(r, "SEQUENCIAL_PEDIDO").toInt());
        return numbers;
    }
    // Reads the rows already loaded and does not refresh them, so orders() or openList() has to
    // run first. An order missing from the list throws, which keeps it from being mistaken for a
    // null column.
    const Value& cell(OrderPage page, std::int64_t order, const char* column) {
        const RowSet& rows = m_console.list(page).rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.value(r, "SEQUENCIAL_PEDIDO").toInt() == order)
                return rows.value(r, column);
        throw std::runtime_error("pedido fora da lista: " + std::to_string(order));
    }

    // Declaration order matters here: the services are built from the database and the user
    // interface, and the console from the services. Destruction runs the other way round, so the
    // console goes first.
    HostDatabase m_host;
    ScriptedUi m_ui;
    test::TestServices m_services{m_host.db(), m_ui};
    RoutingConsole m_console{m_services};
};

using Orders = std::vector<std::int64_t>;

struct DateFilterCase {
    const char* name;
    const char* filtro;
    Orders pending;
};

// WithParamInterface adds only the parameter, because OrderLists already derives from
// ::testing::Test. TestWithParam would bring in a second Test base.
class DateFilter : public OrderLists, public ::testing::WithParamInterface<DateFilterCase> {};

// Each order has exactly one of its three dates inside March.
TEST_P(DateFilter, PeriodAppliesToTheDateTheParametersChoose) {
    addOrder(1, "data_emissao = '2024-03-05', data_faturamento = '2024-04-02', "
                "data_entrega = '2024-04-03'");
    // Billed on 31 March and, for order 3 below, delivered on 1 March: both ends of the period
    // belong to it.
    addOrder(2, "data_emissao = '2024-02-20', data_faturamento = '2024-03-31', "
                "data_entrega = '2024-04-03'");
    addOrder(3, "data_emissao = '2024-02-20', data_faturamento = '2024-02-21', "
                "data_entrega = '2024-03-01'");
    // The filter changes after the fixture opened the parameters, and the test does not open them
    // again. Opening the list therefore has to pick up the current value.
    m_host.run(std::string("UPDATE zenta_ven.parametros SET roteirizar_pedidos_filtro = '") +
               GetParam().filtro + "'");
    EXPECT_EQ(orders(OrderPage::Pendentes), GetParam().pending);
}

// A filter value other than E, F or T lists nothing; it does not fall back to one of the dates or
// drop the period.
INSTANTIATE_TEST_SUITE_P(Filtro, DateFilter,
                         ::testing::Values(DateFilterCase{"Emissao", "E", {1}},
                                           DateFilterCase{"Faturamento", "F", {2}},
                                           DateFilterCase{"Entrega", "T", {3}},
                                           DateFilterCase{"Outro", "X", {}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(OrderLists, PeriodIsCutToTheDayAndTheCompanyIsBound) {
    // Midnight on the last day is exactly the end of the cut period, so this order is still in.
    addOrder(1, "data_emissao = '2024-03-31 00:00:00'");
    addOrder(2, "data_emissao = '2024-03-31 10:30:00'"); // after the period's last instant
    addOrder(3, "codigo_empresa = 2");
    // The hours 15 and 23 must be dropped. An end kept at 23:00 would let in order 2, issued at
    // 10:30 that day. Order 3 has a date inside the period and is left out only because it belongs
    // to company 2.
    m_console.setPeriod(DateTime::fromParts(2024, 3, 1, 15), DateTime::fromParts(2024, 3, 31, 23));
    EXPECT_EQ(orders(OrderPage::Pendentes), Orders{1});
}

TEST_F(OrderLists, OnlyOrdersWithAnItemWithoutLabel) {
    // Each list gets a candidate that has nothing but labelled items: order 1 for pending, order 3
    // for inconsistent and order 4 for sent. Order 2 mixes both kinds and is the only one that may
    // appear.
    addOrder(1, {}, false);
    addItem(1, "rotulo = 'BRINDE', quantidade = 5");
    addOrder(2, {}, false);
    addItem(2, "rotulo = 'BRINDE', quantidade = 5, tipo_unidade_medida = 'U', "
               "valor_unitario = 1");
    addItem(2, "quantidade = 3, tipo_unidade_medida = 'U', valor_unitario = 2");
    addItem(2, "quantidade = 1, tipo_unidade_medida = 'U', valor_unitario = 2");
    addOrder(3, "situacao_sintegra = 'B'", false);
    addItem(3, "rotulo = 'BRINDE'");
    addOrder(4, {}, false);
    addItem(4, "rotulo = 'BRINDE'");
    integrationRow(4, "L", "E");

    EXPECT_EQ(orders(OrderPage::Pendentes), Orders{2});
    EXPECT_EQ(orders(OrderPage::Inconsistentes), Orders{});
    EXPECT_EQ(orders(OrderPage::Enviados), Orders{});
    // One row per order however many items it has; its totals count every item.
    EXPECT_EQ(cell(OrderPage::Pendentes, 2, "TOTAL_QTDE"), Value(9.0));
    // The labelled item counts here as well: 5 x 1 + 3 x 2 + 1 x 2 = 13, and the quantities above
    // are 5 + 3 + 1 = 9.
    EXPECT_EQ(cell(OrderPage::Pendentes, 2, "VALOR_TOTAL"), Value(13.0));
}

// One order state and the lists it should appear in. The three flags are independent, since an
// order can be in two lists at once or in none.
struct StateCase {
    const char* name;
    const char* orderSet;    // changes to the order
    const char* rowSituacao; // the integration row's SITUACAO_PEDIDO, or null for none
    bool pending, inconsistent, sent;
};

class IntegrationState : public OrderLists, public ::testing::WithParamInterface<StateCase> {};

TEST_P(IntegrationState, DecidesTheListsOfAnOrder) {
    const StateCase& c = GetParam();
    addOrder(7, c.orderSet);
    // Null means no integration row at all, which is how an order that was never sent looks to the
    // lists.
    if (c.rowSituacao)
        integrationRow(7, c.rowSituacao, "E");
    EXPECT_EQ(orders(OrderPage::Pendentes), c.pending ? Orders{7} : Orders{});
    EXPECT_EQ(orders(OrderPage::Inconsistentes), c.inconsistent ? Orders{7} : Orders{});
    EXPECT_EQ(orders(OrderPage::Enviados), c.sent ? Orders{7} : Orders{});
}

// An integration row is enough for the sent list, even if the order is open again or has changed
// situation. The pending list wants a closed order in situation 'L' that was not yet sent, or a
// cancelled one whose last sending was not the cancellation. Thus 'C' with a row 'L' is both
// pending and sent, while 'C' with a row 'C' is only sent. A block ('B') moves the order from
// pending to inconsistent and leaves its place in the sent list alone.
INSTANTIATE_TEST_SUITE_P(
    States, IntegrationState,
    ::testing::Values(
        StateCase{"NeverSent", "situacao = 'L'", nullptr, true, false, false},
        StateCase{"Sent", "situacao = 'L'", "L", false, false, true},
        StateCase{"StillOpen", "fechado = 0", nullptr, false, false, false},
        StateCase{"OtherSituation", "situacao = 'F'", nullptr, false, false, false},
        StateCase{"SentOpenOtherSituation", "situacao = 'F', fechado = 0", "L", false, false, true},
        StateCase{"BlockedAtSefaz", "situacao_sintegra = 'B'", nullptr, false, true, false},
        StateCase{"CheckedActive", "situacao_sintegra = 'H'", nullptr, true, false, false},
        StateCase{"CancelledNeverSent", "situacao = 'C'", nullptr, false, false, false},
        StateCase{"CancelledAfterSending", "situacao = 'C'", "L", true, false, true},
        StateCase{"CancellationSent", "situacao = 'C'", "C", false, false, true},
        StateCase{"CancelledBlocked", "situacao = 'C', situacao_sintegra = 'B'", "L", false, true,
                  true},
        StateCase{"Reproved", "situacao = 'R'", nullptr, false, false, false},
        StateCase{"ReprovedAfterSending", "situacao = 'R'", "L", false, false, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OrderLists, BlockedOrderShowsItsReason) {
    // The stored code 'B' reaches the list as a readable reason, which is what the check on
    // SITUACAO_SINTEGRA expects.
    addOrder(1, "situacao_sintegra = 'B', sequencial_romaneio = 900");
    EXPECT_EQ(orders(OrderPage::Inconsistentes), Orders{1});
    EXPECT_EQ(cell(OrderPage::Inconsistentes, 1, "SITUACAO_SINTEGRA"), Value("Bloqueado na SEFAZ"));
    EXPECT_EQ(cell(OrderPage::Inconsistentes, 1, "SEQUENCIAL_ROMANEIO"), Value(900.0));
}

TEST_F(OrderLists, CancelledSentOrderIsRedAndMarkedInactive) {
    addOrder(1, "situacao = 'C'");
    integrationRow(1, "L", "E", "PED10032024_103000.txt");
    // Reproved both now and in its integration row: it is red like the cancelled order but, unlike
    // it, has nothing left to send.
    addOrder(2, "situacao = 'R'");
    integrationRow(2, "R", "E");
    addOrder(3);
    integrationRow(3, "L", "E");
    EXPECT_EQ(orders(OrderPage::Enviados), (Orders{1, 2, 3}));
    const RowSet& sent = m_console.list(OrderPage::Enviados).rows();
    // The row indexes 0, 1 and 2 stand for orders 1, 2 and 3, which the check on the whole list
    // has just established.
    EXPECT_EQ(rowColour(OrderPage::Enviados, sent, 0), FontColour::Red);
    EXPECT_EQ(rowColour(OrderPage::Enviados, sent, 1), FontColour::Red);
    EXPECT_EQ(rowColour(OrderPage::Enviados, sent, 2), FontColour::Black);
    EXPECT_EQ(cell(OrderPage::Enviados, 1, "NOME_ARQUIVO"), Value("PED10032024_103000.txt"));
    EXPECT_EQ(cell(OrderPage::Enviados, 1, "PEDIDO_INATIVO"), Value("S"));
    // An active order has null here, not "N", so code that reads the column must test for "S".
    EXPECT_EQ(cell(OrderPage::Enviados, 3, "PEDIDO_INATIVO"), Value());

    // Listed as pending too, so that its cancellation can be sent; a reproved order is not.
    EXPECT_EQ(orders(OrderPage::Pendentes), Orders{1});
    EXPECT_EQ(rowColour(OrderPage::Pendentes, m_console.list(OrderPage::Pendentes).rows(), 0),
              FontColour::Red);
}

// One item, given as the SET part for addItem, and the three totals of the order that holds only
// this item.
struct QuantityCase {
    const char* name;
    const char* item;
    double totalQtde, totalPeso, valorTotal;
};

class Quantities : public OrderLists, public ::testing::WithParamInterface<QuantityCase> {};

// Product 1: box, net weight 2; product 2: sold by the kilo (weight unit KG), net weight 1.5;
// product 3: no weight at all.
TEST_P(Quantities, VolumesWeightAndValueOfOneItem) {
    addOrder(1, {}, false);
    addItem(1, GetParam().item);
    // Called only to load the list; the cells below are read from those rows.
    orders(OrderPage::Pendentes);
    // Volumes of an item not yet shipped are its quantity when sold by units. When sold by weight
    // they are the quantity divided by the net weight, but at least one: 9 / 2 = 4.5, while 1 / 2
    // is raised to 1. A product without net weight also counts as one volume.
    EXPECT_DOUBLE_EQ(cell(OrderPage::Pendentes, 1, "TOTAL_QTDE").toDouble(-1),
                     GetParam().totalQtde);
    // The average weight in stock takes precedence over the product's net weight: 4 x 3 = 12 with
    // it, 4 x 2 = 8 without. The default of -1 tells a null weight from a real zero.
    EXPECT_DOUBLE_EQ(cell(OrderPage::Pendentes, 1, "TOTAL_PESO").toDouble(-1),
                     GetParam().totalPeso);
    // A product weighed in KG is priced by weight even when ordered by units: 2 x 1.5 x 10 = 30.
    // Other items multiply quantity by price, and the result is rounded to cents: 3 x 0.335 =
    // 1.005 gives 1.01.
    EXPECT_DOUBLE_EQ(cell(OrderPage::Pendentes, 1, "VALOR_TOTAL").toDouble(-1),
                     GetParam().valorTotal);
}

// Once an item is shipped, the shipped figures replace the ordered ones: 3 units at 2 give 6, with
// the recorded weight of 7.5. Without such figures both volumes and weight fall back to the
// ordered quantity, so the weight is 4 and not 4 x 2. Mode 'B' keeps the shipped 3 volumes but
// takes the weight from the ordered units, 4 x 2 = 8. A shipped kilo product is priced on its
// recorded weight, 3.2 x 10 = 32, and so is one sold by weight, 8.4 x 3 = 25.2.
INSTANTIATE_TEST_SUITE_P(
    Items, Quantities,
    ::testing::Values(
        QuantityCase{"UnitsNotShipped",
                     "tipo_unidade_medida = 'U', quantidade = 4, "
                     "valor_unitario = 2.5",
                     4, 8, 10},
        QuantityCase{"UnitsWithAverageWeight",
                     "tipo_unidade_medida = 'U', quantidade = 4, "
                     "peso_medio_estoque = 3, valor_unitario = 1",
                     4, 12, 4},
        // No quantity: one volume, no weight at all (null, read here as -1), value 0.
        QuantityCase{"UnitsWithoutQuantity",
                     "tipo_unidade_medida = 'U', quantidade = NULL, "
                     "valor_unitario = 1",
                     1, -1, 0},
        QuantityCase{"WeightOverUnitWeight",
                     "tipo_unidade_medida = 'P', quantidade = 9, "
                     "valor_unitario = 3",
                     4.5, 9, 27},
        QuantityCase{"WeightBelowOneUnit",
                     "tipo_unidade_medida = 'P', quantidade = 1, "
                     "valor_unitario = 3",
                     1, 1, 3},
        QuantityCase{"WeightWithoutUnitWeight",
                     "sequencial_produto = 3, "
                     "tipo_unidade_medida = 'P', quantidade = 7, valor_unitario = 1",
                     1, 7, 7},
        QuantityCase{"KiloProductByUnits",
                     "sequencial_produto = 2, tipo_unidade_medida = 'U', "
                     "quantidade = 2, valor_unitario = 10",
                     2, 3, 30},
        QuantityCase{"ShippedQuantities",
                     "tipo_unidade_medida = 'U', expedido = 1, "
                     "quantidade = 4, quantidade_expedido = 3, quantidade_peso = 7.5, "
                     "modo_embarque = 'N', valor_unitario = 2",
                     3, 7.5, 6},
        QuantityCase{"ShippedWithoutShippedFigures",
                     "tipo_unidade_medida = 'U', expedido = 1,"
                     " quantidade = 4, quantidade_expedido = 0, modo_embarque = 'N', "
                     "valor_unitario = 2",
                     4, 4, 8},
        QuantityCase{"ShippedInBulkWeighsByUnits",
                     "tipo_unidade_medida = 'U', expedido = 1, "
                     "quantidade = 4, quantidade_expedido = 3, quantidade_peso = 7.5, "
                     "modo_embarque = 'B', valor_unitario = 2",
                     3, 8, 6},
        QuantityCase{"ShippedKiloProduct",
                     "sequencial_produto = 2, tipo_unidade_medida = 'U',"
                     " expedido = 1, quantidade = 2, quantidade_peso = 3.2, "
                     "modo_embarque = 'N', valor_unitario = 10",
                     2, 3.2, 32},
        QuantityCase{"ShippedByWeight",
                     "tipo_unidade_medida = 'P', expedido = 1, "
                     "quantidade = 9, quantidade_peso = 8.4, modo_embarque = 'N', "
                     "valor_unitario = 3",
                     9, 8.4, 25.2},
        QuantityCase{"ValueRoundedPerItem",
                     "tipo_unidade_medida = 'U', quantidade = 3, "
                     "valor_unitario = 0.335",
                     3, 6, 1.01}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OrderLists, AddressComesFromTheDeliveryPlace) {
    addOrder(1);
    addOrder(2, "codigo_cliente = 20");
    // Three sources meet in this order: customer 10 placed it, customer 20 receives it, and
    // delivery place 5 supplies the address. The receiving customer's code must win over the
    // ordering one's.
    addOrder(3, "codigo_cliente = 10, codigo_cliente_remessa = 20, sequencial_local_entrega = 5");
    orders(OrderPage::Pendentes);
    struct Expected {
        std::int64_t order;
        Value cliente, endereco, bairro, cidade, uf, estado, cep, numero, telefone;
    };
    // The number is appended to the street only when there is one. Postal code and telephone keep
    // their digits alone, so "30.110-010" becomes "30110010", and "31" with "3222-1000" becomes
    // "3132221000". Missing values differ by column: the district is a single blank, the number
    // "0", and postal code and telephone are null. For order 3 the state's name follows the
    // delivery place's SP, not the customer's MG.
    const Expected expected[] = {
        {1, Value(10.0), Value("RUA DAS FLORES, 123"), Value("CENTRO"), Value("BELO HORIZONTE"),
         Value("MG"), Value("MINAS GERAIS"), Value("30110010"), Value("123"), Value("3132221000")},
        {2, Value(20.0), Value("RUA SEM BAIRRO"), Value(" "), Value("CONTAGEM"), Value("MG"),
         Value("MINAS GERAIS"), Value(), Value("0"), Value()},
        {3, Value(20.0), Value("AV PAULISTA, 1000"), Value("BELA VISTA"), Value("SAO PAULO"),
         Value("SP"), Value("SAO PAULO"), Value("01310100"), Value("1000"), Value()},
    };
    for (const Expected& e : expected) {
        // Adds the order number to a failure message, since the checks below are the same lines
        // for all three orders.
        SCOPED_TRACE(e.order);
        const OrderPage p = OrderPage::Pendentes;
        EXPECT_EQ(cell(p, e.order, "CODIGO_CLIENTE"), e.cliente);
        EXPECT_EQ(cell(p, e.order, "ENDERECO"), e.endereco);
        EXPECT_EQ(cell(p, e.order, "BAIRRO"), e.bairro);
        EXPECT_EQ(cell(p, e.order, "CIDADE"), e.cidade);
        EXPECT_EQ(cell(p, e.order, "UF"), e.uf);
        EXPECT_EQ(cell(p, e.order, "ESTADO"), e.estado);
        EXPECT_EQ(cell(p, e.order, "CEP"), e.cep);
        EXPECT_EQ(cell(p, e.order, "NUMERO"), e.numero);
        EXPECT_EQ(cell(p, e.order, "TELEFONE"), e.telefone);
        // There is no separate fax in the expected data: the column repeats the telephone.
        EXPECT_EQ(cell(p, e.order, "FAX"), e.telefone);
    }
}

TEST_F(OrderLists, PendingRowsCarryWhatLaterOperationsRead) {
    // Fills in the customer fields that the fixture leaves out, so that the checks below compare
    // real values instead of nulls.
    m_host.run("INSERT INTO zenta_ven.categoria_pedido VALUES (1, 'VENDA', 1);"
               "INSERT INTO zenta_fin.tipo_cliente (sequencial_tipo_cliente, descricao) "
               "VALUES (4, 'MERCEARIA');"
               "UPDATE zenta_fin.cliente SET cgc = '12.345.678/0001-95', tipo_pessoa = 'J', "
               "sequencial_tipo_cliente = 4, inscricao_estadual = '0620012340081', "
               "e_mail = 'a@b.com', contato = 'MARIA', id_integracao_ravex = 'R1' "
               "WHERE codigo_cliente = 10");
    // Order 1 has a category, a null remark and service hours, while order 2 has only a long
    // remark. Between them they show each column with its source present and with it missing.
    addOrder(1, "sequencial_categoria_pedido = 1, observacao_pedido = NULL, hora_inicial = 480,"
                " hora_final = 510");
    addOrder(2, "observacao_pedido = 'UMA OBSERVACAO BEM MAIS LONGA QUE VINTE'");
    orders(OrderPage::Pendentes);
    const OrderPage p = OrderPage::Pendentes;
    EXPECT_EQ(cell(p, 1, "SELECIONADO"), Value(0));
    EXPECT_EQ(cell(p, 1, "CONSULTA_SEFAZ"), Value(1.0));
    // An order without a category reads as 0, not as null.
    EXPECT_EQ(cell(p, 2, "CONSULTA_SEFAZ"), Value(0.0));
    EXPECT_EQ(cell(p, 1, "DESCRICAO_TIPO_CLIENTE"), Value("MERCEARIA"));
    // Unlike the postal code, the tax number keeps its punctuation.
    EXPECT_EQ(cell(p, 1, "CGC"), Value("12.345.678/0001-95"));
    EXPECT_EQ(cell(p, 1, "TIPO_PESSOA"), Value("J"));
    EXPECT_EQ(cell(p, 1, "CODIGO_EMPRESA"), Value(1));
    EXPECT_EQ(cell(p, 1, "CODIGO_REPRESENTANTE"), Value(1.0));
    EXPECT_EQ(cell(p, 1, "REPRESENTANTE"), Value("REP UM"));
    EXPECT_EQ(cell(p, 1, "ID_INTEGRACAO_RAVEX"), Value("R1"));
    EXPECT_EQ(cell(p, 1, "ID_ENTRADA"), Value("A"));
    // A null remark is replaced by the customer's trade name, "DEZ" for customer 10.
    EXPECT_EQ(cell(p, 1, "OBSERVACAO_PEDIDO"), Value("DEZ"));
    // Remarks are cut to twenty characters, counting blanks, even in the middle of a word.
    EXPECT_EQ(cell(p, 2, "OBSERVACAO_PEDIDO"), Value("UMA OBSERVACAO BEM M"));
    // The service time is the difference between the two hours, 510 - 480 = 30. Order 2 has
    // neither and gets the default of 20.
    EXPECT_EQ(cell(p, 1, "TEMPO_SERVICO"), Value(30.0));
    EXPECT_EQ(cell(p, 2, "TEMPO_SERVICO"), Value(20.0));
}

TEST_F(OrderLists, CompaniesOfTheUserWithTheHostsCodeText) {
    // Company 2 is now permitted twice, through '*' and through the user's own row, yet must be
    // listed once. Company 3 has no permission row, and 100 is there for its three-digit code.
    m_host.run("INSERT INTO zenta_fis.empresa (codigo_empresa, razao_social) VALUES "
               "(3, 'Sem Permissao'), (100, 'Empresa Cem');"
               "INSERT INTO zenta.usuario_empresa VALUES ('*', 100);"
               "INSERT INTO zenta.usuario_empresa VALUES (upper(session_user), 2)");
    m_console.openEmpresas();
    const RowSet& empresas = m_console.empresas();
    ASSERT_EQ(empresas.rowCount(), 3);
    // The code takes three places, a blank and two digits. Code 100 does not fit into two digits
    // and shows as "###", so the displayed text cannot serve as the key.
    EXPECT_EQ(empresas.value(0, "RAZAO_SOCIAL"), Value(" 01 - Distribuidora Um"));
    EXPECT_EQ(empresas.value(1, "RAZAO_SOCIAL"), Value(" 02 - Distribuidora Dois"));
    EXPECT_EQ(empresas.value(2, "RAZAO_SOCIAL"), Value("### - Empresa Cem"));

    // A company the user may not work for cannot be selected: nothing is listed for it.
    addOrder(1, "codigo_empresa = 2");
    // Company 3 gets parameters and an order of its own, so the empty results below come from the
    // refused selection and not from a lack of data.
    m_host.run("INSERT INTO zenta_ven.parametros (codigo_empresa, roteirizar_pedidos_filtro, "
               "roteirizar_pedidos) VALUES (3, 'E', 'L')");
    addOrder(2, "codigo_empresa = 3");
    m_console.selectCompany(3);
    // The refused choice also clears company 1, selected by the fixture; the console does not
    // quietly go on with the previous company.
    EXPECT_FALSE(m_console.selectedCompany());
    m_console.openParametros();
    EXPECT_FALSE(m_console.hasParametros());
    EXPECT_EQ(orders(OrderPage::Pendentes), Orders{});
    m_console.selectCompany(2);
    EXPECT_EQ(m_console.selectedCompanyText(), " 02 - Distribuidora Dois");
    EXPECT_EQ(orders(OrderPage::Pendentes), Orders{1});
}

TEST_F(OrderLists, ParametersReadByName) {
    m_host.run("UPDATE zenta_ven.parametros SET caminho_gravacao_arquivo_exp = '/tmp/x' "
               "WHERE codigo_empresa = 1");
    // Reads the parameters again, because the fixture opened them before the update.
    m_console.openParametros();
    EXPECT_EQ(m_console.layoutCode(), RoutingLayout::PathFind);
    // Column names are found whatever their case, and an unknown name gives a null value instead
    // of an error.
    EXPECT_EQ(m_console.parametro("caminho_gravacao_arquivo_exp"), Value("/tmp/x"));
    EXPECT_EQ(m_console.parametro("COLUNA_QUE_NAO_EXISTE"), Value());
    // A company without parameters reads as layout 0.
    m_host.run("DELETE FROM zenta_ven.parametros WHERE codigo_empresa = 1");
    m_console.openParametros();
    EXPECT_FALSE(m_console.hasParametros());
    // Without a row the layout still has a defined value, so callers can compare it without first
    // asking hasParametros().
    EXPECT_EQ(m_console.layoutCode(), RoutingLayout::None);
    EXPECT_EQ(m_console.parametro("LAYOUT_EXPORTACAO_DADOS"), Value());
}

TEST_F(OrderLists, RouteReturnsOfTheCompanyByImportDay) {
    // Return 11 came in at 23:59 on the last day and must be listed, so here the period covers
    // that whole day, unlike for orders. Return 12, one minute later, is out, and 13 belongs to
    // company 2. Return 14 has an unknown situation, which leaves it in the list without a
    // description.
    m_host.run(R"(
        INSERT INTO zenta_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,
            data_importacao, nome_arquivo, arquivo, situacao, inconsistencias) VALUES
            (11, 1, '2024-03-31 23:59:00', 'A.txt', 'abc', 'F', NULL),
            (10, 1, '2024-03-01 00:00:00', 'B.txt', NULL, 'P', 'Romaneio em uso'),
            (12, 1, '2024-04-01 00:00:00', 'C.txt', NULL, 'F', NULL),
            (13, 2, '2024-03-10 00:00:00', 'D.txt', NULL, 'F', NULL),
            (14, 1, '2024-03-10 00:00:00', 'E.txt', NULL, 'X', NULL);
    )");
    m_console.openList(OrderPage::Roteirizados);
    const RowSet& rows = m_console.list(OrderPage::Roteirizados).rows();
    ASSERT_EQ(rows.rowCount(), 3);
    // Rows come sorted by key, not by insertion or import day: 11 was inserted before 10, and 14
    // is last although it was imported before 11.
    EXPECT_EQ(rows.value(0, "ID_RETORNO_ROTEIRIZADOR"), Value(10.0));
    EXPECT_EQ(rows.value(0, "SITUACAODESC"), Value("Pendente"));
    EXPECT_EQ(rows.value(0, "INCONSISTENCIAS"), Value("Romaneio em uso"));
    EXPECT_EQ(rows.value(1, "ID_RETORNO_ROTEIRIZADOR"), Value(11.0));
    EXPECT_EQ(rows.value(1, "SITUACAODESC"), Value("Finalizado"));
    // The file's content arrives as bytes, not as text.
    EXPECT_EQ(rows.value(1, "ARQUIVO"), Value(Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(rows.value(2, "SITUACAODESC"), Value());
}

TEST_F(OrderLists, LocalizarRefreshesThePageShownAndTheRoutes) {
    addOrder(1);
    addOrder(2, "situacao_sintegra = 'B'");
    // The second argument names the page shown. Only that order list is opened, along with the
    // routes, so the inconsistent list stays closed although order 2 would belong to it.
    m_console.search(MainPage::Pedidos, OrderPage::Pendentes);
    EXPECT_TRUE(m_console.list(OrderPage::Pendentes).isOpen());
    EXPECT_FALSE(m_console.list(OrderPage::Inconsistentes).isOpen());
    EXPECT_TRUE(m_console.list(OrderPage::Roteirizados).isOpen());
    // The search must have taken its progress display down by the time it returns, and must have
    // let the interface process events along the way.
    EXPECT_FALSE(m_ui.progressVisible());
    EXPECT_GT(m_ui.eventsProcessed(), 0);

    // Another page: the pending list keeps what it showed, ticks included.
    m_console.list(OrderPage::Pendentes).rows().setTicked(0, true);
    // Order 3 would be pending, so a pending list that still has one row proves that it was not
    // loaded again. A reload would also lose the tick.
    addOrder(3);
    m_console.search(MainPage::Pedidos, OrderPage::Inconsistentes);
    EXPECT_EQ(m_console.list(OrderPage::Pendentes).rows().rowCount(), 1);
    EXPECT_TRUE(m_console.list(OrderPage::Pendentes).rows().ticked(0));
    EXPECT_EQ(m_console.list(OrderPage::Inconsistentes).rows().rowCount(), 1);

    // "Roteirizados" refreshes only the routes; "Carga Inicial" only the customers.
    m_console.search(MainPage::Pedidos, OrderPage::Roteirizados);
    EXPECT_EQ(m_console.list(OrderPage::Pendentes).rows().rowCount(), 1);
    int customerRefreshes = 0;
    // The console leaves the customers' refresh to this callback; here it only counts the calls.
    m_console.refreshInitialLoadCustomers = [&] { ++customerRefreshes; };
    // On this main page the order page passed along has no effect: the pending list keeps its
    // single row although it is named.
    m_console.search(MainPage::CargaInicial, OrderPage::Pendentes);
    EXPECT_EQ(customerRefreshes, 1);
    EXPECT_EQ(m_console.list(OrderPage::Pendentes).rows().rowCount(), 1);
}

TEST_F(OrderLists, FailingRefreshKeepsTheList) {
    addOrder(1);
    // The first opening has to succeed, so that there are rows to lose when the next one fails.
    m_console.openList(OrderPage::Pendentes);
    // The list statement reads this table, so renaming it makes the next refresh fail inside the
    // database.
    m_host.run("ALTER TABLE zenta_ven.pedido_integracao RENAME TO pedido_integracao_x");
    EXPECT_THROW(m_console.openList(OrderPage::Pendentes), DatabaseError);
    EXPECT_EQ(m_console.list(OrderPage::Pendentes).rows().rowCount(), 1);
}

// Fixture for ticking and staging: orders 1 to 5 are all pending and loaded, so row index r holds
// order r + 1.
class Staging : public OrderLists {
protected:
    Staging() {
        for (int n = 1; n <= 5; ++n)
            addOrder(n);
        m_console.openList(OrderPage::Pendentes);
    }
    // Reads the order keys staged under key 1 straight from the table. They come back in ascending
    // order, whatever order the rows were staged in.
    std::vector<std::int64_t> staged() {
        std::vector<std::int64_t> keys;
        const Result r = m_host.db().query(
            "SELECT numero FROM zenta.clausula_in WHERE chave = 1 ORDER BY numero");
        for (int i = 0; i < r.rowCount(); ++i)
            keys.push_back(r.value(i, 0).toInt());
        return keys;
    }
    ConsoleList& pending() { return m_console.list(OrderPage::Pendentes); }
    // Ticks by row index of the loaded rows, not by position in the view, so hidden rows are
    // included.
    std::vector<bool> ticks() {
        std::vector<bool> t;
        for (int r = 0; r < pending().rows().rowCount(); ++r)
            t.push_back(pending().rows().ticked(r));
        return t;
    }
};

TEST_F(Staging, MarksFollowTheViewAndStagingTakesEveryTickedRow) {
    // Row 0 is ticked but will not be in the view. It shows that marking leaves hidden rows alone
    // while staging still takes them.
    pending().rows().setTicked(0, true);
    // The view shows orders 4, 2 and 3 (filtered and sorted).
    pending().setDisplayOrder([] { return std::vector<int>{3, 1, 2}; });
    markDisplayedRows(pending(), MarkAction::All);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, true, true, false}));
    markDisplayedRows(pending(), MarkAction::None);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false, false, false}));
    // With only row 1 of the three displayed rows ticked, inverting clears it and ticks rows 2 and
    // 3. Row 0 is outside the view and keeps its tick.
    pending().rows().setTicked(1, true);
    markDisplayedRows(pending(), MarkAction::Invert);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true, true, false}));

    // Rows 0, 2 and 3 are ticked, which are orders 1, 3 and 4. Order 1 is staged although the view
    // does not show it.
    EXPECT_EQ(StageSelectedOrders(m_host.db(), pending()), 3);
    EXPECT_EQ(staged(), (std::vector<std::int64_t>{1, 3, 4}));
    // Other keys stay as they were.
    AddInClauseValue(m_host.db(), staging::kVehicles, Value(9));
    // Staging again returns 3, the number of rows ticked now; it clears only its own key before
    // writing, so the vehicle stays.
    EXPECT_EQ(StageSelectedOrders(m_host.db(), pending()), 3);
    EXPECT_EQ(m_host.db().scalar("SELECT count(*) FROM zenta.clausula_in WHERE chave = 2"),
              Value(1));
}

TEST_F(Staging, NothingTickedOrNoListLeavesKeyOneEmpty) {
    // A leftover value from an earlier operation. Staging has to remove it even with nothing
    // ticked, or the next statement that reads this key would work on order 42.
    AddInClauseValue(m_host.db(), staging::kOrders, Value(42));
    EXPECT_EQ(StageSelectedOrders(m_host.db(), pending()), 0);
    EXPECT_TRUE(staged().empty());

    // The value is put back because the first call removed it. This time the list has never been
    // opened, which must count as nothing selected and not as an error.
    AddInClauseValue(m_host.db(), staging::kOrders, Value(42));
    EXPECT_EQ(StageSelectedOrders(m_host.db(), m_console.list(OrderPage::Enviados)), 0);
    EXPECT_TRUE(staged().empty());
}

} // namespace
} // namespace zenta

namespace zenta {
namespace {

// The list statements give what the statements they replaced gave: every column of every row,
// in order, for every demo company (label-only orders, delivery places, shipped items, blocked
// and cancelled orders, sent files).
TEST(ListStatements, SameRowsAsTheEarlierStatementsOnTheDemoData) {
    test::HostDatabase host{test::HostDatabase::Content::Demo};
    Database& db = host.db();
    // Customers with an even code and an entity get a further telephone row, so the comparison
    // also covers the way the statements treat such rows.
    host.run("INSERT INTO zenta_fin.entidade_telefone (id_entidade, tipo, ddd, numero, ordem) "
             "SELECT id_entidade, 'C', '11', '9' || id_entidade, 0 FROM zenta_fin.cliente "
             "WHERE id_entidade IS NOT NULL AND codigo_cliente % 2 = 0");
    const std::string text =
        test::readFile(ZENTA_SOURCE_DIR "/tests/console/data/earlier_list_statements.sql");
    std::vector<std::string> earlier;
    // Each statement runs from the word SELECT to a semicolon at the end of a line. The search
    // resumes at that semicolon, so nested SELECTs are not taken for new statements. Text between
    // statements must therefore not contain the word in capitals.
    for (std::size_t start = text.find("SELECT"); start != std::string::npos;) {
        const auto end = text.find(";\n", start);
        earlier.push_back(text.substr(start, end - start));
        start = text.find("SELECT", end);
    }
    // The statements are matched to the pages by position, so the data file must keep the order
    // pending, inconsistent, sent. A wrong count stops the test before the array is indexed.
    ASSERT_EQ(earlier.size(), 3u);
    const OrderPage pages[] = {OrderPage::Pendentes, OrderPage::Inconsistentes,
                               OrderPage::Enviados};
    const Result companies = db.query("SELECT codigo_empresa FROM zenta_fis.empresa ORDER BY 1");
    int compared = 0;
    for (int c = 0; c < companies.rowCount(); ++c) {
        // Both sets of statements get the same binds. A period of a hundred years keeps the dates
        // from hiding rows that ought to be compared.
        const Params binds = {{"CODIGO_EMPRESA", companies.value(c, 0)},
                              {"DATA_INICIAL", DateTime::fromParts(2000, 1, 1)},
                              {"DATA_FINAL", DateTime::fromParts(2100, 1, 1)}};
        for (std::size_t p = 0; p < std::size(pages); ++p) {
            const Result before = db.query(earlier[p], binds);
            const Result now = db.query(listStatement(pages[p]), binds);
            const std::string where =
                "company " + companies.value(c, 0).toString() + ", " + listName(pages[p]);
            // The two size checks stop the test on a mismatch, because the loops below index both
            // results with the earlier one's counts.
            ASSERT_EQ(now.columnCount(), before.columnCount()) << where;
            for (int col = 0; col < before.columnCount(); ++col)
                EXPECT_EQ(now.columnName(col), before.columnName(col)) << where;
            ASSERT_EQ(now.rowCount(), before.rowCount()) << where;
            for (int r = 0; r < before.rowCount(); ++r)
                for (int col = 0; col < before.columnCount(); ++col) {
                    EXPECT_EQ(now.value(r, col), before.value(r, col))
                        << where << ", row " << r << ", " << before.columnName(col);
                    // The PostgreSQL type must match as well as the value, since code that reads a
                    // column may depend on how its type is converted.
                    EXPECT_EQ(PQftype(now.raw(), col), PQftype(before.raw(), col)) << where;
                }
            compared += before.rowCount();
        }
    }
    // Two empty results would agree without proving anything, so a minimum number of compared rows
    // is required over all companies and lists.
    EXPECT_GT(compared, 30);
}

} // namespace
} // namespace zenta
