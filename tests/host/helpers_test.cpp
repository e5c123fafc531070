/*
 * Tests the small database helpers: session values, sequences, lookups, staged IN-clause values
 * and user messages. Most tests open a HostDatabase, call a helper and compare its result with
 * known data or with a direct query. A Database without a connection shows which helpers can
 * answer without the server, and additional connections show what is kept apart between sessions
 * or what happens when one is lost.
 */
#include "host/core/helpers.h"
#include "host/core/ui.h"
#include "tests/support/host_database.h"

#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::HostDatabase;

TEST(Helpers, SingleValuesOfTheSession) {
    HostDatabase host(HostDatabase::Content::Demo);
    Database& db = host.db();
    host.run("CALL pkg_zenta.set_empresa(3)");
    EXPECT_EQ(CurrentCompany(db), 3);
    EXPECT_EQ(CompanyName(db, 3), "ATACADO SERRA AZUL LTDA");
    // Company 4 is found while the session is set to 3, so the name depends on the code passed in.
    // An unknown code such as 77 gives an empty text, not an exception.
    EXPECT_EQ(CompanyName(db, 4), "LOGÍSTICA RIO CLARO LTDA");
    EXPECT_EQ(CompanyName(db, 77), "");
    EXPECT_EQ(DatabaseUser(db), "POSTGRES");
    const DateTime server = ServerDateTime(db);
    const DateTime sql = db.scalar("select localtimestamp(0)").toDateTime().value();
    // The two times are read by separate statements and localtimestamp(0) rounds to whole seconds,
    // so they may differ slightly.
    EXPECT_LE(std::chrono::abs(server.timePoint() - sql.timePoint()), std::chrono::seconds{2});
}

TEST(Helpers, CompanyNameOfNoCompanyAsksNothing) {
    Database disconnected; // any statement would fail
    // Zero and negative codes both give this fixed text, unlike an unknown positive code.
    EXPECT_EQ(CompanyName(disconnected, 0), "<Todas>");
    EXPECT_EQ(CompanyName(disconnected, -5), "<Todas>");
}

TEST(Helpers, NextSequenceValueTrimsAndNamesAMissingSequence) {
    HostDatabase host;
    const double first = NextSequenceValue(host.db(), "  ZENTA_VEN.SQ_ROMANEIO  ");
    // Getting exactly first + 1 proves that the padded and the plain name reach the same sequence.
    EXPECT_EQ(NextSequenceValue(host.db(), "ZENTA_VEN.SQ_ROMANEIO"), first + 1);
    try {
        NextSequenceValue(host.db(), " ZENTA_VEN.SQ_NAO_EXISTE ");
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "Sequence ZENTA_VEN.SQ_NAO_EXISTE não existe!");
    }
}

// "não existe" is kept for a sequence that is not there; any other failure keeps the
// database's own sentence, so that the user is not sent looking for a missing sequence.
TEST(Helpers, NextSequenceValueTellsOtherFailuresAsTheDatabaseDoes) {
    HostDatabase host;
    // The first name has a schema that does not exist, the second an existing schema but no
    // sequence of that name. Both must be told the same way.
    for (const char* missing : {"NAO_EXISTE.SQ_ROMANEIO", "ZENTA_VEN.PEDIDO_INTEGRACAO"}) {
        try {
            NextSequenceValue(host.db(), missing);
            FAIL() << missing;
        } catch (const UserError& e) {
            EXPECT_EQ(e.what(), "Sequence " + std::string(missing) + " não existe!");
        }
    }

    // Without CYCLE the sequence is used up after 1 and 2, so the third call fails although the
    // sequence exists.
    host.run("CREATE SEQUENCE zenta_ven.sq_curta MINVALUE 1 MAXVALUE 2");
    EXPECT_EQ(NextSequenceValue(host.db(), "ZENTA_VEN.SQ_CURTA"), 1);
    EXPECT_EQ(NextSequenceValue(host.db(), "ZENTA_VEN.SQ_CURTA"), 2);
    try {
        NextSequenceValue(host.db(), "ZENTA_VEN.SQ_CURTA");
        FAIL() << "an exhausted sequence gave a value";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("reached maximum value"), std::string::npos)
            << e.what();
    }

    // The connection is lost under the helper.
    Database other;
    other.adopt(host.connect());
    // The pid is read over host's own connection because pg_backend_pid answers for the session
    // that asks. Ending that backend from the other connection makes the next statement on
    // host.db() fail.
    const Value pid = host.db().scalar("SELECT pg_backend_pid()");
    other.scalar("SELECT pg_terminate_backend(CAST(:PID AS INTEGER))", {{"PID", pid}});
    try {
        NextSequenceValue(host.db(), "ZENTA_VEN.SQ_ROMANEIO");
        FAIL() << "a lost connection gave a value";
    } catch (const UserError& e) {
        FAIL() << "told as a user error: " << e.what();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).find("não existe"), std::string::npos) << e.what();
    }
}

