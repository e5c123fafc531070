/*
 * Plays a SOAP route service whose answers come from a replaceable JSON script. A request passes
 * through checks of its SOAPAction, content type, envelope and authentication object in turn, and
 * the first one that fails ends it with a fault. Only then is a scripted answer chosen by the two
 * dates, delayed if asked, and sent as a fault or as result text. The script is shared between
 * requests and the calls that replace it, so a mutex guards it and requests work on copies.
 */
#include "tools/fake-platforms/services/visilog.h"

#include <httplib.h>
#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <stdexcept>

namespace zenta::fake {

namespace {

// A pattern: the dot is literal.
const char* const kServicePath = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS\\.asmx";
// Used both to check incoming envelopes and to build the answers, so the two sides agree on SOAP
// 1.1.
const char* const kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kDefaultNamespace = "http://tempuri.org/";
// The order matters: readRequest compares the request's elements with this list position by
// position.
const char* const kParameters[] = {"SeacAut", "Lote", "status", "codRota", "dateI", "dateF"};
const char* const kAuthenticationFailed = "Falha na autenticação";

// The body goes in as it stands, so callers escape their own text. The soap prefix declared here
// is also the one that fault elements and codes such as soap:Client rely on.
std::string envelope(const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
           "<soap:Envelope xmlns:soap=\"" + kEnvelopeNamespace +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// Both texts are escaped because a message can repeat parts of the request, such as its SOAPAction
// or a date.
std::string faultEnvelope(const std::string& code, const std::string& message) {
    return envelope("<soap:Fault><faultcode>" + escapeXml(code) + "</faultcode><faultstring>" +
                    escapeXml(message) + "</faultstring><detail /></soap:Fault>");
}

// `nesting` wraps the result's text in that many elements, as a hostile or broken service might.
std::string resultEnvelope(const std::string& ns, const std::string& result, std::size_t nesting) {
    std::string text;
    // Seven characters a level are the three of the opening tag and the four of the closing one.
    // "T|[]" at nesting 2 reserves 4 + 14 = 18; escaping may still make the string grow.
    text.reserve(result.size() + nesting * 7);
    for (std::size_t level = 0; level < nesting; ++level)
        text += "<n>";
    // Only the result is escaped; the wrapping tags have to stay markup.
    text += escapeXml(result);
    for (std::size_t level = 0; level < nesting; ++level)
        text += "</n>";
    return envelope("<getRotasPerResponse xmlns=\"" + escapeXml(ns) + "\"><getRotasPerResult>" +
                    text + "</getRotasPerResult></getRotasPerResponse>");
}

// Drops the prefix, so "soap:Body" gives "Body" and a client may choose its own prefixes. The view
// points into the document's memory and must not outlive it.
std::string_view localName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace of an element, from the declarations in scope.
std::string namespaceOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    // "soap:Envelope" looks for the attribute "xmlns:soap", and a name without a prefix looks for
    // plain "xmlns".
    const std::string declaration =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    // The walk starts at the element itself and goes outwards, so the nearest declaration wins. An
    // undeclared prefix ends in an empty string, which matches no SOAP namespace.
    for (pugi::xml_node n = node; n; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(declaration.c_str()))
            return a.value();
    return {};
}

// Leaves out text and other non-element nodes, so that counts and positions in readRequest depend
// on elements alone.
std::vector<pugi::xml_node> elements(const pugi::xml_node& parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            out.push_back(child);
    return out;
}

// Joins plain text and CDATA sections in document order: "a" followed by a CDATA "b" gives "ab".
// Text inside nested elements is not included.
std::string textOf(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
    return out;
}

// Checks the shape only: ten characters, slashes at positions 2 and 5, digits elsewhere. The size
// test comes first because the indexing relies on it.
bool isDate(const std::string& value) {
    if (value.size() != 10 || value[2] != '/' || value[5] != '/')
        return false;
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (value[i] < '0' || value[i] > '9')
            return false;
    return true;
}

// Its message becomes the fault string: answer() catches this type and blames the client for it.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The six parameters of getRotasPer as sent; throws Refusal when the envelope breaks the
// contract.
std::map<std::string, std::string> readRequest(const std::string& body, const std::string& ns) {
    pugi::xml_document document;
    // The bytes are read as UTF-8 whatever encoding the XML declaration names.
    if (!document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8))
        throw Refusal("The request is not well-formed XML.");
    const auto roots = elements(document);
    if (roots.size() != 1 || localName(roots[0]) != "Envelope" ||
        namespaceOf(roots[0]) != kEnvelopeNamespace)
        throw Refusal("The root element is not a SOAP 1.1 Envelope.");
    const auto parts = elements(roots[0]);
    // The Body has to be the last child, which leaves room for a Header before it.
    if (parts.empty() || localName(parts.back()) != "Body" ||
        namespaceOf(parts.back()) != kEnvelopeNamespace)
        throw Refusal("The envelope has no SOAP Body.");
    const auto operations = elements(parts.back());
    if (operations.size() != 1 || localName(operations[0]) != "getRotasPer" ||
        namespaceOf(operations[0]) != ns)
        throw Refusal("The body does not hold one getRotasPer element in namespace " + ns + ".");
    const auto children = elements(operations[0]);
    std::map<std::string, std::string> values;
    std::size_t i = 0;
    for (const char* expected : kParameters) {
        // The bounds test comes first, so a request with too few parameters is refused instead of
        // read past its end. Swapping Lote and status fails at Lote.
        if (i >= children.size() || localName(children[i]) != expected ||
            namespaceOf(children[i]) != ns)
            throw Refusal(std::string("Parameter ") + expected + " is missing or out of order.");
        values[expected] = textOf(children[i]);
        ++i;
    }
    // Here i equals the number of expected names, so a difference means extra elements after the
    // last one.
    if (i != children.size())
        throw Refusal("getRotasPer has more than its six parameters.");
    for (const char* date : {"dateI", "dateF"})
        if (!isDate(values[date]))
            throw Refusal(std::string(date) + " is not a dd/mm/yyyy date: " + values[date]);
    return values;
}

// The authentication object, checked for the service's form.
nlohmann::ordered_json readAuthentication(const std::string& seacAut) {
    // The ordered type keeps the keys as the client sent them, which the order check below needs.
    // With exceptions off, bad JSON comes back as a discarded value and becomes a Refusal.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(seacAut, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != 1 || !parsed[0].is_object())
        throw Refusal("SeacAut is not a JSON array of one object.");
    const auto& object = parsed[0];
    const char* const keys[] = {"AUT_CONTA", "AUT_LOCAL", "AUT_SENHA", "AUT_USUARIO"};
    std::size_t i = 0;
    for (const auto& [key, value] : object.items()) {
        // The limit is tested before keys[i] is read, so a fifth key is refused without indexing
        // past the array.
        if (i >= 4 || key != keys[i])
            throw Refusal("SeacAut keys are not AUT_CONTA, AUT_LOCAL, AUT_SENHA, AUT_USUARIO.");
        // The first key, AUT_CONTA, must be a number and the other three strings; authenticated()
        // reads them on that assumption.
        if (i == 0 ? !value.is_number() : !value.is_string())
            throw Refusal("SeacAut " + key + " has the wrong JSON type.");
        ++i;
    }
    if (i != 4)
        throw Refusal("SeacAut keys are not AUT_CONTA, AUT_LOCAL, AUT_SENHA, AUT_USUARIO.");
    // Writing the parsed value back gives its compact form, so one blank after a comma already
    // makes the texts differ.
    if (parsed.dump() != seacAut)
        throw Refusal("SeacAut is not written without blanks.");
    return object;
}

class Visilog : public FakeService {
public:
    std::string name() const override { return "visilog"; }

