/*
 * Answers whether a CNPJ has an active state registration, using the company's manager server over
 * HTTP and a database cache in front of it. ConsultaCNPJ drives a question: it resets the object,
 * has QueryEDocManager fill a local record from the cache or the server, then turns the returned
 * status into a result code. Status 111 is judged from that record, while 112 sends the raw XML
 * through walkRegistrations. Failures inside QueryEDocManager do not leave it as exceptions; they
 * show as an empty status plus m_motivoFalha. A Batch object changes how long the settings row and
 * the cache cleanup flag are kept.
 */
#include "taxcheck/core/sefaz_query.h"

#include "host/core/helpers.h"
#include "host/core/settings.h"
#include "host/core/text.h"

#include <algorithm>
#include <cctype>

namespace zenta {

namespace {

const char* const kManagerSettings =
    "select e.cgc cnpj, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_usuario, p.edoc_senha\n"
    "from zenta_fis.empresa e, zenta_nfe.parametros p\n"
    "where e.codigo_empresa = p.codigo_empresa\n"
    "and e.codigo_empresa = pkg_zenta.get_empresa()";

const char* const kCachedAnswer =
    "select xml from ZENTA.CACHE_CADASTRO where cnpj = :pCNPJ and uf = :pUF and data >= "
    "(LOCALTIMESTAMP(0) - interval '1' day)";
// The cut falls on a midnight: run on the 10th at 15:00, it removes rows dated up to 00:00 on the
// 8th. Rows that kCachedAnswer can still return, at most one day old, are never touched.
const char* const kCacheCleanup =
    "delete from ZENTA.CACHE_CADASTRO where data <= date_trunc('day', LOCALTIMESTAMP(0) - "
    "interval '2' day)";
const char* const kCacheDelete =
    "delete from ZENTA.CACHE_CADASTRO where cnpj = :pCNPJ and uf= :pUF";
// The insert leaves out data, on which both the lookup and the cleanup filter, so the database has
// to fill that column itself.
const char* const kCacheInsert =
    "insert into ZENTA.CACHE_CADASTRO(cnpj, uf, xml) values (:pCNPJ, :pUF, :pXML)";

const char* const kCustomerRegistration =
    "select zenta.so_numero(c.inscricao_estadual) inscricao_estadual\n"
    "from zenta_fin.cliente c\n"
    "where zenta.so_numero(c.cgc) = zenta.so_numero(:CNPJ)";

const char* const kManagerPath = "/ManagerAPIWeb/nfe/conscad";
constexpr std::size_t kCacheLimit = 4000;

// Only the first argument is lowered, so the literal must stay in lower case. "HTTPS" passes as
// well, since four characters are compared. Taking unsigned char keeps std::tolower defined for
// bytes above 127.
bool startsWithHttp(const std::string& text) {
    return text.size() >= 4 &&
           std::equal(text.begin(), text.begin() + 4, "http",
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == b; });
}

// Searches a lowered copy and erases the same range from both strings, so that an offset found in
// one stays valid in the other. The text that remains keeps its own case. The word to remove must
// not be empty: an empty one is found at every position and the loop would not end.
std::string removeIgnoringCase(std::string text, std::string_view what) {
    const auto lower = [](std::string_view s) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    const std::string needle = lower(what);
    std::string haystack = lower(text);
    for (auto found = haystack.find(needle); found != std::string::npos;
         found = haystack.find(needle, found)) {
        text.erase(found, needle.size());
        haystack.erase(found, needle.size());
    }
    return text;
}

// Clearing SituacaoRetorno is what makes ConsultaCNPJ treat the record as unanswered. The XML is
// left alone, so whatever arrived can still be kept with the occurrence.
void markFailed(TXMLCadastro& record, const std::string& reason) {
    record.SituacaoCadastro.clear();
    record.SituacaoRetorno.clear();
    record.MotivoRetorno = reason;
}

// A request to the manager that got no answer, said with the manager's address.
std::string unanswered(const std::exception& error) {
    const auto* http = dynamic_cast<const HttpError*>(&error);
    if (!http)
        return std::string("falha na consulta: ") + error.what();
    // The message is shown to the user, so credentials and the query string, which carries the
    // group and both CNPJs, are cut off. Without a '?' find gives npos and the whole address
    // stays.
    std::string address = urlWithoutCredentials(http->url());
    address = address.substr(0, address.find('?'));
    switch (http->kind()) {
    case HttpError::Kind::Connection:
        return "sem conexão com o gerenciador de NF-e em " + address;
    case HttpError::Kind::Tls:
        return "o certificado do gerenciador de NF-e em " + address + " foi recusado";
    case HttpError::Kind::Timeout:
        return "o gerenciador de NF-e em " + address + " não respondeu a tempo";
    case HttpError::Kind::Status:
        return "o gerenciador de NF-e em " + address + " respondeu com o status " +
               std::to_string(http->status());
    default:
        return "o gerenciador de NF-e em " + address + " não respondeu: " + error.what();
    }
}

} // namespace

