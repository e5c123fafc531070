#pragma once
// The records an export run builds from the ticked rows of an order list, one kind per routing
// layout, and the part of them that the integration-state update reads.

#include "export/core/integration_states.h"
#include "host/core/value.h"

#include <optional>
#include <string>

namespace zenta {

// Generic routing layout (and the order side of the fixed-width set). The PED file writes
// idCliente..volume; the fields are aligned when the record is filled.
struct TPedidoRoteirizador {
    std::string idCliente;     // FIdCliente, 15, right-aligned
    std::string numeroPedido;  // FNumeroPedido, 15, right-aligned
    std::string pedidoInativo; // FPedidoInativo, 1, left-aligned ("S" for a cancelled order)
    std::string peso;          // FPeso, "000000000.000000"
    std::string volume;        // FVolume, "000000000.000000"
    std::string situacaoPedido;
    std::string situacaoIntegracao = "E";

    PedidoIntegrado integracao() const {
        return {numeroPedidoIntegrado(numeroPedido), situacaoPedido, situacaoIntegracao};
    }
};

// Generic routing layout, one per distinct customer of the ticked orders (CLI file).
struct TClienteRoteirizador {
    std::string id;       // FId, 15, right-aligned
    std::string nome;     // FNome, 60, left-aligned
    std::string endereco; // FEndereco, 50, left-aligned
    std::string cidade;   // FCidade, 30, left-aligned
    std::string estado;   // FEstado, 20, left-aligned (the state's name)
    std::string cep;      // FCep, 10, right-aligned
    std::string telefone; // FTelefone, 20, right-aligned
    std::string fax;      // FFax, 20, right-aligned
};

// Visilog order workbook row.
struct TPedidoRastreador {
    std::string documento;   // FDocumento: SEQUENCIAL_PEDIDO
    std::string cnpjCliente; // FCNPJCliente: the customer code, not the tax number
    std::string nome;        // FNome: trade name, 50
    std::string dtRegistro;
    std::optional<DateTime> dtPrevistaOperacao; // empty stands for the date zero
    double peso = 0;
    double volume = 0;
    double valor = 0;
    double tempoServico = 0;
    double inicioJanela = 0;
    double fimJanela = 0;
    std::string endereco; // 50
    std::string numero;
    std::string bairro; // 30
    std::string cidade; // 30
    std::string estadoUF;
    std::string cep;
    std::string complemento;
    std::string referencia;
    double longitude = 0;
    double latitude = 0;
    std::string obs;
    std::string tipoTrans;
    std::string tipoOperacao;
    std::string situacaoPedido;
    std::string situacaoIntegracao = "E";

    PedidoIntegrado integracao() const {
        return {numeroPedidoIntegrado(documento), situacaoPedido, situacaoIntegracao};
    }
};

// Visilog customer workbook row.
struct TClienteRastreador {
    std::string idEntrada; // "I" new to Visilog, "A" already known
    std::string cnpj;      // the customer code
    std::string nome;      // company name, 50
    std::string endereco;  // 50
    std::string numero;
    std::string referencia;
    std::string bairro; // 30
    std::string cidade; // 30
    std::string estadoUF;
    std::string cep;
    std::string interface_;
    std::string complemento;
    double latitude = 0;
    double longitude = 0;
    std::string tipoTransp;
    std::string dtRegistro;
    double inicioJanela = 0;
    double fimJanela = 0;
    double tempoServico = 0;
    std::string codSetor;
    std::string descSetor;
    std::string codSubSetor;
    std::string descSubSetor;
    std::string codRegiao;
    std::string descRegiao; // 30
    std::string obs;
    std::string endereTransp;
    std::string numTransp;
    std::string cepTransp;
    std::string bairroTransp;
    std::string cidadeTransp;
    std::string estadoUFTransp;
    std::string complemTransp;
    std::string nomeTransp;
    double latitudeTransp = 0;
    double longitudeTransp = 0;
    std::string situacaoIntegracao = "E";

    ClienteIntegrado integracao() const { return {cnpj, situacaoIntegracao}; }
};

} // namespace zenta
