#pragma once
// Single-value questions to the host database and the key-staging table shared by every window.

#include "host/core/database.h"

#include <string>

namespace zenta {

// Fixed keys of ZENTA.CLAUSULA_IN.
namespace staging {
inline constexpr int kOrders = 1;          // ticked orders; an import run's inconsistencies
inline constexpr int kVehicles = 2;        // ticked vehicles; an import run's manifests
inline constexpr int kProductFamilies = 3; // ticked families; the manifest being built
inline constexpr int kProductGroups = 4;
} // namespace staging

DateTime ServerDateTime(Database& db);
std::string DatabaseUser(Database& db);
int CurrentCompany(Database& db);
std::string CompanyName(Database& db, double company);
// The value of `column` in the row of `table` whose `keyColumn` equals `key` (bound as text),
// or null. `condition` is an extra filter; values it needs are bound through `binds`, never
// written into it.
Value LookupValue(Database& db, const std::string& table, const std::string& column,
                  const std::string& keyColumn, const Value& key, const std::string& condition = {},
                  const Params& binds = {});
double NextSequenceValue(Database& db, const std::string& sequence);
// Runs a statement that draws its own number with nextval(lower(:SEQUENCIA)::regclass), bound
// to `sequence`: one round trip instead of two, and a missing sequence is told the way
// NextSequenceValue tells it.
long ExecuteDrawingSequence(Database& db, const std::string& sequence, std::string_view statement,
                            Params params);
void ClearInClause(Database& db, int key);
// The same, queued (Database::queue) with `tag`.
void QueueClearInClause(Database& db, int key, long tag);
// The host's sentence for a technical error text; the text itself when the host cannot answer.
std::string userMessage(Database& db, const std::string& technical);
void AddInClauseValue(Database& db, int key, const Value& value);
// Numbers under one key, all in one statement: the rows AddInClauseValue would add one by one.
void AddInClauseNumbers(Database& db, int key, const std::vector<long long>& numbers);

} // namespace zenta
