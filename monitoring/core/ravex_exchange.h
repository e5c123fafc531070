#pragma once
// What the Ravex chains share about one exchange: whether Ravex took the request, and keeping
// the id Ravex gave a record it took.

#include "host/core/value.h"

#include <functional>
#include <optional>
#include <string>

namespace zenta::monitoring {

class MonitoringForm;
struct Exchange;

namespace ravex {

inline constexpr const char* kVerifique = ", verifique no console de integração";

// Ravex took the request: it answered 200 with "success": true.
bool succeeded(const Exchange& exchange);

// Where a record that Ravex took or found keeps the id it gave, and what is told of it.
struct Acceptance {
    std::string update; // stores :ID on the record whose key is :CHAVE
    Value key;
    std::string line;                       // the green line; none when empty
    std::optional<std::string> description; // of the log row; the id received when none
    std::optional<std::string> logKey;      // of the log row; the id received when none
};

// Stores the id (an empty id as null, as on the host's database) and writes the log row of the
// exchange in one unit, with `alsoWrites` when given (what the record's acceptance completes),
// then the green line.
void recordAcceptance(MonitoringForm& form, const std::string& recurso,
                      const Acceptance& acceptance, const std::string& id,
                      const std::string& request, const Exchange& exchange,
                      const std::function<void()>& alsoWrites = {});

} // namespace ravex
} // namespace zenta::monitoring
