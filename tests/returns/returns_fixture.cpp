/*
 * Sets up the data and input files the import tests share. The constructor fills the host database
 * before each test, writeFile puts an import file into the test's directory, and the pathFind
 * builders produce the fixed-width lines such a file holds, all but the free-length polyline tail
 * through fixedLine. Tests that need a finished import add it on top with addImportedReturn, and
 * expectNothingStayed compares the tables with the constructor's data after a run that should have
 * left no trace. Numbers are fixed throughout, so tests refer to orders, vehicles and manifests
 * directly by them.
 */
#include "tests/returns/returns_fixture.h"

#include <fstream>

namespace zenta::test {

// Runs for each test. A change to these rows can alter the meaning of tests that name the numbers.
ReturnsFixture::ReturnsFixture() {
    // Orders 101 to 112 belong to company 1 and 201 to company 2. Order 105 is cancelled, 106
    // reproved, and 111 has its own delivery place. The plates are stored with hyphen, with blank
    // and without separator, and vehicle 4 is inactive, to exercise the lookup. Company 1 reads
    // layout 3 and toll type 9, company 2 layout 5 without a toll type.
    m_host.run(R"SQL(
INSERT INTO zenta_fis.empresa (codigo_empresa, razao_social, cnpj, cgc) VALUES
    (1, 'Empresa Um Ltda', '11.111.111/0001-11', '11.111.111/0001-11'),
    (2, 'Empresa Dois Ltda', '22.222.222/0001-22', '22.222.222/0001-22');
INSERT INTO zenta.usuario_empresa (usuario, codigo_empresa) VALUES ('*', 1), ('*', 2);
INSERT INTO zenta_ven.parametros
    (codigo_empresa, layout_exportacao_dados, frete_padrao, atualizar_coordenadas_cliente,
     id_categoria_viagem, id_tipo_despesa_pedagio, roteirizacao_crossdocking) VALUES
    (1, 3, '7', 1, 4, 9, 1),
    (2, 5, NULL, 0, NULL, NULL, 0);
INSERT INTO zenta_fin.cliente (codigo_cliente, razao_social, latitude, longitude) VALUES
    (10, 'Cliente Dez', '-1.5', '-2.5'),
    (20, 'Cliente Vinte', '-3.5', '-4.5');
INSERT INTO zenta_fin.local_entrega (sequencial_local_entrega, codigo_cliente, latitude,
                                     longitude) VALUES (5, 20, '-5.5', '-6.5');
INSERT INTO zenta_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
                              sequencial_local_entrega, situacao, fechado, valor)
SELECT n, 1, CASE WHEN n = 111 THEN 20 ELSE 10 END, CASE WHEN n = 111 THEN 5 END,
       CASE n WHEN 105 THEN 'C' WHEN 106 THEN 'R' ELSE 'L' END, 1, n * 10
  FROM generate_series(101, 112) n;
INSERT INTO zenta_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)
    VALUES (201, 2, 10, 'L');
INSERT INTO zenta_fro.modelo (codigo_modelo, descricao) VALUES (1, 'VW 24.280');
INSERT INTO zenta_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf) VALUES
    (1, 'Transportes Um', '33.333.333/0001-33');
INSERT INTO zenta_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo,
                                   codigo_modelo, codigo_proprietario) VALUES
    (1, 'ABC-1234', 'A', 1, 1), (2, 'DEF 5678', 'A', 1, 1), (3, 'GHI9J01', 'A', 1, 1),
    (4, 'XYZ-9999', 'I', 1, 1);
INSERT INTO zenta_fro.tipo_despesa (sequencial_tipo_despesa, descricao, id_grupo_despesa,
                                    necessita_aprovacao) VALUES
    (8, 'PEDAGIO', 2, 0), (9, 'PEDAGIO A APROVAR', 3, 1);
INSERT INTO zenta_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES
    (1, 'Empresa Um Ltda', '11.111.111/0001-11');
INSERT INTO zenta_mat.fornecedor (codigo_fornecedor, id_entidade) VALUES (50, 1);
)SQL");
}

// Writes the line end after the last line too. A second call with the same name replaces the file.
std::filesystem::path ReturnsFixture::writeFile(const std::string& name,
                                                const std::vector<std::string>& lines,
                                                const std::string& lineEnd) {
    const auto path = m_dir / name;
    // Binary mode keeps the given line end as it is; text mode would turn a line feed into two
    // bytes on Windows.
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : lines)
        out << line << lineEnd;
    // The stream closes on return, so the file is complete when the caller opens it.
    return path;
}

// Call it once per test at most: the keys are fixed, and it links orders the constructor created.
void ReturnsFixture::addImportedReturn() {
    // Item n belongs to order 100 + n, so the lot on item 4 starts the loading of order 104 and
    // with it manifest 81. Manifest 80 has an integration id and a delivery order unlike its
    // loading order, and 82 lacks vehicle and departure. Return 5 covers all six linked orders,
    // return 6 has none.
    m_host.run(R"SQL(
INSERT INTO zenta_ven.produto (sequencial_produto, codigo_produto, descricao)
    VALUES (1, 'P1', 'PRODUTO');
INSERT INTO zenta_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto)
    SELECT n, 100 + n, 1 FROM generate_series(1, 12) n;
INSERT INTO zenta_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, data_saida,
                                hora_saida, id_integracao_ravex, cross_docking) VALUES
    (80, 1, 1, '2024-03-01', '08:00', 'RVX-80', NULL),
    (81, 1, 2, '2024-03-01', '09:00', NULL, 0),
    (82, 1, NULL, NULL, NULL, NULL, 0);
