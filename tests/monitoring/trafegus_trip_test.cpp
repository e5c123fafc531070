// Trafegus trips of the demo's manifest 9501 (company 5) against the fake platforms: the lookups
// and insertions of the vehicle, driver, assistant and carrier, the trip document, the status
// requests, and the whole life through "zenta-routing trip". Lines, requests as sent, integration
// log rows and the ids stored are compared exactly.

#include "host/core/text.h"
#include "monitoring/core/trafegus_trip.h"
#include "tests/monitoring/monitoring_fixture.h"
#include "tests/support/hostile_json.h"
#include "tests/support/routing_cli.h"
#include "tests/support/table_cases.h"
#include "tests/support/temp_dir.h"
#include "tools/fake-platforms/services/edocmanager.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gmock/gmock.h>
#include <regex>

namespace zenta::monitoring::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The process's time zone for as long as it lives (the POSIX form needs no zone database).
class TimeZone {
public:
    // Copies the old value before setting the new one, since setenv may invalidate the pointer
    // getenv returned. The call to tzset makes the C library take up the new zone at once.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Puts back what the constructor found. A TZ that was absent is removed, not set to an empty
    // string, because the C library treats the two differently.
    ~TimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, at a moment of its own, so the object stays
    // tied to one scope.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    // Empty when the process had no TZ at all; the destructor chooses between setenv and unsetenv
    // by it.
    std::optional<std::string> m_old;
};

// The demo's document at 10/03/2026 10:00 in a zone three hours behind UTC, once the company's
// own customer record gives the origin its coordinates.
const char* const kDocumento = R"({
  "viagem": [
    {
      "viag_codigo_externo": "9501",
      "viag_ttra_codigo": "2",
      "viag_pgpg_codigo": "1520",
      "documento_transportador": "61.111.222/0001-30",
      "viag_valor_carga": "2770.75",
      "veiculos": [
        {
          "placa": "GHI9J01"
        }
      ],
      "motoristas": [
        {
          "cpf_moto": "111.444.777-35"
        }
      ],
      "viag_previsao_inicio": "2026-03-10T10:10:00.000-03:00",
      "viag_previsao_fim": "2026-03-11T10:00:00.000-03:00",
      "coordenadas": "hfs|Cxq~kHnAf@rB`Ad\\Ww@",
      "origem": {
        "vloc_descricao": "Ponte Nova",
        "logradouro": "RUA MARECHAL DEODORO",
        "complemento": "",
        "cep": "80010-010",
        "numero": "630",
        "bairro": "CENTRO",
        "cida_descricao_ibge": "CURITIBA",
        "sigla_estado": "PR",
        "pais": "",
        "refe_latitude": "-25.4284",
        "refe_longitude": "-49.2733"
      },
      "locais": [
        {
          "vloc_descricao": "CD CURITIBA",
          "logradouro": "RUA XV DE NOVEMBRO,700",
          "complemento": "",
          "cep": "80020310",
          "numero": "700",
          "bairro": "CENTRO",
          "cida_descricao_ibge": "4106902",
          "sigla_estado": "PR",
          "pais": "",
          "refe_latitude": "-25.4296",
          "refe_longitude": "-49.2713",
          "conhecimentos": [
            {
              "vlco_numero": "8001",
              "vlco_valor": "210,4",
              "notas_fiscais": [
                {
                  "vnfi_numero": "2001",
                  "vnfi_pedido": "5901",
                  "vnfi_valor": "1500"
                },
                {
                  "vnfi_numero": "2003",
                  "vnfi_pedido": "5903",
                  "vnfi_valor": "420,25"
                }
              ]
            }
          ]
        },
        {
          "vloc_descricao": "MERCEARIA PAULISTA",
          "logradouro": "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OL,1909",
          "complemento": "",
          "cep": "04543907",
          "numero": "1909",
          "bairro": "VILA NOVA CONCEICAO",
          "cida_descricao_ibge": "3550308",
          "sigla_estado": "SP",
          "pais": "",
          "refe_latitude": "-23.589355",
          "refe_longitude": "-46.682078"
        }
      ],
      "destino": {
        "vloc_descricao": "CD CURITIBA",
        "logradouro": "RUA XV DE NOVEMBRO,700",
        "complemento": "",
        "cep": "80020310",
        "numero": "700",
        "bairro": "CENTRO",
        "cida_descricao_ibge": "4106902",
        "sigla_estado": "PR",
        "pais": "",
        "refe_latitude": "-25.4296",
        "refe_longitude": "-49.2713",
        "conhecimentos": [
          {
            "vlco_numero": "8001",
            "vlco_valor": "210,4",
            "notas_fiscais": [
              {
                "vnfi_numero": "2001",
                "vnfi_pedido": "5901",
                "vnfi_valor": "1500"
              },
              {
                "vnfi_numero": "2003",
                "vnfi_pedido": "5903",
                "vnfi_valor": "420,25"
              }
            ]
          }
        ]
      }
    }
  ]
})";

// The status bodies are compared byte for byte, in the request and in the log row, so the leading
// space and the space after the colon count. The number sent is not the one stored: 1 here leads
// to STATUS_MONITORAMENTO 2, and 2 in kCancela leads to 3.
const char* const kEfetiva = R"( {"status_viagem": {"id_novo_status": 1}})";
const char* const kCancela = R"( {"status_viagem": {"id_novo_status": 2}})";

// Common ground for the trip tests. SetUp points the integration at the fake platforms and scripts
// a platform that lacks the vehicle, the assistant and the carrier; a test then adjusts the
// database or the script, opens the form, presses an operation, and compares log lines, requests,
// log rows and stored codes. Changes go in before openTrip(), because opening already loads the
// assistants and the trip row.
class TrafegusTrip : public MonitoringFixture {
protected:
    // The base fixture is set up first, since the lines below need its database and platforms. A
    // test that calls script() again overrides the answers loaded here.
    void SetUp() override {
        MonitoringFixture::SetUp();
        // Integration 51 is the one the trip tests talk to. The "/trafegus" added to the address
        // is why every target returned by sent() starts with that prefix.
        database.run("UPDATE zenta_mat.integracao_api SET url = '" + platforms.baseUrl() +
                     "/trafegus' WHERE id_integracao_api = 51");
        // A customer record with the company's tax number gives the origin its coordinates.
        database.run("INSERT INTO zenta_fin.cliente (codigo_cliente, razao_social, cgc, "
                     "latitude, longitude) VALUES (590, 'Distribuidora Ponte Nova Ltda', "
                     "'55.666.777/0001-26', '-25.4284', '-49.2733')");
        // The same 4321 is expected by sent() in the X-App-Trafegus header. Without this setting
        // the operation aborts before its first request.
        settings.set("trafegus", "app_id", "4321");
        script(trafegusEverythingMissing());
    }

    // Paths in a script are written decoded and without the "/trafegus" prefix: the answer for
    // "/transportadores/61.111.222/0001-30" serves the request whose target reads
    // "61.111.222%2F0001-30".
    void script(nlohmann::json answers) {
        platforms.loadScript({{"trafegus", trafegusScript(std::move(answers))}});
    }
    MonitoringForm& openTrip() { return open(5, 9501); }

