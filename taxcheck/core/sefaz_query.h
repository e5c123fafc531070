#pragma once
// The registration query: a customer's state tax registration looked up at SEFAZ through the
// company's fiscal-document manager server, with the answers of the last day kept in
// ZENTA.CACHE_CADASTRO.

#include "host/core/database.h"
#include "host/core/http.h"
#include "taxcheck/core/registration.h"

#include <chrono>
#include <optional>

namespace zenta {

class Settings;

struct SefazQueryOptions {
    // How long the manager may keep the answer waiting ([taxcheck] read_timeout_ms).
    std::chrono::milliseconds readTimeout{12000};

    static SefazQueryOptions from(const Settings& settings);
};

// Results of ConsultaCNPJ.
namespace cadastro {
inline constexpr int kActive = 0;
inline constexpr int kNotActive = 1; // block the customer
inline constexpr int kOther = -1;    // no answer with status 111 or 112
} // namespace cadastro

// The query object: holds the current registration, the document and the result code.
class TF_SEFAZ {
public:
    TF_SEFAZ(Database& db, HttpClient& http, SefazQueryOptions options = {});

    // While alive, the questions form one batch: the manager's settings are read at the first
    // question and kept, and the cache's old answers are cleared at most once. Outside a batch
    // every question reads the settings again.
    class Batch {
    public:
        explicit Batch(TF_SEFAZ& query);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TF_SEFAZ& m_query;
    };

    // Clears the record and sets the result to -1 (the company is not used).
    void Inicializa(double company);
    // Looks the CNPJ up in the state UF; fills the record and returns the result code.
    int ConsultaCNPJ(const std::string& cnpj, const std::string& uf, double company);
    // One question to the manager (or the cache) for the CNPJ in the state UF, into `record`.
    void QueryEDocManager(const std::string& cnpj, const std::string& uf, TXMLCadastro& record);

    const TXMLCadastro& cadastro() const { return m_cadastro; }
    int resultado() const { return m_resultado; }
    const std::string& documento() const { return m_documento; }
    TTipoDocumentoConsulta tipoDocumento() const { return m_tipoDocumento; }
    // True when the last ConsultaCNPJ got the authority's registration answer; false when the
    // query itself failed (no manager settings, no connection, a time-out, an exception or an
    // answer without a status) or a several-registrations answer listed none.
    bool consultado() const { return m_consultado; }
    // Why the last ConsultaCNPJ got no answer, in the user's words (no manager settings, no
    // connection, a refused certificate, a time-out, the manager's error...); empty when it got
    // one.
    const std::string& motivoFalha() const { return m_motivoFalha; }

private:
    // The manager's settings row of the session's company (none when not configured).
    Result managerSettings();
    // The city of a municipality code in the state, from the host's city table.
    std::string cityOf(const std::string& municipality, const std::string& uf);
    std::string cachedAnswer(const std::string& cnpj, const std::string& uf);
    void storeAnswer(const std::string& cnpj, const std::string& uf, const std::string& xml);
    void readAnswer(const std::string& uf, TXMLCadastro& record);
    int walkRegistrations(const std::string& cnpj, const std::string& uf);

    Database& m_db;
    HttpClient& m_http;
    SefazQueryOptions m_options;
    TXMLCadastro m_cadastro;
    int m_resultado = cadastro::kOther;
    std::string m_documento;
    TTipoDocumentoConsulta m_tipoDocumento = TTipoDocumentoConsulta::tdCNPJ;
    bool m_consultado = false;
    std::string m_motivoFalha;
    bool m_inBatch = false;
    std::optional<Result> m_managerSettings; // kept within a batch
    bool m_cacheCleaned = false;             // within a batch
};

} // namespace zenta