UPDATE zenta_ven.pedido p SET sequencial_romaneio = v.romaneio, ordem_carregamento = v.carga,
       ordem_entrega = v.entrega
  FROM (VALUES (101, 80, 1, 3), (102, 80, 2, 1), (103, 80, 3, 2), (104, 81, 1, 1),
               (107, 82, 1, 2), (108, 82, 2, 1)) v (pedido, romaneio, carga, entrega)
 WHERE p.sequencial_pedido = v.pedido;
-- Loading of manifest 81 has started.
INSERT INTO zenta_ven.item_pedido_lote (sequencial_item_pedido, lote) VALUES (4, 'L-4');
INSERT INTO zenta_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,
                                            data_importacao, nome_arquivo)
    VALUES (5, 1, localtimestamp(0), 'rotas.txt'), (6, 1, localtimestamp(0), 'outra.txt');
INSERT INTO zenta_ven.retorno_roteirizador_pedido
    (id_retorno_roteirizador_pedido, id_retorno_roteirizador, sequencial_pedido)
    SELECT row_number() OVER (), 5, n FROM unnest(ARRAY[101, 102, 103, 104, 107, 108]) n;
)SQL");
}

// Valid only on the constructor's data: after addImportedReturn the counts are not 0 to begin
// with.
void ReturnsFixture::expectNothingStayed() {
    // An entry may carry a where clause, since count puts the text after FROM. The fixture's
    // customer latitudes, '-1.5' and '-3.5', match '-%.5', while an imported one such as -19.9191
    // does not and would be counted.
    for (const char* table :
         {"zenta_ven.retorno_roteirizador", "zenta_ven.romaneio",
          "zenta_ven.retorno_roteirizador_pedido", "zenta_ven.retorno_roteirizador_inconsis",
          "zenta_fro.lancamento_despesa", "zenta_fro.item_lancamento_despesa",
          "zenta_ven.pedido where sequencial_romaneio is not null",
          "zenta_fin.cliente where latitude not like '-%.5'",
          "zenta_fin.local_entrega where latitude <> '-5.5'"})
        EXPECT_EQ(count(table), 0) << table;
}

// Columns count from 1, as in a layout description, so 0 is not allowed: the subtraction would
// wrap around. Where fields overlap, the later one overwrites the earlier.
std::string fixedLine(std::size_t width,
                      std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string line(width, ' ');
    for (const auto& [column, text] : fields) {
        // Lets a text run past the width instead of failing. With width 16, twelve characters at
        // column 8 need 7 + 12 = 19 places, so the line grows to 19.
        if (line.size() < column - 1 + text.size())
            line.resize(column - 1 + text.size(), ' ');
        line.replace(column - 1, text.size(), text);
    }
    return line;
}

namespace {
// Pads on the left, so right("10", 3) gives " 10". A longer text is returned uncut and would run
// into the next field.
std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
} // namespace

std::string pathFindHeader(const std::string& plate, const std::string& deliveries,
                           const std::string& distance, const std::string& toll) {
    // Distance fills columns 76 to 83 and toll 84 to 90, which is also the end of the line.
    return fixedLine(90, {{1, "HEADER"},
                          {8, plate},
                          {25, right(deliveries, 2)},
                          {76, right(distance, 8)},
                          {84, right(toll, 7)}});
}

std::string pathFindStop(const std::string& plate, const std::string& loading,
                         const std::string& customer, const std::string& order,
                         const std::string& latitude, const std::string& longitude) {
    // The order is right-aligned in columns 44 to 58, so "101" stands in 56 to 58. Coordinates are
    // left-aligned.
    return fixedLine(82, {{1, "PARADA"},
                          {8, plate},
                          {17, right(loading, 3)},
                          {20, right(customer, 15)},
                          {44, right(order, 15)},
                          {62, latitude},
                          {73, longitude}});
}

std::string pathFindMonitoringStop(const std::string& idRoute, const std::string& plate,
                                   const std::string& loading, const std::string& customer,
                                   const std::string& order, const std::string& routeCode,
                                   const std::string& poi) {
    // The order sits in columns 71 to 85 and the plate at 35, so a reader of the plain layout
    // finds other content in its places. The coordinates are fixed, as no parameter sets them.
    return fixedLine(125, {{1, routeCode},
                           {10, idRoute},
                           {35, plate},
                           {44, right(loading, 3)},
                           {47, right(customer, 15)},
                           {71, right(order, 15)},
                           {87, poi},
                           {105, "-19.9191"},
                           {116, "-43.9386"}});
}

std::string pathFindPolyline(const std::string& plate, const std::string& polyline) {
    // The polyline starts at column 17 and may have any length. A plate of more than nine
    // characters would lengthen the fixed part and shift it.
    return fixedLine(16, {{1, "POLY"}, {8, plate}}) + polyline;
}

} // namespace zenta::test
