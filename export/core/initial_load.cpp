/*
 * Runs the initial load of products, vehicles and customers: it fills three lists, lets rows be
 * marked, and writes files or sends vehicles through a monitoring form. Products and vehicles go
 * from ticks to staged codes and then to the writer; customers have no ticks and depend on the
 * parameters bound when their list was last opened. File writing goes through grava, which builds
 * the environment and can hand the work to an executor. Refusals and failures of the product and
 * vehicle loads travel as exceptions through comLinhaPreservada, which restores the list's row and
 * hides the panel.
 */
#include "export/core/initial_load.h"

#include "export/core/remittance_writers.h"
#include "export/core/statements.h"
#include "host/core/helpers.h"

namespace zenta {

namespace {

const char* const kPerguntaProdutos = "Deseja gerar a carga inicial dos produtos selecionados?";
const char* const kPerguntaVeiculos = "Deseja gerar a carga inicial dos veículos selecionados?";
const char* const kSelecioneRegistro = "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos "
                                       "um registro. Por favor verifique.";
const char* const kSelecioneVeiculo = "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos "
                                      "um veículo. Por favor verifique.";
const char* const kOcorreuErro = "Ocorreu o seguinte erro: ";
const char* const kEnvioIndisponivel =
    "O envio de veículos ao Ravex não está disponível nesta instalação.";

const char* marcaLegenda(MarkAction acao) {
    switch (acao) {
    case MarkAction::All:
        return "Selecionando registros...";
    case MarkAction::None:
        return "Desmarcando registros...";
    case MarkAction::Invert:
        return "Invertendo seleção de registros...";
    }
    return "";
}

// The fields by which a list finds a row again: "CODIGO_GRUPO;CODIGO_FAMILIA" or "CODIGO".
std::vector<std::string> camposChave(ListaCarga lista) {
    if (lista == ListaCarga::Produtos)
        return {"CODIGO_GRUPO", "CODIGO_FAMILIA"};
    return {"CODIGO"};
}

// Compares the key fields as integers and returns the first row on which they agree, or -1. chave
// holds its values in the order of campos.
int localiza(const RowSet& rows, const std::vector<std::string>& campos,
             const std::vector<std::int64_t>& chave) {
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool igual = true;
        for (std::size_t c = 0; c < campos.size() && igual; ++c)
            igual = rows.value(r, campos[c]).toInt() == chave[c];
        if (igual)
            return r;
    }
    return -1;
}

// Stops a list's repainting for as long as it lives.
class RedesenhoSuspenso {
public:
    RedesenhoSuspenso(CargaInicialView& view, ListaCarga lista) : m_view(view), m_lista(lista) {
        m_view.redesenha(m_lista, false);
    }
    // Runs on an exception too, so a failed marking does not leave the list frozen.
    ~RedesenhoSuspenso() { m_view.redesenha(m_lista, true); }
    // A copy would turn repainting on again at its own end, while the first object still needs it
    // off.
    RedesenhoSuspenso(const RedesenhoSuspenso&) = delete;
    RedesenhoSuspenso& operator=(const RedesenhoSuspenso&) = delete;

private:
    CargaInicialView& m_view;
    ListaCarga m_lista;
};

ColumnInfo coluna(std::string field, std::string caption, bool visible = true) {
    ColumnInfo c;
    c.field = std::move(field);
    c.caption = std::move(caption);
    c.visible = visible;
    return c;
}

} // namespace

namespace sql {

// The inner join leaves out a group whose family code finds no family. The aliases GRUPO and
// FAMILIA are the field names colunasProdutos shows, so both places change together.
const std::string& qryProdutos() {
    static const std::string text =
        "SELECT G.CODIGO_GRUPO,\n"
        "       G.NOME GRUPO,\n"
        "       F.CODIGO_FAMILIA,\n"
        "       F.NOME FAMILIA\n"
        "  FROM ZENTA_MAT.GRUPO G\n"
        "  JOIN ZENTA_MAT.FAMILIA F ON G.CODIGO_FAMILIA = F.CODIGO_FAMILIA\n"
        " WHERE G.ATIVO = 1\n"
        " ORDER BY F.CODIGO_FAMILIA, G.CODIGO_GRUPO";
    return text;
}

// The left joins keep a vehicle whose model, owner or denomination is not found. The alias CODIGO
// is the name by which marking, staging and sending read the vehicle's code from a row.
const std::string& qryVeiculos() {
    static const std::string text =
        "SELECT E.CODIGO_EQUIPAMENTO CODIGO,\n"
        "       E.NUMERO_PLACA,\n"
        "       E.UF_PLACA,\n"
        "       M.DESCRICAO MODELO,\n"
        "       P.DESCRICAO PROPRIETARIO,\n"
        "       D.DESCRICAO DENOMINACAO,\n"
        "       E.ID_INTEGRACAO_RAVEX\n"
        "  FROM ZENTA_FRO.EQUIPAMENTO E\n"
        "  LEFT JOIN ZENTA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
        "  LEFT JOIN ZENTA_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
        "  LEFT JOIN ZENTA_FRO.DENOMINACAO D ON D.CODIGO_DENOMINACAO = E.CODIGO_DENOMINACAO\n"
        " WHERE E.CODIGO_EQUIPAMENTO IS NOT NULL\n"
        "   AND E.ATIVO_INATIVO = 'A'\n"
        " ORDER BY E.CODIGO_EQUIPAMENTO";
    return text;
}

} // namespace sql

