#pragma once
// What a test's scripted Ui showed, in forms short enough to compare whole.

#include "host/core/scripted_ui.h"

#include <string>
#include <vector>

namespace zenta::test {

// "kind: text", e.g. "information: Arquivos gerados com sucesso!".
std::string messageLine(const ScriptedUi::Message& message);
// Every message shown, in order, as messageLine writes it.
std::vector<std::string> messageLines(const ScriptedUi& ui);
// The texts alone, in order.
std::vector<std::string> messageTexts(const ScriptedUi& ui);

} // namespace zenta::test
