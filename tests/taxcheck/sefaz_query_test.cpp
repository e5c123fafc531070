/*
 * Runs TF_SEFAZ against a real database and the fake manager, from the HTTP request to the record,
 * the result code and the cache row. ManagerFixture supplies the settings and the customers; a
 * test scripts an answer, calls ConsultaCNPJ and compares what is left in the query object and in
 * zenta.cache_cadastro. Because answers are cached by CNPJ and state, tests that repeat a question
 * empty the cache table between rounds, and those that count requests in a loop clear the fake's
 * list. Failures are expected as result codes and reasons, not as exceptions.
 */
#include "taxcheck/core/sefaz_query.h"
#include "tests/taxcheck/manager_fixture.h"
#include "tools/fake-platforms/services/edocmanager.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using nlohmann::json;
using test::kManagerPassword;
using test::registration;

// Mixes named, decimal and hexadecimal references so that one answer exercises the whole decoding:
// "LOJA &#x32;" must arrive as "LOJA 2". UF and CNPJ occur both outside and inside infCad, with
// equal values.
const char* const kActiveAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<retConsCad versao=\"2.00\"><infCons><verAplic>SVRS</verAplic><cStat>111</cStat>"
    "<xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>MG</UF>"
    "<CNPJ>12345678000195</CNPJ><cUF>31</cUF>\n"
    "<infCad><IE>0620012340081</IE><CNPJ>12345678000195</CNPJ><UF>MG</UF><cSit>1</cSit>"
    "<xNome>SUPERMERCADO BOM PRE&Ccedil;O &amp; CIA LTDA</xNome><xFant>BOM PRE&#199;O</xFant>"
    "<xRegApur>NORMAL - REGIME PERIODICO DE APURACAO</xRegApur><CNAE>4711302</CNAE>"
    "<ender><xLgr>RUA DAS FLORES</xLgr><nro>123</nro><xCpl>LOJA &#x32;</xCpl>"
    "<xBairro>S&atilde;o Jos&eacute;</xBairro><cMun>3106200</cMun><xMun>BELO HORIZONTE</xMun>"
    "<CEP>30110010</CEP></ender></infCad>\n"
    "</infCons></retConsCad>";

// ManagerFixture is a base and not a member so that it is built before m_query and destroyed after
// it; the query is given its database and HTTP client.
class SefazQuery : public ::testing::Test, protected test::ManagerFixture {
protected:
    SefazQuery() : m_query(m_host.db(), m_http, options()) {}

    // Static because it is called while m_query is still being constructed. The 300 ms limit keeps
    // the time-out case short: its answer is delayed by 3000 ms.
    static SefazQueryOptions options() {
        SefazQueryOptions o;
        o.readTimeout = std::chrono::milliseconds(300);
        return o;
    }

    // Matches the CNPJ exactly as the caller wrote it, punctuation included, and counts rows of
    // any state.
    int cacheRows(const std::string& cnpj) {
        return static_cast<int>(m_host.db()
                                    .scalar("select count(*) from zenta.cache_cadastro "
                                            "where cnpj = :c",
                                            {{"c", cnpj}})
                                    .toInt());
    }

    TF_SEFAZ m_query;
};

