/*
 * Fills a host database with a small set of hand-picked rows, or with many generated orders on top
 * of them, and gives the export tests what they compare against. Some functions build the expected
 * bytes of fixed-width lines from padded pieces; others turn written files, folders and
 * integration rows into plain strings, so that a test can compare whole vectors. The fake console
 * holds row sets that a test fills by hand, and its views tell an export which rows are shown and
 * in what sequence. The base rows must be loaded before the bulk ones, which refer to them.
 */
#include "tests/export/export_fixture.h"

#include "host/core/cp1252.h"
#include "host/core/helpers.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zenta::test {

// The rows have fixed keys and plain INSERTs, so this is meant to run once per database; a second
// run would insert the same keys again. Parents come before the rows that name them: customers
// before delivery places, families before groups, materials before products, orders before items.
void loadExportFixture(HostDatabase& database, const std::filesystem::path& folder, int layout) {
    // Keys and numbers run in different sequences: order 7005 has number 10, below the 11 of order
    // 7001, and items 1, 2 and 3 of order 7001 point at products 3, 2 and 1. Order 7002 has a
    // delivery place but no delivery date or representative, 7005 has 202 as customer and 201 in
    // codigo_cliente_remessa, 7006 has status C, and 8001 belongs to company 8. Editing such a row
    // can remove the very case a test relies on.
    database.run(R"SQL(
INSERT INTO zenta_fis.empresa (codigo_empresa, razao_social) VALUES
    (7, 'Empresa de Teste Ltda'), (8, 'Outra Empresa Ltda');
INSERT INTO zenta.usuario_empresa (usuario, codigo_empresa) VALUES ('*', 7), ('*', 8);
INSERT INTO zenta_fin.representante (codigo_representante, razao_social, nome_fantasia) VALUES
    (10, 'JOSÉ CONCEIÇÃO; REPRESENTAÇÕES', 'JOSE');
INSERT INTO zenta_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES
    (1, 'VAREJISTA', 'VAREJO');
INSERT INTO zenta_fin.cliente
    (codigo_cliente, razao_social, nome_fantazia, cgc, endereco, numero, bairro, cidade, uf, cep,
     latitude, longitude, situacao, id_tipo_cadastro) VALUES
    (201, 'JOÃO & FILHOS LTDA', 'JOAO', '11.222.333/0001-81', 'AV BRASIL', NULL, 'CENTRO',
     'SAO PAULO', 'SP', '01310-100', '-23.5505', '-46.6333', 'A', 1),
    (202, 'MERCADO AZUL', 'AZUL', '22.333.444/0001-90', 'AV BRASIL', '100', 'JARDIM',
     'CAMPINAS', 'SP', '13000-000', '-22.9', '-47.06', 'I', NULL),
    (203, 'EXPORTADORA', 'EXPO', '33.444.555/0001-08', 'FIFTH AVENUE', '1', 'MANHATTAN',
     'NEW YORK', 'EX', NULL, NULL, NULL, 'A', NULL),
    (204, 'LONGA RUA', 'LONGA', '44.555.666/0001-17',
     'RUA DOS BANDEIRANTES PAULISTAS DO PLANALTO CENTRAL', '1234', 'BAIRRO', 'CIDADE', 'MG',
     '30000-000', '-19.9', '-43.9', 'A', 1),
    (205, 'VIA LONGA', 'VIA', '55.666.777/0001-26',
     'AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA SUL', NULL, 'ASA SUL', 'BRASILIA',
     'DF', '70000-000', NULL, NULL, 'A', 1);
INSERT INTO zenta_fin.local_entrega
    (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf, cep,
     latitude, longitude) VALUES
    (1, 202, 'RUA DO PORTO', '5', 'CAIS', 'SANTOS', 'SP', '11010-000', '-23.9608', '-46.3336');
INSERT INTO zenta_mat.familia (codigo_familia, nome) VALUES (1, 'F1'), (2, 'F2');
INSERT INTO zenta_mat.grupo (codigo_familia, codigo_grupo, nome) VALUES
    (1, 1, 'G11'), (1, 2, 'G12'), (2, 1, 'G21');
INSERT INTO zenta_mat.material (codigo_material, codigo_familia, codigo_grupo) VALUES
    (1, 1, 1), (2, 2, 1), (3, 1, 1), (4, 1, 2);
INSERT INTO zenta_ven.produto
    (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha, situacao,
     codigo_unidade_medida, codigo_unidade_peso, tipo_classificacao, quantidade_caixa,
     peso_bruto, peso_liquido) VALUES
    (1, '1001', 'ARROZ TIPO 1 PACOTE 5 KG EMBALAGEM ECONOMICA', 1, 7, 0, 'PCT', NULL, 'CCO',
     0.5, 1234.56, 5),
    (2, '1002', 'FEIJAO', 2, 8, 0, 'KG', NULL, NULL, 10, 10.2, 10),
    (3, '1003', 'OLEO INATIVO', 3, 9, 1, 'UN', NULL, NULL, 12, 0.9, 0),
    (4, '1004', 'SAL', 4, 9, 0, 'UN', NULL, NULL, 1, 1, 1);
INSERT INTO zenta_ven.pedido
    (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_cliente_remessa,
     sequencial_local_entrega, codigo_representante, data_emissao, data_entrega,
     data_faturamento, situacao, fechado) VALUES
    (7001, 11, 7, 201, NULL, NULL, 10, '2024-03-10 10:30', '2024-03-15', NULL, 'L', 1),
    (7002, 12, 7, 202, NULL, 1, NULL, '2024-03-10 11:00', NULL, NULL, 'L', 1),
    (7003, 13, 7, 203, NULL, NULL, 10, '2024-03-11', '2024-03-16', NULL, 'L', 1),
    (7004, 14, 7, 204, NULL, NULL, 10, '2024-03-11', '2024-03-16', NULL, 'L', 1),
    (7005, 10, 7, 202, 201, NULL, 10, '2024-03-12', '2024-03-17', NULL, 'L', 1),
    (7006, 16, 7, 205, NULL, NULL, 10, '2024-03-12', '2024-03-17', NULL, 'C', 1),
    (7007, 17, 7, 205, NULL, NULL, 10, '2024-03-12', '2024-03-17', NULL, 'L', 1),
    (8001, 1, 8, 201, NULL, NULL, 10, '2024-03-12', '2024-03-17', NULL, 'L', 1);
INSERT INTO zenta_ven.item_pedido
    (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
     quantidade_expedido, quantidade_peso, valor_unitario, expedido, tipo_unidade_medida,
     peso_medio_estoque, modo_embarque) VALUES
    (1, 7001, 3, 2, NULL, NULL, 3.333, 0, 'U', NULL, NULL),
    (2, 7001, 2, 12.5, NULL, NULL, 4, 0, 'P', NULL, NULL),
    (3, 7001, 1, 10, NULL, NULL, 2.5, 0, 'U', NULL, NULL),
    (4, 7002, 2, 0.5, 0.5, 0.48, 4, 1, 'P', NULL, 'N'),
    (5, 7003, 2, 20, NULL, NULL, 1, 0, 'P', NULL, NULL),
    (6, 7004, 1, 1, NULL, NULL, 0, 0, 'U', NULL, NULL),
    (7, 7005, 3, 1, NULL, NULL, 1, 0, 'U', NULL, NULL),
    (8, 7006, 2, 1, NULL, NULL, 1, 0, 'P', NULL, NULL),
    (9, 7007, 4, 3, 2, 5, 10, 1, 'U', NULL, 'B'),
    (10, 8001, 2, 1, NULL, NULL, 1, 0, 'P', NULL, NULL);
INSERT INTO zenta_fro.modelo (codigo_modelo, descricao) VALUES (1, 'MODELO');
INSERT INTO zenta_fro.denominacao (codigo_denominacao, descricao) VALUES (1, 'TOCO');
INSERT INTO zenta_fro.equipamento
    (codigo_equipamento, numero_placa, ativo_inativo, codigo_modelo, codigo_denominacao,
     capacidade_carga, capacidade_m3) VALUES
    (15, 'ABC 1D23', 'A', 1, 1, 12000, 45.5),
    (16, 'XYZ9A87', 'I', 1, 1, 8000, 30),
    (17, 'DEF 4G56', 'A', NULL, NULL, 0.5, 0),
    (18, 'GHI 7J89', 'A', 1, NULL, NULL, NULL);
)SQL");
    // Layout and folder are known only at run time, so they are bound as parameters and a quote in
    // the path cannot end the SQL text. Company 8 gets no parameter row here.
    database.db().execute(
        "INSERT INTO zenta_ven.parametros (codigo_empresa, layout_exportacao_dados,"
        " roteirizar_pedidos_filtro, roteirizar_pedidos, caminho_gravacao_arquivo_exp)"
        " VALUES (7, :LAYOUT, 'E', 'L', :PASTA)",
        {{"LAYOUT", Value(layout)}, {"PASTA", Value(folder.string())}});
}