    // Each request as "METHOD target body", after checking the credentials and the
    // application header that every Trafegus call carries.
    std::vector<std::string> sent() {
        // The header checks are EXPECTs because gtest's ASSERT macros need a function that returns
        // void. A failed check is reported while the list is still completed. Requests without a
        // body end at the target, with no trailing space.
        std::vector<std::string> lines;
        for (const auto& request : platforms.requests()) {
            EXPECT_EQ(request.header("Authorization"),
                      fake::basicAuthorization("zenta.demo", "demo-trafegus"));
            EXPECT_EQ(request.header("X-App-Trafegus"), "4321");
            lines.push_back(request.method + " " + request.target +
                            (request.body.empty() ? "" : " " + request.body));
        }
        return lines;
    }
    // The full address of a call, as a lookup's log row holds it in the place where an insertion's
    // row holds the body. The path is taken as it goes on the wire, so a slash inside a tax number
    // must be passed as %2F.
    std::string address(const std::string& path) {
        return platforms.baseUrl() + "/trafegus" + path;
    }
    // The argument goes straight into the SELECT list, so an expression works as well as a column
    // name. Tests pass COALESCE where a missing value has to read as "0" or "none".
    std::string romaneio(const std::string& column) {
        return text("SELECT " + column +
                    " FROM ZENTA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9501");
    }
    // Driver and assistant share this table and column: in manifest 9501 the driver is record 502
    // and the assistant record 503.
    std::string staffCode(int funcionario) {
        return text("SELECT ID_MOTORISTA_TRAFEGUS FROM ZENTA_RH.FUNCIONARIO "
                    "WHERE CODIGO_FUNCIONARIO = " +
                    std::to_string(funcionario));
    }
    // Equipment 3 is the vehicle with plate GHI9J01, whose code the lookup or the insertion
    // brings.
    std::string vehicleCode() {
        return text("SELECT ID_INTEGRACAO_TRAFEGUS FROM ZENTA_FRO.EQUIPAMENTO "
                    "WHERE CODIGO_EQUIPAMENTO = 3");
    }

    // In the POSIX form the offset is what must be added to local time to get UTC, so 3 means
    // three hours behind and gives the "-03:00" in kDocumento. As a member it holds for the whole
    // test and restores the zone when the fixture is destroyed.
    TimeZone zone{"<-03>3"};
};

// The full chain: vehicle, driver, assistant, carrier, trip, status. Each record is looked up
// first and inserted only if the platform lacks it. The driver is the one found, so nine requests
// go out: four lookups, three insertions, the trip and its status.
TEST_F(TrafegusTrip, EnviaRegistersWhatIsMissingInsertsTheTripAndEffectsIt) {
    MonitoringForm& f = openTrip();
    EXPECT_EQ(f.press(Operation::Envia), PressOutcome::Done);
    EXPECT_THAT(log.lines,
                ElementsAre("black: Buscando veículo",
                            "black: Veículo não encontrado, iniciando inclusão do veículo",
                            "black: Enviando veículo", "green: Veículo enviado com sucesso!",
                            "black: Buscando motorista",
                            "green: Motorista encontrado, iniciando atualização do motorista",
                            "black: Buscando Ajudante",
                            "green: Ajudante não encontrado, iniciando inclusão do ajudante",
                            "black: Enviando ajudante", "green: Ajudante enviado com sucesso!",
                            "black: Buscando Transportador",
                            "green: Transportador não encontrado, iniciando inclusão do "
                            "transportador",
                            "black: Enviando Transportador",
                            "green: Transportador enviado com sucesso!", "black: Enviando Viagem",
                            "green: Viagem enviado com sucesso!", "black: Efetivando Viagem",
                            "green: Viagem Efetivada com sucesso!"));

    // The insertion bodies are named because each is expected twice, once as the request sent and
    // once in the log row of that request.
    const std::string veiculo = R"({"veiculo":[{"placa":"GHI9J01","tipo_veiculo":"7"}]})";
    const std::string ajudante =
        R"({"ajudante":[{"cpf_ajudante":"390.533.447-05","nome":"ANA CLAUDIA SOUZA"}]})";
    const std::string transportador =
        R"({"transportador":[{"documento_transportador":"61.111.222/0001-30",)"
        R"("tipo_pessoa":"pjur","nome":"Transportes Horizonte Ltda",)"
        R"("razao_social":"Transportes Horizonte Ltda"}]})";
    // The order matters as much as the content: the trip names the vehicle, driver and carrier, so
    // it goes after their registration, and the status request needs the 70001 that the trip's
    // answer brought. The carrier's tax number contains a slash, sent as %2F so that it stays one
    // path segment.
    EXPECT_THAT(sent(),
                ElementsAre("GET /trafegus/veiculos/GHI9J01", "POST /trafegus/veiculos " + veiculo,
                            "GET /trafegus/motoristas/111.444.777-35",
                            "GET /trafegus/ajudantes/390.533.447-05",
                            "POST /trafegus/ajudantes " + ajudante,
                            "GET /trafegus/transportadores/61.111.222%2F0001-30",
                            "POST /trafegus/transportadores " + transportador,
                            std::string("POST /trafegus/viagens ") + kDocumento,
                            std::string("PUT /trafegus/viagens/70001/status ") + kEfetiva));
    // Index 1 is the vehicle insertion, the first request with a body.
    EXPECT_EQ(platforms.requests().at(1).header("Content-Type"), "application/json");

    // The rows read as description, resource, situation, what was sent, answer and a closing 0 or
    // 1. A lookup that finds nothing is stored as pending on the client's side with 1, yet the
    // chain goes on to the insertion, whose own row is concluded with 0. Nine requests leave nine
    // rows.
    const std::string notFound = R"({"error":["Registro não encontrado"]})";
    EXPECT_THAT(
        logRows(),
        ElementsAre(
            "BuscarVeiculo Placa: GHI9J01 CONSULTA|9501|Integração Pendente (Cliente)|" +
                address("/veiculos/GHI9J01") + "|" + notFound + "|1",
            "EnviarVeiculo Placa: GHI9J01 INCLUSÃO|9501|Integração Concluida|" + veiculo +
                R"(|{"codigo_veiculo":880011}|0)",
            "BuscarMotorista Romaneio: 9501 CONSULTA|9502|Integração Concluida|" +
                address("/motoristas/111.444.777-35") + R"(|{"codigo":3301}|0)",
            "BuscarAjudante Romaneio:9501 CONSULTA|9503|Integração Pendente (Cliente)|" +
                address("/ajudantes/390.533.447-05") + "|" + notFound + "|1",
            "EnviarAjudante Romaneio: 9501 INCLUSÃO|9503|Integração Concluida|" + ajudante +
                R"(|{"codigo_embarcador":4402}|0)",
            "BuscarTransportador Romaneio: 9501 CONSULTA|61.111.222/0001-30|Integração "
            "Pendente (Cliente)|" +
                address("/transportadores/61.111.222%2F0001-30") + "|" + notFound + "|1",
            "EnviarTransportador Romaneio: 9501 INCLUSÃO|61.111.222/0001-30|Integração "
            "Concluida|" +
                transportador + R"(|{"codigo_transportador":5501}|0)",
            std::string("InserirViagem Romaneio: 9501 INCLUSÃO|9501|Integração Concluida|") +
                kDocumento + R"(|{"cod_viagem":70001}|0)",
            std::string("Efetivando viagem INCLUSÃO|9501|Integração Concluida|") + kEfetiva +
                R"(|{"mensagem":"ok"}|0)"));

    // The codes come from differently named answer fields: "codigo_veiculo" for the inserted
    // vehicle, "codigo" for the driver found, "codigo_embarcador" for the inserted assistant and
    // "cod_viagem" for the trip. Status 2 means that the trip was both sent and effected.
    EXPECT_EQ(vehicleCode(), "880011");
    EXPECT_EQ(staffCode(502), "3301");
    EXPECT_EQ(staffCode(503), "4402");
    EXPECT_EQ(romaneio("STATUS_MONITORAMENTO"), "2");
    EXPECT_EQ(romaneio("ID_VIAGEM_TRAFEGUS"), "70001");
}