const std::vector<ColumnInfo>& colunasProdutos() {
    static const std::vector<ColumnInfo> columns = {
        coluna(RowSet::kTick, ""), coluna("FAMILIA", "Família"), coluna("GRUPO", "Grupo"),
        coluna("CODIGO_FAMILIA", "Código Família", false),
        coluna("CODIGO_GRUPO", "Código Grupo", false)};
    return columns;
}

// Built anew on each call because idRavex decides whether the ID Ravex column is visible; the
// query fetches the field either way.
std::vector<ColumnInfo> colunasVeiculos(bool idRavex) {
    return {coluna(RowSet::kTick, ""),
            coluna("CODIGO", "Código"),
            coluna("ID_INTEGRACAO_RAVEX", "ID Ravex", idRavex),
            coluna("DENOMINACAO", "Descrição"),
            coluna("NUMERO_PLACA", "Placa"),
            coluna("UF_PLACA", "UF"),
            coluna("MODELO", "Modelo"),
            coluna("PROPRIETARIO", "Proprietário")};
}

const std::vector<ColumnInfo>& colunasClientes() {
    static const std::vector<ColumnInfo> columns = {
        coluna("CODIGO_CLIENTE", "Código"), coluna("RAZAO_SOCIAL", "Razão Social"),
        coluna("ENDERECO", "Endereço"),     coluna("CEP", "CEP"),
        coluna("MUNICIPIO", "Cidade"),      coluna("ESTADO", "UF")};
    return columns;
}

// m_view starts on m_cursor, so the methods work before a view is set. The product and vehicle
// statements carry no parameters; the ticked codes are staged beforehand by the prepara methods.
CargaInicial::CargaInicial(RoutingConsole& console, RegionalSettings regional)
    : m_console(console), m_regional(std::move(regional)),
      // Until the list is first opened the period is unbound: the customer file then comes out
      // empty, as the host's own load does.
      m_clientes{sql::Q_CargaIinicialCliente(),
                 {{"DATA_FATURAMENTO_INICIAL", Value()}, {"DATA_FATURAMENTO_FINAL", Value()}}},
      m_produtosCarga{sql::qryCargaInicialProduto(), {}}, m_veiculosCarga{sql::qryRemessaVeiculo(),
                                                                          {}},
      m_view(&m_cursor), m_titulo(kDesignCaption) {}

// Null puts m_cursor back, so the other methods use m_view without a test. The pointer is not
// owned: a view has to be replaced here before it is destroyed.
void CargaInicial::setView(CargaInicialView* view) { m_view = view ? view : &m_cursor; }

// The work captures locals by reference, here and in the callers, so an executor in m_executa has
// to finish it before returning. The executor also supplies the Ui the work reports to; without
// one, the work runs directly with the console's own Ui.
void CargaInicial::grava(const std::function<void(ExportEnvironment&)>& escreve) {
    const auto gravacao = [&](Ui& ui) {
        paraAntesDoArquivo(ui);
        ExportEnvironment env{m_console.db(), ui, m_regional, m_console.clock()};
        escreve(env);
    };
    if (m_executa)
        m_executa(gravacao);
    else
        gravacao(m_console.ui());
}

std::string CargaInicial::pastaExportacao() const {
    return m_console.parametro("CAMINHO_GRAVACAO_ARQUIVO_EXP").toString();
}

double CargaInicial::empresa() const { return m_console.selectedCompany().value_or(0); }

void CargaInicial::abre(ListaCarga qual, const std::string& text, const Params& params) {
    // Read first, so that a failing statement leaves the list as it was.
    RowSet rows = RowSet::fromResult(m_console.db().query(text, params));
    m_view->listaVaiMudar(qual);
    lista(qual).open(std::move(rows));
    m_view->listaMudou(qual);
}

void CargaInicial::abreProdutos() { abre(ListaCarga::Produtos, sql::qryProdutos(), {}); }

void CargaInicial::abreVeiculos() { abre(ListaCarga::Veiculos, sql::qryVeiculos(), {}); }

