/*
 * Supplies the PostgreSQL statements that read customers, products, orders, items and vehicles for
 * the remittance files, and those that record and check what was exported. Macros hold the shared
 * SQL fragments, so a change to one reaches each statement that pastes it in. Ticked selections
 * arrive through ZENTA.CLAUSULA_IN, with key 1 for orders, 2 for vehicles, 3 for families and 4
 * for groups, and must be staged before the statement opens. The remittance texts are built on the
 * first call and live until the program ends, so the returned references stay valid.
 */
#include "export/core/statements.h"

namespace zenta::sql {

// clang-format off
// The item measures every remittance statement computes (items I, products PR). A missing
// stock weight divides by nothing rather than by zero: such an item counts as one volume
// instead of failing the whole file.
#define ZENTA_ITEM_QUANTIDADE(PR, EMBARQUE)                                                       \
    "CASE WHEN I.EXPEDIDO = 1" EMBARQUE "\n"                                                 \
    "            THEN CASE WHEN COALESCE(I.QUANTIDADE_EXPEDIDO, 0) = 0 THEN I.QUANTIDADE\n"  \
    "                      ELSE I.QUANTIDADE_EXPEDIDO END\n"                                 \
    "            WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(I.QUANTIDADE, 1)\n"          \
    "            WHEN I.QUANTIDADE / NULLIF(COALESCE(I.PESO_MEDIO_ESTOQUE,\n"                 \
    "                     COALESCE(" #PR ".PESO_LIQUIDO, 0)), 0) >= 1\n"                      \
    "            THEN I.QUANTIDADE / NULLIF(COALESCE(I.PESO_MEDIO_ESTOQUE,\n"                 \
    "                     COALESCE(" #PR ".PESO_LIQUIDO, 0)), 0)\n"                           \
    "            ELSE 1 END"

// Weight of one item. A shipped item whose mode is not 'B' uses its shipped weight, or QUANTIDADE
// when that is null or zero. Otherwise a 'U' item multiplies its quantity by the average stock
// weight, then by the product's net weight if there is no average: 10 units without an average and
// with PESO_LIQUIDO 2.5 weigh 25. For other units the quantity is itself taken as the weight. A
// null MODO_EMBARQUE fails the first test, so such an item takes the unshipped branches.
#define ZENTA_ITEM_PESO(PR)                                                                     \
    "CASE WHEN I.EXPEDIDO = 1 AND I.MODO_EMBARQUE <> 'B'\n"                                  \
    "            THEN CASE WHEN COALESCE(I.QUANTIDADE_PESO, 0) = 0 THEN I.QUANTIDADE\n"      \
    "                      ELSE I.QUANTIDADE_PESO END\n"                                     \
    "            WHEN I.TIPO_UNIDADE_MEDIDA = 'U'\n"                                         \
    "            THEN I.QUANTIDADE * COALESCE(I.PESO_MEDIO_ESTOQUE,\n"                        \
    "                                         COALESCE(" #PR ".PESO_LIQUIDO, 0))\n"            \
    "            ELSE COALESCE(I.QUANTIDADE, 0) END"

#define ZENTA_ITEM_VALOR(PR)                                                                    \
    "COALESCE(CASE WHEN I.EXPEDIDO = 1 THEN\n"                                               \
    "            CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U'\n"                                    \
    "                  AND COALESCE(" #PR ".CODIGO_UNIDADE_PESO,\n"                            \
    "                               " #PR ".CODIGO_UNIDADE_MEDIDA) = 'KG'\n"                  \
    "                 THEN CASE WHEN COALESCE(I.QUANTIDADE_PESO, 0) = 0\n"                   \
    "                           THEN I.QUANTIDADE * " #PR ".PESO_LIQUIDO\n"                       \
    "                           ELSE I.QUANTIDADE_PESO END * I.VALOR_UNITARIO\n"             \
    "                 WHEN I.TIPO_UNIDADE_MEDIDA = 'U'\n"                                    \
    "                 THEN CASE WHEN COALESCE(I.QUANTIDADE_EXPEDIDO, 0) = 0 THEN I.QUANTIDADE\n" \
    "                           ELSE I.QUANTIDADE_EXPEDIDO END * I.VALOR_UNITARIO\n"         \
    "                 ELSE CASE WHEN COALESCE(I.QUANTIDADE_PESO, 0) = 0 THEN I.QUANTIDADE\n" \
    "                           ELSE I.QUANTIDADE_PESO END * I.VALOR_UNITARIO END\n"         \
    "          ELSE\n"                                                                       \
    "            CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U'\n"                                    \
    "                  AND COALESCE(" #PR ".CODIGO_UNIDADE_PESO,\n"                            \
    "                               " #PR ".CODIGO_UNIDADE_MEDIDA) = 'KG'\n"                  \
    "                 THEN I.QUANTIDADE * " #PR ".PESO_LIQUIDO * I.VALOR_UNITARIO\n"              \
    "                 WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * I.VALOR_UNITARIO\n" \
    "                 ELSE COALESCE(I.QUANTIDADE, 0) * I.VALOR_UNITARIO END\n"               \
    "          END, 0)"

// The three replacements of names and streets.
#define ZENTA_TRES_TROCAS(EXPR)                                                               \
    "REPLACE(REPLACE(REPLACE(" EXPR ", 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')"

// Address source: the order's (or customer's) delivery place when there is one.
#define ZENTA_ORIGEM(COLUNA)                                                                  \
    "CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C." COLUNA " ELSE L." COLUNA " END"

// Street and number within 50 characters. CONCAT stands for the host's "||", which ignores
// NULL; a missing number counts as no characters, so a long street without one keeps its
// first 49 characters instead of vanishing.
#define ZENTA_ENDERECO_50                                                                     \
    "       CASE WHEN LENGTH(TRIM(X.ENDERECO)) + LENGTH(CONCAT(',', TRIM(X.NUMERO))) > 50\n"  \
    "            THEN CONCAT(SUBSTR(TRIM(X.ENDERECO), 1,\n"                                  \
    "                               GREATEST(LENGTH(SUBSTR(TRIM(X.ENDERECO), 1, 49)) -\n"    \
    "                                        COALESCE(LENGTH(TRIM(X.NUMERO)), 0), 0)),\n"    \
    "                        TRIM(CONCAT(',', X.NUMERO)))\n"                                 \
    "            ELSE CONCAT(TRIM(X.ENDERECO), TRIM(CONCAT(',', X.NUMERO))) END ENDERECO,\n"

// Number as text with two decimals and a point, so 12,50 becomes 12.50. The result is text, so
// sums and rounding belong inside EXPR, as the callers do.
#define ZENTA_TEXTO_2(EXPR)                                                                   \
    "REPLACE(ZENTA.TO_CHAR_NUMERO(" EXPR ", 'FM9999999999999D00'), ',', '.')"
// The same with three decimals, used for weights.
#define ZENTA_TEXTO_3(EXPR)                                                                   \
    "REPLACE(ZENTA.TO_CHAR_NUMERO(" EXPR ", 'FM9999999999999D000'), ',', '.')"

// Subquery over the orders staged under key 1. With nothing staged the IN matches nothing, and the
// statement returns no rows rather than every order.
#define ZENTA_PEDIDOS_MARCADOS "(SELECT CI.NUMERO FROM ZENTA.CLAUSULA_IN CI WHERE CI.CHAVE = 1)"

// The customer columns of both customer statements, up to the situation; the inner query of
// each goes on with its coordinates.
#define ZENTA_CLIENTE_COLUNAS                                                                 \
    "  FROM (SELECT C.CODIGO_CLIENTE,\n"                                                     \
    "               SUBSTR(" ZENTA_TRES_TROCAS("C.RAZAO_SOCIAL") ", 1, 30) RAZAO_SOCIAL,\n"    \
    "               " ZENTA_TRES_TROCAS(ZENTA_ORIGEM("ENDERECO")) " ENDERECO,\n"               \
    "               " ZENTA_ORIGEM("NUMERO") " NUMERO,\n"                                      \
    "               SUBSTR(" ZENTA_ORIGEM("CIDADE") ", 1, 30) MUNICIPIO,\n"                    \
    "               SUBSTR(" ZENTA_ORIGEM("BAIRRO") ", 1, 30) BAIRRO,\n"                       \
    "               " ZENTA_ORIGEM("UF") " ESTADO,\n"                                          \
    "               ZENTA.SO_NUMERO(" ZENTA_ORIGEM("CEP") ") CEP,\n"                           \
    "               SUBSTR(TP.CODIGO, 1, 5) CANAL,\n"                                          \
    "               CASE WHEN C.SITUACAO = 'A' THEN '0' ELSE '1' END SITUACAO,\n"

// Last columns of the inner query, then the start of its FROM. It names only P, so each statement
// must go on with joins that supply C, L and TP, which the columns above already use. The tax
// number loses its punctuation before it is cut at 14: 12.345/6-7 becomes 1234567.
#define ZENTA_CLIENTE_FIM                                                                     \
    "               '0000' HORA_INICIAL,\n"                                                    \
    "               '0000' HORA_FINAL,\n"                                                      \
    "               SUBSTR(REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', ''), 1, 14)"  \
    " CNPJ\n"                                                                                 \
    "          FROM ZENTA_VEN.PEDIDO P\n"

// Begins with AND and so needs a WHERE before it. The positions 1 to 15 cover all inner columns,
// which makes the grouping a DISTINCT: a customer with three orders for one address gives one row,
// with two different addresses two. Adding or removing an inner column means changing this list. A
// null UF makes the comparison null, so those rows drop out together with 'EX'.
#define ZENTA_CLIENTE_AGRUPAMENTO                                                             \
    "           AND UPPER(" ZENTA_ORIGEM("UF") ") <> 'EX'\n"                                   \
    "         GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15) X\n"                \
    " ORDER BY X.RAZAO_SOCIAL"

// Customers of the ticked orders, the remittance customer going before the order's own. The
// delivery place is the one named on the order; where it exists its columns are used even when
// they are null. The inner query settles address and number first because ZENTA_ENDERECO_50 needs
// both: a street of 60 characters with number 123 keeps 49 - 3 = 46 characters, and ",123" brings
// it to 50.
const std::string& qryRemessaCliente() {
    static const std::string text =
        "SELECT X.CODIGO_CLIENTE,\n"
        "       X.RAZAO_SOCIAL,\n" ZENTA_ENDERECO_50
        "       X.MUNICIPIO, X.BAIRRO, X.ESTADO, X.CEP, X.CANAL, X.SITUACAO,\n"
        "       X.LATITUDE, X.LONGITUDE, X.HORA_INICIAL, X.HORA_FINAL, X.CNPJ\n"
        ZENTA_CLIENTE_COLUNAS
        "               SUBSTR(" ZENTA_ORIGEM("LATITUDE") ", 1, 10) LATITUDE,\n"
        "               SUBSTR(" ZENTA_ORIGEM("LONGITUDE") ", 1, 10) LONGITUDE,\n"
        ZENTA_CLIENTE_FIM
        "          JOIN ZENTA_FIN.CLIENTE C\n"
        "            ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
        "          LEFT JOIN ZENTA_FIN.LOCAL_ENTREGA L\n"
        "            ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
        "          LEFT JOIN ZENTA_FIN.TIPO_CADASTRO TP\n"
        "            ON TP.ID_TIPO_CADASTRO = C.ID_TIPO_CADASTRO\n"
        "         WHERE P.SEQUENCIAL_PEDIDO IN " ZENTA_PEDIDOS_MARCADOS "\n"
        "           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        ZENTA_CLIENTE_AGRUPAMENTO;
    return text;
}

// Customers with orders in a period instead of ticked ones. ROTEIRIZAR_PEDIDOS_FILTRO decides per
// company which date is compared, DATA_FATURAMENTO for 'F' and DATA_EMISSAO otherwise; both ends
// are included, and an order whose chosen date is null stays out. A company without a PARAMETROS
// row yields nothing. Delivery places are joined by customer, not by order, so one customer can
// give a row for each of its places. Coordinates prefer the customer's, while the address prefers
// the place's.
const std::string& Q_CargaIinicialCliente() {
    static const std::string text =
        "SELECT X.CODIGO_CLIENTE,\n"
        "       X.RAZAO_SOCIAL,\n" ZENTA_ENDERECO_50
        "       X.MUNICIPIO, X.BAIRRO, X.ESTADO, SUBSTR(X.CEP, 1, 10) CEP, X.CANAL, X.SITUACAO,\n"
        "       X.LATITUDE, X.LONGITUDE, X.HORA_INICIAL, X.HORA_FINAL, X.CNPJ\n"
        ZENTA_CLIENTE_COLUNAS
        "               SUBSTR(COALESCE(C.LATITUDE, L.LATITUDE), 1, 10) LATITUDE,\n"
        "               SUBSTR(COALESCE(C.LONGITUDE, L.LONGITUDE), 1, 10) LONGITUDE,\n"
        ZENTA_CLIENTE_FIM
        "          JOIN ZENTA_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
        "          JOIN ZENTA_FIN.CLIENTE C\n"
        "            ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
        "          LEFT JOIN ZENTA_FIN.LOCAL_ENTREGA L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        "          LEFT JOIN ZENTA_FIN.TIPO_CADASTRO TP\n"
        "            ON TP.ID_TIPO_CADASTRO = C.ID_TIPO_CADASTRO\n"
        "         WHERE CASE WHEN PAR.ROTEIRIZAR_PEDIDOS_FILTRO = 'F' THEN P.DATA_FATURAMENTO\n"
        "                    ELSE P.DATA_EMISSAO END\n"
        "               BETWEEN :DATA_FATURAMENTO_INICIAL AND :DATA_FATURAMENTO_FINAL\n"
        "           AND P.SITUACAO <> 'C'\n"
        "           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        ZENTA_CLIENTE_AGRUPAMENTO;
    return text;
}

// Products of the ticked orders, repeated for each order that holds them. The item quantities are
// part of the grouping: two items of one product merge when their quantities agree, say 5 and 5,
// but stay two rows with 5 and 8. SEQ is numbered after grouping and runs on across orders. The
// value is rounded after the sum, so two items of 10.004 give 20.01.
const std::string& qryRemessaProduto() {
    static const std::string text =
        "SELECT P.SEQUENCIAL_PEDIDO,\n"
        "       R.CODIGO_PRODUTO,\n"
        "       R.SEQUENCIAL_LINHA,\n"
        "       SUBSTR(R.DESCRICAO, 1, 30) DESCRICAO,\n"
        "       " ZENTA_TEXTO_2("R.QUANTIDADE_CAIXA") " QUANTIDADE_CAIXA,\n"
        "       " ZENTA_TEXTO_2("R.PESO_BRUTO") " PESO_BRUTO,\n"
        "       " ZENTA_TEXTO_2("R.PESO_LIQUIDO") " PESO_LIQUIDO,\n"
        "       CASE WHEN R.SITUACAO = 0 THEN 'A' ELSE 'I' END SITUACAO,\n"
        "       ROUND(SUM(" ZENTA_ITEM_VALOR(R) "), 2) VALOR_TOTAL,\n"
        "       ROW_NUMBER() OVER (ORDER BY P.SEQUENCIAL_PEDIDO, SUBSTR(R.DESCRICAO, 1, 30)) SEQ\n"
        "  FROM ZENTA_VEN.PEDIDO P\n"
        "  JOIN ZENTA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  JOIN ZENTA_VEN.PRODUTO R ON R.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE R.SITUACAO = 0\n"
        "   AND P.SEQUENCIAL_PEDIDO IN " ZENTA_PEDIDOS_MARCADOS "\n"
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " GROUP BY P.SEQUENCIAL_PEDIDO, R.SEQUENCIAL_PRODUTO, R.CODIGO_PRODUTO,\n"
        "          R.SEQUENCIAL_LINHA,\n"
        "          R.DESCRICAO, R.QUANTIDADE_CAIXA, R.PESO_BRUTO, R.PESO_LIQUIDO, R.SITUACAO,\n"
        "          I.QUANTIDADE, I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE_PESO\n"
        " ORDER BY P.SEQUENCIAL_PEDIDO, DESCRICAO";
    return text;
}

// Binds nothing, as the initial-load mode of the product writers expects. A product must match
// both a staged family and a staged group, so leaving either key empty gives no rows. Grouping by
// all seven columns removes duplicates.
const std::string& qryCargaInicialProduto() {
    static const std::string text =
        "SELECT R.CODIGO_PRODUTO,\n"
        "       R.SEQUENCIAL_LINHA,\n"
        "       SUBSTR(R.DESCRICAO, 1, 30) DESCRICAO,\n"
        "       " ZENTA_TEXTO_2("R.QUANTIDADE_CAIXA") " QUANTIDADE_CAIXA,\n"
        "       " ZENTA_TEXTO_2("R.PESO_BRUTO") " PESO_BRUTO,\n"
        "       " ZENTA_TEXTO_2("R.PESO_LIQUIDO") " PESO_LIQUIDO,\n"
        "       CASE WHEN R.SITUACAO = 0 THEN 'A' ELSE 'I' END SITUACAO\n"
        "  FROM ZENTA_VEN.PRODUTO R\n"
        "  JOIN ZENTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = R.CODIGO_MATERIAL\n"
        " WHERE R.SITUACAO = 0\n"
        "   AND M.CODIGO_FAMILIA IN (SELECT CI.NUMERO FROM ZENTA.CLAUSULA_IN CI\n"
        "                             WHERE CI.CHAVE = 3)\n"
        "   AND M.CODIGO_GRUPO IN (SELECT CI.NUMERO FROM ZENTA.CLAUSULA_IN CI\n"
        "                           WHERE CI.CHAVE = 4)\n"
        " GROUP BY 1, 2, 3, 4, 5, 6, 7\n"
        " ORDER BY DESCRICAO";
    return text;
}

// One row per ticked order, sorted by customer and order number. An order without items is not
// returned because ITEM_PEDIDO is an inner join, while an item without a product still counts.
// Each item's value is rounded before the sum, so the total agrees with the item values of the
// item statements: two items of 10.004 give 20.00. The quantity passes no shipping-mode condition,
// so here any shipped item counts its shipped quantity.
const std::string& qryRemessaPedido() {
    // The line break after the SQL comment is needed; without it the comment would swallow the
    // SELECT.
    static const std::string text =
        "-- PEDIDOS.TXT\n"
        "SELECT COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) CODIGO_CLIENTE,\n"
        "       'O' TIPO_ENTREGA,\n"
        "       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'YYYY') ANO,\n"
        "       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'MM') MES,\n"
        "       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'DD') DIA,\n"
        "       P.SEQUENCIAL_PEDIDO,\n"
        "       P.NUMERO_PEDIDO,\n"
        "       P.CODIGO_REPRESENTANTE,\n"
        "       " ZENTA_TRES_TROCAS("R.RAZAO_SOCIAL") " NOME_REPRESENTANTE,\n"
        "       " ZENTA_TEXTO_2("COALESCE(SUM(ROUND(" ZENTA_ITEM_VALOR(PR) ", 2)), 0)")
        " VALOR_TOTAL,\n"
        "       " ZENTA_TEXTO_2("SUM(" ZENTA_ITEM_QUANTIDADE(PR, "") ")") " TOTAL_QTDE,\n"
        "       " ZENTA_TEXTO_3("SUM(" ZENTA_ITEM_PESO(PR) ")") " TOTAL_PESO,\n"
        "       SUM(CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO'\n"
        "                THEN " ZENTA_ITEM_PESO(PR) " ELSE 0 END)"
        " PESO_CCO\n"
        "  FROM ZENTA_VEN.PEDIDO P\n"
        "  JOIN ZENTA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  LEFT JOIN ZENTA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN ZENTA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
        " WHERE P.SEQUENCIAL_PEDIDO IN " ZENTA_PEDIDOS_MARCADOS "\n"
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " GROUP BY P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE, P.DATA_ENTREGA, P.DATA_EMISSAO,\n"
        "          P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.CODIGO_REPRESENTANTE, R.RAZAO_SOCIAL\n"
        " ORDER BY 1, P.NUMERO_PEDIDO";
    return text;
}

// The item columns of one order's items, and their order within the order.
#define ZENTA_ITENS_COLUNAS                                                                    \
    "SELECT P.SEQUENCIAL_PEDIDO,\n"                                                             \
    "       PR.CODIGO_PRODUTO,\n"                                                               \
    "       " ZENTA_TEXTO_2(                                                                   \
        "ROUND(" ZENTA_ITEM_QUANTIDADE(PR, " AND I.MODO_EMBARQUE <> 'B'") ", 0)")              \
    " QUANTIDADE_CAIXA,\n"                                                                     \
    "       " ZENTA_TEXTO_3(ZENTA_ITEM_PESO(PR)) " PESO_BRUTO,\n"                                \
    "       " ZENTA_TEXTO_2("ROUND(" ZENTA_ITEM_VALOR(PR) ", 2)") " VALOR_TOTAL,\n"              \
    "       0 VOLUME,\n"                                                                        \
    "       CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN " ZENTA_ITEM_PESO(PR) " ELSE 0 END"   \
    " PESO_CCO,\n"
// Kept apart from the columns because each statement puts its own SEQ column between the two; the
// column macro ends with a comma for that. The left join keeps an item whose product is missing,
// with null product columns.
#define ZENTA_ITENS_ORIGEM                                                                     \
    "  FROM ZENTA_VEN.PEDIDO P\n"                                                               \
    "  JOIN ZENTA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"             \
    "  LEFT JOIN ZENTA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"

// Items of a single order. The :SEQUENCIAL_PEDIDO bind is what makes OrderItems run it once per
// order, so renaming the bind would switch it to the batch path.
const std::string& qryRemessaItensPedido() {
    static const std::string text =
        "-- PRODUTOS.TXT\n" ZENTA_ITENS_COLUNAS
        "       ROW_NUMBER() OVER (ORDER BY PR.CODIGO_PRODUTO, I.SEQUENCIAL_ITEM_PEDIDO) SEQ\n"
        ZENTA_ITENS_ORIGEM
        " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " ORDER BY PR.CODIGO_PRODUTO, I.SEQUENCIAL_ITEM_PEDIDO";
    return text;
}

// Items of all ticked orders in one read. It has no order bind, so OrderItems opens it once and
// splits the rows by the SEQUENCIAL_PEDIDO column. PARTITION BY restarts SEQ in each order, as the
// single-order statement does: orders with two and three items are numbered 1, 2 and then 1, 2, 3.
// The final sort repeats the window's sort so that rows arrive in SEQ order.
const std::string& qryRemessaItensPedidos() {
    static const std::string text =
        "-- PRODUTOS.TXT\n" ZENTA_ITENS_COLUNAS
        "       ROW_NUMBER() OVER (PARTITION BY P.SEQUENCIAL_PEDIDO\n"
        "                          ORDER BY PR.CODIGO_PRODUTO, I.SEQUENCIAL_ITEM_PEDIDO) SEQ\n"
        ZENTA_ITENS_ORIGEM
        " WHERE I.SEQUENCIAL_PEDIDO IN " ZENTA_PEDIDOS_MARCADOS "\n"
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " ORDER BY P.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO, I.SEQUENCIAL_ITEM_PEDIDO";
    return text;
}

#undef ZENTA_ITENS_COLUNAS
#undef ZENTA_ITENS_ORIGEM

// Active vehicles staged under key 2. The decimal comma of the capacities is removed, not turned
// into a point as in ZENTA_TEXTO_2, so 1500,00 goes out as 150000 and the last two digits are the
// decimals. The left joins filter nothing, and grouping by the five columns leaves one row per
// distinct vehicle line.
const std::string& qryRemessaVeiculo() {
    static const std::string text =
        "SELECT REPLACE(E.NUMERO_PLACA, ' ', '') NUMERO_PLACA,\n"
        "       E.CODIGO_EQUIPAMENTO CODIGO,\n"
        "       CASE WHEN E.ATIVO_INATIVO = 'A' THEN '000' ELSE '001' END SITUACAO,\n"
        "       REPLACE(ZENTA.TO_CHAR_NUMERO(E.CAPACIDADE_CARGA, 'FM9999999999999D00'), ',', '')"
        " CAPACIDADE_CARGA,\n"
        "       REPLACE(ZENTA.TO_CHAR_NUMERO(E.CAPACIDADE_M3, 'FM9999999999999D00'), ',', '')"
        " CAPACIDADE_M3\n"
        "  FROM ZENTA_FRO.EQUIPAMENTO E\n"
        "  LEFT JOIN ZENTA_FRO.MODELO MO ON MO.CODIGO_MODELO = E.CODIGO_MODELO\n"
        "  LEFT JOIN ZENTA_FRO.DENOMINACAO D ON D.CODIGO_DENOMINACAO = E.CODIGO_DENOMINACAO\n"
        " WHERE E.CODIGO_EQUIPAMENTO IN (SELECT CI.NUMERO FROM ZENTA.CLAUSULA_IN CI\n"
        "                                 WHERE CI.CHAVE = 2)\n"
        "   AND E.ATIVO_INATIVO = 'A'\n"
        " GROUP BY 1, 2, 3, 4, 5\n"
        " ORDER BY NUMERO_PLACA";
    return text;
}

#undef ZENTA_ITEM_QUANTIDADE
#undef ZENTA_ITEM_PESO
#undef ZENTA_ITEM_VALOR
#undef ZENTA_TRES_TROCAS
#undef ZENTA_ORIGEM
#undef ZENTA_ENDERECO_50
#undef ZENTA_TEXTO_2
#undef ZENTA_TEXTO_3
#undef ZENTA_PEDIDOS_MARCADOS
#undef ZENTA_CLIENTE_COLUNAS
#undef ZENTA_CLIENTE_FIM
#undef ZENTA_CLIENTE_AGRUPAMENTO

// Every record draws its number in record order, also one whose order has a row already (the
// number is then discarded). An order recorded twice keeps the number of its first record and
// the statuses of its last. Existing rows are found through the order's index whatever the plan.
const char* const kGravaPedidosIntegracao =
    "WITH REGISTRO AS MATERIALIZED (\n"
    "  SELECT R.N, R.SEQUENCIAL_PEDIDO, R.SITUACAO_PEDIDO, R.SITUACAO_INTEGRACAO,\n"
    "         nextval(lower(:SEQUENCIA)::regclass) ID_PEDIDO_INTEGRACAO\n"
    "    FROM (SELECT * FROM unnest(CAST(:PEDIDOS AS NUMERIC[]),\n"
    "                               CAST(:SITUACOES_PEDIDO AS VARCHAR[]),\n"
    "                               CAST(:SITUACOES_INTEGRACAO AS VARCHAR[]))\n"
    "                 WITH ORDINALITY AS D(SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,\n"
    "                                      SITUACAO_INTEGRACAO, N)\n"
    "           ORDER BY D.N) R),\n"
    "PEDIDO AS (\n"
    "  SELECT DISTINCT ON (G.SEQUENCIAL_PEDIDO) G.SEQUENCIAL_PEDIDO, G.SITUACAO_PEDIDO,\n"
    "         G.SITUACAO_INTEGRACAO,\n"
    "         first_value(G.ID_PEDIDO_INTEGRACAO) OVER PRIMEIRO ID_PEDIDO_INTEGRACAO,\n"
    "         first_value(G.N) OVER PRIMEIRO N\n"
    "    FROM REGISTRO G\n"
    "  WINDOW PRIMEIRO AS (PARTITION BY G.SEQUENCIAL_PEDIDO ORDER BY G.N)\n"
    "   ORDER BY G.SEQUENCIAL_PEDIDO, G.N DESC),\n"
    "ATUALIZADO AS (\n"
    "  UPDATE ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
    "     SET SITUACAO_PEDIDO = P.SITUACAO_PEDIDO,\n"
    "         SITUACAO_INTEGRACAO = P.SITUACAO_INTEGRACAO,\n"
    "         NOME_ARQUIVO = :NOME_ARQUIVO\n"
    "    FROM PEDIDO P\n"
    "   WHERE PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "  RETURNING PI.SEQUENCIAL_PEDIDO)\n"
    "INSERT INTO ZENTA_VEN.PEDIDO_INTEGRACAO\n"
    "  (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO,"
    " NOME_ARQUIVO)\n"
    "SELECT P.ID_PEDIDO_INTEGRACAO, P.SEQUENCIAL_PEDIDO, P.SITUACAO_PEDIDO,"
    " P.SITUACAO_INTEGRACAO, :NOME_ARQUIVO\n"
    "  FROM PEDIDO P\n"
    " WHERE NOT EXISTS (SELECT 1 FROM ATUALIZADO A"
    " WHERE A.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
    " ORDER BY P.N";
