/*
 * Answers registration queries over HTTP with XML built from a JSON script held in memory. install
 * binds the route, script replaces the stored section, and a request then runs through answer:
 * credentials, required parameters, agreement of the headers with the query, the choice of an
 * entry by find, an optional delay, and last the body. Requests and script share m_script under
 * m_mutex, so a request works on copies taken under the lock. Until a section with a user is
 * loaded, queries get 401.
 */
#include "tools/fake-platforms/services/edocmanager.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace zenta::fake {

namespace {

const char* const kConsultaPath = "/ManagerAPIWeb/nfe/conscad";

// Reduces a CNPJ to its digits so that punctuated and plain spellings compare equal: "12.345/0001"
// becomes "123450001". The lambda takes unsigned char because std::isdigit is undefined for
// negative char values.
std::string digits(const std::string& text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](unsigned char c) { return std::isdigit(c); });
    return out;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Looks the state up without regard to case, so "mg" gives "31". An unknown abbreviation gives an
// empty string, which leaves cUF empty instead of failing the request.
std::string stateCode(const std::string& uf) {
    static const std::map<std::string, std::string> codes = {
        {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"},
        {"TO", "17"}, {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"},
        {"PE", "26"}, {"AL", "27"}, {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"},
        {"RJ", "33"}, {"SP", "35"}, {"PR", "41"}, {"SC", "42"}, {"RS", "43"}, {"MS", "50"},
        {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
    const auto found = codes.find(upper(uf));
    return found == codes.end() ? "" : found->second;
}

// The value is escaped but the tag is not, so a tag must already be a valid XML name; the callers
// pass literals.
std::string element(const std::string& tag, const std::string& value) {
    return "<" + tag + ">" + escapeXml(value) + "</" + tag + ">";
}

// One <infCad> block in the order of the SEFAZ layout; absent keys are left out.
std::string registrationBlock(const nlohmann::json& reg, const std::string& cnpj,
                              const std::string& uf) {
    std::string xml = "<infCad>";
    // These six elements are written even when the script lacks them: CNPJ and UF then repeat the
    // query, and the three indicators take the fixed values given here.
    xml += element("IE", text(reg, "IE"));
    xml += element("CNPJ", text(reg, "CNPJ", cnpj));
    xml += element("UF", text(reg, "UF", uf));
    xml += element("cSit", text(reg, "cSit", "1"));
    xml += element("indCredNFe", text(reg, "indCredNFe", "1"));
    xml += element("indCredCTe", text(reg, "indCredCTe", "4"));
    // Presence of the key decides, not its value, so a scripted empty "xFant" still yields an
    // element.
    for (const char* tag : {"xNome", "xFant", "xRegApur", "CNAE", "dIniAtiv", "dUltSit"})
        if (reg.contains(tag))
            xml += element(tag, text(reg, tag));
    // The address is gathered first so that <ender> is left out when none of its parts is
    // scripted; "nro": "10" alone gives <ender><nro>10</nro></ender>.
    std::string address;
    for (const char* tag : {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "CEP"})
        if (reg.contains(tag))
            address += element(tag, text(reg, tag));
    if (!address.empty())
        xml += "<ender>" + address + "</ender>";
    return xml + "</infCad>";
}

// Defaults build on each other: the number of registrations picks the status, and the status picks
// the reason. With no entries at all the result is still a complete document, with status 259.
std::string retConsCad(const nlohmann::json& answer, const std::string& queried,
                       const std::string& uf) {
    const nlohmann::json registrations = answer.value("registrations", nlohmann::json::array());
    const std::size_t count = registrations.size();
    // Two registrations without a scripted cStat give 112. A scripted "111" overrides the count
    // and brings the text for one occurrence, though both blocks are still written below.
    const std::string status = text(answer, "cStat",
                                    count == 0   ? "259"
                                    : count == 1 ? "111"
                                                 : "112");
    // Any status other than 111 and 112 takes the last text unless xMotivo is scripted.
    const std::string reason =
        text(answer, "xMotivo",
             status == "111"   ? "Consulta cadastro com uma ocorrencia"
             : status == "112" ? "Consulta cadastro com mais de uma ocorrencia"
                               : "Rejeicao: CNPJ da consulta nao cadastrado como contribuinte "
                                 "na UF");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">"
                      "<infCons>";
    xml += element("verAplic", "SVRS202401251130");
    xml += element("cStat", status);
    xml += element("xMotivo", reason);
    xml += element("UF", uf);
    xml += element("CNPJ", queried);
    xml += element("dhCons", text(answer, "dhCons", "2024-05-02T10:00:00-03:00"));
    xml += element("cUF", stateCode(uf));
    for (const auto& reg : registrations) {
        xml += '\n';
        xml += registrationBlock(reg, queried, uf);
    }
    if (const int filler = answer.value("filler", 0); filler > 0) {
        xml += "\n<!--";
        xml.append(static_cast<std::size_t>(filler), '-');
        xml += "-->";
    }
    return xml + "\n</infCons></retConsCad>";
}

class EDocManager : public FakeService {
public:
    std::string name() const override { return "edocmanager"; }

    void install(ServiceContext& context) override {
        // The handler keeps this and context by reference, so both must outlive the route.
        context.get(kConsultaPath,
                    [this, &context](const httplib::Request& req, httplib::Response& res) {
                        answer(req, res, context);
                    });
    }

    // Checks the whole section before storing it, so a section that throws leaves the previous
    // script in force.
    void script(const nlohmann::json& section) override {
        if (!section.is_object())
            throw std::invalid_argument("edocmanager: the section is a JSON object");
        const nlohmann::json answers = section.value("answers", nlohmann::json::array());
        if (!answers.is_array())
            throw std::invalid_argument("edocmanager: \"answers\" is an array");
        for (const auto& item : answers)
            if (!item.is_object() || !item.contains("cnpj"))
                throw std::invalid_argument("edocmanager: every answer names its \"cnpj\"");
        std::lock_guard lock(m_mutex);
        m_script = section;
    }

private:
    // The scripted answer for a queried CNPJ and state, or the default one.
    nlohmann::json find(const std::string& queried, const std::string& uf) const {
        // The caller must hold m_mutex. Locking here as well would deadlock, since answer calls
        // this with the non-recursive mutex already taken.
        const nlohmann::json answers = m_script.value("answers", nlohmann::json::array());
        for (const auto& item : answers) {
            // The first match wins, so an entry limited to one state must stand before an entry
            // for the same CNPJ without "uf", which matches every state.
            if (digits(text(item, "cnpj")) != digits(queried))
                continue;
            if (item.contains("uf") && upper(text(item, "uf")) != upper(uf))
                continue;
            return item;
        }
        // Without a default the empty object leads retConsCad to report 259.
        return m_script.value("default", nlohmann::json::object());
    }

    void answer(const httplib::Request& req, httplib::Response& res, ServiceContext& context) {
        nlohmann::json script;
        {
            std::lock_guard lock(m_mutex);
            script = m_script;
        }
        // An empty scripted user refuses everyone, so an unscripted service cannot be queried with
        // blank credentials.
        const std::string user = text(script, "user");
        if (user.empty() || req.get_header_value("Authorization") !=
                                basicAuthorization(user, text(script, "password"))) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"ManagerAPIWeb\"");
            res.set_content("Unauthorized", "text/plain");
            return;
        }
        // Presence is checked before any value is read; an empty value passes here.
        for (const char* key : {"grupo", "cnpj", "CNPJConsCad", "UF"}) {
            if (!req.has_param(key)) {
                res.status = 400;
                res.set_content(std::string("missing query parameter ") + key, "text/plain");
                return;
            }
        }
        const std::string grupo = req.get_param_value("grupo");
        const std::string company = req.get_param_value("cnpj");
        std::string refusal;
        // The first mismatch found becomes the message. The last two checks apply only when the
        // script names a group or company, and the company is compared as text, punctuation
        // included.
        if (req.get_header_value("encode") != "true")
            refusal = "header encode must be true";
        else if (req.get_header_value("cnpj") != company)
            refusal = "header cnpj differs from the query's cnpj";
        else if (req.get_header_value("grupo") != grupo)
            refusal = "header grupo differs from the query's grupo";
        else if (script.contains("grupo") && text(script, "grupo") != grupo)
            refusal = "unknown grupo " + grupo;
        else if (script.contains("cnpj") && text(script, "cnpj") != company)
            refusal = "unknown company cnpj " + company;
        if (!refusal.empty()) {
            res.status = 400;
            res.set_content(refusal, "text/plain");
            return;
        }

        const std::string queried = req.get_param_value("CNPJConsCad");
        const std::string uf = req.get_param_value("UF");
        {
            std::lock_guard lock(m_mutex);
            // From here on script holds the chosen answer, no longer the whole section.
            script = find(queried, uf);
        }
        // The wait happens after the lock is released, so a slow answer does not hold up other
        // requests or a new script.
        if (const int delay = script.value("delay_ms", 0); delay > 0) {
            if (!context.pause(std::chrono::milliseconds(delay))) {
                res.status = 503;
                return;
            }
        }
        res.status = script.value("http_status", 200);
        // "body" takes precedence over "exception", and both over the generated record; the
        // scripted http_status applies to all three.
        if (script.contains("body"))
            res.set_content(text(script, "body"), "application/xml; charset=UTF-8");
        else if (script.contains("exception"))
            res.set_content("EspdManNFeException: " + text(script, "exception"),
                            "text/plain; charset=UTF-8");
        else
            res.set_content(retConsCad(script, digits(queried), upper(uf)),
                            "application/xml; charset=UTF-8");
    }

    // Guards m_script, and is mutable so that a const method could lock it too.
    mutable std::mutex m_mutex;
    // Starts as an object because value() throws on a JSON null.
    nlohmann::json m_script = nlohmann::json::object();
};

} // namespace

std::string basicAuthorization(const std::string& user, const std::string& password) {
    static const char* const alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string plain = user + ":" + password;
    std::string encoded;
    std::size_t i = 0;
    // Three bytes form a 24-bit number that is cut into four 6-bit indexes: "a:b" is 0x613A62,
    // indexes 24, 19, 41 and 34, hence "YTpi". Writing i + 2 on the left avoids the unsigned wrap
    // of size() - 2 for a one-byte text.
    for (; i + 2 < plain.size(); i += 3) {
        const unsigned n = static_cast<unsigned char>(plain[i]) << 16 |
                           static_cast<unsigned char>(plain[i + 1]) << 8 |
                           static_cast<unsigned char>(plain[i + 2]);
        for (int shift : {18, 12, 6, 0})
            encoded.push_back(alphabet[(n >> shift) & 63]);
    }
    // One or two bytes left over are padded to four characters: a final "c" becomes "Yw==", and
    // the two bytes "a:" become "YTo=".
    if (const std::size_t rest = plain.size() - i; rest > 0) {
        unsigned n = static_cast<unsigned char>(plain[i]) << 16;
        if (rest == 2)
            n |= static_cast<unsigned char>(plain[i + 1]) << 8;
        encoded.push_back(alphabet[(n >> 18) & 63]);
        encoded.push_back(alphabet[(n >> 12) & 63]);
        encoded.push_back(rest == 2 ? alphabet[(n >> 6) & 63] : '=');
        encoded.push_back('=');
    }
    return "Basic " + encoded;
}

std::unique_ptr<FakeService> makeEDocManagerService() { return std::make_unique<EDocManager>(); }

} // namespace zenta::fake