Value CargaInicial::veiculoAtual() const {
    const ConsoleList& veiculos = lista(ListaCarga::Veiculos);
    const int linha = m_view->linhaAtual(ListaCarga::Veiculos);
    // The open test comes before rows() is asked. The index comes from the view, so it is checked
    // against both ends; an empty Value means no current vehicle.
    if (!veiculos.isOpen() || linha < 0 || linha >= veiculos.rows().rowCount())
        return {};
    return veiculos.rows().value(linha, "CODIGO");
}

// Works through the displayed rows, not the whole set, finding the row to mark by its key. An
// exception ends as a message and is not passed on, and the ticks set until then stay.
void CargaInicial::marcaRegistros(ListaCarga qual, MarkAction acao) {
    Ui& ui = m_console.ui();
    try {
        ui.progressShow();
        ui.progressPosition(0);
        ui.progressCaption(marcaLegenda(acao));
        RedesenhoSuspenso suspenso(*m_view, qual);

        ConsoleList& alvo = lista(qual);
        RowSet& rows = alvo.rows();
        const std::vector<int> exibidas = alvo.isOpen() ? alvo.displayedRows() : std::vector<int>{};
        ui.progressMaximum(static_cast<int>(exibidas.size()) - 1);
        const std::vector<std::string> campos = camposChave(qual);
        RowProgress progresso(ui, static_cast<int>(exibidas.size()) - 1);
        for (std::size_t i = 0; i < exibidas.size(); ++i) {
            std::vector<std::int64_t> chave;
            for (const auto& campo : campos)
                chave.push_back(rows.value(exibidas[i], campo).toInt());
            const int linha = localiza(rows, campos, chave);
            if (linha >= 0) {
                // Invert flips the row's present tick; otherwise the comparison itself is the new
                // tick, true for All and false for None.
                const bool marcado =
                    acao == MarkAction::Invert ? !rows.ticked(linha) : acao == MarkAction::All;
                rows.setTicked(linha, marcado);
                progresso.position(static_cast<int>(i));
            }
        }
        m_view->marcasMudaram(qual);
    } catch (const std::exception& e) {
        // The suspension has ended with the try block, so this notice reaches a list that repaints
        // again; in the normal path it is sent while repainting is still off.
        m_view->marcasMudaram(qual);
        ui.progressCaption("");
        ui.progressHide();
        ui.error(kOcorreuErro + std::string(e.what()));
        return;
    }
    ui.progressCaption("");
    ui.progressHide();
}

int CargaInicial::preparaCargaProdutos() {
    Database& db = m_console.db();
    // Cleared before the early return, so that codes staged by an earlier load do not remain when
    // the list is closed or empty.
    ClearInClause(db, staging::kProductFamilies);
    ClearInClause(db, staging::kProductGroups);
    const ConsoleList& produtos = lista(ListaCarga::Produtos);
    if (!produtos.isOpen() || produtos.rows().empty())
        return 0;
    int marcados = 0;
    for (int r : produtos.rows().tickedRows()) {
        // A row adds to both lists: with groups 10 and 11 of family 3 ticked, family 3 is passed
        // twice and the count returned is 2, the number of rows.
        AddInClauseValue(db, staging::kProductFamilies, produtos.rows().value(r, "CODIGO_FAMILIA"));
        AddInClauseValue(db, staging::kProductGroups, produtos.rows().value(r, "CODIGO_GRUPO"));
        ++marcados;
    }
    return marcados;
}

int CargaInicial::preparaCargaVeiculos() {
    Database& db = m_console.db();
    ClearInClause(db, staging::kVehicles);
    const ConsoleList& veiculos = lista(ListaCarga::Veiculos);
    if (!veiculos.isOpen() || veiculos.rows().empty())
        return 0;
    // One statement for the whole selection: each vehicle staged on its own would cost a
    // commit of its own, as much as sending it.
    std::vector<long long> codigos;
    for (int r : veiculos.rows().tickedRows())
        codigos.push_back(veiculos.rows().value(r, "CODIGO").toInt());
    // With no tick the vector is empty and 0 goes back, which gerarCargaVeiculos takes as a
    // refusal.
    AddInClauseNumbers(db, staging::kVehicles, codigos);
    return static_cast<int>(codigos.size());
}

void CargaInicial::atualizaCargaClientes() {
    const auto company = m_console.selectedCompany();
    // Bound in m_clientes itself, because gerarCargaClientes later writes the file with the same
    // statement. A missing company is bound as an empty value, not as the 0 that empresa() gives.
    m_clientes.bind("CODIGO_EMPRESA",
                    Value(company ? std::optional<double>(*company) : std::nullopt));
    m_clientes.bind("DATA_FATURAMENTO_INICIAL", Value(m_console.cargaDataInicial()));
    m_clientes.bind("DATA_FATURAMENTO_FINAL", Value(m_console.cargaDataFinal()));
    abre(ListaCarga::Clientes, m_clientes.sql, m_clientes.params);
}