// Plain insert of one order. The caller supplies the number, and no existing row is looked for,
// unlike kGravaPedidosIntegracao, which updates the row an order already has.
const char* const kInserePedidoIntegracao =
    "INSERT INTO ZENTA_VEN.PEDIDO_INTEGRACAO\n"
    "  (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO,"
    " NOME_ARQUIVO)\n"
    "VALUES\n"
    "  (:ID_PEDIDO_INTEGRACAO, :SEQUENCIAL_PEDIDO, :SITUACAO_PEDIDO, :SITUACAO_INTEGRACAO,"
    " :NOME_ARQUIVO)";
// No row means that the order was never recorded, which differs from a recorded order with a null
// status.
const char* const kSituacaoPedidoIntegracao =
    "SELECT SITUACAO_INTEGRACAO FROM ZENTA_VEN.PEDIDO_INTEGRACAO\n"
    " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
// Changes the status alone; the file name and the order status stay as recorded. An order without
// a row is left without one, and no error is raised.
const char* const kMarcaPedidoIntegracaoEnviado =
    "UPDATE ZENTA_VEN.PEDIDO_INTEGRACAO SET SITUACAO_INTEGRACAO = 'E'\n"
    " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
// As for the orders: a number per record in record order; a customer recorded twice keeps the
// number of its first record and the status of its last.
const char* const kGravaClientesIntegracao =
    "WITH REGISTRO AS MATERIALIZED (\n"
    "  SELECT R.N, R.CODIGO_CLIENTE, R.SITUACAO_INTEGRACAO,\n"
    "         nextval(lower(:SEQUENCIA)::regclass) ID_CLIENTE_INTEGRACAO\n"
    "    FROM (SELECT D.N, CAST(D.CODIGO_CLIENTE AS NUMERIC) CODIGO_CLIENTE,\n"
    "                 D.SITUACAO_INTEGRACAO\n"
    "            FROM unnest(CAST(:CLIENTES AS VARCHAR[]),\n"
    "                        CAST(:SITUACOES_INTEGRACAO AS VARCHAR[]))\n"
    "                 WITH ORDINALITY AS D(CODIGO_CLIENTE, SITUACAO_INTEGRACAO, N)\n"
    "           ORDER BY D.N) R),\n"
    "CLIENTE AS (\n"
    "  SELECT DISTINCT ON (G.CODIGO_CLIENTE) G.CODIGO_CLIENTE, G.SITUACAO_INTEGRACAO,\n"
    "         first_value(G.ID_CLIENTE_INTEGRACAO) OVER PRIMEIRO ID_CLIENTE_INTEGRACAO,\n"
    "         first_value(G.N) OVER PRIMEIRO N\n"
    "    FROM REGISTRO G\n"
    "  WINDOW PRIMEIRO AS (PARTITION BY G.CODIGO_CLIENTE ORDER BY G.N)\n"
    "   ORDER BY G.CODIGO_CLIENTE, G.N DESC),\n"
    "ATUALIZADO AS (\n"
    "  UPDATE ZENTA_VEN.CLIENTE_INTEGRACAO CI\n"
    "     SET SITUACAO_INTEGRACAO = C.SITUACAO_INTEGRACAO,\n"
    "         NOME_ARQUIVO = :NOME_ARQUIVO\n"
    "    FROM CLIENTE C\n"
    "   WHERE CI.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
    "  RETURNING CI.CODIGO_CLIENTE)\n"
    "INSERT INTO ZENTA_VEN.CLIENTE_INTEGRACAO\n"
    "  (ID_CLIENTE_INTEGRACAO, CODIGO_CLIENTE, SITUACAO_INTEGRACAO, NOME_ARQUIVO)\n"
    "SELECT C.ID_CLIENTE_INTEGRACAO, C.CODIGO_CLIENTE, C.SITUACAO_INTEGRACAO, :NOME_ARQUIVO\n"
    "  FROM CLIENTE C\n"
    " WHERE NOT EXISTS (SELECT 1 FROM ATUALIZADO A WHERE A.CODIGO_CLIENTE = C.CODIGO_CLIENTE)\n"
    " ORDER BY C.N";