// Needs the rows of loadExportFixture: the new orders name company 7 and representative 10, and
// the new customers name tipo_cadastro 1. The customers and products are inserted whatever the
// count; with 0 orders, generate_series(1, 0) gives no rows, so no orders or items follow.
void addBulkOrders(HostDatabase& database, long orders) {
    // The count is pasted into the SQL text twice, for the orders and for their items; both must
    // stay equal, or items would name orders that do not exist or orders would lack items.
    const std::string count = std::to_string(orders);
    // Keys come from arithmetic that cannot collide within a run. Order n = 1 becomes 100001 for
    // customer 10002, and n = 1000 wraps round to customer 10001. Items are numbered 1000 + o * 5
    // + i with i from 0 to 4, so order 1 takes 1005 to 1009 and order 2 starts at 1010. The
    // products wrap at 50: o = 48 gives 149, 150, 101, 102 and 103, five different ones.
    // Quantities 1 to 5 at 2.5 make each order worth 37.5.
    database.run(R"SQL(
INSERT INTO zenta_fin.cliente (codigo_cliente, razao_social, endereco, numero, bairro, cidade, uf,
                               cep, latitude, longitude, cgc, situacao, id_tipo_cadastro)
SELECT 10000 + n, 'CLIENTE ' || n, 'RUA ' || n, n::text, 'BAIRRO', 'CIDADE', 'MG', '30000-000',
       '-19.9', '-43.9', '11.222.333/0001-81', 'A', 1
  FROM generate_series(1, 1000) n;
INSERT INTO zenta_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha,
                               situacao, quantidade_caixa, peso_bruto, peso_liquido,
                               tipo_classificacao)
SELECT 100 + n, 'B' || n, 'PRODUTO ' || n, 1, 0, 6, 10.5, 10, CASE WHEN n % 2 = 0 THEN 'CCO' END
  FROM generate_series(1, 50) n;
INSERT INTO zenta_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
                              codigo_representante, data_emissao, data_entrega, situacao, fechado)
