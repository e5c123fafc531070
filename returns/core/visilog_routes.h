#pragma once
// The Visilog route service (SOAP 1.1, document/literal): getRotasPer asked for the console's
// period with the company's Visilog credentials, and the answer text handed to the route import.

#include "host/core/http.h"
#include "host/core/value.h"
#include "returns/core/route_source.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zenta {

class RoutingConsole;
class Settings;

namespace visilog {
inline constexpr const char* kServicePath = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";
inline constexpr const char* kServiceName = "VisiLog_Rotas_PRO_WS";
inline constexpr const char* kPortName = "VisiLog_Rotas_PRO_WSSoap";
inline constexpr const char* kOperation = "getRotasPer";
inline constexpr const char* kSoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
} // namespace visilog

// The installation's Visilog settings ([visilog] section).
struct VisilogSettings {
    std::string address;         // address: the service endpoint, used as it stands
    std::string targetNamespace; // namespace: the target namespace of the service description
    std::int64_t account = 212;  // account: AUT_CONTA
    std::string local = "001";   // local: AUT_LOCAL

    static VisilogSettings from(const Settings& settings);
};

// A SOAP fault answered by the service; its text is the fault string.
class SoapFault : public std::runtime_error {
public:
    SoapFault(std::string code, const std::string& faultString)
        : std::runtime_error(faultString), m_code(std::move(code)) {}
    const std::string& code() const { return m_code; }

private:
    std::string m_code;
};

// The authentication text SeacAut: one JSON object in an array, keys in the service's order,
// no blanks. Written by a JSON writer, so that any character of the password or user is
// carried as JSON text.
std::string visilogAuthentication(std::int64_t conta, const std::string& local,
                                  const std::string& senha, const std::string& usuario);

// The request body of getRotasPer: the six parameters in the target namespace, UTF-8.
std::string getRotasPerEnvelope(const std::string& targetNamespace, const std::string& seacAut,
                                const std::string& lote, const std::string& status,
                                const std::string& codRota, const std::string& dateI,
                                const std::string& dateF);

// The text of the operation's result element in a SOAP answer; throws SoapFault for a fault
// and std::runtime_error for an answer that is no SOAP envelope.
std::string soapResultText(std::string_view answer);

// "T" and one more character in front of the answer are the service's success mark; any other
// answer (an error text of the service) is passed on whole.
std::string withoutSuccessMark(const std::string& answer);

// The SOAP client of the route service.
class VisilogRouteService {
public:
    // `cancelled`: asked while the query waits for its answer; true abandons it
    // (HttpError::Kind::Cancelled). The query changes nothing at the service.
    VisilogRouteService(HttpClient& http, VisilogSettings settings,
                        std::function<bool()> cancelled = {});

    // One getRotasPer call; returns the result element's text as the service wrote it.
    std::string getRotasPer(const std::string& seacAut, const std::string& lote,
                            const std::string& status, const std::string& codRota,
                            const std::string& dateI, const std::string& dateF);

    const VisilogSettings& settings() const { return m_settings; }

private:
    HttpClient& m_http;
    VisilogSettings m_settings;
    std::function<bool()> m_cancelled;
};

// A column of the console's sales-parameters row (Q_Parametros); null when there is none.
using ParameterColumn = std::function<Value(std::string_view column)>;

// The routes of the period: the credentials are read from the parameters row now, the dates
// are sent as the console's date fields show them (dd/mm/yyyy). Returns the answer without its
// success mark. Transport errors and faults are left to the caller.
std::string consultaRotasVisilog(VisilogRouteService& service, const ParameterColumn& parametro,
                                 const DateTime& dataInicial, const DateTime& dataFinal);

// The route source of layout 2: the query for the console's period with the credentials its
// parameters row holds at the moment of the call, and the installation's [visilog] settings as
// they are then.
class VisilogRouteSource final : public returns::RouteAnswerSource {
public:
    // `cancelled`: the person's stop, which abandons the query in flight.
    VisilogRouteSource(HttpClient& http, const Settings& settings, const RoutingConsole& console,
                       std::function<bool()> cancelled = {})
        : m_http(http), m_settings(settings), m_console(console),
          m_cancelled(std::move(cancelled)) {}
    std::string consultaRotas() override;

private:
    HttpClient& m_http;
    const Settings& m_settings;
    const RoutingConsole& m_console;
    std::function<bool()> m_cancelled;
};

} // namespace zenta
