#pragma once
// What the return import and the returns page read from the company's sales parameters
// (ZENTA_VEN.PARAMETROS, the console's Q_Parametros row).

#include "console/core/routing_layout.h"
#include "host/core/database.h"
#include "host/core/settings.h"
#include "returns/core/return_file.h"

namespace zenta {
class RoutingConsole;
}

#include <functional>
#include <string>
#include <string_view>

namespace zenta::returns {

struct ReturnParameters {
    Value layoutExportacaoDados;      // LAYOUT_EXPORTACAO_DADOS
    Value idTipoDespesaPedagio;       // ID_TIPO_DESPESA_PEDAGIO
    Value utilizaMonitoramentoViagem; // UTILIZA_MONITORAMENTO_VIAGEM
    Value layoutIntegracao;           // LAYOUT_INTEGRACAO
    Value fretePadrao;                // FRETE_PADRAO
    Value roteirizacaoCrossdocking;   // ROTEIRIZACAO_CROSSDOCKING
    // Not a column: the deployment's limit on the size of a return file, in bytes.
    std::uintmax_t maiorArquivo = kMaiorArquivoPadrao;

    // Null (no parameters row) reads as 0.
    RoutingLayout layout() const { return routingLayout(layoutExportacaoDados.toInt(0)); }
    double tollExpenseType() const { return idTipoDespesaPedagio.toDouble(0); }
    // PathFind's trip-monitoring stop layout: monitoring on and the platform is PathFind.
    bool pathFindMonitoring() const {
        return utilizaMonitoramentoViagem.toInt(0) == 1 && layoutIntegracao.toString() == "P";
    }
    bool crossDocking() const { return roteirizacaoCrossdocking.toInt(0) == 1; }

    // [returns] max_file_megabytes in bytes; the default when absent or not a positive number.
    static std::uintmax_t maiorArquivoDe(const Settings& settings);

    // Reads the columns by name from whatever holds the row (a statement's result, a list).
    static ReturnParameters read(const std::function<Value(std::string_view column)>& column);
    // The console's Q_Parametros row.
    static ReturnParameters read(const RoutingConsole& console);
    // Reads the row of one company; every column null when the company has none.
    static ReturnParameters load(Database& db, double codigoEmpresa);
};

} // namespace zenta::returns