TEST_F(TrafegusTrip, FoundRecordsKeepTheirCodesAndNothingIsInserted) {
    // The codes differ from those of the insertion answers, 880012 against 880011 for the vehicle,
    // so a stored value shows which answer it came from. The vehicle's code sits inside a list and
    // is text, while the other lookups give a number at the top level; both forms must be read.
    script({answer("GET", "/veiculos/GHI9J01", {{"veiculo", {{{"codigo", "880012"}}}}}),
            answer("GET", "/motoristas/111.444.777-35", {{"codigo", 3302}}),
            answer("GET", "/ajudantes/390.533.447-05", {{"codigo", 4403}}),
            answer("GET", "/transportadores/61.111.222/0001-30", {{"codigo", 5502}}),
            answer("POST", "/viagens", {{"cod_viagem", 70002}}),
            answer("PUT", "/viagens/70002/status", nlohmann::json::object(), 201)});
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Done);
    EXPECT_THAT(log.lines,
                ElementsAre("black: Buscando veículo",
                            "green: Veículo encontrado, iniciando atualização do veículo",
                            "black: Buscando motorista",
                            "green: Motorista encontrado, iniciando atualização do motorista",
                            "black: Buscando Ajudante",
                            "black: Ajudante encontrado, iniciando atualização do ajudante",
                            "black: Buscando Transportador", "green: Transportador encontrado",
                            "black: Enviando Viagem", "green: Viagem enviado com sucesso!",
                            "black: Efetivando Viagem", "green: Viagem Efetivada com sucesso!"));
    // Four lookups, the trip and its status: a seventh request would be an insertion of something
    // the platform already has.
    EXPECT_EQ(platforms.requests().size(), 6u);
    EXPECT_EQ(vehicleCode(), "880012");
    EXPECT_EQ(staffCode(502), "3302");
    EXPECT_EQ(staffCode(503), "4403");
    EXPECT_EQ(romaneio("ID_VIAGEM_TRAFEGUS"), "70002");
}

// "Cancelar" between two requests of the chain: the vehicle the platform took keeps its code,
// nothing after it went, and a new run completes the trip from the platform's lookups.
TEST_F(TrafegusTrip, CancelledBetweenRequestsKeepsWhatWasTakenAndARerunCompletesTheTrip) {
    // The condition becomes true once the vehicle's lookup and insertion have reached the
    // platform. The insertion's answer is still taken in before the run stops, which is why 880011
    // is stored below although the driver is never looked up.
    ui.cancelWhen = [this] { return platforms.requests().size() == 2; };
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Cancelled);
    EXPECT_THAT(sent(), ElementsAre("GET /trafegus/veiculos/GHI9J01",
                                    std::string("POST /trafegus/veiculos ") +
                                        R"({"veiculo":[{"placa":"GHI9J01","tipo_veiculo":"7"}]})"));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "red: Operação cancelada pelo usuário: execute novamente para "
                                "enviar apenas o que falta.");
    EXPECT_EQ(vehicleCode(), "880011");
    // The cast to text lets COALESCE put the word "none" in the place of NULL, so the check says
    // outright that no trip identifier was stored.
    EXPECT_EQ(romaneio("COALESCE(ID_VIAGEM_TRAFEGUS::text, 'none')"), "none");
    // The stop is no failure: no row of the integration log says the platform failed.
    EXPECT_EQ(text("SELECT count(*) FROM zenta_mat.integracao_log WHERE situacao <> "
                   "'Integração Concluida' AND situacao <> 'Integração Pendente (Cliente)'"),
              "0");

    // The platform now knows the vehicle; the rest goes on the next run.
    ui.cancelWhen = nullptr;
    // The flag raised in the first run is cleared together with the condition, so that the second
    // run starts with neither. The recorded requests are dropped too, or sent() would still list
    // the first run's vehicle insertion and the loop below would fail on it.
    ui.cancelFlag().clear();
    platforms.clearRequests();
    script({answer("GET", "/veiculos/GHI9J01", {{"veiculo", {{{"codigo", "880011"}}}}}),
            answer("GET", "/motoristas/111.444.777-35", {{"codigo", 3302}}),
            answer("GET", "/ajudantes/390.533.447-05", {{"codigo", 4403}}),
            answer("GET", "/transportadores/61.111.222/0001-30", {{"codigo", 5502}}),
            answer("POST", "/viagens", {{"cod_viagem", 70002}}),
            answer("PUT", "/viagens/70002/status", nlohmann::json::object(), 201)});
    log.lines.clear();
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Done);
    // rfind with position 0 matches only at the start of the text, which makes it a prefix test.
    // The vehicle was inserted before the stop, so the second run must find it by lookup and not
    // insert it again.
    for (const std::string& request : sent())
        EXPECT_NE(request.rfind("POST /trafegus/veiculos", 0), 0u) << request;
    EXPECT_EQ(romaneio("ID_VIAGEM_TRAFEGUS"), "70002");
}

// One row of the assistants' table. The two assistants are SQL literals placed unquoted in the
// UPDATE, either NULL or a staff number.
struct AssistantCase {
    const char* name;
    const char* first;
    const char* second;
    // The assistant lookup's target, none when there is no assistant at all.
    const char* lookup;
};

class Assistants : public TrafegusTrip, public ::testing::WithParamInterface<AssistantCase> {};

