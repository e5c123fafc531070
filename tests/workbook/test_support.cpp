/*
 * Finds a Python able to read a workbook format, runs the dump script on a file with it, and turns
 * the output into lines and an exit status. A test first asks for an interpreter, skips with the
 * missing-reader message when there is none, then compares the dump's lines with its own list. The
 * search result is kept for the life of the process.
 */
#include "tests/workbook/test_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/wait.h>

namespace zenta::workbook {
void PrintTo(Format format, std::ostream* out) { *out << testing::nameOf(format); }
} // namespace zenta::workbook

namespace zenta::workbook::testing {

namespace {

// Between single quotes a POSIX shell takes each character literally except the quote itself, so a
// quote closes the string, adds an escaped one and reopens: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

struct PipeCloser {
    void operator()(std::FILE* pipe) const { pclose(pipe); }
};

} // namespace

std::string extensionOf(Format format) { return format == Format::Xls ? ".xls" : ".xlsx"; }

std::string nameOf(Format format) { return format == Format::Xls ? "Xls" : "Xlsx"; }

std::optional<std::string> pythonWithReader(Format format) {
    // Failures are remembered too, so a format without a reader is probed once and not again for
    // each test.
    static std::map<Format, std::optional<std::string>> found;
    if (const auto known = found.find(format); known != found.end()) {
        return known->second;
    }
    const std::string module = format == Format::Xls ? "xlrd" : "openpyxl";
    std::optional<std::string> result;
    // A python3 from a version manager may come first on PATH without Debian's modules.
    for (const std::string candidate : {"python3", "/usr/bin/python3"}) {
        const std::string probe = candidate + " -c 'import " + module + "' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            result = candidate;
            break;
        }
    }
    found[format] = result;
    return result;
}

std::string missingReader(Format format) {
    return std::string("python3 with ") + (format == Format::Xls ? "xlrd" : "openpyxl") +
           " is not installed (apt-get install python3-xlrd python3-openpyxl)";
}

Dump dumpWorkbook(const std::string& python, const std::filesystem::path& file) {
    const std::string command =
        python + " " + shellQuoted(ZENTA_DUMP_WORKBOOK_SCRIPT) + " " + shellQuoted(file.string());
    Dump dump;
    std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        return dump;
    }
    std::string line;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) {
        // fgets returns at most 4095 characters, so a longer line arrives in pieces that gather
        // here until its newline comes.
        line += buffer.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            dump.lines.push_back(std::move(line));
            // A moved-from string has unspecified contents; it must be emptied before the next
            // line is appended.
            line.clear();
        }
    }
    // The output's last line may lack a newline.
    if (!line.empty()) {
        dump.lines.push_back(std::move(line));
    }
    // release() keeps PipeCloser from closing the pipe a second time; the explicit pclose is
    // needed for the exit status.
    const int status = pclose(pipe.release());
    dump.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return dump;
}

::testing::AssertionResult sameLines(const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure() << "line " << i + 1 << ":\n  got      "
                                                 << actual[i] << "\n  expected " << expected[i];
        }
    }
    if (actual.size() != expected.size()) {
        const bool shorter = actual.size() < expected.size();
        // The common part is equal by now, so the shorter length indexes the first surplus line:
        // with 3 lines instead of 5, expected[3] is shown.
        return ::testing::AssertionFailure()
               << actual.size() << " lines instead of " << expected.size() << "; "
               << (shorter ? "first missing: " : "first extra: ")
               << (shorter ? expected : actual)[std::min(actual.size(), expected.size())];
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file) {
    const std::string bytes = zenta::test::readFile(file);
    return {bytes.begin(), bytes.end()};
}

} // namespace zenta::workbook::testing
