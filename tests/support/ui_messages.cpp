/*
 * Flattens what a ScriptedUi recorded into plain strings; messageLines builds its entries through
 * messageLine, while messageTexts leaves the kind out, for tests that compare the wording alone.
 */
#include "tests/support/ui_messages.h"

namespace zenta::test {

std::string messageLine(const ScriptedUi::Message& message) {
    return std::string(messageKindName(message.kind)) + ": " + message.text;
}

std::vector<std::string> messageLines(const ScriptedUi& ui) {
    std::vector<std::string> lines;
    for (const auto& m : ui.messages())
        lines.push_back(messageLine(m));
    return lines;
}

std::vector<std::string> messageTexts(const ScriptedUi& ui) {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages())
        texts.push_back(m.text);
    return texts;
}

} // namespace zenta::test