TEST_F(SefazQuery, AskTheManagerAndReadTheRegistration) {
    // The script gives the CNPJ in digits although the query sends it punctuated; the fake answers
    // it all the same.
    answers({{{"cnpj", "12345678000195"}, {"body", kActiveAnswer}}});
    EXPECT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "MG", 1), cadastro::kActive);

    const auto requests = m_fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // Values are percent-encoded in the address: the space of "GRUPO 1" becomes %20 and the slash
    // of a CNPJ %2F. Company and group travel a second time as headers, where they stand
    // unencoded.
    EXPECT_EQ(requests[0].target, "/ManagerAPIWeb/nfe/conscad?grupo=GRUPO%201"
                                  "&cnpj=11.222.333%2F0001-81&CNPJConsCad=12.345.678%2F0001-95"
                                  "&UF=MG");
    EXPECT_EQ(requests[0].header("Authorization"),
              fake::basicAuthorization("zenta.edoc", kManagerPassword));
    EXPECT_EQ(requests[0].header("encode"), "true");
    EXPECT_EQ(requests[0].header("cnpj"), "11.222.333/0001-81");
    EXPECT_EQ(requests[0].header("grupo"), "GRUPO 1");

    // Derived fields differ from the XML: the complement is appended to the street after ", ", and
    // the CEP 30110010 gains its hyphen.
    TXMLCadastro expected;
    expected.XML = kActiveAnswer;
    expected.SituacaoRetorno = "111";
    expected.MotivoRetorno = "Consulta cadastro com uma ocorrencia";
    expected.SituacaoCadastro = "1";
    expected.Nome = "SUPERMERCADO BOM PREÇO & CIA LTDA";
    expected.Fantasia = "BOM PREÇO";
    expected.CNPJ = "12345678000195";
    expected.IE = "0620012340081";
    expected.Endereco = "RUA DAS FLORES, LOJA 2";
    expected.Numero = "123";
    expected.Bairro = "São José";
    expected.Cidade = "BELO HORIZONTE";
    expected.CEP = "30110-010";
    expected.UF = "MG";
    expected.RegimeApuracao = "NORMAL - REGIME PERIODICO DE APURACAO";
    expected.CNAE = "4711302";
    // Comparing the whole record also catches a field that was filled without being expected.
    EXPECT_EQ(m_query.cadastro(), expected);
    EXPECT_EQ(m_query.resultado(), cadastro::kActive);
    EXPECT_TRUE(m_query.consultado());
    EXPECT_EQ(m_query.documento(), "12.345.678/0001-95");
    EXPECT_EQ(m_query.tipoDocumento(), TTipoDocumentoConsulta::tdCNPJ);

    // Kept for a day under the CNPJ as given and the state, stamped with the server's time.
    const Result cached = m_host.db().query(
        "select cnpj, uf, xml, localtimestamp(0) - data as age from zenta.cache_cadastro");
    // Stops the test here on a wrong count, since the reads below need row 0.
    ASSERT_EQ(cached.rowCount(), 1);
    EXPECT_EQ(cached.text(0, "cnpj"), "12.345.678/0001-95");
    EXPECT_EQ(cached.text(0, "uf"), "MG");
    EXPECT_EQ(cached.text(0, "xml"), kActiveAnswer);
    EXPECT_EQ(cached.text(0, "age"), "00:00:00");
}

