#pragma once
// The Ui port realised with Qt: message boxes, file dialogs and a window's progress panel.

#include "host/core/ui.h"

class QWidget;

namespace zenta {

// The panel at the bottom of a working window that long operations drive.
class ProgressPanel {
public:
    virtual ~ProgressPanel() = default;
    virtual void showPanel() = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void hidePanel() = 0;
};

class QtUi : public Ui {
public:
    explicit QtUi(QWidget* parent = nullptr, ProgressPanel* progress = nullptr)
        : m_parent(parent), m_progress(progress) {}

    void message(MessageKind kind, const std::string& text, const std::string& title) override;
    bool confirm(const std::string& text, const std::string& title) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const FileDialogRequest&) override;
    std::optional<std::filesystem::path> chooseFileToSave(const FileDialogRequest&) override;
    void progressShow() override;
    void progressCaption(const std::string& caption) override;
    void progressMaximum(int maximum) override;
    void progressPosition(int position) override;
    void progressHide() override;
    void processEvents() override;

private:
    QWidget* m_parent;
    ProgressPanel* m_progress;
};

} // namespace zenta
