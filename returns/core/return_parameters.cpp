/*
 * Fills ReturnParameters from one row of the company's parameters, whichever holder has it: the
 * console and the database query both pass a column lookup to the same read. The file size limit
 * comes from the settings instead.
 */
#include "returns/core/return_parameters.h"

#include "console/core/routing_console.h"

namespace zenta::returns {

std::uintmax_t ReturnParameters::maiorArquivoDe(const Settings& settings) {
    const int megabytes = settings.intValue("returns", "max_file_megabytes", 0);
    // Widened before multiplying: 4096 MB is 4294967296 bytes, past what a 32-bit int holds.
    return megabytes > 0 ? static_cast<std::uintmax_t>(megabytes) * 1024 * 1024
                         : kMaiorArquivoPadrao;
}

ReturnParameters
ReturnParameters::read(const std::function<Value(std::string_view column)>& column) {
    ReturnParameters p;
    p.layoutExportacaoDados = column("LAYOUT_EXPORTACAO_DADOS");
    p.idTipoDespesaPedagio = column("ID_TIPO_DESPESA_PEDAGIO");
    p.utilizaMonitoramentoViagem = column("UTILIZA_MONITORAMENTO_VIAGEM");
    p.layoutIntegracao = column("LAYOUT_INTEGRACAO");
    p.fretePadrao = column("FRETE_PADRAO");
    p.roteirizacaoCrossdocking = column("ROTEIRIZACAO_CROSSDOCKING");
    return p;
}

ReturnParameters ReturnParameters::read(const RoutingConsole& console) {
    return read([&](std::string_view column) { return console.parametro(column); });
}

ReturnParameters ReturnParameters::load(Database& db, double codigoEmpresa) {
    const Result row = db.query("SELECT P.* FROM ZENTA_VEN.PARAMETROS P "
                                "WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                                {{"CODIGO_EMPRESA", codigoEmpresa}});
    // Without a row the lookup answers a null Value for each column, so the accessors fall back to
    // their defaults.
    return read([&](std::string_view name) { return row.empty() ? Value{} : row.value(0, name); });
}

} // namespace zenta::returns
