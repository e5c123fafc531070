#include "export/core/export_run.h"

#include "console/core/routing_console.h"
#include "export/core/field_format.h"
#include "export/core/file_names.h"
#include "export/core/generic_writer.h"
#include "export/core/integration_states.h"
#include "export/core/messages.h"
#include "export/core/remittance_writers.h"
#include "export/core/statements.h"
#include "host/core/forwarding_ui.h"
#include "host/core/helpers.h"
#include "host/core/text.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace zenta {

namespace {

enum class Run { Export, Reexport };

// The writers tell their success as they finish, but a run has succeeded only once its states
// are committed: their information boxes wait here until then. Anything else passes at once
// (a warning or an error first lets the waiting boxes out, so that the order stays as told).
class HeldSuccess final : public ForwardingUi {
public:
    using ForwardingUi::ForwardingUi;

    void message(MessageKind kind, const std::string& text, const std::string& title) override {
        if (kind == MessageKind::Information) {
            m_held.push_back({text, title});
            return;
        }
        release();
        ForwardingUi::message(kind, text, title);
    }
    bool confirm(const std::string& text, const std::string& title) override {
        release();
        return ForwardingUi::confirm(text, title);
    }

    void release() {
        auto held = std::move(m_held);
        m_held.clear();
        for (const auto& [text, title] : held)
            forwardedTo().information(text, title);
    }
    void discard() { m_held.clear(); }

private:
    std::vector<std::pair<std::string, std::string>> m_held;
};

// What a run wrote and must record, and the message that closes it once recorded.
struct Outcome {
    std::vector<ClienteIntegrado> clientes;
    std::string arquivoClientes;
    std::vector<PedidoIntegrado> pedidos;
    std::string arquivoPedidos;
    // The files that would claim orders as sent: removed when their states cannot be recorded.
    std::vector<std::filesystem::path> arquivos;
    std::filesystem::path planilhaClientes; // the Visilog customer workbook, when written
    const char* sucesso = nullptr;
};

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
    // A text for the generic files: nothing in it may end a record.
    std::string fileText(const char* column) const { return textoDeArquivo(text(column)); }
    std::string left(const char* column, std::size_t characters) const {
        return leftCharacters(text(column), characters);
    }
};

TPedidoRoteirizador pedidoRoteirizador(const ListRow& row, const RegionalSettings& regional) {
    TPedidoRoteirizador r;
    r.idCliente = alinhaDireita(row.fileText("CODIGO_CLIENTE"), 15);
    r.numeroPedido = alinhaDireita(row.fileText("SEQUENCIAL_PEDIDO"), 15);
    r.pedidoInativo = alinhaEsquerda(row.fileText("PEDIDO_INATIVO"), 1);
    r.peso = formatNumberPattern(row.value("TOTAL_PESO").toDouble(), "000000000.000000", regional);
    r.volume =
        formatNumberPattern(row.value("TOTAL_QTDE").toDouble(), "000000000.000000", regional);
    r.situacaoPedido = row.text("SITUACAO");
    return r;
}