SELECT 100000 + n, n, 7, 10001 + n % 1000, 10, DATE '2024-03-10', DATE '2024-03-15', 'L', 1
  FROM generate_series(1, )SQL" +
                 count + R"SQL() n;
INSERT INTO zenta_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
                                   quantidade, valor_unitario, expedido, tipo_unidade_medida)
SELECT 1000 + o * 5 + i, 100000 + o, 101 + (o + i) % 50, 1 + i, 2.5, 0, 'U'
  FROM generate_series(1, )SQL" +
                 count + R"SQL() o, generate_series(0, 4) i;
ANALYZE;
)SQL");
}

void stageOrders(Database& db, const std::vector<long long>& orders) {
    // Clearing comes first so that a second call replaces the staged orders instead of adding to
    // them; an empty vector just clears.
    ClearInClause(db, staging::kOrders);
    for (long long order : orders)
        AddInClauseValue(db, staging::kOrders, Value(order));
}

// Cuts the raw bytes at each CR LF, so a lone LF stays inside its line and shows up in a
// comparison. The text "a\r\nb\r\n" gives two lines, with no empty one after the last CR LF, and
// an empty file gives none.
std::vector<std::string> fileLines(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            // This failure does not stop the test: the unfinished rest is still returned as a
            // line, so that the caller's own comparison can show its content too.
            ADD_FAILURE() << file << " does not end its last line with CR LF";
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A missing folder gives the same empty list as an empty one, so a test can check that nothing was
// written without creating the folder first. Subfolders are listed by name as well, but not
// entered.
std::vector<std::string> folderFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no sequence, so the names are sorted to make comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts bytes and never cuts: a text longer than the width goes through whole and shifts
// everything after it in the expected line. Text with accents must therefore pass through cp
// first.
std::string pad(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Fills on the left without looking at signs or decimals: "7001" at width 15 with '0' becomes
// eleven zeros and 7001. Like pad, it leaves a longer text as it is.
std::string lpad(std::string text, std::size_t width, char fill) {
    if (text.size() < width)
        text.insert(0, width - text.size(), fill);
    return text;
}

std::string zeros(std::size_t count) { return std::string(count, '0'); }

// An accented letter such as É takes two bytes in UTF-8 and one in Windows-1252. After conversion
// "JOSÉ" is 4 bytes, so pad to 40 adds 36 blanks; unconverted, it would add only 35.
std::string cp(const std::string& utf8) { return toWindows1252(utf8); }

// situacao and cnpj are appended without padding, so the caller passes them at their final width.
// The texts are not converted here either; accented ones must come through cp already. With a
// one-byte situacao, cnpj starts at offset 223.
std::string linhaCliente(const std::string& code, const std::string& name,
                         const std::string& street, const std::string& city,
                         const std::string& district, const std::string& state,
                         const std::string& cep, const std::string& canal,
                         const std::string& situacao, const std::string& lat,
                         const std::string& lon, const std::string& cnpj) {
    return "10" + pad(code, 15) + pad(name, 30) + pad(street, 50) + pad(city, 30) +
           pad(district, 30) + pad(state, 20) + pad(cep, 10) + pad(canal, 5) + situacao +
           pad(lat, 10) + " " + pad(lon, 10) + " " + "0000" + "0000" + cnpj;
}

// The numbers are filled with zeros on the left, so box "10" becomes 00010. With arguments that
// fit their widths the line is 153 bytes long.
std::string linhaProduto(const std::string& code, const std::string& line, const std::string& name,
                         const std::string& box, const std::string& gross, const std::string& net) {
    return pad(code, 15) + pad(line, 10) + pad(name, 60) + "  " + lpad(box, 5, '0') +
           lpad(gross, 15, '0') + lpad(net, 15, '0') + zeros(15) + zeros(15) + "A";
}

// Converts the name itself, so callers pass it in UTF-8, unlike the texts of linhaCliente. The
// date is not padded and must be exactly 8 bytes: the order number then starts at offset 43 and
// takes 15 bytes, which is where the window tests read it. The whole part is 118 bytes.
std::string partePedido(const std::string& customer, const std::string& date,
                        const std::string& order, const std::string& rep, const std::string& name,
                        const std::string& value) {
    return pad("", 15) + " " + "   " + pad(customer, 15) + "O" + date + lpad(order, 15, '0') +
           "   " + lpad(rep, 8, '0') + pad(cp(name), 40) + lpad(value, 9, '0');
}

// Takes 68 bytes, the two runs of zeros included, so order part and item part together make 186.
std::string parteItem(const std::string& product, const std::string& weight,
                      const std::string& box) {
    return pad(product, 15) + lpad(weight, 15, '0') + zeros(15) + zeros(16) + lpad(box, 7, '0');
}

std::vector<std::string> integrationStates(Database& db, const std::string& condition) {
    // The condition is pasted between WHERE and ORDER BY, so it must be a complete boolean
    // expression. Rows that share an order number have no fixed sequence among themselves.
    const Result r =
        db.query("SELECT sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo"
                 "  FROM zenta_ven.pedido_integracao WHERE " +
                 condition + " ORDER BY sequencial_pedido");
    std::vector<std::string> lines;
    for (int i = 0; i < r.rowCount(); ++i)
        lines.push_back(r.text(i, "sequencial_pedido") + "|" + r.text(i, "situacao_pedido") + "|" +
                        r.text(i, "situacao_integracao") + "|" + r.text(i, "nome_arquivo"));
    return lines;
}

std::vector<std::string> customerIntegrationStates(Database& db) {
    const Result r = db.query("SELECT codigo_cliente, situacao_integracao, nome_arquivo"
                              "  FROM zenta_ven.cliente_integracao ORDER BY codigo_cliente");
    // Three parts per line, without the order status that integrationStates puts second.
    std::vector<std::string> lines;
    for (int i = 0; i < r.rowCount(); ++i)
        lines.push_back(r.text(i, "codigo_cliente") + "|" + r.text(i, "situacao_integracao") + "|" +
                        r.text(i, "nome_arquivo"));
    return lines;
}

// The members are initialised in the order the class declares them, and each clock step needs the
// one before: the settable clock points at the system clock, and the environment is given the
// settable clock. Moving their declarations would use a member before it exists.
FakeConsole::FakeConsole(Database& db, Ui& ui, int layout, std::string folder)
    : m_systemClock(db), m_clock(&m_systemClock), m_env{db, ui, RegionalSettings{}, m_clock},
      m_layout(layout), m_folder(std::move(folder)) {}

// Knows two columns, compared exactly and in capitals; another name gives a null value. The folder
// is read at each call, so setFolder takes effect on the next one.
Value FakeConsole::parametro(std::string_view column) const {
    if (column == "LAYOUT_EXPORTACAO_DADOS")
        return Value(m_layout);
    if (column == "CAMINHO_GRAVACAO_ARQUIVO_EXP")
        return Value(m_folder);
    return {};
}

// Weight, quantity and value are the same in each row, so totals follow from the row count: three
// rows weigh 4.5 and are worth 30.
void FakeConsole::addPendingRow(RowSet& rows, long long order, long long customer,
                                const char* situacao, int ticked) {
    addOrderRow(rows, {{"SELECIONADO", Value(ticked)},
                       {"SEQUENCIAL_PEDIDO", Value(static_cast<double>(order))},
                       {"CODIGO_CLIENTE", Value(static_cast<double>(customer))},
                       {"PEDIDO_INATIVO", std::string(situacao) == "C" ? Value("S") : Value()},
                       {"SITUACAO", Value(situacao)},
                       {"TOTAL_PESO", Value(1.5)},
                       {"TOTAL_QTDE", Value(2.0)},
                       {"VALOR_TOTAL", Value(10.0)},
                       {"DATA_ENTREGA", Value(DateTime::fromParts(2024, 3, 15))},
                       {"CODIGO_REPRESENTANTE", Value(10.0)},
                       {"REPRESENTANTE", Value("JOSE")},
                       {"RAZAO_SOCIAL", Value("CLIENTE")},
                       {"ENDERECO", Value("RUA")},
                       {"CIDADE", Value("CIDADE")},
                       {"ESTADO", Value("ESTADO")},
                       {"CEP", Value("00000000")},
                       {"TELEFONE", Value()},
                       {"FAX", Value()}});
}

// The row set grows its columns from the rows it is given, so a test names just the fields it
// cares about. If a field is named twice in values, the later value wins.
void FakeConsole::addOrderRow(RowSet& rows,
                              const std::vector<std::pair<std::string, Value>>& values) {
    for (const auto& [field, value] : values)
        if (rows.fieldIndex(field) < 0)
            rows.addField(field);
    if (rows.fieldIndex(RowSet::kTick) < 0)
        rows.addField(RowSet::kTick);
    // Sized only after the missing columns were added, or the indexes below could run past its
    // end. Fields not named in values stay null.
    std::vector<Value> row(rows.fields().size());
    for (const auto& [field, value] : values)
        row[static_cast<std::size_t>(rows.fieldIndex(field))] = value;
    // Only a null tick is replaced by 1, so a caller who passes 0 gets an unticked row.
    if (row[static_cast<std::size_t>(rows.fieldIndex(RowSet::kTick))].isNull())
        row[static_cast<std::size_t>(rows.fieldIndex(RowSet::kTick))] = Value(1);
    rows.appendRow(std::move(row));
}

// The view keeps a pointer to the row set, not a copy, so the row set must outlive it. The
// sequence holds row numbers: {2, 0} shows the third row, then the first, and hides the others.
OrderListView FakeConsole::view(const RowSet& rows, const std::vector<int>& order) {
    OrderListView list{&rows, order};
    // No sequence means all rows as they stand, so three rows give 0, 1, 2. It cannot be used to
    // say that the filter hides everything.
    if (order.empty())
        for (int r = 0; r < rows.rowCount(); ++r)
            list.displayOrder.push_back(r);
    return list;
}

} // namespace zenta::test
