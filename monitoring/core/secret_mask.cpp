/*
 * Keeps the written forms of each secret in one list and replaces every occurrence of them in a
 * text by a fixed mark. Each way in ends in add, which derives the variants, drops duplicates and
 * sorts the list again; mask only walks that list. A secret therefore has to be added before a
 * text that may carry it is masked.
 */
#include "monitoring/core/secret_mask.h"

#include "host/core/text.h"
#include "monitoring/core/integration.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zenta::monitoring {

namespace {

// Base64 with padding: "a:b" gives "YTpi", and one or two bytes left over are filled up with "=="
// or "=".
std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep a byte above 127 from being sign-extended, which would spoil the bits of
        // its neighbours.
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += '=';
    }
    return out;
}

// Changes only the two characters after each "%"; letters outside an escape keep their case.
std::string lowerHex(std::string text) {
    // "%2F" as some servers echo it: "%2f".
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '%') {
            text[i + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
            text[i + 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
        }
    return text;
}

} // namespace

void SecretMask::add(const std::string& secret) {
    if (secret.empty())
        return;
    const auto add = [this](std::string variant) {
        if (!variant.empty() &&
            std::find(m_secrets.begin(), m_secrets.end(), variant) == m_secrets.end())
            m_secrets.push_back(std::move(variant));
    };
    add(secret);
    const std::string quoted = nlohmann::json(secret).dump();
    // dump puts the text between quotes, which are cut off because the secret may stand inside a
    // longer string.
    add(quoted.substr(1, quoted.size() - 2));
    const std::string ascii = nlohmann::json(secret).dump(-1, ' ', true);
    add(ascii.substr(1, ascii.size() - 2));
    const std::string encoded = percentEncode(secret);
    add(encoded);
    add(lowerHex(encoded));
    // Form encoding writes a space as "+".
    add(ReplaceAll(encoded, "%20", "+"));
    // The longest variants first, so that a variant holding another is masked whole.
    std::stable_sort(
        m_secrets.begin(), m_secrets.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void SecretMask::addCredentials(const std::string& user, const std::string& password) {
    add(password);
    if (!password.empty())
        add(base64(user + ":" + password));
}

void SecretMask::addTokensOf(std::string_view answer) {
    for (const std::string& token : tokensInAnswer(answer))
        add(token);
}

// Runs in the list's order, longest first.
std::string SecretMask::mask(std::string text) const {
    for (const auto& secret : m_secrets)
        text = ReplaceAll(text, secret, kSecretMask);
    return text;
}

} // namespace zenta::monitoring
