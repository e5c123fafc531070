/*
 * Supplies the SQL text, visible columns and row colours of the four console lists. The three
 * order lists are assembled by orderStatement from shared columns and joins plus the parts in
 * which they differ; the route-return list has a statement of its own. Texts and column sets are
 * function-local statics, built on first use and handed out by reference, so callers may keep the
 * reference but see no later changes. The fields named in listColumns and read by rowColour must
 * match the column aliases in the statements, so rename them together.
 */
#include "console/core/order_lists.h"

#include "console/core/display_format.h"

#include <stdexcept>

namespace zenta {

namespace {

// The three order statements share their shape: an inner union picks the company's orders
// whose date, chosen by ROTEIRIZAR_PEDIDOS_FILTRO, lies in the period; the outer query adds
// customer, delivery place, region, representative and sector, and the item totals, one row
// per order with at least one item that is not a label line.

// One branch per date the parameters may filter; `condition` is what the list asks of the
// order. ENVIAR_CANCELAMENTO marks orders that are listed to send their cancellation.
std::string unionBranches(const std::string& condition, const char* enviarCancelamento) {
    // Pairs each value of ROTEIRIZAR_PEDIDOS_FILTRO with the date column it selects. A company set
    // to 'E' gets rows from the DATA_EMISSAO branch alone, and one whose value is none of the
    // three gets an empty list. Since each branch compares one bare column with the period, an
    // index on that column can serve it.
    static const char* const kDates[][2] = {
        {"F", "PD.DATA_FATURAMENTO"}, {"E", "PD.DATA_EMISSAO"}, {"T", "PD.DATA_ENTREGA"}};
    std::string text;
    for (const auto& date : kDates) {
        if (!text.empty())
            text += "\n          UNION\n";
        // The condition and the flag are spliced in as SQL text, so they must be constants from
        // this code and not user input; company and period stay named parameters. A condition has
        // to begin with AND, and may use the aliases PD for the order and P for the company's
        // parameters.
        text += std::string("         SELECT PD.*, ") + enviarCancelamento +
                " ENVIAR_CANCELAMENTO\n"
                "           FROM ZENTA_VEN.PEDIDO PD\n"
                "           JOIN ZENTA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = PD.CODIGO_EMPRESA\n"
                "          WHERE PD.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                "            AND P.ROTEIRIZAR_PEDIDOS_FILTRO = '" +
                date[0] + "'\n            AND " + date[1] +
                " BETWEEN :DATA_INICIAL AND :DATA_FINAL\n" + condition;
    }
    return text;
}

// A closed order in the situation that the company's own parameter names, without an integration
// row of any state. A single row in PEDIDO_INTEGRACAO is therefore enough to take an order off the
// pending side, whatever that row says.
const char* const kPendingCondition =
    "            AND PD.FECHADO = 1\n"
    "            AND PD.SITUACAO = P.ROTEIRIZAR_PEDIDOS\n"
    "            AND NOT EXISTS (SELECT 1\n"
    "                              FROM ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
    "                             WHERE PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO)";

// Orders cancelled in the host after they were sent, whose cancellation has not been sent.
const char* const kCancellationCondition =
    "            AND PD.SITUACAO = 'C'\n"
    "            AND EXISTS (SELECT 1\n"
    "                          FROM ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
    "                         WHERE PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO\n"
    "                           AND PI.SITUACAO_PEDIDO <> 'C')";

// EXISTS keeps an order single here even when it has several rows in state 'E'. The order's own
// situation is not tested, so orders cancelled after sending stay in the sent list.
const char* const kSentCondition =
    "            AND EXISTS (SELECT 1\n"
    "                          FROM ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
    "                         WHERE PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO\n"
    "                           AND PI.SITUACAO_INTEGRACAO = 'E')";

// Pending and inconsistent lists read the same union.
std::string toRouteUnion() {
    // Six branches in all. UNION compares whole rows, and the flag would keep a 0 and a 1 copy of
    // the same order apart. That cannot happen because the conditions exclude each other: pending
    // asks for no integration row, cancellation for at least one. Keep that exclusion when
    // changing either condition, or an order could be listed twice.
    return unionBranches(kPendingCondition, "0") + "\n          UNION\n" +
           unionBranches(kCancellationCondition, "1");
}

// Address parts come from the delivery place when the order has one.
std::string fromPlace(const std::string& place, const std::string& customer) {
    // The LEFT JOIN leaves L null when there is no delivery place, which COALESCE turns into 0 and
    // so into the customer's part. The choice hangs on the place's key and not on each part: a
    // place without a district shows a blank and does not borrow the customer's, so two addresses
    // are never mixed.
    return "CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0 THEN " + place + " ELSE " +
           customer + " END";
}

const std::string& commonColumns() {
    // The aliases PED, ITS, C, L, ET, ETL, R, RP, SE and FONE are defined in orderStatement, so
    // this text works only inside it. In ENDERECO, ', ' || NULL is null and CONCAT skips nulls:
    // "RUA 5" with number 12 gives "RUA 5, 12", without a number just "RUA 5", and with neither
    // part the outer NULLIF gives null. TEMPO_SERVICO falls back to 20 when either hour is null.
    static const std::string text =
        "SELECT 0 SELECIONADO,\n"
        "       PED.SEQUENCIAL_PEDIDO,\n"
        "       CASE WHEN PED.SITUACAO = 'C' THEN 'S' END PEDIDO_INATIVO,\n"
        "       PED.SITUACAO,\n"
        "       PED.DATA_EMISSAO,\n"
        "       PED.DATA_ENTREGA,\n"
        "       SUBSTR(COALESCE(PED.OBSERVACAO_PEDIDO, C.NOME_FANTAZIA), 1, 20) "
        "OBSERVACAO_PEDIDO,\n"
        "       COALESCE(PED.HORA_FINAL - PED.HORA_INICIAL, 20) TEMPO_SERVICO,\n"
        "       ITS.TOTAL_QTDE,\n"
        "       ITS.TOTAL_PESO,\n"
        "       ITS.VALOR_TOTAL,\n"
        "       C.CODIGO_CLIENTE,\n"
        "       C.RAZAO_SOCIAL,\n"
        "       C.NOME_FANTAZIA,\n"
        "       " +
        fromPlace("NULLIF(CONCAT(L.ENDERECO, ', ' || NULLIF(L.NUMERO, '')), '')",
                  "NULLIF(CONCAT(C.ENDERECO, ', ' || NULLIF(C.NUMERO, '')), '')") +
        " ENDERECO,\n"
        "       " +
        fromPlace("COALESCE(L.BAIRRO, ' ')", "COALESCE(C.BAIRRO, ' ')") +
        " BAIRRO,\n"
        "       " +
        fromPlace("COALESCE(L.CIDADE, ' ')", "COALESCE(C.CIDADE, ' ')") +
        " CIDADE,\n"
        "       " +
        fromPlace("COALESCE(L.UF, ' ')", "COALESCE(C.UF, ' ')") + " UF,\n" + "       " +
        fromPlace("COALESCE(ETL.NOME, ' ')", "COALESCE(ET.NOME, ' ')") +
        " ESTADO,\n"
        "       SUBSTR(ZENTA.SO_NUMERO(" +
        fromPlace("L.CEP", "C.CEP") +
        "), 1, 10) CEP,\n"
        "       FONE.NUMERO TELEFONE,\n"
        "       FONE.NUMERO FAX,\n"
        "       'A' ID_ENTRADA,\n"
        "       R.SEQUENCIAL_REGIAO_VENDA,\n"
        "       R.NOME,\n"
        "       RP.NOME_FANTASIA REPRESENTANTE,\n"
        "       SE.ID_SETOR_ENTREGA,\n"
        "       SE.DESCRICAO DESCRICAO_SETOR_ENTREGA";
    return text;
}

const std::string& numeroColumn() {
    // The number on its own, beside the ENDERECO column that already contains it. A null becomes
    // '0', while an empty string stays empty because there is no NULLIF here.
    static const std::string text =
        "       " + fromPlace("COALESCE(L.NUMERO, '0')", "COALESCE(C.NUMERO, '0')") + " NUMERO";
    return text;
}

// The pieces in which the order statements differ. They are concatenated verbatim, so each brings
// its own leading comma or line break, and an empty string leaves its piece out.
struct OrderStatementParts {
    std::string extraColumns; // each line starting with ",\n"
    // Becomes the derived table PED. It must deliver all columns of PEDIDO and
    // ENVIAR_CANCELAMENTO, which the filter of the pending and inconsistent lists reads.
    std::string innerUnion;
    // Placed after the fixed joins, so it may refer to PED, C and the other aliases. Use LEFT JOIN
    // for optional data: the fixed inner joins already drop an order whose customer has no
    // matching state or whose representative is missing, and another inner join would drop more.
    std::string extraJoins;
    // Includes the WHERE keyword itself, since the ORDER BY follows directly.
    std::string where;
};

// The order's items are read once, in one pass that sums what the list shows and counts the
// lines that are not labels (an order needs one to be listed).
const char* const kItemTotals =
    "  JOIN LATERAL (\n"
    // Volumes: shipped quantity, units, or the weight over the unit weight (at least 1).
    // A product without unit weight counts one volume instead of failing the list.
    "       SELECT SUM(CASE WHEN IT.EXPEDIDO = 1\n"
    "                       THEN CASE WHEN COALESCE(IT.QUANTIDADE_EXPEDIDO, 0) = 0\n"
    "                                 THEN IT.QUANTIDADE ELSE IT.QUANTIDADE_EXPEDIDO END\n"
    "                       WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                       THEN COALESCE(IT.QUANTIDADE, 1)\n"
    "                       WHEN IT.QUANTIDADE / NULLIF(COALESCE(IT.PESO_MEDIO_ESTOQUE,\n"
    "                                COALESCE(PR.PESO_LIQUIDO, 0)), 0) >= 1\n"
    "                       THEN IT.QUANTIDADE / NULLIF(COALESCE(IT.PESO_MEDIO_ESTOQUE,\n"
    "                                COALESCE(PR.PESO_LIQUIDO, 0)), 0)\n"
    "                       ELSE 1 END) TOTAL_QTDE,\n"
    "              SUM(CASE WHEN IT.EXPEDIDO = 1 AND IT.MODO_EMBARQUE <> 'B'\n"
    "                       THEN CASE WHEN COALESCE(IT.QUANTIDADE_PESO, 0) = 0\n"
    "                                 THEN IT.QUANTIDADE ELSE IT.QUANTIDADE_PESO END\n"
    "                       WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                       THEN IT.QUANTIDADE * COALESCE(IT.PESO_MEDIO_ESTOQUE,\n"
    "                                                     COALESCE(PR.PESO_LIQUIDO, 0))\n"
    "                       ELSE COALESCE(IT.QUANTIDADE, 0) END) TOTAL_PESO,\n"
    "              SUM(COALESCE(ROUND(\n"
    "                CASE WHEN IT.EXPEDIDO = 1 THEN\n"
    "                     CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                           AND COALESCE(PR.CODIGO_UNIDADE_PESO,\n"
    "                                        PR.CODIGO_UNIDADE_MEDIDA) = 'KG'\n"
    "                          THEN CASE WHEN COALESCE(IT.QUANTIDADE_PESO, 0) = 0\n"
    "                                    THEN IT.QUANTIDADE * PR.PESO_LIQUIDO\n"
    "                                    ELSE IT.QUANTIDADE_PESO END * IT.VALOR_UNITARIO\n"
    "                          WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                          THEN CASE WHEN COALESCE(IT.QUANTIDADE_EXPEDIDO, 0) = 0\n"
    "                                    THEN IT.QUANTIDADE\n"
    "                                    ELSE IT.QUANTIDADE_EXPEDIDO END * IT.VALOR_UNITARIO\n"
    "                          ELSE CASE WHEN COALESCE(IT.QUANTIDADE_PESO, 0) = 0\n"
    "                                    THEN IT.QUANTIDADE\n"
    "                                    ELSE IT.QUANTIDADE_PESO END * IT.VALOR_UNITARIO\n"
    "                     END\n"
    "                ELSE\n"
    "                     CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                           AND COALESCE(PR.CODIGO_UNIDADE_PESO,\n"
    "                                        PR.CODIGO_UNIDADE_MEDIDA) = 'KG'\n"
    "                          THEN IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO\n"
    "                          WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                          THEN IT.QUANTIDADE * IT.VALOR_UNITARIO\n"
    "                          ELSE COALESCE(IT.QUANTIDADE, 0) * IT.VALOR_UNITARIO\n"
    "                     END\n"
    "                END, 2), 0)) VALOR_TOTAL,\n"
    "              COUNT(*) FILTER (WHERE IT.ROTULO IS NULL) LINHAS_SEM_ROTULO\n"
    "         FROM ZENTA_VEN.ITEM_PEDIDO IT\n"
    "         JOIN ZENTA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
    "        WHERE IT.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO\n"
    "       ) ITS ON ITS.LINHAS_SEM_ROTULO > 0\n";

// The customer's telephone, looked up once for both columns that show it (OFFSET 0 keeps the
// planner from copying the call into each).
const char* const kTelephone =
    "\n  CROSS JOIN LATERAL (\n"
    "       SELECT SUBSTR(ZENTA.SO_NUMERO(PKG_ENTIDADE.TELEFONE_ENTIDADE(C.ID_ENTIDADE, NULL)),"
    " 1, 20) NUMERO\n"
    "       OFFSET 0\n"
    "       ) FONE";

// Every other table joins on its key, so each order gives one row.
std::string orderStatement(const OrderStatementParts& parts) {
    // The item subquery aggregates without GROUP BY, so it returns one row even for an order
    // without items; its count is then 0 and the join condition drops the order. Label lines are
    // left out of that count but not out of the three sums. For an item not yet shipped and not
    // sold by unit, quantity 50 at unit weight 20 counts as 2.5 volumes, while quantity 5 would
    // give 0.25 and counts as 1. COALESCE on the customer prefers the one the goods are shipped to
    // over the ordering one.
    return commonColumns() + parts.extraColumns + "\n  FROM (\n" + parts.innerUnion +
           "\n       ) PED\n" + kItemTotals +
           "  JOIN ZENTA_FIN.CLIENTE C\n"
           "    ON C.CODIGO_CLIENTE = COALESCE(PED.CODIGO_CLIENTE_REMESSA, PED.CODIGO_CLIENTE)\n"
           "  JOIN ZENTA_MAT.ESTADO ET ON ET.UF = C.UF\n"
           "  LEFT JOIN ZENTA_FIN.REGIAO_VENDA R\n"
           "    ON R.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA\n"
           "  LEFT JOIN ZENTA_FIN.LOCAL_ENTREGA L\n"
           "    ON L.SEQUENCIAL_LOCAL_ENTREGA = PED.SEQUENCIAL_LOCAL_ENTREGA\n"
           "  LEFT JOIN ZENTA_MAT.ESTADO ETL ON ETL.UF = L.UF\n"
           "  JOIN ZENTA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = "
           "PED.CODIGO_REPRESENTANTE\n"
           "  LEFT JOIN ZENTA_VEN.SETOR_ENTREGA SE ON SE.ID_SETOR_ENTREGA = C.ID_SETOR_ENTREGA" +
           parts.extraJoins + kTelephone + parts.where + "\n ORDER BY PED.SEQUENCIAL_PEDIDO";
}

// Orders in the routing situation, and cancellations still to be sent; the tax-registration
// check decides between the pending and the inconsistent list.
const char* const kToRouteFilter =
    "\n WHERE (NOT PED.SITUACAO IN ('C', 'R') OR PED.ENVIAR_CANCELAMENTO = 1)";

const std::string& pendingStatement() {
    // Complements inconsistentStatement: both read the same union and filter, and the test on 'B'
    // sends each order to exactly one of them. COALESCE matters because null <> 'B' is null, which
    // would lose unchecked orders from both lists. The parentheses in kToRouteFilter keep its OR
    // from swallowing the AND added here. That filter takes effect when the company's parameter
    // itself names 'C' or 'R': only orders flagged as cancellations to send then remain.
    static const std::string text = orderStatement({
        ",\n       PED.SITUACAO_SINTEGRA,\n" + numeroColumn() +
            ",\n       PED.SEQUENCIAL_ROMANEIO,\n"
            "       C.CGC,\n"
            "       PED.CODIGO_EMPRESA,\n"
            "       C.TIPO_PESSOA,\n"
            "       COALESCE(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 0) CONSULTA_SEFAZ,\n"
            "       TC.DESCRICAO DESCRICAO_TIPO_CLIENTE,\n"
            "       C.INSCRICAO_ESTADUAL,\n"
            "       C.E_MAIL,\n"
            "       C.CONTATO,\n"
            "       C.ID_INTEGRACAO_RAVEX,\n"
            "       RP.CODIGO_REPRESENTANTE",
        toRouteUnion(),
        "\n  LEFT JOIN ZENTA_VEN.CATEGORIA_PEDIDO CP\n"
        "    ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = PED.SEQUENCIAL_CATEGORIA_PEDIDO\n"
        "  LEFT JOIN ZENTA_FIN.TIPO_CLIENTE TC\n"
        "    ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE",
        std::string(kToRouteFilter) + "\n   AND COALESCE(PED.SITUACAO_SINTEGRA, 'N') <> 'B'",
    });
    return text;
}

const std::string& inconsistentStatement() {
    // The output column replaces the raw code with a readable reason under the same alias, while
    // the WHERE clause still compares PED.SITUACAO_SINTEGRA, the stored value. Because only 'B'
    // passes, the CASE without ELSE yields no null here. A blocked cancellation lands in this list
    // too.
    static const std::string text = orderStatement({
        ",\n       CASE WHEN PED.SITUACAO_SINTEGRA = 'B' THEN 'Bloqueado na SEFAZ' END"
        " SITUACAO_SINTEGRA,\n" +
            numeroColumn() + ",\n       PED.SEQUENCIAL_ROMANEIO",
        toRouteUnion(),
        "",
        std::string(kToRouteFilter) + "\n   AND COALESCE(PED.SITUACAO_SINTEGRA, 'N') = 'B'",
    });
    return text;
}

const std::string& sentStatement() {
    // Joins the integration table a second time to reach the file name, which the EXISTS in the
    // inner union cannot supply. An order with several rows in state 'E' appears once for each of
    // them, with that row's file. The alias PI inside the union belongs to the subquery and does
    // not clash with this one. With no WHERE part, cancelled orders remain, and rowColour marks
    // them.
    static const std::string text = orderStatement({
        ",\n       PI.NOME_ARQUIVO,\n" + numeroColumn(),
        unionBranches(kSentCondition, "0"),
        "\n  JOIN ZENTA_VEN.PEDIDO_INTEGRACAO PI\n"
        "    ON PI.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO AND PI.SITUACAO_INTEGRACAO = 'E'",
        "",
    });
    return text;
}

const std::string& routeReturnStatement() {
    // Both sides are cut to whole days, so a return imported at 18:00 on the last day of the
    // period is included. The casts give the bound parameters a definite type, which date_trunc
    // needs because it is overloaded. A situation other than 'P' or 'F' gives a null description.
    static const std::string text =
        "SELECT r.codigo_empresa,\n"
        "       r.id_retorno_roteirizador,\n"
        "       r.data_importacao,\n"
        "       CASE r.situacao WHEN 'P' THEN 'Pendente' WHEN 'F' THEN 'Finalizado' END"
        " situacaoDesc,\n"
        "       r.situacao,\n"
        "       r.arquivo,\n"
        "       r.nome_arquivo,\n"
        "       r.inconsistencias\n"
        "  FROM zenta_ven.retorno_roteirizador r\n"
        " WHERE date_trunc('day', r.data_importacao)\n"
        "       BETWEEN date_trunc('day', CAST(:data_inicial AS timestamp))\n"
        "           AND date_trunc('day', CAST(:data_final AS timestamp))\n"
        "   AND r.codigo_empresa = :codigo_empresa\n"
        " ORDER BY ID_RETORNO_ROTEIRIZADOR";
    return text;
}

// Leaving the format empty selects the default rules of displayText: numbers without a pattern,
// and dates with their time unless it is midnight.
ColumnInfo column(const char* field, const char* caption, const char* format = "") {
    return ColumnInfo{field, caption, true, format, 0};
}

} // namespace

// The reference stays valid for the rest of the program's run, as it points to a static. The
// statement still holds named parameters for company, first date and last date, which the caller
// must bind.
const std::string& listStatement(OrderPage page) {
    switch (page) {
    case OrderPage::Pendentes:
        return pendingStatement();
    case OrderPage::Inconsistentes:
        return inconsistentStatement();
    case OrderPage::Enviados:
        return sentStatement();
    case OrderPage::Roteirizados:
        return routeReturnStatement();
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new page is added without a statement.
    throw std::invalid_argument("página de pedidos desconhecida");
}

const char* listName(OrderPage page) {
    switch (page) {
    case OrderPage::Pendentes:
        return "Q_Pedidos";
    case OrderPage::Inconsistentes:
        return "Q_PedidosInconsistente";
    case OrderPage::Enviados:
        return "Q_PedidosEnviados";
    case OrderPage::Roteirizados:
        return "qryRetorno";
    }
    // An unknown page gets an empty name here, whereas listStatement and listColumns throw.
    return "";
}

const std::vector<ColumnInfo>& listColumns(OrderPage page) {
    // The pending and inconsistent lists show the same order columns after their first ones.
    const auto orderColumns = [](std::vector<ColumnInfo> columns) {
        // The elements of an initializer list are const, so auto takes a copy and that copy is
        // moved into the result.
        for (auto c :
             {column("RAZAO_SOCIAL", "Razão Social"), column("NOME_FANTAZIA", "Nome Fantasia"),
              column("BAIRRO", "Bairro"), column("CIDADE", "Cidade"),
              column("REPRESENTANTE", "Vendedor"),
              column("DESCRICAO_SETOR_ENTREGA", "Setor Entrega"),
              column("DATA_EMISSAO", "Emissão", kShortDateFormat),
              column("DATA_ENTREGA", "Entrega", kShortDateFormat),
              column("TOTAL_PESO", "Peso", kPesoFormat),
              column("TOTAL_QTDE", "Volumes", kVolumesFormat), column("NOME", "Região Venda")})
            columns.push_back(std::move(c));
        return columns;
    };
    // The first call builds all four column sets, whichever page it asks for. The tick column
    // appears only in the pending and sent lists.
    static const std::vector<ColumnInfo> pending = orderColumns({
        column(RowSet::kTick, ""),
        column("SEQUENCIAL_PEDIDO", "Pedido"),
        column("SEQUENCIAL_ROMANEIO", "Romaneio"),
    });
    static const std::vector<ColumnInfo> inconsistent = orderColumns({
        column("SEQUENCIAL_PEDIDO", "Pedido"),
        column("SEQUENCIAL_ROMANEIO", "Romaneio"),
        column("SITUACAO_SINTEGRA", "Motivo"),
    });
    // Written out in full because it departs from the shared order columns: RAZAO_SOCIAL is
    // captioned "Cliente", the sales region is left out and the file name closes the row.
    static const std::vector<ColumnInfo> sent = {
        column(RowSet::kTick, ""),
        column("SEQUENCIAL_PEDIDO", "Pedido"),
        column("RAZAO_SOCIAL", "Cliente"),
        column("NOME_FANTAZIA", "Nome Fantasia"),
        column("BAIRRO", "Bairro"),
        column("CIDADE", "Cidade"),
        column("REPRESENTANTE", "Vendedor"),
        column("DESCRICAO_SETOR_ENTREGA", "Setor Entrega"),
        column("DATA_EMISSAO", "Emissão", kShortDateFormat),
        column("DATA_ENTREGA", "Entrega", kShortDateFormat),
        column("TOTAL_PESO", "Peso", kPesoFormat),
        column("TOTAL_QTDE", "Volumes", kVolumesFormat),
        column("NOME_ARQUIVO", "Arquivo"),
    };
    // DATA_IMPORTACAO has no format on purpose of display: an import at 18:00 shows its time,
    // where kShortDateFormat would show the date alone.
    static const std::vector<ColumnInfo> routed = {
        column("ID_RETORNO_ROTEIRIZADOR", "Código"),
        column("DATA_IMPORTACAO", "Data Importação"),
        column("INCONSISTENCIAS", "Inconsistências"),
    };
    switch (page) {
    case OrderPage::Pendentes:
        return pending;
    case OrderPage::Inconsistentes:
        return inconsistent;
    case OrderPage::Enviados:
        return sent;
    case OrderPage::Roteirizados:
        return routed;
    }
    throw std::invalid_argument("página de pedidos desconhecida");
}

FontColour rowColour(OrderPage page, const RowSet& rows, int row) {
    // Leaves before the row is read. Route returns use SITUACAO for other codes, 'P' and 'F', and
    // the inconsistent list stays black even for a cancelled order.
    if (page != OrderPage::Pendentes && page != OrderPage::Enviados)
        return FontColour::Black;
    const std::string situacao = rows.value(row, "SITUACAO").toString();
    // In the pending list 'C' marks a cancellation still to be sent. 'R' is tested for the sent
    // list alone, since kToRouteFilter already keeps such orders out of the pending one.
    if (situacao == "C" || (page == OrderPage::Enviados && situacao == "R"))
        return FontColour::Red;
    return FontColour::Black;
}

} // namespace zenta
