#pragma once
// The PathFind return import: every route of the fixed-width return file becomes a load manifest
// of the company with its toll expense, polyline and the stops' orders and coordinates; a single
// rejected stop rolls the whole file back.

#include "returns/core/file_importer.h"
#include "returns/core/route_files.h"

#include <optional>

namespace zenta::returns {

namespace messages {
inline constexpr const char* kArquivoInvalido = "Não foi possível importar o arquivo!";
inline constexpr const char* kCabecalhoTamanho =
    "O arquivo selecionado não é válido. Cabeçalho com tamanho diferente de 90";
inline constexpr const char* kCabecalhoHeader =
    "O arquivo selecionado não é um arquivo de retorno. Cabeçalho não inicia como HEADER";
inline constexpr const char* kMesmoIdRoute = "Atenção, todos os pedidos devem ter o mesmo idRoute.";
inline constexpr const char* kSemCategoriaViagem =
    "Não foi configurado a Categoria de Viagem no Parametros de Vendas.";
inline constexpr const char* kSemFornecedor = "Não Existe nenhuma Fornecedor vinculados a Empresa.";
} // namespace messages

class PathFindImporter : public FileReturnImporter {
public:
    PathFindImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                     RunMode mode = RunMode::Import);

    // The plain layout.
    double processaRetorno(const std::filesystem::path& caminho, int codigo_empresa);
    // The trip-monitoring layout: every stop must carry the same route identifier (idRoute).
    double processaRetorno14_6(const std::filesystem::path& caminho, int codigo_empresa);

private:
    struct Route {
        double romaneio = 0;
        std::string placa;
        int veiculo = 0;
    };
    // The toll's expense type: its group and whether its items wait for approval.
    struct TollType {
        Value grupo;
        bool aprovacao = false;
    };
    // An accepted stop whose order waits to be written with the rest of its route's.
    struct PendingStop {
        std::size_t line = 0; // 1-based, for an error
        pathfind::Stop stop;
        std::string idRoute; // the run's route identifier when the stop was read
    };
    // An accepted stop whose order is written; its link and coordinates wait for the end of the
    // run, to go with every other stop's.
    struct WrittenStop {
        std::size_t line = 0;
        double romaneio = 0;
        pathfind::Stop stop;
    };
    struct RunState {
        Route route;
        std::vector<PendingStop> pending;
        std::vector<WrittenStop> written;
        bool checksRead = false; // the file's orders were read for their checks
        std::string idRoute;     // the run's route identifier (monitoring layout)
        std::string lastIdRoute; // that of the last stop read
        // Read when first needed and kept, as the import never changes them: the company's
        // coordinate flag, trip category and supplier (null when it has none), the toll's type.
        std::optional<bool> atualizaCoordenadas;
        std::optional<Value> categoriaViagem;
        std::optional<Value> fornecedor;
        std::optional<TollType> tollType;
    };

    double importFile(const std::filesystem::path& caminho, int codigo_empresa,
                      pathfind::StopLayout layout);
    // `lineNumber` (1-based) tags what they queue, for an error to name its line.
    void headerStep(ReturnRun& run, std::string_view line, long lineNumber, RunState& state);
    void polylineStep(std::string_view line, long lineNumber, const RunState& state);
    void stopStep(ReturnRun& run, const std::vector<std::string>& lines, std::size_t index,
                  pathfind::StopLayout layout, RunState& state);
    // Writes the orders of the route's pending stops, each staged as its manifest's.
    void writePending(ReturnRun& run, RunState& state, pathfind::StopLayout layout);
    // Writes what the run still holds: the pending orders, then the links of every stop whose
    // order is written and the coordinates of their customers and places, each once, with the
    // value of its last stop.
    void writeRun(ReturnRun& run, RunState& state, pathfind::StopLayout layout);
    // Whether the company's stops update the coordinates of their customers.
    bool atualizaCoordenadas(double empresa, RunState& state);
    // Records the toll of a manifest as an item of its trip expense. Failures are counted as
    // rejections of the run, with their inconsistencies.
    void gravaDespesaPedagio(ReturnRun& run, RunState& state, const std::string& placa,
                             const DateTime& hoje, double pedagio, double entregas,
                             double distancia, double kmInicial, double codigo_empresa,
                             double codigoVeiculo, double romaneio);
};

} // namespace zenta::returns