    void install(ServiceContext& context) override {
        // The handler keeps this object and the context by reference, so both must live as long as
        // requests can arrive.
        context.post(kServicePath,
                     [this, &context](const httplib::Request& req, httplib::Response& res) {
                         answer(req, res, context);
                     });
    }

    void script(const nlohmann::json& section) override {
        if (!section.is_object())
            throw std::invalid_argument("visilog: the section is a JSON object");
        // Everything is checked before the lock is taken, so a rejected section leaves the
        // previous script in force.
        const nlohmann::json answers = section.value("answers", nlohmann::json::array());
        if (!answers.is_array())
            throw std::invalid_argument("visilog: \"answers\" is an array");
        for (const auto& item : answers)
            if (!item.is_object())
                throw std::invalid_argument("visilog: every answer is an object");
        std::lock_guard lock(m_mutex);
        m_script = section;
    }

private:
    // The caller must hold m_mutex. The first match in script order wins, and a date the item
    // leaves out matches any value, so an item without dates hides those after it. The result is a
    // copy that stays valid once the lock is released.
    nlohmann::json find(const std::string& dateI, const std::string& dateF) const {
        const nlohmann::json answers = m_script.value("answers", nlohmann::json::array());
        for (const auto& item : answers) {
            if (item.contains("dateI") && text(item, "dateI") != dateI)
                continue;
            if (item.contains("dateF") && text(item, "dateF") != dateF)
                continue;
            return item;
        }
        return m_script.value("default", nlohmann::json::object());
    }