// The list stands again on the row it stood on when the action began, however the action
// ends. A failed action also hides the progress panel, which the writers leave to their
// caller once they have told their failure.
template <class Acao> void CargaInicial::comLinhaPreservada(ListaCarga qual, Acao&& acao) {
    // Kept as an index, not a key: once the list has been opened again it may be another vehicle's
    // row.
    const int linha = m_view->linhaAtual(qual);
    try {
        acao();
    } catch (...) {
        m_console.ui().progressHide();
        m_view->posiciona(qual, linha);
        throw;
    }
    m_view->posiciona(qual, linha);
}

void CargaInicial::gerarCargaProdutos() {
    Ui& ui = m_console.ui();
    if (!ui.confirm(kPerguntaProdutos, m_titulo))
        return;
    comLinhaPreservada(ListaCarga::Produtos, [&] {
        ui.progressShow();
        ui.progressPosition(0);
        ui.progressCaption("");
        ui.processEvents();
        if (preparaCargaProdutos() == 0) {
            ui.error(kSelecioneRegistro);
            ui.progressHide();
            throw SilentCancel();
        }
        const bool roadnet = m_console.layoutCode() == RoutingLayout::Roadnet;
        // Folder and company are read before grava, so the work given to an executor uses these
        // values and does not go back to the console for them.
        const std::string pasta = pastaExportacao();
        const double codigoEmpresa = empresa();
        grava([&](ExportEnvironment& env) {
            if (roadnet)
                escreveRemessaProdutosRoadnet(env, pasta, codigoEmpresa, ModoProdutos::CargaInicial,
                                              m_produtosCarga);
            else
                escreveRemessaProdutos(env, pasta, codigoEmpresa, ModoProdutos::CargaInicial,
                                       m_produtosCarga);
        });
    });
}

void CargaInicial::gerarCargaVeiculos() {
    Ui& ui = m_console.ui();
    if (!ui.confirm(kPerguntaVeiculos, m_titulo))
        return;
    comLinhaPreservada(ListaCarga::Veiculos, [&] {
        ui.progressShow();
        ui.progressPosition(0);
        ui.progressCaption("");
        ui.processEvents();
        if (preparaCargaVeiculos() == 0) {
            ui.error(kSelecioneVeiculo);
            ui.progressHide();
            throw SilentCancel();
        }
        // For Ravex the vehicles are sent rather than written to a file. The return below leaves
        // the lambda alone, so the row is still restored afterwards.
        if (m_console.layoutCode() == RoutingLayout::Ravex) {
            enviaVeiculosMonitoramento();
            return;
        }
        const std::string pasta = pastaExportacao();
        grava([&](ExportEnvironment& env) { escreveRemessaVeiculos(env, pasta, m_veiculosCarga); });
    });
}

void CargaInicial::enviaVeiculosMonitoramento() {
    // m_monitoramento is optional; without it the load ends here, after staging but before a
    // vehicle is sent.
    if (!m_monitoramento)
        throw UserError(kEnvioIndisponivel);
    {
        // The form goes when this block ends, whether the sends finished or not.
        const std::unique_ptr<EnvioCargaMonitoramento> form = m_monitoramento();
        form->mostra(static_cast<int>(empresa()));
        // A reference into the list, good until abreVeiculos replaces the rows, so the reopening
        // has to stay after the loop.
        const RowSet& rows = lista(ListaCarga::Veiculos).rows();
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (!rows.ticked(r))
                continue;
            m_view->posiciona(ListaCarga::Veiculos, r);
            form->enviaCarga(rows.value(r, "CODIGO"));
        }
        form->mostraModal();
    }
    abreVeiculos();
    // The sends write no file, so no writer hides the panel.
    m_console.ui().progressHide();
}

// Asks no question and looks at no ticks; the rows come from the statement in m_clientes.
void CargaInicial::gerarCargaClientes() {
    const bool roadnet = m_console.layoutCode() == RoutingLayout::Roadnet;
    const std::string pasta = pastaExportacao();
    const double codigoEmpresa = empresa();
    grava([&](ExportEnvironment& env) {
        if (roadnet)
            escreveRemessaClientesRoadnet(env, pasta, codigoEmpresa, m_clientes);
        else
            escreveRemessaClientes(env, pasta, codigoEmpresa, m_clientes);
    });
    // The file above used the period bound when the list was last opened. Refreshing after the
    // write binds the console's present period, which then serves the next file.
    atualizaCargaClientes();
}

} // namespace zenta