// One answer of the manager and what the query makes of it.
struct Outcome {
    // The code alone does not tell a refusal from a failure: -1 stands both for an unregistered
    // customer, where consultado is true, and for a time-out, where it is false.
    const char* name;
    const char* cnpj;
    json answer; // the manager's script entry for the CNPJ
    int code;
    bool consultado;
    const char* ie;     // the record's IE afterwards (nullptr: not checked)
    const char* reason; // the start of MotivoRetorno (nullptr: not checked)
    // Follows the answer's status, not consultado: SeveralWithoutBlocks has a cStat and is kept
    // although consultado is false, while ServerError has one too but came with HTTP 500 and is
    // not.
    bool cached;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Outcome;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Outcome& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// beside the one SefazQuery already has.
class QueryOutcome : public SefazQuery, public ::testing::WithParamInterface<Outcome> {};

// With several registrations the rows show a scan in order that stops at an active one or at the
// customer's own, and otherwise ends on the last. Customer 106 has 062.005.678/9126, compared
// without punctuation: listed first and inactive it gives code 1, but after an active
// 0621111111111 it is not reached and the code is 0.
TEST_P(QueryOutcome, ResultCodeRecordAndCache) {
    const Outcome& c = GetParam();
    // The parameter is const, so the CNPJ is added to a copy.
    json answer = c.answer;
    answer["cnpj"] = c.cnpj;
    answers({answer});

    EXPECT_EQ(m_query.ConsultaCNPJ(c.cnpj, "MG", 1), c.code);
    EXPECT_EQ(m_query.resultado(), c.code);
    EXPECT_EQ(m_query.consultado(), c.consultado);
    if (c.ie) {
        EXPECT_EQ(m_query.cadastro().IE, c.ie);
    }
    if (c.reason) {
        // A search from position 0 that must return 0 is a prefix test; the HTTP reasons go on
        // with the fake's port, which can differ between runs.
        EXPECT_EQ(m_query.cadastro().MotivoRetorno.rfind(c.reason, 0), 0u)
            << m_query.cadastro().MotivoRetorno;
    }
    EXPECT_EQ(cacheRows(c.cnpj), c.cached ? 1 : 0);
    // One request even for the failing rows: a time-out or a server error is not tried again.
    EXPECT_EQ(requestCount(), 1u);
    // The manager's password reaches no text of the query.
    EXPECT_EQ(m_query.cadastro().MotivoRetorno.find(kManagerPassword), std::string::npos);
    EXPECT_EQ(m_query.cadastro().XML.find(kManagerPassword), std::string::npos);
}

// The status announces several registrations but no infCad block follows, so there is no situation
// to read and the result is -1.
const char* const kSeveralWithoutBlocks =
    "<retConsCad><infCons><cStat>112</cStat><xMotivo>Consulta cadastro com mais de uma "
    "ocorrencia</xMotivo></infCons></retConsCad>";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Answers, QueryOutcome,
    ::testing::Values(
        Outcome{"ActiveOne", "12.345.678/0001-95",
                {{"registrations", {registration("0620012340081", "1")}}}, 0, true,
                "0620012340081", "Consulta cadastro com uma ocorrencia", true},
        Outcome{"InactiveOne", "23.456.789/0001-06",
                {{"registrations", {registration("0620023450092", "0")}}}, 1, true,
                "0620023450092", nullptr, true},
        Outcome{"SeveralInactiveOtherThenActive", "56.789.012/0001-39",
                {{"registrations",
                  {registration("0629999999999", "0"), registration("0621111111111", "1"),
                   registration("0620056789126", "0")}}},
                0, true, "0621111111111", "Consulta cadastro com mais de uma ocorrencia", true},
        Outcome{"SeveralCustomersOwnInactiveFirst", "56.789.012/0001-39",
                {{"registrations",
                  {registration("0620056789126", "0"), registration("0621111111111", "1")}}},
                1, true, "0620056789126", nullptr, true},
        Outcome{"SeveralAllInactiveOthers", "56.789.012/0001-39",
                {{"registrations",
                  {registration("0629999999999", "0"), registration("0628888888888", "0")}}},
                1, true, "0628888888888", nullptr, true},
        Outcome{"SeveralWithoutBlocks", "56.789.012/0001-39", {{"body", kSeveralWithoutBlocks}},
                -1, false, "", nullptr, true},
        Outcome{"NotRegistered", "34.567.890/0001-17", json::object(), -1, true, "",
                "Rejeicao: CNPJ da consulta nao cadastrado", true},
        Outcome{"ExceptionAnswer", "67.890.123/0001-40",
                {{"body", "EspdManNFeException|Certificado vencido;EXCEPTION"}}, -1, false, "",
                "Certificado vencido", false},
        Outcome{"AnswerWithoutStatus", "67.890.123/0001-40",
                {{"body", "<html>manutencao</html>"}}, -1, false, "", "", false},
        Outcome{"ServerError", "67.890.123/0001-40",
                {{"body", "<cStat>999</cStat>"}, {"http_status", 500}}, -1, false, "",
                "O servidor respondeu HTTP 500 para http://127.0.0.1:", false},
        Outcome{"TimeOut", "45.678.901/0001-28", {{"delay_ms", 3000}}, -1, false, "",
                "Tempo de espera da resposta esgotado (300 ms) em http://127.0.0.1:", false}),
    [](const ::testing::TestParamInfo<Outcome>& param) { return param.param.name; });
// clang-format on

TEST_F(SefazQuery, ExceptionTextWithoutTheMarkersIsTheReason) {
    answers({{{"cnpj", "1"}, {"body", "EspdManNFeException|Falha; exception ao consultar"}}});
    EXPECT_EQ(m_query.ConsultaCNPJ("1", "MG", 1), cadastro::kOther);
    // The markers are cut out wherever they stand and in either case: "EspdManNFeException|", ";"
    // and "exception" go, and the blanks around the last one remain as two. XML still holds the
    // answer as received.
    EXPECT_EQ(m_query.cadastro().MotivoRetorno, "Falha  ao consultar");
    EXPECT_EQ(m_query.cadastro().XML, "EspdManNFeException|Falha; exception ao consultar");
}

TEST_F(SefazQuery, WrongCredentialsAreAFailedQueryWithoutThePassword) {
    // Changes the company's side alone; the fake's script keeps kManagerPassword, so the two
    // disagree and the fake answers 401.
    m_host.run("update zenta_nfe.parametros set edoc_senha = 'Outra-Senha-9'");
    answers(json::array());
    EXPECT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "MG", 1), cadastro::kOther);
    EXPECT_FALSE(m_query.consultado());
    const std::string reason = m_query.cadastro().MotivoRetorno;
    EXPECT_EQ(reason.rfind("O servidor respondeu HTTP 401 para http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(reason.find("Outra-Senha-9"), std::string::npos);
    EXPECT_EQ(m_query.cadastro().XML, "");
}

TEST_F(SefazQuery, WithoutManagerSettingsNothingIsAsked) {
    // The order matters: the first statement leaves a settings row that belongs to company 2, the
    // second removes it. m_query already exists by then, so the settings are read at query time.
    for (const char* setup : {"update zenta_nfe.parametros set codigo_empresa = 2",
                              "delete from zenta_nfe.parametros"}) {
        m_host.run(setup);
        answers(json::array());
        EXPECT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "MG", 1), cadastro::kOther);
        EXPECT_FALSE(m_query.consultado());
        EXPECT_EQ(m_query.cadastro().MotivoRetorno,
                  "Parametros NFE não configurado para a empresa");
        EXPECT_EQ(m_query.cadastro().XML, "");
        EXPECT_EQ(requestCount(), 0u);
    }
}