    bool authenticated(const nlohmann::json& script, const nlohmann::ordered_json& aut) const {
        // Accounts are compared as JSON text, so a scripted 212 matches 212 but a scripted "212"
        // in quotes does not.
        if (script.contains("account") && aut["AUT_CONTA"].dump() != script.at("account").dump())
            return false;
        const std::pair<const char*, const char*> texts[] = {
            {"local", "AUT_LOCAL"}, {"user", "AUT_USUARIO"}, {"password", "AUT_SENHA"}};
        // A key absent from the script is not checked; an empty script therefore accepts any
        // credentials.
        for (const auto& [key, field] : texts)
            if (script.contains(key) && text(script, key) != aut[field].get<std::string>())
                return false;
        return true;
    }

    void answer(const httplib::Request& req, httplib::Response& res, ServiceContext& context) {
        nlohmann::json script;
        {
            std::lock_guard lock(m_mutex);
            script = m_script;
        }
        const std::string ns = text(script, "namespace", kDefaultNamespace);
        const auto fault = [&res](const std::string& code, const std::string& message) {
            res.status = 500;
            res.set_content(faultEnvelope(code, message), "text/xml; charset=utf-8");
        };
        const std::string action = req.get_header_value("SOAPAction");
        if (action != "\"" + ns + "getRotasPer\"") {
            fault("soap:Client",
                  "Server did not recognize the value of HTTP Header SOAPAction: " + action + ".");
            return;
        }
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("text/xml", 0) != 0 || type.find("utf-8") == std::string::npos) {
            fault("soap:Client", "Content-Type must be text/xml; charset=utf-8, not " + type);
            return;
        }
        std::map<std::string, std::string> parameters;
        nlohmann::ordered_json aut;
        try {
            parameters = readRequest(req.body, ns);
            aut = readAuthentication(parameters["SeacAut"]);
        } catch (const Refusal& refusal) {
            fault("soap:Client", refusal.what());
            return;
        }

        nlohmann::json chosen;
        {
            std::lock_guard lock(m_mutex);
            chosen = find(parameters["dateI"], parameters["dateF"]);
        }
        // The wait happens with no lock held, so a slow answer does not hold up other requests or
        // a new script. It also precedes scripted faults and failed logins.
        if (const int delay = chosen.value("delay_ms", 0); delay > 0) {
            if (!context.pause(std::chrono::milliseconds(delay))) {
                res.status = 503;
                return;
            }
        }
        // A scripted fault comes before the credentials are compared, so it is sent even for a
        // wrong password.
        if (chosen.contains("fault")) {
            fault(text(chosen, "faultcode", "soap:Server"), text(chosen, "fault"));
            return;
        }
        // Failed credentials override the scripted text and routes, yet the answer's http_status
        // and nesting still apply. An answer with no settings gives "T|[]".
        std::string result;
        if (!authenticated(script, aut))
            result = kAuthenticationFailed;
        else if (chosen.contains("text"))
            result = text(chosen, "text");
        else
            result = "T" + text(chosen, "mark", "|") +
                     chosen.value("routes", nlohmann::json::array()).dump();
        res.status = chosen.value("http_status", 200);
        res.set_content(resultEnvelope(ns, result, chosen.value("nesting", std::size_t{0})),
                        "text/xml; charset=utf-8");
    }

    // Guards m_script, which requests read while script() may replace it.
    mutable std::mutex m_mutex;
    nlohmann::json m_script = nlohmann::json::object();
};

} // namespace

std::unique_ptr<FakeService> makeVisilogService() { return std::make_unique<Visilog>(); }

} // namespace zenta::fake