// Answers at once, 1 when the lock was obtained and 0 when another session holds it. The lock
// belongs to the transaction and ends with its commit or rollback, so the work it protects must
// run in that same transaction. The company is half of the key, so exports of different companies
// do not block each other.
const char* const kTentaReservarExportacao =
    "SELECT CASE WHEN pg_try_advisory_xact_lock(CAST(:CLASSE AS INTEGER),"
    " CAST(:EMPRESA AS INTEGER)) THEN 1 ELSE 0 END RESERVADA";
// Takes the same lock as the statement above, given the same two numbers, but waits until the
// holder's transaction ends instead of answering 0.
const char* const kReservaExportacao =
    "SELECT pg_advisory_xact_lock(CAST(:CLASSE AS INTEGER), CAST(:EMPRESA AS INTEGER))";
// Of the given orders, those that count as sent already, in the order of the array: for 30, 10, 20
// with 10 and 30 recorded it returns 30, 10. An order cancelled since it was recorded is left out,
// so its cancellation can still go; once recorded as 'C' it is returned again. COALESCE settles
// the unknown cases: a null recorded status, or an order no longer in PEDIDO, counts as sent.
const char* const kPedidosJaEnviados =
    "SELECT PI.SEQUENCIAL_PEDIDO\n"
    "  FROM ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
    "  LEFT JOIN ZENTA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = PI.SEQUENCIAL_PEDIDO\n"
    " WHERE PI.SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS NUMERIC[]))\n"
    "   AND NOT COALESCE(P.SITUACAO = 'C' AND PI.SITUACAO_PEDIDO <> 'C', FALSE)\n"
    " ORDER BY array_position(CAST(:PEDIDOS AS NUMERIC[]), PI.SEQUENCIAL_PEDIDO)";
// Returns only customers that have a row, in no set order, so the caller must match by code and
// read absence as not yet recorded.
const char* const kVerificaClientesIntegrados =
    "SELECT CODIGO_CLIENTE, SITUACAO_INTEGRACAO FROM ZENTA_VEN.CLIENTE_INTEGRACAO\n"
    " WHERE CODIGO_CLIENTE = ANY (CAST(:CLIENTES AS NUMERIC[]))";

// clang-format on

} // namespace zenta::sql