SefazQueryOptions SefazQueryOptions::from(const Settings& settings) {
    SefazQueryOptions options;
    const int timeout = settings.intValue("taxcheck", "read_timeout_ms", 12000);
    // Zero or a negative setting keeps the default of 12000 ms.
    if (timeout > 0)
        options.readTimeout = std::chrono::milliseconds(timeout);
    return options;
}

TF_SEFAZ::TF_SEFAZ(Database& db, HttpClient& http, SefazQueryOptions options)
    : m_db(db), m_http(http), m_options(options) {}

// The flag is a plain bool, not a counter, so batches on one query object must not be nested: the
// end of the inner one would end the outer one too. Dropping the settings here makes the first
// question read them afresh.
TF_SEFAZ::Batch::Batch(TF_SEFAZ& query) : m_query(query) {
    m_query.m_inBatch = true;
    m_query.m_managerSettings.reset();
    m_query.m_cacheCleaned = false;
}

TF_SEFAZ::Batch::~Batch() {
    m_query.m_inBatch = false;
    m_query.m_managerSettings.reset();
    m_query.m_cacheCleaned = false;
}

Result TF_SEFAZ::managerSettings() {
    if (m_managerSettings)
        return *m_managerSettings;
    Result settings = m_db.query(kManagerSettings);
    // An empty result is kept as well, so a company without settings costs one read per batch and
    // not one per customer.
    if (m_inBatch)
        m_managerSettings = settings;
    return settings;
}

// Leaves the document and its type as they were; ConsultaCNPJ sets both right after calling this.
void TF_SEFAZ::Inicializa(double) {
    m_cadastro = TXMLCadastro{};
    m_resultado = cadastro::kOther;
    m_consultado = false;
    m_motivoFalha.clear();
}

int TF_SEFAZ::ConsultaCNPJ(const std::string& cnpj, const std::string& uf, double company) {
    Inicializa(company);
    m_tipoDocumento = TTipoDocumentoConsulta::tdCNPJ;
    m_documento = cnpj;

    TXMLCadastro record;
    // QueryEDocManager handles failures of the cache and the request itself; this catch takes what
    // comes earlier, such as an error while reading the manager's settings.
    try {
        QueryEDocManager(cnpj, uf, record);
    } catch (const std::exception& error) {
        markFailed(record, error.what());
        m_motivoFalha = unanswered(error);
    }
    // These three fields are taken over whatever the outcome. The rest of the record is copied
    // only under 111, so under 112 walkRegistrations starts from otherwise blank fields.
    m_cadastro.XML = record.XML;
    m_cadastro.SituacaoRetorno = record.SituacaoRetorno;
    m_cadastro.MotivoRetorno = record.MotivoRetorno;

    if (m_cadastro.SituacaoRetorno == "111") {
        m_cadastro = record;
        if (!m_cadastro.CEP.empty())
            m_cadastro.CEP = withCepHyphen(m_cadastro.CEP);
        m_consultado = true;
        // Under 111, any value other than "1", an empty one included, gives kNotActive, on which
        // the batch blocks the customer.
        const bool active = m_cadastro.SituacaoCadastro == "1";
        m_resultado = active ? cadastro::kActive : cadastro::kNotActive;
    } else if (m_cadastro.SituacaoRetorno == "112") {
        // This call stands outside the try above, so a database error during the walk reaches the
        // caller as an exception and not as a result code.
        m_resultado = walkRegistrations(cnpj, uf);
    } else {
        // A status other than 111 and 112 is still the authority's word on the CNPJ; no status
        // at all means the question never got an answer.
        m_consultado = !m_cadastro.SituacaoRetorno.empty();
        m_resultado = cadastro::kOther;
        if (!m_consultado && m_motivoFalha.empty())
            m_motivoFalha = "a resposta do gerenciador de NF-e não traz a situação (cStat)";
    }
    return m_resultado;
}