TClienteRoteirizador clienteRoteirizador(const ListRow& row) {
    return {alinhaDireita(row.fileText("CODIGO_CLIENTE"), 15),
            alinhaEsquerda(row.fileText("RAZAO_SOCIAL"), 60),
            alinhaEsquerda(row.fileText("ENDERECO"), 50),
            alinhaEsquerda(row.fileText("CIDADE"), 30),
            alinhaEsquerda(row.fileText("ESTADO"), 20),
            alinhaDireita(row.fileText("CEP"), 10),
            alinhaDireita(row.fileText("TELEFONE"), 20),
            alinhaDireita(row.fileText("FAX"), 20)};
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
Outcome fixedWidthRun(ExportConsole& console, ExportEnvironment& env, const OrderListView& list,
                      const std::vector<int>& ticked, RoutingLayout codigoLayout, Run run) {
    const std::string folder = exportFolderSetting(console);
    exigeCaminhoExportacao(env, folder);
    const bool roadnet = codigoLayout == RoutingLayout::Roadnet && run == Run::Export;
    // These files take their data from the remittance statements; the state update needs only
    // the order number and the two statuses of each ticked row.
    Outcome outcome;
    std::vector<long long> staged;
    for (int r : ticked) {
        const ListRow row{*list.rows, r};
        outcome.pedidos.push_back(
            {row.value("SEQUENCIAL_PEDIDO").toDouble(), row.text("SITUACAO"), "E"});
        staged.push_back(row.value("SEQUENCIAL_PEDIDO").toInt());
    }
    // The statements read the staged orders. Staging exactly the orders that get a state row
    // keeps the files and the states in step: a ticked order hidden by the list's filter is
    // neither written nor recorded, and stays pending.
    StageOrders(env.db, staged);
    if (outcome.pedidos.empty()) {
        env.ui.error(msg::kSelecionePedido);
        env.ui.progressHide();
        throw SilentCancel();
    }

    const double company = console.codigoEmpresa();
    Statement clientes{sql::qryRemessaCliente(), {}};
    Statement pedidos{sql::qryRemessaPedido(), {}};
    Statement itens{sql::qryRemessaItensPedidos(), {}};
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
    outcome.arquivoPedidos = orderFile.string();
    outcome.arquivos.push_back(orderFile);
    return outcome;
}

Outcome genericRun(ExportConsole& console, ExportEnvironment& env, const OrderListView& list,
                   const std::vector<int>& ticked) {
    std::vector<TPedidoRoteirizador> orders;
    std::vector<TClienteRoteirizador> customers;
    std::set<std::string> known;
    for (int r : ticked) {
        const ListRow row{*list.rows, r};
        orders.push_back(pedidoRoteirizador(row, env.regional));
        if (known.insert(orders.back().idCliente).second)
            customers.push_back(clienteRoteirizador(row));
    }
    Outcome outcome;
    if (orders.empty())
        return outcome;
    const std::string folder = exportFolderSetting(console);
    if (!customers.empty())
        geraArquivoRoteirizador(env, folder, customers);
    outcome.arquivoPedidos = geraArquivoRoteirizador(env, folder, orders);
    outcome.pedidos = estados(orders);
    outcome.arquivos.push_back(exportFolder(folder) / outcome.arquivoPedidos);
    outcome.sucesso = msg::kArquivoGerado;
    return outcome;
}

// The integration state of each customer of the rows, read in one statement for the run:
// SITUACAO_INTEGRACAO by customer code, none for a customer without a row.
std::map<double, std::string> estadosClientes(ExportEnvironment& env, const OrderListView& list,
                                              const std::vector<int>& ticked) {
    std::vector<Value> codes;
    std::set<double> seen;
    for (int r : ticked) {
        const double code = list.rows->value(r, "CODIGO_CLIENTE").toDouble();
        if (seen.insert(code).second)
            codes.emplace_back(code);
    }
    std::map<double, std::string> states;
    if (codes.empty())
        return states;
    const Result rows =
        env.db.query(sql::kVerificaClientesIntegrados, {{"CLIENTES", arrayOf(codes)}});
    for (int r = 0; r < rows.rowCount(); ++r)
        states[rows.value(r, "CODIGO_CLIENTE").toDouble()] = rows.text(r, "SITUACAO_INTEGRACAO");
    return states;
}

Outcome visilogRun(ExportConsole& console, ExportEnvironment& env, const OrderListView& list,
                   const std::vector<int>& ticked, Run run, const WorkbookFactory& workbooks) {
    std::vector<TPedidoRastreador> orders;
    orders.reserve(ticked.size());
    std::vector<TClienteRastreador> customers;
    std::set<std::string> taken;
    // The re-export sends every customer again, whatever Visilog knows of it.
    const std::map<double, std::string> states =
        run == Run::Export ? estadosClientes(env, list, ticked) : std::map<double, std::string>{};
    for (int r : ticked) {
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
        const auto state = states.find(row.value("CODIGO_CLIENTE").toDouble());
        if (state == states.end() || state->second == "P") {
            customers.push_back(clienteRastreador(row, state == states.end() ? "I" : "A", run));
            taken.insert(code);
        }
    }
    Outcome outcome;
    if (orders.empty())
        return outcome;
    const std::string folder = exportFolderSetting(console);
    if (!customers.empty()) {
        // A declined overwrite writes nothing, so nothing is recorded for that workbook.
        if (const auto name = geraPlanilhaVisilog(env, folder, customers, workbooks)) {
            for (const auto& c : customers)
                outcome.clientes.push_back(c.integracao());
            outcome.arquivoClientes = *name;
            outcome.planilhaClientes = exportFolder(folder) / *name;
        }
    }
    if (const auto name = geraPlanilhaVisilog(env, folder, orders, workbooks)) {
        outcome.pedidos = estados(orders);
        outcome.arquivoPedidos = *name;
        outcome.arquivos.push_back(exportFolder(folder) / *name);
        outcome.sucesso = msg::kArquivoGerado;
    }
    return outcome;
}

RoutingLayout layoutOf(const ExportConsole& console) {
    return routingLayout(console.parametro("LAYOUT_EXPORTACAO_DADOS").toInt());
}

// The ticked rows that are still to be sent. Another run may have sent some of them since
// the list was read (it held the company's export until its states were committed): those are
// told and left out, and a run left with none stops.
std::vector<int> pedidosASeremEnviados(ExportEnvironment& env, const OrderListView& list, Run run) {
    std::vector<int> rows = tickedDisplayed(list);
    if (run == Run::Reexport || rows.empty())
        return rows;
    std::vector<double> numbers;
    for (int r : rows)
        numbers.push_back(list.rows->value(r, "SEQUENCIAL_PEDIDO").toDouble());
    const std::vector<double> sent = pedidosJaEnviados(env.db, numbers);
    if (sent.empty())
        return rows;
    std::string names;
    for (double order : sent)
        names += (names.empty() ? "" : ", ") + formatNumber(order);
    std::erase_if(rows, [&](int r) {
        const double order = list.rows->value(r, "SEQUENCIAL_PEDIDO").toDouble();
        return std::find(sent.begin(), sent.end(), order) != sent.end();
    });
    if (rows.empty()) {
        env.ui.warning(msg::kTodosJaEnviados + names + ".");
        env.ui.progressHide();
        throw SilentCancel();
    }
    env.ui.warning(msg::kAlgunsJaEnviados + names + ".");
    return rows;
}

bool lostConnection(const Database& db, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return db.connectionLostBy(error);
    } catch (...) {
        return false;
    }
}