// Only the first assistant is looked up; with only a second one the lookup still runs, with
// the first one's empty tax number.
TEST_P(Assistants, LookUpTheFirstAssistantWhenThereIsAny) {
    const AssistantCase& c = GetParam();
    // The manifest is changed before openTrip(), which loads the assistants; a later change would
    // not be in the row that was loaded.
    database.run(std::string("UPDATE zenta_ven.romaneio SET codigo_entregador = ") + c.first +
                 ", codigo_entregador2 = " + c.second + " WHERE sequencial_romaneio = 9501");
    nlohmann::json answers = trafegusEverythingMissing();
    // The lookup with an empty tax number ends in a bare slash, and the default script expects the
    // full number, so it gets an answer of its own. Code 4404 appears in no other answer: if it
    // reached record 503, here the second assistant, the last check would show it.
    answers.push_back(answer("GET", "/ajudantes/", {{"codigo", 4404}}));
    script(answers);
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Done);
    std::vector<std::string> lookups;
    // The prefix is tested on the path and covers insertions as well as lookups, so an unwanted
    // POST for an assistant would also land in the list and fail the comparison.
    for (const auto& request : platforms.requests())
        if (request.path.rfind("/trafegus/ajudantes", 0) == 0)
            lookups.push_back(request.method + " " + request.target);
    // The first character tells whether a lookup is expected: the "None" row holds an empty text,
    // and then no assistant request may have been sent.
    if (*c.lookup)
        EXPECT_THAT(lookups, ElementsAre(std::string("GET ") + c.lookup));
    else
        EXPECT_THAT(lookups, IsEmpty());
    // A code found for an assistant without a tax number has no staff record to go to.
    EXPECT_EQ(staffCode(503), "");
}

INSTANTIATE_TEST_SUITE_P(Manifest, Assistants,
                         ::testing::Values(AssistantCase{"OnlySecond", "NULL", "503",
                                                         "/trafegus/ajudantes/"},
                                           AssistantCase{"None", "NULL", "NULL", ""}),
                         zenta::test::RowName());

TEST_F(TrafegusTrip, VehicleAnswerWithoutItsCodeIsRefusedAndEndsTheChain) {
    // The lookup answers 404, so the chain goes on to the insertion, which is refused with 400 and
    // a list of field errors. The outcome is Stopped, not Aborted: the platform gave a readable
    // answer, and the operation ends without an exception's "Operation aborted" line.
    script({answer("GET", "/veiculos/GHI9J01", kTrafegusNotFound, 404),
            answer("POST", "/veiculos",
                   {{"error", {{{"campo", "placa"}, {"mensagem", "Placa inválida"}}}}}, 400)});
    MonitoringForm& f = openTrip();
    EXPECT_EQ(f.press(Operation::Envia), PressOutcome::Stopped);
    EXPECT_TRUE(f.vErro());
    // The log line shows just the list under "error", while the log row keeps the whole answer
    // around it; the text is therefore shared and wrapped again in the row below.
    const std::string errors = R"([{"campo":"placa","mensagem":"Placa inválida"}])";
    EXPECT_THAT(log.lines,
                ElementsAre("black: Buscando veículo",
                            "black: Veículo não encontrado, iniciando inclusão do veículo",
                            "black: Enviando veículo", "red: Falha! " + errors));
    // The number passed to logRows picks one kind of event, here the vehicle insertion. The
    // refused insertion has "Romaneio: 9501" as its resource, where a successful one has plain
    // "9501".
    EXPECT_THAT(
        logRows(513),
        ElementsAre("EnviarVeiculo Placa: GHI9J01 INCLUSÃO|Romaneio: 9501|Integração "
                    R"(Pendente (Falha)|{"veiculo":[{"placa":"GHI9J01","tipo_veiculo":"7"}]}|)"
                    R"({"error":)" +
                    errors + "}|1"));
    // Lookup and insertion of the vehicle, and nothing more: without a vehicle code the driver,
    // the assistant, the carrier and the trip are not attempted.
    EXPECT_EQ(platforms.requests().size(), 2u);
    EXPECT_EQ(vehicleCode(), "");
    EXPECT_EQ(romaneio("COALESCE(STATUS_MONITORAMENTO, 0)"), "0");
}

TEST_F(TrafegusTrip, RefusedTripShowsItsErrorsAndIsNotEffected) {
    nlohmann::json answers = trafegusEverythingMissing();
    // Index 7 has to be the trip insertion in the list from trafegusEverythingMissing(). A change
    // to the order of that list would put this refusal in the place of another answer, and the
    // test would no longer refuse the trip.
    answers[7] = answer("POST", "/viagens", {{"error", {"PGR 1520 inexistente"}}}, 422);
    script(answers);
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Stopped);
    EXPECT_EQ(log.lines.back(), R"(red: ["PGR 1520 inexistente"])");
    EXPECT_THAT(logRows(520), ElementsAre(std::string("InserirViagem Romaneio: 9501 INCLUSÃO|9501|"
                                                      "Integração Pendente (Falha)|") +
                                          kDocumento + R"(|{"error":["PGR 1520 inexistente"]}|1)"));
    // A status request would be a PUT, so a POST at the end shows that the refused trip was not
    // effected. Status and identifier stay unset with it, which leaves the manifest free to be
    // sent again.
    EXPECT_EQ(platforms.requests().back().method, "POST");
    EXPECT_EQ(romaneio("COALESCE(STATUS_MONITORAMENTO, 0)"), "0");
    EXPECT_EQ(romaneio("ID_VIAGEM_TRAFEGUS"), "");
}

TEST_F(TrafegusTrip, LookupAnswerThatIsNotJsonAbortsTheOperation) {
    // The answer is a 502 with an HTML body. It cannot be read as JSON, which ends the operation
    // as Aborted, unlike a 404 with a JSON body, which only means that the vehicle is missing.
    script({answer("GET", "/veiculos/GHI9J01", "<html>erro</html>", 502)});
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Aborted);
    EXPECT_THAT(log.lines,
                ElementsAre("black: Buscando veículo",
                            "red: Atenção! Falha na Busca de Veículo - <html>erro</html>",
                            "black: Operation aborted"));
    // The lookup's own row, then the handler's failure row on the same resource.
    EXPECT_THAT(logRows(512),
                ElementsAre("BuscarVeiculo Placa: GHI9J01 CONSULTA|9501|Integração Pendente "
                            "(Servidor)|" +
                                address("/veiculos/GHI9J01") + "|<html>erro</html>|1",
                            "BuscarVeiculo Placa: GHI9J01 INCLUSÃO|9501|Integração Pendente "
                            "(Falha)||Operation aborted|1"));
}

// Trafegus takes a carrier without a document, and the trip would be nobody's.
TEST_F(TrafegusTrip, CarrierWithoutTaxNumberStopsBeforeItIsSent) {
    // The carrier's stage comes after vehicle, driver and assistant, so requests for those have
    // already gone out when the run stops. The loop below therefore looks for the carrier and trip
    // addresses and does not expect an empty list.
    database.run("UPDATE zenta_ven.transportadora SET cgc = NULL WHERE cgc = '61.111.222/0001-30'");
    MonitoringForm& f = openTrip();
    EXPECT_EQ(f.press(Operation::Envia), PressOutcome::Stopped);
    EXPECT_EQ(log.lines.back(), "red: Atenção, o transportador Transportes Horizonte Ltda do "
                                "romaneio 9501 não tem CNPJ/CPF cadastrado: informe o documento do "
                                "transportador e envie novamente");
    for (const auto& request : platforms.requests()) {
        EXPECT_EQ(request.target.find("/trafegus/transportadores"), std::string::npos);
        EXPECT_EQ(request.target.find("/trafegus/viagens"), std::string::npos);
    }
    EXPECT_EQ(romaneio("COALESCE(STATUS_MONITORAMENTO, 0)"), "0");
}

