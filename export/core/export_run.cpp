#include "export/core/export_run.h"

#include "console/core/routing_console.h"
#include "export/core/field_format.h"
#include "export/core/generic_writer.h"
#include "export/core/messages.h"
#include "export/core/remittance_writers.h"
#include "export/core/statements.h"
#include "host/core/helpers.h"
#include "host/core/text.h"

#include <set>

namespace zenta {

namespace {

enum class Run { Export, Reexport };

// The ticked rows the user sees, in display order.
std::vector<int> tickedDisplayed(const OrderListView& list) {
    std::vector<int> rows;
    if (!list.rows)
        return rows;
    for (int r : list.displayOrder)
        if (list.rows->ticked(r))
            rows.push_back(r);
    return rows;
}

struct ListRow {
    const RowSet& rows;
    int row;
    const Value& value(const char* column) const { return rows.value(row, column); }
    std::string text(const char* column) const { return value(column).toString(); }
    std::string left(const char* column, std::size_t characters) const {
        return leftCharacters(text(column), characters);
    }
};

TPedidoRoteirizador pedidoRoteirizador(const ListRow& row, const RegionalSettings& regional) {
    TPedidoRoteirizador r;
    r.idCliente = alinhaDireita(row.text("CODIGO_CLIENTE"), 15);
    r.numeroPedido = alinhaDireita(row.text("SEQUENCIAL_PEDIDO"), 15);
    r.pedidoInativo = alinhaEsquerda(row.text("PEDIDO_INATIVO"), 1);
    r.peso = formatNumberPattern(row.value("TOTAL_PESO").toDouble(), "000000000.000000", regional);
    r.volume =
        formatNumberPattern(row.value("TOTAL_QTDE").toDouble(), "000000000.000000", regional);
    r.situacaoPedido = row.text("SITUACAO");
    return r;
}

TClienteRoteirizador clienteRoteirizador(const ListRow& row) {
    return {
        alinhaDireita(row.text("CODIGO_CLIENTE"), 15), alinhaEsquerda(row.text("RAZAO_SOCIAL"), 60),
        alinhaEsquerda(row.text("ENDERECO"), 50),      alinhaEsquerda(row.text("CIDADE"), 30),
        alinhaEsquerda(row.text("ESTADO"), 20),        alinhaDireita(row.text("CEP"), 10),
        alinhaDireita(row.text("TELEFONE"), 20),       alinhaDireita(row.text("FAX"), 20)};
}

// The re-export keeps the house number within the planner's 15 characters.
std::string numeroVisilog(const ListRow& row, Run run) {
    return run == Run::Reexport ? row.left("NUMERO", 15) : row.text("NUMERO");
}

// Both Visilog records carry the delivery address the same way.
template <class Record> void enderecoVisilog(Record& r, const ListRow& row, Run run) {
    r.endereco = row.left("ENDERECO", 50);
    r.numero = numeroVisilog(row, run);
    r.bairro = row.left("BAIRRO", 30);
    r.cidade = row.left("CIDADE", 30);
    r.estadoUF = row.text("UF");
    r.cep = row.text("CEP");
}

TPedidoRastreador pedidoRastreador(const ListRow& row, Run run) {
    TPedidoRastreador r;
    r.documento = row.text("SEQUENCIAL_PEDIDO");
    r.cnpjCliente = row.text("CODIGO_CLIENTE");
    r.nome = row.left("NOME_FANTAZIA", 50);
    r.dtPrevistaOperacao = row.value("DATA_ENTREGA").toDateTime();
    r.peso = row.value("TOTAL_PESO").toDouble();
    r.volume = row.value("TOTAL_QTDE").toDouble();
    r.valor = row.value("VALOR_TOTAL").toDouble();
    r.tempoServico = row.value("TEMPO_SERVICO").toDouble();
    enderecoVisilog(r, row, run);
    r.situacaoPedido = row.text("SITUACAO");
    return r;
}

TClienteRastreador clienteRastreador(const ListRow& row, std::string idEntrada, Run run) {
    TClienteRastreador r;
    r.idEntrada = std::move(idEntrada);
    r.cnpj = row.text("CODIGO_CLIENTE");
    r.nome = row.left("RAZAO_SOCIAL", 50);
    enderecoVisilog(r, row, run);
    r.codRegiao = row.text("SEQUENCIAL_REGIAO_VENDA");
    r.descRegiao = row.left("NOME", 30);
    return r;
}

template <class Record> std::vector<PedidoIntegrado> estados(const std::vector<Record>& records) {
    std::vector<PedidoIntegrado> out;
    out.reserve(records.size());
    for (const auto& r : records)
        out.push_back(r.integracao());
    return out;
}

std::string exportFolderSetting(const ExportConsole& console) {
    return console.parametro("CAMINHO_GRAVACAO_ARQUIVO_EXP").toString();
}

// Layouts 3, 5 and any other code (and layout 5 in the re-export): the fixed-width set, or the
// Roadnet set for a layout-5 export.
void fixedWidthRun(ExportConsole& console, const OrderListView& list, RoutingLayout codigoLayout,
                   Run run) {
    ExportEnvironment& env = console.environment();
    const std::string folder = exportFolderSetting(console);
    exigeCaminhoExportacao(env, folder);
    const bool roadnet = codigoLayout == RoutingLayout::Roadnet && run == Run::Export;
    // These files take their data from the remittance statements; the state update needs only
    // the order number and the two statuses of each ticked row.
    std::vector<PedidoIntegrado> states;
    std::vector<long long> staged;
    for (int r : tickedDisplayed(list)) {
        const ListRow row{*list.rows, r};
        states.push_back({row.text("SEQUENCIAL_PEDIDO"), row.text("SITUACAO"), "E"});
        staged.push_back(row.value("SEQUENCIAL_PEDIDO").toInt());
    }
    // The statements read the staged orders. Staging exactly the orders that get a state row
    // keeps the files and the states in step: a ticked order hidden by the list's filter is
    // neither written nor recorded, and stays pending.
    StageOrders(env.db, staged);
    if (states.empty()) {
        env.ui.error(msg::kSelecionePedido);
        env.ui.progressHide();
        throw SilentCancel();
    }

    const double company = console.codigoEmpresa();
    Statement clientes{sql::qryRemessaCliente(), {}};
    Statement pedidos{sql::qryRemessaPedido(), {}};
    Statement itens{sql::qryRemessaItensPedido(), {}};
    std::filesystem::path orderFile;
    if (roadnet) {
        escreveRemessaClientesRoadnet(env, folder, company, clientes);
        orderFile = escreveArquivosPedidosRoadnet(env, folder, company, pedidos, itens);
    } else {
        Statement produtos{sql::qryRemessaProduto(), {}};
        escreveRemessaClientes(env, folder, company, clientes);
        escreveRemessaProdutos(env, folder, company, ModoProdutos::Exportacao, produtos);
        orderFile = escreveRemessaPedidos(env, folder, company, pedidos, itens);
    }
    gravaPedidoIntegracao(console, states, orderFile.string());
}

void genericRun(ExportConsole& console, const OrderListView& list) {
    ExportEnvironment& env = console.environment();
    std::vector<TPedidoRoteirizador> orders;
    std::vector<TClienteRoteirizador> customers;
    std::set<std::string> known;
    for (int r : tickedDisplayed(list)) {
        const ListRow row{*list.rows, r};
        orders.push_back(pedidoRoteirizador(row, env.regional));
        if (known.insert(orders.back().idCliente).second)
            customers.push_back(clienteRoteirizador(row));
    }
    if (orders.empty())
        return;
    const std::string folder = exportFolderSetting(console);
    if (!customers.empty())
        geraArquivoRoteirizador(env, folder, customers);
    const std::string name = geraArquivoRoteirizador(env, folder, orders);
    gravaPedidoIntegracao(console, estados(orders), name);
    env.ui.information(msg::kArquivoGerado);
}

void visilogRun(ExportConsole& console, const OrderListView& list, Run run,
                const WorkbookFactory& workbooks) {
    ExportEnvironment& env = console.environment();
    std::vector<TPedidoRastreador> orders;
    std::vector<TClienteRastreador> customers;
    std::set<std::string> taken;
    for (int r : tickedDisplayed(list)) {
        const ListRow row{*list.rows, r};
        orders.push_back(pedidoRastreador(row, run));
        const std::string code = row.text("CODIGO_CLIENTE");
        if (taken.count(code))
            continue;
        if (run == Run::Reexport) {
            customers.push_back(clienteRastreador(row, "A", run));
            taken.insert(code);
            continue;
        }
        // Visilog learns a customer once; 'P' asks for it to be sent again.
        const Result state =
            env.db.query(sql::kVerificaClienteIntegrado,
                         {{"CODIGO_CLIENTE", Value(row.value("CODIGO_CLIENTE").toDouble())}});
        if (state.empty() || state.text(0, "SITUACAO_INTEGRACAO") == "P") {
            customers.push_back(clienteRastreador(row, state.empty() ? "I" : "A", run));
            taken.insert(code);
        }
    }
    if (orders.empty())
        return;
    const std::string folder = exportFolderSetting(console);
    if (!customers.empty()) {
        // A declined overwrite writes nothing, so nothing is recorded for that workbook.
        if (const auto name = geraPlanilhaVisilog(env, folder, customers, workbooks)) {
            std::vector<ClienteIntegrado> sent;
            for (const auto& c : customers)
                sent.push_back(c.integracao());
            gravaClienteIntegracao(console, sent, *name);
        }
    }
    if (const auto name = geraPlanilhaVisilog(env, folder, orders, workbooks)) {
        gravaPedidoIntegracao(console, estados(orders), *name);
        env.ui.information(msg::kArquivoGerado);
    }
}

RoutingLayout layoutOf(const ExportConsole& console) {
    return routingLayout(console.parametro("LAYOUT_EXPORTACAO_DADOS").toInt());
}

double orderNumber(const std::string& text) {
    const std::string digits = trim(text);
    std::size_t used = 0;
    double number = 0;
    try {
        number = std::stod(digits, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (digits.empty() || used != digits.size())
        throw std::invalid_argument("'" + text + "' is not a valid floating point value");
    return number;
}

// The export reads the pending list, the re-export the sent list; both branch on the layout.
void runOn(ExportConsole& console, Run run, const WorkbookFactory& workbooks) {
    ExportEnvironment& env = console.environment();
    if (!env.ui.confirm(run == Run::Export ? msg::kConfirmaGeracao : msg::kConfirmaReenvio))
        return;
    const RoutingLayout codigoLayout = layoutOf(console);
    const OrderListView list =
        run == Run::Export ? console.pedidosPendentes() : console.pedidosEnviados();
    if (codigoLayout == RoutingLayout::Generic)
        genericRun(console, list);
    else if (codigoLayout == RoutingLayout::Visilog)
        visilogRun(console, list, run, workbooks);
    else
        fixedWidthRun(console, list, codigoLayout, run);
}

} // namespace

void geraArquivosRoteirizacao(ExportConsole& console, const WorkbookFactory& workbooks) {
    runOn(console, Run::Export, workbooks);
}

void geraArquivosEnviados(ExportConsole& console, const WorkbookFactory& workbooks) {
    runOn(console, Run::Reexport, workbooks);
}

void gravaPedidoIntegracao(ExportConsole& console, const std::vector<PedidoIntegrado>& records,
                           const std::string& nomeArquivo) {
    Database& db = console.environment().db;
    try {
        for (const auto& record : records) {
            // A number is drawn for every order, also one that already has its row.
            const double id = NextSequenceValue(db, "ZENTA_VEN.SQ_PEDIDO_INTEGRACAO");
            const Params params = {{"ID_PEDIDO_INTEGRACAO", Value(id)},
                                   {"NOME_ARQUIVO", Value(nomeArquivo)},
                                   {"SEQUENCIAL_PEDIDO", Value(orderNumber(record.numeroPedido))},
                                   {"SITUACAO_PEDIDO", Value(record.situacaoPedido)},
                                   {"SITUACAO_INTEGRACAO", Value(record.situacaoIntegracao)}};
            if (db.execute(sql::kAtualizaPedidoIntegracao, params) == 0)
                db.execute(sql::kInserePedidoIntegracao, params);
        }
    } catch (...) {
        console.localizar();
        throw;
    }
    console.localizar();
}

void gravaClienteIntegracao(ExportConsole& console, const std::vector<ClienteIntegrado>& records,
                            const std::string& nomeArquivo) {
    Database& db = console.environment().db;
    for (const auto& record : records) {
        const double id = NextSequenceValue(db, "ZENTA_VEN.SQ_CLIENTE_INTEGRACAO");
        const Params params = {{"ID_CLIENTE_INTEGRACAO", Value(id)},
                               {"NOME_ARQUIVO", Value(nomeArquivo)},
                               {"CODIGO_CLIENTE", Value(record.codigoCliente)},
                               {"SITUACAO_INTEGRACAO", Value(record.situacaoIntegracao)}};
        if (db.execute(sql::kAtualizaClienteIntegracao, params) == 0)
            db.execute(sql::kInsereClienteIntegracao, params);
    }
}

} // namespace zenta