TEST_F(SefazQuery, BaseAddressTakesHttpWhenTheHostHasNoScheme) {
    answers(json::array());
    // Blanks around the host and the case of the scheme must make no difference.
    for (const char* host : {"127.0.0.1", "  127.0.0.1 ", "http://127.0.0.1", "HTTP://127.0.0.1"}) {
        m_fake.clearRequests();
        m_host.db().execute("update zenta_nfe.parametros set edoc_host = :h", {{"h", host}});
        EXPECT_EQ(m_query.ConsultaCNPJ("34.567.890/0001-17", "MG", 1), cadastro::kOther) << host;
        // An unregistered CNPJ gives kOther as a failed query would, so consultado is what proves
        // that the manager was reached.
        EXPECT_TRUE(m_query.consultado()) << host << m_query.cadastro().MotivoRetorno;
        EXPECT_EQ(requestCount(), 1u) << host;
        // The "not registered" answer is cached too; left in place, it would serve the next host
        // without a request.
        m_host.run("delete from zenta.cache_cadastro");
    }
}

TEST_F(SefazQuery, CityFromTheMunicipalityCodeOfTheState) {
    struct City {
        const char* name;
        json ender;
        const char* uf;
        const char* city;
    };
    const City cases[] = {
        {"name sent",
         {{"cMun", "3118601"}, {"xMun", "CONTAGEM & REGIÃO"}},
         "MG",
         "CONTAGEM & REGIÃO"},
        {"dash for a name", {{"cMun", "3106200"}, {"xMun", "-"}}, "MG", "BELO HORIZONTE"},
        {"no name", {{"cMun", "3106200"}}, "MG", "BELO HORIZONTE"},
        {"same code in another state", {{"cMun", "3106200"}}, "SP", "CIDADE PAULISTA"},
        {"unknown code", {{"cMun", "9999999"}}, "MG", ""},
        {"state with a quote", {{"cMun", "3106200"}}, "M'", ""},
    };
    for (const auto& c : cases) {
        json block = registration("1", "1");
        // Puts the address keys beside IE and cSit in the block.
        block.update(c.ender);
        answers({{{"cnpj", "1"}, {"registrations", {block}}}});
        // Rounds share CNPJ "1" and mostly the state MG, so a kept row would answer with the
        // previous round's city.
        m_host.run("delete from zenta.cache_cadastro");
        EXPECT_EQ(m_query.ConsultaCNPJ("1", c.uf, 1), cadastro::kActive)
            << c.name << m_query.cadastro().MotivoRetorno;
        // A sent name wins unless it is "-"; otherwise code and state are looked up together,
        // 3106200 being BELO HORIZONTE in MG and CIDADE PAULISTA in SP. An unknown pair leaves the
        // city empty and the result code unaffected, even for a state containing a quote.
        EXPECT_EQ(m_query.cadastro().Cidade, c.city) << c.name;
    }
}

TEST_F(SefazQuery, CachedAnswerOfTheLastDayIsReused) {
    answers({{{"cnpj", "12345678000195"}, {"body", kActiveAnswer}}});
    ASSERT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "MG", 1), cadastro::kActive);
    const TXMLCadastro first = m_query.cadastro();
    EXPECT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "MG", 1), cadastro::kActive);
    // The record rebuilt from the cached XML must equal the one read from the network.
    EXPECT_EQ(m_query.cadastro(), first);
    EXPECT_EQ(requestCount(), 1u);
    // Another state is another question.
    EXPECT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "SP", 1), cadastro::kActive);
    EXPECT_EQ(requestCount(), 2u);
}

TEST_F(SefazQuery, OldOrStatuslessCacheRowsAreNotUsed) {
    // The 25-hour-old row says cSit 0 and the scripted answer says 1, so kActive can come from a
    // new request alone. The other row is recent but has no cStat.
    answers({{{"cnpj", "12345678000195"}, {"body", kActiveAnswer}}});
    for (const char* row :
         {"('12.345.678/0001-95', 'MG', '<cStat>111</cStat><cSit>0</cSit>', "
          "localtimestamp(0) - interval '25 hours')",
          "('12.345.678/0001-95', 'MG', '<xMotivo>sem status</xMotivo>', localtimestamp(0))"}) {
        m_host.run("delete from zenta.cache_cadastro");
        m_host.run(std::string("insert into zenta.cache_cadastro (cnpj, uf, xml, data) values ") +
                   row);
        m_fake.clearRequests();
        EXPECT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "MG", 1), cadastro::kActive) << row;
        EXPECT_EQ(requestCount(), 1u) << row;
        // The fresh answer took the old row's place.
        EXPECT_EQ(m_host.db().scalar("select string_agg(xml, '|') from zenta.cache_cadastro"),
                  Value(kActiveAnswer));
    }
}

