// Runs a fuzz target over the files named on the command line (its starting corpus), so that
// the target is built and exercised in every build, libFuzzer or not. With --generated it also
// runs the hostile inputs made here rather than kept as files: nesting 200,000 levels deep (JSON
// and XML, closed and cut short) and answers of 8 MiB.

#include "tests/support/hostile_json.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace zenta::test;

constexpr std::size_t kHugeBytes = 8u << 20;

struct Generated {
    const char* name;
    std::function<std::string()> make;
};

const std::vector<Generated>& generatedInputs() {
    static const std::vector<Generated> inputs{
        {"deep objects", [] { return nestedObjects(kHostileDepth, R"({"id":"x"})", "id"); }},
        {"deep arrays",
         [] { return R"({"success":true,"data":)" + nestedArrays(kHostileDepth) + "}"; }},
        {"deep first elements",
         [] { return nested(R"([{"data":)", kHostileDepth / 2, "1", "}]"); }},
        {"deep and cut short", [] { return R"({"data":)" + std::string(kHostileDepth, '['); }},
        {"deep brackets in a string",
         [] { return R"({"id":")" + std::string(kHostileDepth, '[') + R"("})"; }},
        {"deep elements",
         [] {
             return R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
                    "<soap:Body><R><Result>" +
                    nested("<a>", kHostileDepth, "T|[]", "</a>") +
                    "</Result></R></soap:Body></soap:Envelope>";
         }},
        {"deep elements cut short", [] { return nested("<infCad>", kHostileDepth, "", ""); }},
        {"wide answer", [] { return wideAnswer(kHugeBytes); }},
        {"huge text", [] { return R"({"token":")" + std::string(kHugeBytes, 'x') + R"("})"; }},
    };
    return inputs;
}

void run(const std::string& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--generated") == 0) {
            for (const Generated& input : generatedInputs()) {
                std::fprintf(stderr, "generated: %s\n", input.name);
                run(input.make());
            }
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        std::ostringstream contents;
        contents << in.rdbuf();
        run(contents.str());
    }
    return 0;
}