// A lookup answer nested 200,000 levels deep, its "codigo" at the top: refused as an answer
// that is not JSON, where it once took the field search down with the process.
TEST_F(TrafegusTrip, LookupAnswerNestedTooDeepAbortsTheOperation) {
    // The "codigo" stands at the top level, within reach of a search that does not mind the depth
    // below it. The last check makes sure that 77 was not stored as the vehicle's code.
    const std::string deep = R"({"codigo":"77","veiculo":)" +
                             zenta::test::nestedObjects(zenta::test::kHostileDepth) + "}";
    script({answer("GET", "/veiculos/GHI9J01", deep)});
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Aborted);
    // The line and the row keep the head of it.
    EXPECT_THAT(log.lines,
                ElementsAre("black: Buscando veículo",
                            "red: " + cutForLog("Atenção! Falha na Busca de Veículo - " + deep,
                                                kDefaultLogAnswerBytes),
                            "black: Operation aborted"));
    // The lookup's own row counts as concluded although the answer is refused, since that row goes
    // by the HTTP exchange and not by the content. The failure appears in the second row, written
    // when the operation aborts.
    EXPECT_THAT(logRows(512),
                ElementsAre("BuscarVeiculo Placa: GHI9J01 CONSULTA|9501|Integração Concluida|" +
                                address("/veiculos/GHI9J01") + "|" +
                                cutForLog(deep, kDefaultLogAnswerBytes) + "|0",
                            "BuscarVeiculo Placa: GHI9J01 INCLUSÃO|9501|Integração Pendente "
                            "(Falha)||Operation aborted|1"));
    EXPECT_EQ(vehicleCode(), "");
}

// The application's identifier is a setting with no value of its own.
TEST_F(TrafegusTrip, WithoutTheApplicationIdentifierNothingIsSent) {
    // Fresh settings drop the app_id that SetUp stored. The stage's first line is still logged
    // before the setting is missed, so three lines are expected but no request.
    settings = Settings();
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Aborted);
    EXPECT_THAT(log.lines, ElementsAre("black: Buscando veículo",
                                       "red: Identificador da aplicação Trafegus não "
                                       "configurado ([trafegus] app_id)",
                                       "black: Operation aborted"));
    EXPECT_TRUE(platforms.requests().empty());
}

// Insertion bodies come from a JSON writer: a quote or a backslash in a name stays inside its
// string, and ordinary values come out as the host has always sent them.
TEST_F(TrafegusTrip, InsertionBodyEscapesWhatANameHolds) {
    database.run(R"(UPDATE zenta_rh.funcionario SET nome = 'JOSÉ "ZÉ" D\ASSIS' )"
                 "WHERE codigo_funcionario = 502");
    script({answer("GET", "/motoristas/111.444.777-35", kTrafegusNotFound, 404),
            answer("POST", "/motoristas", {{"codigo_motorista", 3303}})});
    // The driver's stage is called directly, without press() and without the vehicle's stage
    // before it. Autenticacao has to come first, as in a full run. It sends nothing itself: the
    // two requests counted below are the driver's lookup and insertion.
    MonitoringForm& f = openTrip();
    ASSERT_TRUE(f.Autenticacao(51, "Authenticate"));
    EXPECT_TRUE(trafegus::BuscarMotorista(f, 51, "BuscarMotorista"));
    const std::string body =
        R"({"motorista":[{"cpf_motorista":"111.444.777-35","nome":"JOSÉ \"ZÉ\" D\\ASSIS"}]})";
    ASSERT_EQ(platforms.requests().size(), 2u);
    EXPECT_EQ(platforms.requests()[1].body, body);
    // Reading the body back gives the name exactly as the database holds it, which proves that the
    // escapes are valid JSON and not just the expected characters.
    EXPECT_EQ(nlohmann::json::parse(body)["motorista"][0]["nome"], R"(JOSÉ "ZÉ" D\ASSIS)");
    EXPECT_EQ(staffCode(502), "3303");
    // The fields come out in the order given, without spaces, inside a list of one object under
    // the record's name. A writer that sorted the keys could still pass here, since "placa" sorts
    // before "tipo_veiculo"; the driver, assistant and carrier bodies follow the same form.
    EXPECT_EQ(trafegus::insertionBody("veiculo", {{"placa", "ABC1234"}, {"tipo_veiculo", "3"}}),
              R"({"veiculo":[{"placa":"ABC1234","tipo_veiculo":"3"}]})");
}

// Without outgoing invoices there is no trip row: the carrier is looked up without a tax number
// and the document holds an empty trip list.
TEST_F(TrafegusTrip, ManifestWithoutOutgoingInvoicesSendsAnEmptyTrip) {
    // The three orders are those of the manifest. With their invoices gone the trip query yields
    // no row, and with it go the carrier's tax number and the content of the document.
    database.run("DELETE FROM zenta_nfe.cte_nota WHERE id_cte = 5901");
    database.run("DELETE FROM zenta_mat.nota_saida WHERE sequencial_pedido IN (5901, 5902, 5903)");
    nlohmann::json answers = trafegusEverythingMissing();
    // The carrier's lookup now ends in a bare slash, which the default script does not expect.
    // This answer says that the carrier was found, so no insertion follows.
    answers.push_back(answer("GET", "/transportadores/", {{"codigo", 5501}}));
    script(answers);
    EXPECT_EQ(openTrip().press(Operation::Envia), PressOutcome::Done);
    const std::vector<std::string> requests = sent();
    // One fewer than the nine of a full run, because the carrier is not inserted. Index 5 is then
    // its lookup, 6 the trip and 7 the status request. The missing tax number does not stop the
    // run here, as it does when a trip row exists without one.
    ASSERT_EQ(requests.size(), 8u);
    EXPECT_EQ(requests[5], "GET /trafegus/transportadores/");
    EXPECT_EQ(requests[6], "POST /trafegus/viagens {\n  \"viagem\": []\n}");
}

TEST_F(TrafegusTrip, ShowLoadsTheAssistantsAndTheTripRow) {
    // Nothing is pressed: both results are already loaded when the form opens, and the operation
    // later works from these rows.
    MonitoringForm& f = openTrip();
    EXPECT_EQ(f.headerTransportador(), "9502 - PAULO ROBERTO LIMA");
    const Result& ajudantes = f.buscaAjudanteRomaneio();
    ASSERT_EQ(ajudantes.rowCount(), 1);
    EXPECT_EQ(ajudantes.text(0, "RAZAO_SOCIAL"), "Transportes Horizonte Ltda");
    EXPECT_EQ(ajudantes.text(0, "MOTORISTA_NOME"), "PAULO ROBERTO LIMA");
    EXPECT_EQ(ajudantes.text(0, "CPF_CNPJ_ENTREGADOR"), "390.533.447-05");
    EXPECT_EQ(ajudantes.text(0, "ENTREGADOR_NOME"), "ANA CLAUDIA SOUZA");
    // The manifest has no second assistant, so that column is null while the row itself is still
    // there, carrying driver, carrier and vehicle.
    EXPECT_TRUE(ajudantes.isNull(0, "ID_ENTIDADE_ENTREGADOR2"));
    EXPECT_EQ(ajudantes.text(0, "VEICULO_DESCRICAO"), "VUC HYUNDAI HR");
    EXPECT_EQ(ajudantes.text(0, "POSSUI_ENTREGADOR"), "1");
    const Result& viagem = f.inserirViagemTrafegus();
    ASSERT_EQ(viagem.rowCount(), 1);
    EXPECT_EQ(viagem.text(0, "VIAG_TTRA_CODIGO"), "2");
    EXPECT_EQ(viagem.text(0, "VIAG_PGPG_CODIGO"), "1520");
    EXPECT_EQ(viagem.text(0, "DOCUMENTO_TRANSPORTADOR"), "61.111.222/0001-30");
    EXPECT_EQ(viagem.text(0, "ID_ENTIDADE"), "9101");
    // The row holds the value with a decimal comma, while the document carries the same amount as
    // "2770.75". The conversion lies between this row and the request, so a change on one side has
    // to keep the other in step.
    EXPECT_EQ(viagem.text(0, "VIAG_VALOR_CARGA"), "2770,75");
}

