#pragma once
// The passwords and tokens of a platform in every form they can take in a text (as they stand,
// JSON-escaped, percent-encoded, inside a Basic value) and their masking wherever a request or
// an answer is written or shown.

#include <string>
#include <string_view>
#include <vector>

namespace zenta::monitoring {

class SecretMask {
public:
    void add(const std::string& secret);
    // The password, and the Basic value it makes with its user.
    void addCredentials(const std::string& user, const std::string& password);
    // The tokens of a login answer, also when the answer does not parse.
    void addTokensOf(std::string_view answer);
    std::string mask(std::string text) const;

private:
    std::vector<std::string> m_secrets; // longest first
};

} // namespace zenta::monitoring
