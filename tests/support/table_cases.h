#pragma once
// Named rows of a table test (TEST_P): each row's `name` becomes its test name, every character
// other than a letter or a digit written as "_".

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace zenta::test {

inline std::string rowName(std::string_view name) {
    std::string out;
    for (const char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows with a `name` member.
struct RowName {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return rowName(info.param.name);
    }
};

} // namespace zenta::test
