/*
 * Stands in for a user: questions are answered from queues filled beforehand, and what was asked
 * or shown is kept for inspection. Confirmations also pass through message, so they appear among
 * the recorded messages in sequence.
 */
#include "host/core/scripted_ui.h"

namespace zenta {

const char* messageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return "information";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::Error:
        return "error";
    case MessageKind::Confirmation:
        return "confirmation";
    }
    return "information";
}

void ScriptedUi::message(MessageKind kind, const std::string& text, const std::string& title) {
    // Recorded before the callback, which receives a reference into the vector; it holds only
    // until another message is added or the list is cleared.
    m_messages.push_back({kind, text, title});
    if (onMessage)
        onMessage(m_messages.back());
}

bool ScriptedUi::confirm(const std::string& text, const std::string& title) {
    message(MessageKind::Confirmation, text, title);
    bool yes = false;
    // Queued answers come first, then the default; with neither, the question throws, though it is
    // already recorded.
    if (!m_confirmAnswers.empty()) {
        yes = m_confirmAnswers.front();
        m_confirmAnswers.pop_front();
    } else if (m_defaultAnswer) {
        yes = *m_defaultAnswer;
    } else {
        throw std::logic_error("unexpected question: " + text);
    }
    return yes;
}

std::optional<std::filesystem::path> ScriptedUi::chooseFileToOpen(const FileDialogRequest& r) {
    m_fileRequests.push_back(r);
    // No queued answer reads as no file chosen.
    if (m_fileAnswers.empty())
        return std::nullopt;
    auto answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> ScriptedUi::chooseFileToSave(const FileDialogRequest& r) {
    // Opening and saving share one queue and one request list, so answers must be queued in the
    // combined order.
    return chooseFileToOpen(r);
}

void ScriptedUi::progressShow() { m_progressVisible = true; }
void ScriptedUi::progressCaption(const std::string& caption) { m_captions.push_back(caption); }
void ScriptedUi::progressMaximum(int maximum) { m_maximum = maximum; }
void ScriptedUi::progressPosition(int position) { m_position = position; }
void ScriptedUi::progressHide() { m_progressVisible = false; }

bool ScriptedUi::cancelRequested() {
    ++m_cancelPolls;
    // Once the flag is set, cancelWhen is no longer consulted, but polls are still counted.
    if (!m_cancel.requested() && cancelWhen && cancelWhen())
        m_cancel.request();
    return m_cancel.requested();
}

} // namespace zenta
