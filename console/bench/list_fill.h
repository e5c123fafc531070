/*
 * Produces one SQL script that fills an empty host schema with repeatable data: each value is
 * computed from a row number of generate_series, so the same order count gives the same rows.
 * Master rows such as companies, regions, customers and products come first, then the orders,
 * their items and integration rows, and last the route returns. Remainders of the order number
 * decide the company, the state and the dates, which fixes how many orders each console list
 * finds. The caller runs the returned text as it stands.
 */
#pragma once
// The host database the list benchmarks fill: two companies, 50,000 customers, 2,000 products
// and `orders` orders of five items each.

#include <string>

namespace zenta {

// Company 1 owns half of the orders, spread over 750 days ending at 2024-03-31, so that a
// 30-day period holds about 20,000 of them. Of every 100 orders 25 are pending, 3 blocked by
// the tax check, 2 cancelled after they were sent and 70 sent; each has five items, one in
// twenty of them a label line.
inline std::string listBenchmarkFill(long orders) {
    // Order 28 shows the rules: 28 % 2 = 0 gives company 1, 28 / 2 = 14 puts its issue on
    // 2024-03-17, invoicing a day later and delivery two, and 28 % 100 makes it cancelled with an
    // integration row. The date uses g / 2 because parity already picks the company; with plain g,
    // company 1 would get only every second day. The bigint cast is needed since g * 7919 passes
    // the 32-bit range above 271,181 orders. At most one of five consecutive p + i is divisible by
    // 20, so an order has at most one label line and still gets listed.
    std::string sql = R"(
INSERT INTO zenta_fis.empresa (codigo_empresa, razao_social) VALUES
    (1, 'Distribuidora Benchmark Ltda'), (2, 'Outra Empresa Ltda');
INSERT INTO zenta.usuario_empresa VALUES ('*', 1), ('*', 2);
INSERT INTO zenta_ven.parametros (codigo_empresa, layout_exportacao_dados,
    roteirizar_pedidos_filtro, roteirizar_pedidos) VALUES (1, 3, 'E', 'L'), (2, 3, 'E', 'L');
INSERT INTO zenta_mat.estado (uf, nome) VALUES ('MG', 'MINAS GERAIS'), ('SP', 'SAO PAULO'),
    ('RJ', 'RIO DE JANEIRO'), ('PR', 'PARANA');
INSERT INTO zenta_fin.regiao_venda (sequencial_regiao_venda, nome)
    SELECT g, 'REGIAO ' || g FROM generate_series(1, 20) g;
INSERT INTO zenta_ven.setor_entrega (id_setor_entrega, descricao)
    SELECT g, 'SETOR ' || g FROM generate_series(1, 30) g;
INSERT INTO zenta_fin.representante (codigo_representante, razao_social, nome_fantasia)
    SELECT g, 'Representante ' || g, 'REP ' || g FROM generate_series(1, 100) g;
INSERT INTO zenta_ven.categoria_pedido VALUES (1, 'VENDA', 1), (2, 'BONIFICACAO', 0);
INSERT INTO zenta_fin.tipo_cliente (sequencial_tipo_cliente, descricao)
    SELECT g, 'TIPO ' || g FROM generate_series(1, 10) g;
INSERT INTO zenta_fin.entidade_telefone (id_entidade, ddd, numero)
    SELECT g, '31', '3222-' || lpad(g::text, 4, '0') FROM generate_series(1, 50000) g;
INSERT INTO zenta_fin.cliente (codigo_cliente, razao_social, nome_fantazia, endereco, numero,
        bairro, cidade, uf, cep, id_entidade, sequencial_regiao_venda, id_setor_entrega,
        sequencial_tipo_cliente, cgc, tipo_pessoa)
    SELECT g, 'Cliente ' || g || ' Ltda', 'CLIENTE ' || g, 'RUA ' || (g % 700), (g % 999)::text,
           'BAIRRO ' || (g % 120), 'CIDADE ' || (g % 80),
           (ARRAY['MG','SP','RJ','PR'])[1 + g % 4], lpad((g * 7)::text, 8, '0'), g,
           1 + g % 20, 1 + g % 30, 1 + g % 10, lpad(g::text, 14, '0'), 'J'
      FROM generate_series(1, 50000) g;
INSERT INTO zenta_fin.local_entrega (sequencial_local_entrega, codigo_cliente, endereco,
        numero, bairro, cidade, uf, cep)
    SELECT g, g * 5, 'AVENIDA ' || g, g::text, 'BAIRRO ' || (g % 50), 'CIDADE ' || (g % 40),
           'SP', lpad(g::text, 8, '0')
      FROM generate_series(1, 10000) g;
INSERT INTO zenta_ven.produto (sequencial_produto, codigo_produto, descricao,
        codigo_unidade_medida, codigo_unidade_peso, peso_liquido, peso_bruto)
    SELECT g, g::text, 'PRODUTO ' || g, CASE WHEN g % 3 = 0 THEN 'KG' ELSE 'CX' END,
           CASE WHEN g % 3 = 0 THEN 'KG' END, 1 + g % 25, 1.1 + g % 25
      FROM generate_series(1, 2000) g;
INSERT INTO zenta_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
        sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido,
        data_emissao, data_entrega, data_faturamento, situacao, fechado, situacao_sintegra)
    SELECT g, 1 + g % 2, 1 + (g::bigint * 7919) % 50000,
           CASE WHEN g % 10 = 0 THEN 1 + g % 10000 END,
           1 + g % 100, 1 + g % 2,
           timestamp '2024-03-31' - ((g / 2) % 750) * interval '1 day',
           timestamp '2024-03-31' - ((g / 2) % 750 - 2) * interval '1 day',
           timestamp '2024-03-31' - ((g / 2) % 750 - 1) * interval '1 day',
           CASE WHEN g % 100 BETWEEN 28 AND 29 THEN 'C' ELSE 'L' END, 1,
           CASE WHEN g % 100 BETWEEN 25 AND 27 THEN 'B' END
      FROM generate_series(1, :ORDERS) g;
INSERT INTO zenta_ven.item_pedido (sequencial_pedido, sequencial_produto, quantidade,
        valor_unitario, tipo_unidade_medida, rotulo)
    SELECT p, 1 + (p * 31 + i * 17) % 2000, 1 + (p + i) % 12, 10 + i,
           CASE WHEN i % 2 = 0 THEN 'U' ELSE 'P' END,
           CASE WHEN (p + i) % 20 = 0 THEN 'BRINDE' END
      FROM generate_series(1, :ORDERS) p, generate_series(1, 5) i;
INSERT INTO zenta_ven.pedido_integracao
    SELECT nextval('zenta_ven.sq_pedido_integracao'), g,
           CASE WHEN g % 100 BETWEEN 28 AND 29 THEN 'L' ELSE 'L' END, 'E',
           'REMESSA_PEDIDO-' || g || '.txt'
      FROM generate_series(1, :ORDERS) g
     WHERE g % 100 >= 28;
INSERT INTO zenta_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,
        data_importacao, nome_arquivo, situacao)
    SELECT g, 1 + g % 2, timestamp '2024-03-31 18:00' - (g / 8) * interval '1 day',
           'ROTAS_' || g || '.txt', 'F'
      FROM generate_series(1, 6000) g;
)";
    // A text placeholder rather than a bound parameter, because the extended protocol that binds
    // parameters accepts a single statement and this script has many.
    const std::string key = ":ORDERS";
    // Searching again from the start ends because the inserted digits cannot contain the key. A
    // count of 0 still gives valid SQL: generate_series(1, 0) returns no rows, so orders, items
    // and integration rows stay empty.
    for (auto at = sql.find(key); at != std::string::npos; at = sql.find(key))
        sql.replace(at, key.size(), std::to_string(orders));
    return sql;
}

} // namespace zenta