// Goes through the listed registrations in order and stops at the first that is active or that is
// the customer's own. With an inactive 123 followed by an active 456, a customer registered as 123
// is not active at the first block, while one registered as 456 is active at the second. If no
// block decides, the customer is not active. m_cadastro is left as the last block read filled it.
int TF_SEFAZ::walkRegistrations(const std::string& cnpj, const std::string& uf) {
    const std::string customerIe =
        m_db.scalar(kCustomerRegistration, {{"CNPJ", textOrNull(cnpj)}}).toString();
    // A copy, because each block is a view into this text while m_cadastro is being written.
    const std::string xml = m_cadastro.XML;
    const std::string open = "<infCad>";
    const std::string close = "</infCad>";
    bool anyBlock = false;
    for (auto start = xml.find(open); start != std::string::npos; start = xml.find(open, start)) {
        const auto end = xml.find(close, start);
        if (end == std::string::npos)
            break;
        // The view excludes both tags. For "<infCad>A</infCad>" start is 0 and end is 9, so the
        // block begins at 8 and is 9 - 0 - 8 = 1 character long; the next search then starts at
        // 18.
        const std::string_view block =
            std::string_view(xml).substr(start + open.size(), end - start - open.size());
        start = end + close.size();
        anyBlock = true;

        fillFromRegistrationBlock(m_cadastro, block, false);
        if (!m_cadastro.CEP.empty())
            m_cadastro.CEP = withCepHyphen(m_cadastro.CEP);
        if ((m_cadastro.Cidade.empty() || m_cadastro.Cidade == "-") && FindString("<cMun>", block))
            m_cadastro.Cidade = cityOf(GetValueTag("cMun", block), uf);

        if (m_cadastro.SituacaoCadastro == "1") {
            m_consultado = true;
            return cadastro::kActive;
        }
        if (digitsOf(m_cadastro.IE) == customerIe) {
            m_consultado = true;
            return cadastro::kNotActive;
        }
    }
    // "Several registrations" with none listed says nothing about this customer: treated as a
    // query without an answer rather than a reason to block.
    m_consultado = anyBlock;
    if (!anyBlock)
        m_motivoFalha = "a SEFAZ indicou várias inscrições sem listar nenhuma";
    return anyBlock ? cadastro::kNotActive : cadastro::kOther;
}

