/*
 * Fetches the routes of a period from a SOAP service and returns the bare answer text.
 * VisilogRouteSource reads the settings and builds a client for each call; the credentials become
 * a JSON text, that text and the dates become an XML envelope, and the envelope goes out as an
 * HTTP POST. The answer takes the way back: the result element's text is pulled out of the
 * envelope, then the success mark is cut off. Nothing is kept between calls, and failures leave as
 * exceptions.
 */
#include "returns/core/visilog_routes.h"

#include "console/core/routing_console.h"
#include "host/core/settings.h"
#include "host/core/text.h"
#include "host/core/ui.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace zenta {

namespace {

const char* const kUsuarioColumn = "USUARIO_WS_VISILOG";
const char* const kSenhaColumn = "SENHA_WS_VISILOG";

// Collects what pugixml writes.
class StringWriter : public pugi::xml_writer {
public:
    // pugixml may deliver a document in several pieces, so each one is appended. Appending also
    // keeps whatever text was put in before saving.
    void write(const void* data, std::size_t size) override {
        m_text.append(static_cast<const char*>(data), size);
    }
    std::string& text() { return m_text; }

private:
    std::string m_text;
};

// Element names compared without their prefix: the service chooses its own prefixes.
std::string_view localName(const pugi::xml_node& node) {
    // "soap:Body" gives "Body", and a name without a colon is returned whole. The view points into
    // the document's own memory and must not outlive it.
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and returns the first match. A null parent has no children, so
// lookups can be chained without a check and end in a null node.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child) == name)
            return child;
    return {};
}

pugi::xml_node firstElement(const pugi::xml_node& parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

// Every piece of character data below the node, in document order. The walk follows the
// parent links instead of recursing, so that an answer nested however deep cannot exhaust the
// stack.
std::string textOf(const pugi::xml_node& root) {
    std::string out;
    if (!root)
        return out;
    // For <r>a<b>c</b>d</r> the walk takes "a", goes down into b for "c", climbs back to b and
    // moves on to "d", giving "acd".
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            out += node.value();
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // The root is tested first: its own siblings lie outside the requested text, and the climb
        // must stop there even when it has some.
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return out;
}

} // namespace

VisilogSettings VisilogSettings::from(const Settings& settings) {
    VisilogSettings result;
    // Address and namespace get no default here; getRotasPer refuses to send while either is
    // empty.
    result.address = settings.value("visilog", "address");
    result.targetNamespace = settings.value("visilog", "namespace");
    result.account = settings.intValue("visilog", "account", 212);
    result.local = settings.value("visilog", "local", "001");
    return result;
}

std::string visilogAuthentication(std::int64_t conta, const std::string& local,
                                  const std::string& senha, const std::string& usuario) {
    nlohmann::ordered_json object;
    // The account is written as a JSON number but the local as a string, so "001" keeps its
    // leading zeros. The defaults give [{"AUT_CONTA":212,"AUT_LOCAL":"001",...}].
    object["AUT_CONTA"] = conta;
    object["AUT_LOCAL"] = local;
    object["AUT_SENHA"] = senha;
    object["AUT_USUARIO"] = usuario;
    // Indent -1 keeps the text on one line, and false leaves UTF-8 characters unescaped. With
    // replace, bytes that are not valid UTF-8 become the replacement character; the default
    // handler would throw instead.
    return nlohmann::ordered_json::array({object}).dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string getRotasPerEnvelope(const std::string& targetNamespace, const std::string& seacAut,
                                const std::string& lote, const std::string& status,
                                const std::string& codRota, const std::string& dateI,
                                const std::string& dateF) {
    pugi::xml_document document;
    pugi::xml_node envelope = document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = visilog::kSoapEnvelopeNamespace;
    pugi::xml_node operation = envelope.append_child("soap:Body").append_child(visilog::kOperation);
    // A default namespace on the operation also covers its unprefixed children, so the parameters
    // need no namespace of their own.
    operation.append_attribute("xmlns") = targetNamespace.c_str();
    const std::pair<const char*, const std::string*> parameters[] = {
        {"SeacAut", &seacAut}, {"Lote", &lote},   {"status", &status},
        {"codRota", &codRota}, {"dateI", &dateI}, {"dateF", &dateF}};
    // The elements are written in array order. pugixml escapes the values, so markup characters
    // inside the JSON text cannot break the envelope.
    for (const auto& [name, value] : parameters)
        operation.append_child(name).text().set(value->c_str());
    StringWriter writer;
    // The declaration is placed in the writer before saving, and format_no_declaration stops
    // pugixml from adding a second one. An empty parameter is written as <Lote></Lote>, not
    // <Lote/>.
    writer.text() = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    document.save(writer, "",
                  pugi::format_raw | pugi::format_no_declaration |
                      pugi::format_no_empty_element_tags,
                  pugi::encoding_utf8);
    // text() returns a reference, so without the move the whole envelope would be copied.
    return std::move(writer.text());
}

std::string soapResultText(std::string_view answer) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        answer.data(), answer.size(), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node envelope = firstElement(document);
    if (!parsed || !envelope || localName(envelope) != "Envelope")
        throw std::runtime_error("O serviço de rotas Visilog respondeu sem um envelope SOAP.");
    const pugi::xml_node body = childNamed(envelope, "Body");
    if (!body)
        throw std::runtime_error("O serviço de rotas Visilog respondeu sem o corpo SOAP.");
    // The fault has to be looked for before the result: it sits in the body where the response
    // element would, and its first child would otherwise be returned as the answer.
    if (const pugi::xml_node fault = childNamed(body, "Fault")) {
        const std::string code = textOf(childNamed(fault, "faultcode"));
        const std::string text = textOf(childNamed(fault, "faultstring"));
        // A fault without a text uses its code as the message, so the exception still says
        // something.
        throw SoapFault(code, text.empty() ? code : text);
    }
    // The response element carries the result element; a missing or empty result is "".
    return textOf(firstElement(firstElement(body)));
}

std::string withoutSuccessMark(const std::string& answer) {
    if (answer.empty() || answer.front() != 'T')
        return answer;
    const std::string_view rest = std::string_view(answer).substr(1);
    // The character after "T" may take more than one byte in UTF-8, so the cut uses the byte
    // length of that character. "T;[1]" becomes "[1]".
    return std::string(rest.substr(leftCharacters(rest, 1).size()));
}

VisilogRouteService::VisilogRouteService(HttpClient& http, VisilogSettings settings,
                                         std::function<bool()> cancelled)
    : m_http(http), m_settings(std::move(settings)), m_cancelled(std::move(cancelled)) {}

std::string VisilogRouteService::getRotasPer(const std::string& seacAut, const std::string& lote,
                                             const std::string& status, const std::string& codRota,
                                             const std::string& dateI, const std::string& dateF) {
    // Both settings are checked before the request is built, so an incomplete installation gets a
    // message naming the missing key, not a transport error.
    if (m_settings.address.empty())
        throw UserError("O endereço do serviço de rotas Visilog não foi configurado "
                        "([visilog] address).");
    if (m_settings.targetNamespace.empty())
        throw UserError("O namespace do serviço de rotas Visilog não foi configurado "
                        "([visilog] namespace).");
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = m_settings.address;
    // SOAP 1.1 sends the action as a quoted header. Namespace and operation are joined with
    // nothing between them, so a separating slash has to be part of the configured namespace.
    request.headers = {
        {"Content-Type", "text/xml; charset=utf-8"},
        {"SOAPAction", "\"" + m_settings.targetNamespace + visilog::kOperation + "\""},
    };
    request.body = getRotasPerEnvelope(m_settings.targetNamespace, seacAut, lote, status, codRota,
                                       dateI, dateF);
    request.cancelled = m_cancelled;
    request.asksOnly = true;
    const HttpResponse response = m_http.send(request);
    if (!response.ok()) {
        // A fault comes with status 500 and says more than the status does.
        try {
            // Called only for the fault it may throw; a text it returns is dropped. SoapFault must
            // be caught before std::exception, its base, or it would be swallowed too. Other parse
            // errors are ignored so that the HTTP status gets reported.
            soapResultText(response.body);
        } catch (const SoapFault&) {
            throw;
        } catch (const std::exception&) {
        }
        requireSuccess(response, m_settings.address);
    }
    return soapResultText(response.body);
}

std::string consultaRotasVisilog(VisilogRouteService& service, const ParameterColumn& parametro,
                                 const DateTime& dataInicial, const DateTime& dataFinal) {
    const VisilogSettings& settings = service.settings();
    const std::string seacAut =
        visilogAuthentication(settings.account, settings.local, parametro(kSenhaColumn).toString(),
                              parametro(kUsuarioColumn).toString());
    // Lot, status and route code go out empty; only the period narrows the query.
    return withoutSuccessMark(service.getRotasPer(
        seacAut, "", "", "", dataInicial.format("dd/mm/yyyy"), dataFinal.format("dd/mm/yyyy")));
}

std::string VisilogRouteSource::consultaRotas() {
    // The cancel function is copied, not moved, because this source can be asked again.
    VisilogRouteService service(m_http, VisilogSettings::from(m_settings), m_cancelled);
    return consultaRotasVisilog(
        service, [this](std::string_view column) { return m_console.parametro(column); },
        m_console.dataInicial(), m_console.dataFinal());
}

} // namespace zenta