TEST_F(TrafegusTrip, CancelledManifestHasNoTripRow) {
    // The query is called directly after the change. A cancelled manifest gives an empty result
    // and not an error, so a caller has to be ready for no row.
    database.run("UPDATE zenta_ven.romaneio SET situacao = 'C' WHERE sequencial_romaneio = 9501");
    EXPECT_TRUE(trafegus::queryInserirViagemTrafegus(database.db(), 5, 9501).empty());
}

TEST_F(TrafegusTrip, TripTypeOneWhileEveryInvoiceStaysInTheState) {
    // The demo's trip is of type 2 because invoice 5921 leaves the state. Moving that single
    // invoice to PR is enough to turn the type into 1, so one invoice bound for another state
    // decides for the whole trip.
    database.run(
        "UPDATE zenta_mat.nota_saida SET uf_destino = 'PR' WHERE sequencial_nota_saida = 5921");
    const Result trip = trafegus::queryInserirViagemTrafegus(database.db(), 5, 9501);
    ASSERT_EQ(trip.rowCount(), 1);
    EXPECT_EQ(trip.text(0, "VIAG_TTRA_CODIGO"), "1");
}

// One row of the street table. The street is bare text that the test puts between quotes, while
// the number is a complete SQL literal with quotes of its own, so that it can also be NULL.
struct StreetCase {
    const char* name;
    const char* street;
    const char* number;
    const char* endereco;
};

class StreetRule : public TrafegusTrip, public ::testing::WithParamInterface<StreetCase> {};

// Street, comma and number fit in 50 characters; a longer street is cut so that the whole
// number stays.
TEST_P(StreetRule, KeepsTheWholeNumberWithinFifty) {
    const StreetCase& c = GetParam();
    database.run("UPDATE zenta_fin.local_entrega SET endereco = '" + std::string(c.street) +
                 "', numero = " + c.number + " WHERE sequencial_local_entrega = 51");
    // The count is asserted before row 1 is read. Delivery place 51 is the second stop; the first
    // keeps the demo's address and is not looked at.
    const Result stops = trafegus::queryLocalEntregaTrafegus(database.db(), 5, 9501);
    ASSERT_EQ(stops.rowCount(), 2);
    EXPECT_EQ(stops.text(1, "ENDERECO"), c.endereco);
    // The limit counts characters, not bytes. The result with accents has 50 characters but 54
    // bytes in UTF-8, because É, Ç, Ã and Ú take two bytes each; a length in bytes would fail it.
    EXPECT_LE(characterCount(stops.text(1, "ENDERECO")), 50u);
}

// The street gets what comma and number leave of the fifty characters. For "12" that is 50 - 1 - 2
// = 47, so the 48 characters ending in NORTE lose one and end in NORT. The 20 characters of "1909
// BLOCO C SL 1201" leave 29, which cuts right after the space behind JUSCELINO. Without a number
// the comma stays and the street keeps 49.
INSTANTIATE_TEST_SUITE_P(
    Stops, StreetRule,
    ::testing::Values(
        StreetCase{"Short", "RUA A", "'12'", "RUA A,12"},
        StreetCase{"ExactlyFifty", "AVENIDA DOS BANDEIRANTES DO BRASIL CENTRAL NOR", "'12'",
                   "AVENIDA DOS BANDEIRANTES DO BRASIL CENTRAL NOR,12"},
        StreetCase{"OneOver", "AVENIDA DOS BANDEIRANTES DO BRASIL CENTRAL NORTE", "'12'",
                   "AVENIDA DOS BANDEIRANTES DO BRASIL CENTRAL NORT,12"},
        StreetCase{"LongNumber", "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA",
                   "'1909 BLOCO C SL 1201'", "AVENIDA PRESIDENTE JUSCELINO ,1909 BLOCO C SL 1201"},
        StreetCase{"AccentsCountAsOne", "AVENIDA GOVERNADOR JOSÉ MALCHER DA CONCEIÇÃO JÚNIOR",
                   "'10'", "AVENIDA GOVERNADOR JOSÉ MALCHER DA CONCEIÇÃO JÚ,10"},
        StreetCase{"NoNumber", "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA", "NULL",
                   "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEI,"}),
    zenta::test::RowName());

TEST_F(TrafegusTrip, StopsLeaveOutForeignPlacesAndTheDeliveryCustomerTakesThePlace) {
    // Order 5902 loses its delivery place and gets customer 106 as its delivery customer, so the
    // stop's name, tax number and city must come from that customer's record.
    database.run("UPDATE zenta_ven.pedido SET codigo_cliente_remessa = 106, "
                 "sequencial_local_entrega = NULL WHERE sequencial_pedido = 5902");
    database.run("UPDATE zenta_fin.cliente SET nome_fantazia = 'PADARIA AÇÃO DOS PÕES DE SÃO "
                 "JORGE LTDA' WHERE codigo_cliente = 106");
    Result stops = trafegus::queryLocalEntregaTrafegus(database.db(), 5, 9501);
    ASSERT_EQ(stops.rowCount(), 2);
    EXPECT_EQ(stops.text(1, "CODIGO_CLIENTE"), "106");
    // The name is stripped of its accents and cut to 30 characters, which ends it at the J of
    // JORGE. The tax number is given as its 14 digits, without punctuation.
    EXPECT_EQ(stops.text(1, "NOME_FANTASIA"), "PADARIA ACAO DOS POES DE SAO J");
    EXPECT_EQ(stops.text(1, "CNPJ"), "67890123000140");
    EXPECT_EQ(stops.text(1, "CODIGO_MUNICIPIO_IBGE"), "3304557");
    // The state "EX" marks a place abroad. The same stop that was listed a moment ago disappears,
    // leaving one of the two, while its order stays in the manifest.
    database.run("UPDATE zenta_fin.cliente SET uf = 'EX' WHERE codigo_cliente = 106");
    stops = trafegus::queryLocalEntregaTrafegus(database.db(), 5, 9501);
    EXPECT_EQ(stops.rowCount(), 1);
}

// One row of the zone table: a TZ value in POSIX form and the text that 10:10 local time must give
// under it.
struct ZoneCase {
    const char* name;
    const char* zone;
    const char* text;
};