// Fills the record from the cache or, failing that, from the manager. Callers must look at
// SituacaoRetorno to tell success from failure, since missing settings, an error answer and a
// failed request all return normally.
void TF_SEFAZ::QueryEDocManager(const std::string& cnpj, const std::string& uf,
                                TXMLCadastro& record) {
    const Result settings = managerSettings();
    if (settings.empty()) {
        markFailed(record, "Parametros NFE não configurado para a empresa");
        m_motivoFalha = "a empresa não tem os parâmetros do gerenciador de NF-e "
                        "(ZENTA_NFE.PARAMETROS)";
        return;
    }
    const std::string host = trim(settings.text(0, "edoc_host"));
    // A host stored as srv with port 8080 gets the http scheme in front and :8080 behind; one that
    // already starts with http keeps its own scheme.
    const std::string base =
        (startsWithHttp(host) ? host : "http://" + host) + ":" + settings.text(0, "edoc_porta");
    const std::string companyCnpj = settings.text(0, "cnpj");
    const std::string group = settings.text(0, "edoc_grupo");

    try {
        std::string xml = cachedAnswer(cnpj, uf);
        // Only a text with a status counts as a cache hit; anything else goes to the manager.
        const bool cached = FindString("<cStat>", xml);
        if (!cached) {
            HttpRequest request;
            request.method = HttpMethod::Get;
            request.url =
                base + kManagerPath + "?" +
                queryString(
                    {{"grupo", group}, {"cnpj", companyCnpj}, {"CNPJConsCad", cnpj}, {"UF", uf}});
            request.headers = {{"encode", "true"}, {"cnpj", companyCnpj}, {"grupo", group}};
            request.basicAuth =
                HttpBasicAuth{settings.text(0, "edoc_usuario"), settings.text(0, "edoc_senha")};
            request.readTimeout = m_options.readTimeout;
            HttpResponse response = m_http.send(request);
            requireSuccess(response, request.url);
            xml = answerAsUtf8(std::move(response.body));
        }
        record.XML = xml;
        // Answers without a status are not stored, so the next question asks again. One of exactly
        // 4000 characters is still stored; one of 4001 is requested each time.
        if (!cached && characterCount(xml) <= kCacheLimit && FindString("<cStat>", xml))
            storeAnswer(cnpj, uf, xml);

        if (FindString("EXCEPTION", xml) || FindString("EspdManNFeException", xml)) {
            std::string reason = xml;
            // The long name must go first: removing "EXCEPTION" ignores case and would cut it down
            // to "EspdManNFe", which would then stay. "EXCEPTION|EspdManNFeException;Timeout;"
            // ends as "Timeout".
            for (const char* noise : {"EspdManNFeException", "EXCEPTION", "|", ";"})
                reason = removeIgnoringCase(reason, noise);
            markFailed(record, reason);
            m_motivoFalha = "o gerenciador de NF-e respondeu com erro: " + trim(reason);
            return;
        }
        readAnswer(uf, record);
    } catch (const std::exception& error) {
        markFailed(record, error.what());
        m_motivoFalha = unanswered(error);
    }
}

void TF_SEFAZ::readAnswer(const std::string& uf, TXMLCadastro& record) {
    const std::string& xml = record.XML;
    record.SituacaoRetorno = GetValueTag("cStat", xml);
    record.MotivoRetorno = GetValueTag("xMotivo", xml);
    const std::string block = GetValueTag("infCad", xml);
    // Under 112 the registration fields filled here are not used by ConsultaCNPJ, which reads the
    // blocks again one by one.
    fillFromRegistrationBlock(record, block, true);
    if ((record.Cidade.empty() || record.Cidade == "-") && FindString("<cMun>", block))
        record.Cidade = cityOf(GetValueTag("cMun", block), uf);
}

std::string TF_SEFAZ::cityOf(const std::string& municipality, const std::string& uf) {
    // The state is bound, never written into the condition.
    return LookupValue(m_db, "zenta_fin.cidade", "descricao", "codigo_municipio_ibge",
                       Value(municipality), "uf = :UF", {{"UF", textOrNull(uf)}})
        .toString();
}

std::string TF_SEFAZ::cachedAnswer(const std::string& cnpj, const std::string& uf) {
    return m_db.scalar(kCachedAnswer, {{"pCNPJ", textOrNull(cnpj)}, {"pUF", textOrNull(uf)}})
        .toString();
}

void TF_SEFAZ::storeAnswer(const std::string& cnpj, const std::string& uf, const std::string& xml) {
    // Joins and ends: the cache rows are written at once, as the host's own cache store does.
    Transaction work(m_db, TransactionMode::JoinAndEnd);
    // Answers two days old are cleared before storing; in a batch the first store does it.
    if (!m_cacheCleaned)
        m_db.execute(kCacheCleanup);
    // Deleting before inserting replaces an older answer for the same CNPJ and UF, so that this
    // store leaves a single row for the pair.
    m_db.execute(kCacheDelete, {{"pCNPJ", textOrNull(cnpj)}, {"pUF", textOrNull(uf)}});
    m_db.execute(kCacheInsert,
                 {{"pCNPJ", textOrNull(cnpj)}, {"pUF", textOrNull(uf)}, {"pXML", xml}});
    work.commit();
    // Set only after the commit, so a failed store leaves the cleanup to the next one. Outside a
    // batch the flag stays false and every store cleans up.
    m_cacheCleaned = m_inBatch;
}

} // namespace zenta
