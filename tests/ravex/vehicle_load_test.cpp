// The initial load's vehicle send of the Ravex company (4) from the command line: each ticked
// vehicle through the headless trip-monitoring form against the Ravex stand-in, the bodies as
// sent, the ids written back, and a vehicle that fails while the next one still goes.

#include "tests/ravex/ravex_fixture.h"
#include "tests/support/routing_cli.h"

#include <gmock/gmock.h>

namespace zenta::monitoring::ravex::test {
namespace {

using ::testing::ElementsAre;

const char* const kQuestion =
    "confirmation: Deseja gerar a carga inicial dos veículos selecionados?\nanswer: Yes\n";

class VehicleLoadCommand : public RavexFixture {
protected:
    zenta::test::RoutingRun load(const std::string& vehicles) {
        return zenta::test::runRouting(
            database, "--company 4 --yes initial-load vehicles --vehicles " + vehicles);
    }
    std::string ravexIds(const std::string& table, const std::string& key) {
        return text("SELECT string_agg(" + key +
                    " || '=' || COALESCE(id_integracao_ravex, '-'), "
                    "',' ORDER BY " +
                    key + ") FROM " + table);
    }
};

// Vehicle 15 is already at Ravex: only its type goes. Vehicle 16 finds that type sent, and
// vehicle 17 sends its own type first. No owner has a tax id, so no carrier is looked up.
TEST_F(VehicleLoadCommand, SendsEachTickedVehicleAndStoresTheIds) {
    script({ok("POST", "/tipos-veiculo", "TV-1"), ok("POST", "/tipos-veiculo", "TV-2"),
            ok("POST", "/veiculos", "VE-16"), ok("POST", "/veiculos", "VE-17")});
    const auto run = load("17,15,16");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out, std::string(kQuestion) + "log black: Enviando Tipo Veículo...\n"
                                                "log green: Tipo Veículo enviado com sucesso...\n"
                                                "log black: Enviando Veículo\n"
                                                "log green: Veículo enviado com sucesso...\n"
                                                "log black: Enviando Tipo Veículo...\n"
                                                "log green: Tipo Veículo enviado com sucesso...\n"
                                                "log black: Enviando Veículo\n"
                                                "log green: Veículo enviado com sucesso...\n"
                                                "summary: 3 veículo(s) enviado(s) à Ravex\n");
    EXPECT_THAT(requests(),
                ElementsAre(R"(POST /ravex/tipos-veiculo {"nome":"FROTA PROPRIA","peso":"45,5",)"
                            R"("cubagem":"12000","tara":"5200,5","descricao":"","ehCavalo":false})",
                            R"(POST /ravex/veiculos {"transportadoraId":"","tipoVeiculoId":"TV-1",)"
                            R"("frota":"F-16","placa":"GHI2J34","peso":"45.5","cubagem":"12000",)"
                            R"("tara":"4800","eixos":"3","spot":false,"estrangeiro":false})",
                            R"(POST /ravex/tipos-veiculo {"nome":"FROTA PROPRIA","peso":"8,5",)"
                            R"("cubagem":"1500","tara":"1900","descricao":"","ehCavalo":false})",
                            R"(POST /ravex/veiculos {"transportadoraId":"","tipoVeiculoId":"TV-2",)"
                            R"("frota":"F-17","placa":"DEF 4G56","peso":"8.5","cubagem":"1500",)"
                            R"("tara":"1900","eixos":"3","spot":false,"estrangeiro":false})"));
    EXPECT_EQ(ravexIds("zenta_fro.tipo_frota", "codigo_tipo"), "1=TV-1,2=TV-2");
    EXPECT_EQ(
        ravexIds("zenta_fro.equipamento WHERE codigo_equipamento >= 15", "codigo_equipamento"),
        "15=4815,16=VE-16,17=VE-17,18=-");
    EXPECT_THAT(logRows(),
                ElementsAre(::testing::StartsWith("enviarTipoVeiculo|Envio de Tipo Veículo "
                                                  "Concluído INCLUSÃO|1|"),
                            ::testing::StartsWith("enviarVeiculo|VE-16 INCLUSÃO|16|"),
                            ::testing::StartsWith("enviarTipoVeiculo|Envio de Tipo Veículo "
                                                  "Concluído INCLUSÃO|2|"),
                            ::testing::StartsWith("enviarVeiculo|VE-17 INCLUSÃO|17|")));
}

// A vehicle that Ravex refuses keeps no id and is reported and logged; the next vehicle is still
// sent, and the command ends as a load done in part.
TEST_F(VehicleLoadCommand, RefusedVehicleIsReportedAndTheNextOneStillGoes) {
    database.run("UPDATE zenta_fro.tipo_frota SET id_integracao_ravex = 'TV-' || codigo_tipo");
    const nlohmann::json refused = {{"success", false}, {"message", "placa duplicada"}};
    script({answer("POST", "/veiculos", refused, 422), ok("POST", "/veiculos", "VE-17")});
    const auto run = load("16,17");
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("\nsummary: 1 veículo(s) enviado(s) à Ravex, 1 "
                                              "recusado(s); feito em parte: "));
    EXPECT_THAT(run.out, ::testing::StartsWith(std::string(kQuestion) +
                                               "log black: Enviando Veículo\n"
                                               "log red: Atenção! Falha no Envio do Veículo - " +
                                               refused.dump() +
                                               ", verifique no console de integração\n"
                                               "log black: Operation aborted\n"
                                               "log black: Enviando Veículo\n"
                                               "log green: Veículo enviado com sucesso...\n"));
    EXPECT_EQ(ravexIds("zenta_fro.equipamento WHERE codigo_equipamento IN (16, 17)",
                       "codigo_equipamento"),
              "16=-,17=VE-17");
    EXPECT_THAT(logRows(),
                ElementsAre(::testing::StartsWith("enviarVeiculo|Envio de Veículo Pendente "),
                            ::testing::StartsWith("enviarVeiculo|VE-17 INCLUSÃO|17|")));
}

} // namespace
} // namespace zenta::monitoring::ravex::test
