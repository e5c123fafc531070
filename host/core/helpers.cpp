/*
 * Asks the host database small questions, mostly through Database::scalar, and fills and clears
 * the staging rows of ZENTA.CLAUSULA_IN. Values travel as binds; table and column names, which
 * cannot be bound, are checked before they are joined into the text. A missing sequence becomes a
 * UserError, while other database failures reach the caller unchanged, except in userMessage,
 * which falls back to the text it was given.
 */
#include "host/core/helpers.h"

#include "host/core/text.h"
#include "host/core/ui.h"

#include <algorithm>
#include <cctype>

namespace zenta {

namespace {

// Table and column names come from the program, never from data; refuse anything else.
const std::string& checkedName(const std::string& name) {
    // The dot lets a schema-qualified name such as ZENTA_FIS.EMPRESA through, while blanks, quotes
    // and semicolons are refused. The unsigned char parameter matters: isalnum is undefined for
    // negative values.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '.' || c == '$';
    });
    if (!plain)
        throw std::invalid_argument("invalid name in lookup: " + name);
    return name;
}

} // namespace

DateTime ServerDateTime(Database& db) {
    const Value v = db.scalar("SELECT LOCALTIMESTAMP(0) \"Data\" FROM DUAL");
    // A null answer gives a default DateTime, not an error.
    return v.toDateTime().value_or(DateTime{});
}

std::string DatabaseUser(Database& db) {
    return db.scalar("select upper(user) \"USER\" from dual").toString();
}

int CurrentCompany(Database& db) {
    return static_cast<int>(db.scalar("select PKG_ZENTA.Get_Empresa() EMPRESA from dual").toInt());
}

std::string CompanyName(Database& db, double company) {
    // Zero or a negative number stands for all companies and is answered without a query.
    if (company <= 0)
        return "<Todas>";
    const Value name = db.scalar("select RAZAO_SOCIAL NOME from ZENTA_FIS.EMPRESA WHERE "
                                 "Codigo_Empresa=:empresa",
                                 {{"empresa", company}});
    return upperCase(name.toString());
}

Value LookupValue(Database& db, const std::string& table, const std::string& column,
                  const std::string& keyColumn, const Value& key, const std::string& condition,
                  const Params& binds) {
    std::string statement = "SELECT " + checkedName(column) + " FROM " + checkedName(table) +
                            " WHERE " + checkedName(keyColumn) + " = :1";
    // The parentheses keep an OR inside the condition from escaping the key filter: without them,
    // "A = 1 OR B = 2" would also match rows of other keys.
    if (!condition.empty())
        statement += "\nAND (" + condition + ")";
    Params params = binds;
    // The key takes the bind name "1", so a condition must not use :1 for a value of its own.
    params.emplace_back("1", Value(key.toString()));
    return db.scalar(statement, params);
}

double NextSequenceValue(Database& db, const std::string& sequence) {
    const std::string name = trim(sequence);
    try {
        return db
            .scalar("SELECT nextval(lower(:sequencia)::regclass) SEQUENCIAL FROM DUAL",
                    {{"sequencia", name}})
            .toDouble();
    } catch (const DatabaseError& e) {
        // Only a name that resolves to nothing is the missing sequence; a lost connection, an
        // exhausted sequence or a refused right is the database's own sentence.
        const std::string& state = e.sqlState();
        // In order: undefined table, unknown schema, malformed name, and an object of the wrong
        // type, such as a table where a sequence is expected.
        if (state == "42P01" || state == "3F000" || state == "42602" || state == "42809")
            throw UserError("Sequence " + name + " não existe!");
        throw;
    }
}

long ExecuteDrawingSequence(Database& db, const std::string& sequence, std::string_view statement,
                            Params params) {
    const std::string name = trim(sequence);
    // Only an existing SEQUENCIA bind is overwritten, in this function's own copy of the list;
    // none is added, so the caller must include one.
    for (auto& [bind, value] : params)
        if (iequals(bind, "SEQUENCIA"))
            value = Value(name);
    try {
        return db.execute(statement, params);
    } catch (const DatabaseError& error) {
        // The name is cast when the statement runs: an unknown one fails before any row.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The same state is raised when a table of the statement itself is missing, so the message
        // must also quote the sequence. For SEQ_X the search is for "seq_x" with its quotes, in
        // lower case because the statement lowers the name.
        if (error.sqlState() == "42P01" &&
            std::string_view(error.what()).find('"' + lower + '"') != std::string::npos)
            throw UserError("Sequence " + name + " não existe!");
        throw;
    }
}

std::string userMessage(Database& db, const std::string& technical) {
    // This runs while another error is being reported, so a second failure must not replace the
    // first. In a transaction that has already failed the server refuses this query too, and the
    // technical text is returned.
    try {
        const Value text =
            db.scalar("select pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", technical}});
        return text.isNull() ? technical : text.toString();
    } catch (const std::exception&) {
        return technical;
    }
}

namespace {
const char* const kClearInClause = "DELETE FROM ZENTA.CLAUSULA_IN WHERE CHAVE = :Chave";
} // namespace

void ClearInClause(Database& db, int key) { db.execute(kClearInClause, {{"Chave", key}}); }

void QueueClearInClause(Database& db, int key, long tag) {
    // A refusal is not thrown here inside a unit of work, but where the queue is collected,
    // carrying the tag.
    db.queue(kClearInClause, {{"Chave", key}}, tag);
}

void AddInClauseValue(Database& db, int key, const Value& value) {
    // Each fragment also closes the column list opened in the INSERT below. The text varies only
    // with the kind of value, so the prepared statements stay few.
    std::string column;
    switch (value.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Float:
        column = "NUMERO ) ";
        break;
    case Value::Kind::Timestamp:
        column = "DATA )";
        break;
    case Value::Kind::Text:
        column = "CARACTER ) ";
        break;
    // Other kinds, null and boolean among them, are refused before anything is sent.
    default:
        throw UserError("Tipo de dado inválido!");
    }
    db.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , \n" + column +
                   "\nVALUES ( :CHAVE , :DADOS )",
               {{"CHAVE", key}, {"DADOS", Value(value.sqlText())}});
}

void AddInClauseNumbers(Database& db, int key, const std::vector<long long>& numbers) {
    if (numbers.empty())
        return;
    std::vector<Value> values;
    values.reserve(numbers.size());
    for (long long number : numbers)
        values.emplace_back(number);
    // The numbers travel as one array bind, so the statement text, and its prepared form, is the
    // same for any count. Duplicates are kept: 5, 5, 9 adds three rows. Rows already under the key
    // stay, so a fresh list needs ClearInClause first.
    db.execute("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , NUMERO )\n"
               "SELECT :CHAVE , D.NUMERO FROM unnest(CAST(:DADOS AS NUMERIC[])) D(NUMERO)",
               {{"CHAVE", key}, {"DADOS", arrayOf(values)}});
}

} // namespace zenta