class LocalTime : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LocalTime, CarriesTheZoneOffset) {
    // The zone must be in place before the conversion, and it has to be a named variable: a
    // temporary would restore the old zone at the end of its own statement.
    const TimeZone zone(GetParam().zone);
    EXPECT_EQ(trafegus::localIsoTime(DateTime::fromParts(2026, 3, 10, 10, 10, 0)), GetParam().text);
}

// The sign in a POSIX zone runs against the one in the result: "<-03>3" gives "-03:00" and
// "<+0530>-5:30" gives "+05:30". The hour stays 10:10 in every row, since the local time is
// labelled and not shifted. A zero offset is written as "Z", not as "+00:00".
INSTANTIATE_TEST_SUITE_P(Zones, LocalTime,
                         ::testing::Values(ZoneCase{"BehindUtc", "<-03>3",
                                                    "2026-03-10T10:10:00.000-03:00"},
                                           ZoneCase{"Utc", "UTC0", "2026-03-10T10:10:00.000Z"},
                                           ZoneCase{"AheadWithMinutes", "<+0530>-5:30",
                                                    "2026-03-10T10:10:00.000+05:30"}),
                         zenta::test::RowName());

// ---- Resolve and Cancela ----

struct StatusCase {
    // One row of the status table: the operation, the manifest's status before it, the HTTP status
    // the platform answers with, and the status, lines and request body expected afterwards.
    const char* name;
    Operation operation;
    int before;
    int httpStatus;
    int after;
    std::vector<std::string> lines;
    const char* body;
    // The status request's log row after "|9501|", none when empty.
    const char* row;
};

class StatusRequest : public TrafegusTrip, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusRequest, MovesTheStatusOnlyOn201) {
    const StatusCase& c = GetParam();
    // Both operations need a trip that was already sent, so the manifest gets an identifier along
    // with its status. That 70001 is also what makes up the address of the request.
    database.run(
        "UPDATE zenta_ven.romaneio SET status_monitoramento = " + std::to_string(c.before) +
        ", id_viagem_trafegus = 70001 WHERE sequencial_romaneio = 9501");
    // The answer's body is the same in every row, so only the HTTP status can account for a
    // different outcome.
    script({answer("PUT", "/viagens/70001/status", {{"mensagem", "status"}}, c.httpStatus)});
    // Consent for the question that Cancela asks before it sends anything. Resolve asks nothing,
    // and its lines show no "confirm:" entry.
    log.answers = {true};
    openTrip().press(c.operation);
    EXPECT_EQ(log.lines, c.lines);
    EXPECT_THAT(sent(), ElementsAre(std::string("PUT /trafegus/viagens/70001/status ") + c.body));
    EXPECT_EQ(romaneio("STATUS_MONITORAMENTO"), std::to_string(c.after));
    // The two operations are logged as different events, 521 for effecting a trip and 522 for
    // cancelling it.
    const std::vector<std::string> rows = logRows(c.operation == Operation::Resolve ? 521 : 522);
    if (*c.row)
        EXPECT_THAT(rows, ElementsAre(std::string(c.row)));
    else
        EXPECT_THAT(rows, IsEmpty());
}

const std::string kConfirm = "confirm: Atenção! Confirma o cancelamento?!";

// Resolve takes status 1 to 2, and Cancela takes 1 or 2 to 3. The 409 and even the 200 leave the
// status as it was, because 201 is the one answer taken as success. A refused Resolve still writes
// a log row with 1 at its end, while a refused Cancela writes none.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusRequest,
    ::testing::Values(
        StatusCase{"ResolveEffected",
                   Operation::Resolve,
                   1,
                   201,
                   2,
                   {"black: Efetivando Viagem", "green: Viagem Efetivada com sucesso!"},
                   kEfetiva,
                   R"(Efetivando viagem INCLUSÃO|9501|Integração Concluida| {"status_viagem": )"
                   R"({"id_novo_status": 1}}|{"mensagem":"status"}|0)"},
        StatusCase{"ResolveRefused",
                   Operation::Resolve,
                   1,
                   409,
                   1,
                   {"black: Efetivando Viagem", R"(red: {"mensagem":"status"})"},
                   kEfetiva,
                   R"(Efetivando viagem INCLUSÃO|9501|Integração Pendente (Cliente)| )"
                   R"({"status_viagem": {"id_novo_status": 1}}|{"mensagem":"status"}|1)"},
        StatusCase{"CancelaScheduled",
                   Operation::Cancela,
                   1,
                   201,
                   3,
                   {kConfirm, "black: CancelarViagem", "green: Viagem Cancelada com sucesso!"},
                   kCancela,
                   R"(Cancelamento viagem INCLUSÃO|9501|Integração Concluida| )"
                   R"({"status_viagem": {"id_novo_status": 2}}|{"mensagem":"status"}|0)"},
        StatusCase{"CancelaEffected",
                   Operation::Cancela,
                   2,
                   201,
                   3,
                   {kConfirm, "black: CancelarViagem", "green: Viagem Cancelada com sucesso!"},
                   kCancela,
                   R"(Cancelamento viagem INCLUSÃO|9501|Integração Concluida| )"
                   R"({"status_viagem": {"id_novo_status": 2}}|{"mensagem":"status"}|0)"},
        StatusCase{"CancelaRefused",
                   Operation::Cancela,
                   2,
                   200,
                   2,
                   {kConfirm, "black: CancelarViagem", R"(red: {"mensagem":"status"})"},
                   kCancela,
                   ""}),
    zenta::test::RowName());

TEST_F(TrafegusTrip, StatusRequestWithoutAnAnswerAbortsResolveButNotCancela) {
    database.run("UPDATE zenta_ven.romaneio SET status_monitoramento = 1, "
                 "id_viagem_trafegus = 70001 WHERE sequencial_romaneio = 9501");
    // The integration is pointed at a local port where no service is expected, so the connection
    // fails and there is no HTTP status to judge. The address is changed before openTrip() so that
    // the form works with it.
    database.run("UPDATE zenta_mat.integracao_api SET url = 'http://127.0.0.1:1/trafegus' "
                 "WHERE id_integracao_api = 51");
    MonitoringForm& f = openTrip();
    EXPECT_EQ(f.press(Operation::Resolve), PressOutcome::Aborted);
    ASSERT_EQ(log.lines.size(), 3u);
    // The middle of the line is the HTTP client's own error text, which differs between systems,
    // so only the beginning and the end are compared.
    EXPECT_THAT(log.lines[1],
                ::testing::StartsWith("red: Atenção! Falha na efetivação da viagem - "));
    EXPECT_THAT(log.lines[1], ::testing::EndsWith(", verique no console de integração"));
    EXPECT_EQ(log.lines[2], "black: Operation aborted");
    // The context is what a failure row is written from: it has to name the step and carry the
    // body of the request that got no answer.
    EXPECT_EQ(f.failureContext().description, "Efetivando viagem Pendente");
    EXPECT_EQ(f.failureContext().request, kEfetiva);

    log.lines.clear();
    log.answers = {true};
    // The same form is pressed again. Since Resolve failed, the status is still 1 and Cancela is
    // allowed to try. Its failure ends as Stopped, with three lines: the question, the step and
    // the error, and no "Operation aborted".
    EXPECT_EQ(f.press(Operation::Cancela), PressOutcome::Stopped);
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_THAT(log.lines[2],
                ::testing::StartsWith("red: Atenção! Falha no cancelamento da viagem - "));
    EXPECT_EQ(romaneio("STATUS_MONITORAMENTO"), "1");
}