// States that could not be recorded leave no file claiming their orders as sent.
void removeUnrecorded(ExportEnvironment& env, const Outcome& outcome) {
    std::string removed;
    for (const auto& file : outcome.arquivos) {
        std::error_code ignored;
        if (std::filesystem::remove(file, ignored))
            removed += (removed.empty() ? "" : ", ") + file.string();
    }
    env.ui.error(std::string(msg::kEstadosNaoGravados) +
                 (removed.empty() ? "" : std::string(msg::kArquivoApagado) + removed + "."));
}

// The connection broke while the states were recorded: the server may or may not have kept
// them (a commit whose answer never came), and the lists cannot be searched to tell. The files
// are complete, so they stay, and the user is told where to look before using them.
void tellConnectionLost(ExportEnvironment& env, const Outcome& outcome) {
    std::string files;
    for (const auto& file : outcome.arquivos)
        files += (files.empty() ? "" : ", ") + file.string();
    if (files.empty())
        files = outcome.planilhaClientes.string();
    env.ui.error(msg::kArquivoGravado + files + msg::kConexaoPerdida);
}

void refreshAfterFailure(ExportConsole& console) {
    try {
        console.localizar();
    } catch (const std::exception&) {
        // The failure that ended the run is the one to tell (a lost connection fails both).
    }
}

// The export reads the pending list, the re-export the sent list; both branch on the layout.
// The whole run holds the company's export, and its states are committed together: the
// success is told, and the lists searched again, only once they are. Returns whether the lists
// were searched.
bool runOn(ExportConsole& console, Run run, const WorkbookFactory& workbooks) {
    ExportEnvironment& env = console.environment();
    if (!env.ui.confirm(run == Run::Export ? msg::kConfirmaGeracao : msg::kConfirmaReenvio))
        return false;
    const RoutingLayout codigoLayout = layoutOf(console);
    const OrderListView list =
        run == Run::Export ? console.pedidosPendentes() : console.pedidosEnviados();

    HeldSuccess held(env.ui);
    ExportEnvironment runEnv{env.db, held, env.regional, env.clock};
    Transaction unit(env.db);
    reservaExportacao(env.db, console.codigoEmpresa(), [&env] {
        env.ui.progressCaption(msg::kAguardandoExportacao);
        env.ui.processEvents();
    });
    const std::vector<int> ticked = pedidosASeremEnviados(runEnv, list, run);
    paraAntesDoArquivo(env.ui);
    Outcome outcome;
    if (codigoLayout == RoutingLayout::Generic)
        outcome = genericRun(console, runEnv, list, ticked);
    else if (codigoLayout == RoutingLayout::Visilog)
        outcome = visilogRun(console, runEnv, list, ticked, run, workbooks);
    else
        outcome = fixedWidthRun(console, runEnv, list, ticked, codigoLayout, run);

    if (outcome.clientes.empty() && outcome.pedidos.empty()) {
        unit.commit();
        held.release();
        return false;
    }
    try {
        if (!outcome.clientes.empty())
            gravaClienteIntegracao(env.db, outcome.clientes, outcome.arquivoClientes);
        gravaPedidoIntegracao(env.db, outcome.pedidos, outcome.arquivoPedidos);
        unit.commit();
    } catch (...) {
        held.discard();
        // The unit is undone before the lists are read again, whatever it was that failed.
        try {
            unit.rollback();
        } catch (const std::exception&) {
        }
        if (lostConnection(env.db, std::current_exception())) {
            tellConnectionLost(env, outcome);
            throw SilentCancel();
        }
        removeUnrecorded(env, outcome);
        refreshAfterFailure(console);
        throw;
    }
    console.localizar();
    held.release();
    if (outcome.sucesso)
        env.ui.information(outcome.sucesso);
    return true;
}

} // namespace

bool geraArquivosRoteirizacao(ExportConsole& console, const WorkbookFactory& workbooks) {
    return runOn(console, Run::Export, workbooks);
}

void geraArquivosEnviados(ExportConsole& console, const WorkbookFactory& workbooks) {
    runOn(console, Run::Reexport, workbooks);
}

} // namespace zenta