TEST(Helpers, LookupValueBindsKeyAndConditionValues) {
    HostDatabase host(HostDatabase::Content::Demo);
    Database& db = host.db();
    EXPECT_EQ(
        LookupValue(db, "zenta_fin.cidade", "descricao", "codigo_municipio_ibge", Value("3106200")),
        Value("BELO HORIZONTE"));
    // The key exists, as the lookup above shows, but the additional condition excludes it; no
    // match gives an empty Value.
    EXPECT_EQ(LookupValue(db, "zenta_fin.cidade", "descricao", "codigo_municipio_ibge",
                          Value("3106200"), "uf = :uf", {{"uf", "SP"}}),
              Value{});
    // A hostile key is only ever a value.
    EXPECT_EQ(LookupValue(db, "zenta_fin.cidade", "descricao", "codigo_municipio_ibge",
                          Value("1' or '1'='1")),
              Value{});
    // SQL cannot bind a table name as a parameter, so one that is not a plain name is refused with
    // an exception.
    EXPECT_THROW(
        LookupValue(db, "zenta_fin.cidade c; drop table x", "descricao", "uf", Value("MG")),
        std::invalid_argument);
}

TEST(Helpers, StagingKeepsOneKindOfValuePerRow) {
    HostDatabase host;
    Database& db = host.db();
    // Rows left from earlier use: clearing key 1 must remove 99 and 98 but leave the row of key 2.
    host.run("insert into zenta.clausula_in (chave, numero) values (1, 99), (1, 98), (2, 5)");
    ClearInClause(db, 1);
    AddInClauseValue(db, 1, Value(10));
    AddInClauseValue(db, 1, Value(DateTime::fromParts(2024, 3, 1, 10, 30)));
    AddInClauseValue(db, 1, Value("São"));
    AddInClauseValue(db, 1, Value(2.5));
    // Null, boolean and binary values have no column to go to. The inner catch checks the wording
    // and rethrows, so that EXPECT_THROW still sees the exception type.
    for (const Value& bad : {Value{}, Value(true), Value(Bytes{1})})
        EXPECT_THROW(
            {
                try {
                    AddInClauseValue(db, 1, bad);
                } catch (const UserError& e) {
                    EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
                    throw;
                }
            },
            UserError);
    // Putting nulls last fixes the positions: the numbers 2.5 and 10, then the date, then the
    // text. Four rows also prove that the refused values left nothing behind.
    const Result rows = db.query("select numero, data, caracter from zenta.clausula_in "
                                 "where chave = 1 order by numero nulls last, data nulls last");
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.value(0, "numero"), Value(2.5));
    EXPECT_EQ(rows.value(1, "numero"), Value(10.0));
    EXPECT_EQ(rows.value(2, "data"), Value(DateTime::fromParts(2024, 3, 1, 10, 30)));
    EXPECT_EQ(rows.value(3, "caracter"), Value("São"));
    EXPECT_EQ(db.scalar("select count(*) from zenta.clausula_in where chave = 2"), Value(1));
}

TEST(Helpers, TwoSessionsStageTheSameKeyApart) {
    HostDatabase host;
    Database first;
    first.adopt(host.connect());
    Database second;
    second.adopt(host.connect());
    ClearInClause(first, 1);
    AddInClauseValue(first, 1, Value(100));
    AddInClauseValue(first, 1, Value(101));
    ClearInClause(second, 1); // must not touch the first session's rows
    AddInClauseValue(second, 1, Value(200));
    const auto staged = [](Database& db) {
        std::vector<std::int64_t> numbers;
        const Result r = db.query("select numero from zenta.clausula_in where chave = 1 "
                                  "order by numero");
        for (int i = 0; i < r.rowCount(); ++i)
            numbers.push_back(r.value(i, "numero").toInt());
        return numbers;
    };
    // Read only after the second session has cleared and filled key 1, so 100 and 101 must have
    // survived that clearing.
    EXPECT_EQ(staged(first), (std::vector<std::int64_t>{100, 101}));
    EXPECT_EQ(staged(second), (std::vector<std::int64_t>{200}));
}

TEST(Helpers, UserMessageOfTheHost) {
    HostDatabase host;
    EXPECT_EQ(userMessage(host.db(), "ERROR: duplicate key value violates unique constraint \"x\""),
              "Registro já cadastrado: a operação tentou gravar um valor que deve ser único.");
    // The ORA-20001 prefix and the ORA-06512 line are both dropped, leaving only the sentence
    // meant for the user.
    EXPECT_EQ(userMessage(host.db(), "ORA-20001: Cliente bloqueado.\nORA-06512: at line 3"),
              "Cliente bloqueado.");
    // A text that matches no known error comes back unchanged, and so does one translated without
    // a connection.
    EXPECT_EQ(userMessage(host.db(), "algo inesperado"), "algo inesperado");
    Database disconnected;
    EXPECT_EQ(userMessage(disconnected, "texto técnico"), "texto técnico");
}

} // namespace
} // namespace zenta