// ---- Through the command line ----

class TrafegusCommand : public TrafegusTrip {
protected:
    // The path of the settings file is put in single quotes so that it stays one argument even
    // with spaces in it. Options such as --yes go in front of the word "trip" in the arguments.
    zenta::test::RoutingRun trip(const std::string& arguments) {
        return zenta::test::runRouting(database, "--company 5 --settings '" + ini.string() + "' " +
                                                     arguments);
    }
    // The base SetUp points the database at the fake platforms, and the command finds them through
    // that record.
    void SetUp() override {
        TrafegusTrip::SetUp();
        // The command reads its settings from this file and not from the fixture's object, so the
        // identifier is written again, with the value that sent() checks. The stream is a
        // temporary, closed at the end of the statement, so the file is complete before any
        // command runs.
        std::ofstream(ini) << "[trafegus]\napp_id = 4321\n";
        // The demo's own answers.
        std::ifstream file(ZENTA_SOURCE_DIR "/tools/fake-platforms/demo/script.json");
        // Takes the place of the script from the base SetUp. In the demo's answers the carrier is
        // already known, so this run has no carrier insertion.
        platforms.loadScript({{"trafegus", nlohmann::json::parse(file).at("trafegus")}});
    }
    // Declared before the file's path, because members are initialised in the order of declaration
    // and the path is built from the directory.
    zenta::test::TempDir dir;
    std::filesystem::path ini = dir / "routing.ini";
};

// The trip's forecasts come from the workstation's clock: the document is compared with them
// blanked.
std::string withoutForecasts(const std::string& body) {
    // The first group keeps the field's name and the value is replaced by an empty text, so a
    // missing or renamed forecast still shows up as a difference. The pattern expects one space
    // after the colon, as the document is written. Being static, it is compiled once.
    static const std::regex forecast(R"re("(viag_previsao_(inicio|fim))": "[^"]*")re");
    return std::regex_replace(body, forecast, R"("$1": "")");
}

TEST_F(TrafegusCommand, DemoManifestIsSentEffectedAndCancelled) {
    // The manifest has not been sent yet, so there is no trip to effect. The command reports that
    // nothing was done, with exit status 3, and sends no request; the count of nine at the end
    // relies on that.
    const auto refused = trip("trip 9501 resolve");
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "log red: Atenção, viagem não enviada, utilize o botão Envia\n"
                           "summary: nada foi feito: Atenção, viagem não enviada, utilize o botão "
                           "Envia\n");

    const auto sentTrip = trip("trip 9501 envia");
    EXPECT_EQ(sentTrip.status, 0) << sentTrip.err;
    EXPECT_EQ(sentTrip.out, "log black: Buscando veículo\n"
                            "log black: Veículo não encontrado, iniciando inclusão do veículo\n"
                            "log black: Enviando veículo\n"
                            "log green: Veículo enviado com sucesso!\n"
                            "log black: Buscando motorista\n"
                            "log green: Motorista encontrado, iniciando atualização do motorista\n"
                            "log black: Buscando Ajudante\n"
                            "log green: Ajudante não encontrado, iniciando inclusão do ajudante\n"
                            "log black: Enviando ajudante\n"
                            "log green: Ajudante enviado com sucesso!\n"
                            "log black: Buscando Transportador\n"
                            "log green: Transportador encontrado\n"
                            "log black: Enviando Viagem\n"
                            "log green: Viagem enviado com sucesso!\n"
                            "log black: Efetivando Viagem\n"
                            "log green: Viagem Efetivada com sucesso!\n"
                            "summary: romaneio 9501: envia, status de monitoramento 0 -> 2\n");
    EXPECT_EQ(romaneio("STATUS_MONITORAMENTO"), "2");
    EXPECT_EQ(romaneio("ID_VIAGEM_TRAFEGUS"), "70001");
    EXPECT_EQ(vehicleCode(), "880011");

    // After the first send the status is 2, and a second "envia" is turned away before any
    // request, so the trip cannot be inserted twice.
    EXPECT_EQ(
        trip("trip 9501 envia").out,
        "log red: Atenção Viagem Enviada!\nsummary: nada foi feito: Atenção Viagem Enviada!\n");
    // With --yes the command answers the confirmation itself and prints both question and answer,
    // so the output still shows that consent was asked for.
    const auto cancelled = trip("--yes trip 9501 cancela");
    EXPECT_EQ(cancelled.status, 0);
    EXPECT_EQ(cancelled.out, "confirmation: Atenção! Confirma o cancelamento?!\n"
                             "answer: Yes\n"
                             "log black: CancelarViagem\n"
                             "log green: Viagem Cancelada com sucesso!\n"
                             "summary: romaneio 9501: cancela, status de monitoramento 2 -> 3\n");
    EXPECT_EQ(romaneio("STATUS_MONITORAMENTO"), "3");
    // The question comes before the check of the status: the confirmation is printed even though
    // the trip is already cancelled and nothing is sent.
    EXPECT_EQ(trip("--yes trip 9501 cancela").out,
              "confirmation: Atenção! Confirma o cancelamento?!\n"
              "answer: Yes\n"
              "log red: Atenção, Viagem Cancelada\n"
              "summary: nada foi feito: Atenção, Viagem Cancelada\n");

    std::vector<std::string> requests = sent();
    // Eight requests belong to the one successful "envia" and one to the first "cancela". The
    // three refused commands add none.
    ASSERT_EQ(requests.size(), 9u);
    // Index 6 is the trip document. It is compared apart with its forecasts blanked, then
    // shortened to method and address so that the whole list can be compared exactly.
    EXPECT_EQ(withoutForecasts(requests[6]),
              withoutForecasts(std::string("POST /trafegus/viagens ") + kDocumento));
    requests[6] = "POST /trafegus/viagens";
    EXPECT_THAT(
        requests,
        ElementsAre(
            "GET /trafegus/veiculos/GHI9J01",
            R"(POST /trafegus/veiculos {"veiculo":[{"placa":"GHI9J01","tipo_veiculo":"7"}]})",
            "GET /trafegus/motoristas/111.444.777-35", "GET /trafegus/ajudantes/390.533.447-05",
            R"(POST /trafegus/ajudantes {"ajudante":[{"cpf_ajudante":"390.533.447-05",)"
            R"("nome":"ANA CLAUDIA SOUZA"}]})",
            "GET /trafegus/transportadores/61.111.222%2F0001-30", "POST /trafegus/viagens",
            std::string("PUT /trafegus/viagens/70001/status ") + kEfetiva,
            std::string("PUT /trafegus/viagens/70001/status ") + kCancela));
}

} // namespace
} // namespace zenta::monitoring::test
