/*
 * Puts one Ui in front of another: each call goes on with its arguments to the object given at
 * construction, and its answer comes back unchanged.
 */
#pragma once
// A Ui that passes everything to another; a wrapper overrides only what it changes.

#include "host/core/ui.h"

namespace zenta {

class ForwardingUi : public Ui {
public:
    explicit ForwardingUi(Ui& ui) : m_ui(ui) {}

    void message(MessageKind kind, const std::string& text, const std::string& title) override {
        m_ui.message(kind, text, title);
    }
    bool confirm(const std::string& text, const std::string& title) override {
        return m_ui.confirm(text, title);
    }
    std::optional<std::filesystem::path> chooseFileToOpen(const FileDialogRequest& r) override {
        return m_ui.chooseFileToOpen(r);
    }
    std::optional<std::filesystem::path> chooseFileToSave(const FileDialogRequest& r) override {
        return m_ui.chooseFileToSave(r);
    }
    void progressShow() override { m_ui.progressShow(); }
    void progressCaption(const std::string& caption) override { m_ui.progressCaption(caption); }
    void progressMaximum(int maximum) override { m_ui.progressMaximum(maximum); }
    void progressPosition(int position) override { m_ui.progressPosition(position); }
    void progressHide() override { m_ui.progressHide(); }
    void processEvents() override { m_ui.processEvents(); }
    bool cancelRequested() override { return m_ui.cancelRequested(); }

protected:
    // An override goes on to the wrapped Ui through this; calling the same method on itself would
    // recurse without end.
    Ui& forwardedTo() { return m_ui; }

private:
    // Held by reference and not owned, so the wrapped Ui must outlive the wrapper. Calls it makes
    // on itself do not come back through a derived class's overrides.
    Ui& m_ui;
};

} // namespace zenta