TEST_F(SefazQuery, FreshStoreDropsRowsTwoDaysOld) {
    // B lies at the start of the day two days back, so it is at least 48 hours old and goes with
    // A. C, at 36 hours, stays: it is too old to be reused but not yet old enough to be deleted.
    m_host.run("insert into zenta.cache_cadastro (cnpj, uf, xml, data) values "
               "('A', 'MG', '<cStat>111</cStat>', localtimestamp(0) - interval '3 days'), "
               "('B', 'MG', '<cStat>111</cStat>', "
               " date_trunc('day', localtimestamp(0) - interval '2 days')), "
               "('C', 'MG', '<cStat>111</cStat>', localtimestamp(0) - interval '36 hours'), "
               "('D', 'MG', '<cStat>111</cStat>', localtimestamp(0))");
    answers({{{"cnpj", "12345678000195"}, {"body", kActiveAnswer}}});
    ASSERT_EQ(m_query.ConsultaCNPJ("12.345.678/0001-95", "MG", 1), cadastro::kActive);
    EXPECT_EQ(m_host.db().scalar("select string_agg(cnpj, ',' order by cnpj) "
                                 "from zenta.cache_cadastro"),
              Value("12.345.678/0001-95,C,D"));
}

TEST_F(SefazQuery, OnlyAnswersOfAtMostFourThousandCharactersAreCached) {
    // Counted in characters, not bytes: every "ç" is two bytes.
    const auto answerOf = [](std::size_t characters) {
        const std::string head = "<cStat>259</cStat><xMotivo>";
        const std::string tail = "</xMotivo>";
        std::string xml = head;
        // Head and tail are plain ASCII, so their size in bytes is their length: 27 + 10 = 37. For
        // 4000 characters the loop adds 3963 letters, which makes 7963 bytes; a limit in bytes
        // would reject that answer.
        for (std::size_t n = head.size() + tail.size(); n < characters; ++n)
            xml += "ç";
        return xml + tail;
    };
    struct Size {
        std::size_t characters;
        bool cached;
    };
    // The two sizes on either side of the limit: 4000 is still stored, 4001 is not.
    for (const Size size : {Size{4000, true}, Size{4001, false}}) {
        m_host.run("delete from zenta.cache_cadastro");
        answers({{{"cnpj", "1"}, {"body", answerOf(size.characters)}}});
        EXPECT_EQ(m_query.ConsultaCNPJ("1", "MG", 1), cadastro::kOther);
        EXPECT_TRUE(m_query.consultado());
        EXPECT_EQ(cacheRows("1"), size.cached ? 1 : 0) << size.characters;
    }
    // The filler takes a normal registration over the limit. It is still read in full, but the
    // second query has nothing cached and asks again, hence two requests.
    answers({{{"cnpj", "1"}, {"registrations", {registration("1", "1")}}, {"filler", 5000}}});
    // Drops the two requests of the loop above from the count.
    m_fake.clearRequests();
    EXPECT_EQ(m_query.ConsultaCNPJ("1", "MG", 1), cadastro::kActive);
    EXPECT_EQ(m_query.ConsultaCNPJ("1", "MG", 1), cadastro::kActive);
    EXPECT_EQ(requestCount(), 2u);
    EXPECT_EQ(cacheRows("1"), 0);
}

TEST_F(SefazQuery, AnswerInLatinOneIsReadAsText) {
    // The byte C7 followed by "O" is not valid UTF-8, so the body is converted from Latin-1 before
    // its tags are read. The block also lacks IE and address, which does not stop it from counting
    // as active.
    answers({{{"cnpj", "1"},
              {"body", "<cStat>111</cStat><infCad><cSit>1</cSit><xNome>PRE\xC7O BAIXO</xNome>"
                       "</infCad>"}}});
    EXPECT_EQ(m_query.ConsultaCNPJ("1", "MG", 1), cadastro::kActive);
    EXPECT_EQ(m_query.cadastro().Nome, "PREÇO BAIXO");
}

} // namespace
} // namespace zenta
