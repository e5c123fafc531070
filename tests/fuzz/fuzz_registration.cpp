// Fuzz target of the tax-registration answer that the fiscal-document manager relays: the body
// made UTF-8, the status read, and every <infCad> block read as the single and the several
// registrations answers are. The reading is plain text search and must take any bytes.

#include "taxcheck/core/registration.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenta;
    const std::string xml = answerAsUtf8(std::string(reinterpret_cast<const char*>(data), size));
    TXMLCadastro record;
    record.XML = xml;
    record.SituacaoRetorno = GetValueTag("cStat", xml);
    record.MotivoRetorno = GetValueTag("xMotivo", xml);
    fillFromRegistrationBlock(record, GetValueTag("infCad", xml), true);
    (void)FindString("<cMun>", xml);

    const std::string open = "<infCad>";
    const std::string close = "</infCad>";
    for (auto start = xml.find(open); start != std::string::npos; start = xml.find(open, start)) {
        const auto end = xml.find(close, start);
        if (end == std::string::npos)
            break;
        const std::string_view block =
            std::string_view(xml).substr(start + open.size(), end - start - open.size());
        start = end + close.size();
        TXMLCadastro each;
        fillFromRegistrationBlock(each, block, false);
        (void)withCepHyphen(each.CEP);
        (void)digitsOf(each.IE);
        (void)GetValueTag("cMun", block);
    }
    (void)joinLines(textLines(xml));
    return 0;
}
