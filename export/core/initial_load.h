#pragma once
// The console's initial load of master data ("Carga Inicial"): the product-group, vehicle and
// billed-customer lists, their ticks and bulk buttons, the staging of the ticked keys, and the
// three "Gerar Carga" actions that write the layout's files or, for vehicles under Ravex 2.0,
// hand each ticked vehicle to the trip-monitoring form.

#include "console/core/routing_console.h"
#include "export/core/export_environment.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zenta {

namespace sql {
// qryProdutos: active product groups with their family, by family and group.
const std::string& qryProdutos();
// qryVeiculos: active vehicles with model, owner, denomination and their Ravex id.
const std::string& qryVeiculos();
} // namespace sql

enum class ListaCarga { Produtos, Veiculos, Clientes };

// Columns of the three lists as the grids show them. The product list keeps its two codes as
// hidden fields; "ID Ravex" of the vehicle list is visible only under Ravex 2.0.
const std::vector<ColumnInfo>& colunasProdutos();
std::vector<ColumnInfo> colunasVeiculos(bool idRavex);
const std::vector<ColumnInfo>& colunasClientes();

// The trip-monitoring form in batch mode, as the vehicle load of a Ravex 2.0 company drives
// it. One object is one form: destroying it releases the form, which the load does also when a
// step fails.
class EnvioCargaMonitoramento {
public:
    virtual ~EnvioCargaMonitoramento() = default;
    // Sets vCodigoEmpresa, hides the load-manifest header (pnlRomaneio) and the operations
    // panel (pnlOperacoes), and shows the form without waiting.
    virtual void mostra(int codigoEmpresa) = 0;
    // "Envia Carga" (btnEnviaCargaClick) for one vehicle. The console's vehicle list stands on
    // that vehicle while this runs; its CODIGO is given as well.
    virtual void enviaCarga(const Value& codigoVeiculo) = 0;
    // Hides the form and shows it again modally; returns when the user has closed it.
    virtual void mostraModal() = 0;
};

// Creates the form, owned by the console.
using CriaEnvioCargaMonitoramento = std::function<std::unique_ptr<EnvioCargaMonitoramento>()>;

// What the lists' views do for the initial load. Without a view the load keeps each list's
// current row itself.
class CargaInicialView {
public:
    virtual ~CargaInicialView() = default;
    virtual void listaVaiMudar(ListaCarga) {}
    virtual void listaMudou(ListaCarga) {}
    virtual void marcasMudaram(ListaCarga) {}
    // The stored index of the row the list stands on; -1 when none.
    virtual int linhaAtual(ListaCarga lista) const = 0;
    virtual void posiciona(ListaCarga lista, int linha) = 0;
    // Stops (false) and resumes (true) the list's repainting; taking the focus off the lists
    // goes with stopping it.
    virtual void redesenha(ListaCarga, bool) {}
};

class CargaInicial {
public:
    CargaInicial(RoutingConsole& console, RegionalSettings regional);
    CargaInicial(const CargaInicial&) = delete;
    CargaInicial& operator=(const CargaInicial&) = delete;

    ConsoleList& lista(ListaCarga lista) { return m_listas[indice(lista)]; }
    const ConsoleList& lista(ListaCarga lista) const { return m_listas[indice(lista)]; }

    void setView(CargaInicialView* view);
    void setMonitoramento(CriaEnvioCargaMonitoramento cria) { m_monitoramento = std::move(cria); }
    // Title of the question boxes: the console's caption.
    void setTitulo(std::string titulo) { m_titulo = std::move(titulo); }
    // Runs the writing of a load's file, handing it the Ui it is to tell through; none: in
    // place, with the console's Ui. The desktop runs it on a worker thread under its run panel:
    // what the writing needs of the console and the lists is read before, on the caller's
    // thread, and the lists are touched again only after it.
    using ExecutaGravacao = std::function<void(const std::function<void(Ui&)>&)>;
    void setExecucao(ExecutaGravacao executa) { m_executa = std::move(executa); }

    // Opens (again) the product-group or vehicle list; every tick starts at 0.
    void abreProdutos();
    void abreVeiculos();
    // The CODIGO of the vehicle row the list stands on; null when none.
    Value veiculoAtual() const;

    // Select all (1), clear all (0) or invert (2) over the rows the view shows.
    void marcaRegistros(ListaCarga lista, MarkAction acao);
    // Keys 3 (families) and 4 (groups) of the ticked product-group rows; returns their count.
    int preparaCargaProdutos();
    // Key 2: the ticked vehicles; returns their count.
    int preparaCargaVeiculos();
    // Re-opens the customer list for the company and the period fields.
    void atualizaCargaClientes();

    // "Gerar Carga" of each page ("Enviar" for vehicles under Ravex 2.0).
    void gerarCargaProdutos();
    void gerarCargaVeiculos();
    void gerarCargaClientes();

private:
    static std::size_t indice(ListaCarga lista) { return static_cast<std::size_t>(lista); }
    // The last stop point, then `escreve` with the writing's environment, as setExecucao runs
    // it.
    void grava(const std::function<void(ExportEnvironment&)>& escreve);
    std::string pastaExportacao() const;
    double empresa() const;
    void abre(ListaCarga lista, const std::string& sql, const Params& params);
    template <class Acao> void comLinhaPreservada(ListaCarga lista, Acao&& acao);
    void enviaVeiculosMonitoramento();

    // Keeps the current rows when no view does.
    class Cursor : public CargaInicialView {
    public:
        int linhaAtual(ListaCarga lista) const override { return m_linhas[indice(lista)]; }
        void posiciona(ListaCarga lista, int linha) override { m_linhas[indice(lista)] = linha; }

    private:
        std::array<int, 3> m_linhas{-1, -1, -1};
    };

    RoutingConsole& m_console;
    RegionalSettings m_regional;
    std::array<ConsoleList, 3> m_listas;
    // The customer statement keeps the period it was last opened with: the customer file is
    // written for that period, whatever the fields show now.
    Statement m_clientes;
    Statement m_produtosCarga;
    Statement m_veiculosCarga;
    Cursor m_cursor;
    CargaInicialView* m_view;
    CriaEnvioCargaMonitoramento m_monitoramento;
    ExecutaGravacao m_executa;
    std::string m_titulo;
};

} // namespace zenta
