#pragma once
// A Ui that answers from a queue and records everything it was asked, in order.

#include "host/core/ui.h"

#include <deque>
#include <functional>

namespace zenta {

class ScriptedUi : public Ui {
public:
    struct Message {
        MessageKind kind;
        std::string text;
        std::string title;
        bool operator==(const Message&) const = default;
    };

    // Answers used in order; when the queue is empty a question gets `defaultAnswer`.
    void answerConfirm(bool yes) { m_confirmAnswers.push_back(yes); }
    void answerFile(std::optional<std::filesystem::path> path) { m_fileAnswers.push_back(path); }
    void setDefaultAnswer(std::optional<bool> yes) { m_defaultAnswer = yes; }

    void message(MessageKind kind, const std::string& text, const std::string& title) override;
    bool confirm(const std::string& text, const std::string& title) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const FileDialogRequest&) override;
    std::optional<std::filesystem::path> chooseFileToSave(const FileDialogRequest&) override;
    void progressShow() override;
    void progressCaption(const std::string& caption) override;
    void progressMaximum(int maximum) override;
    void progressPosition(int position) override;
    void progressHide() override;
    void processEvents() override { ++m_eventsProcessed; }
    // The cancel flag as set, or as `cancelWhen` decides at this poll (the test's chosen point:
    // a log line seen, a request counted); once it said yes it stays set.
    bool cancelRequested() override;
    std::function<bool()> cancelWhen;
    CancelFlag& cancelFlag() { return m_cancel; }
    int cancelPolls() const { return m_cancelPolls; }

    // Called with every message as it is shown (the command line prints it).
    std::function<void(const Message&)> onMessage;

    const std::vector<Message>& messages() const { return m_messages; }
    const std::vector<FileDialogRequest>& fileRequests() const { return m_fileRequests; }
    const std::vector<std::string>& progressCaptions() const { return m_captions; }
    bool progressVisible() const { return m_progressVisible; }
    int progressPositionValue() const { return m_position; }
    int progressMaximumValue() const { return m_maximum; }
    int eventsProcessed() const { return m_eventsProcessed; }
    void clear() { m_messages.clear(); }

private:
    std::deque<bool> m_confirmAnswers;
    std::deque<std::optional<std::filesystem::path>> m_fileAnswers;
    std::optional<bool> m_defaultAnswer;
    std::vector<Message> m_messages;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_captions;
    bool m_progressVisible = false;
    int m_position = 0;
    int m_maximum = 0;
    int m_eventsProcessed = 0;
    CancelFlag m_cancel;
    int m_cancelPolls = 0;
};

} // namespace zenta
