#pragma once
// What an operation asks of the person in front of it. The desktop realises this with message
// boxes, file dialogs and the console's progress panel; tests and the command line script it.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zenta {

enum class MessageKind { Information, Warning, Error, Confirmation };

const char* messageKindName(MessageKind kind); // "information", "warning", ...

struct FileFilter {
    std::string caption; // "Excel XLSX (*.xlsx)"
    std::string pattern; // "*.XLSX"
};

struct FileDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string defaultExtension;
    std::filesystem::path initialDirectory;
    std::string fileName;
};

class Ui {
public:
    virtual ~Ui() = default;

    virtual void message(MessageKind kind, const std::string& text,
                         const std::string& title = {}) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const std::string& text, const std::string& title = {}) = 0;
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const FileDialogRequest&) = 0;
    virtual std::optional<std::filesystem::path> chooseFileToSave(const FileDialogRequest&) = 0;

    // The progress panel of the console.
    virtual void progressShow() = 0;
    virtual void progressCaption(const std::string& caption) = 0;
    virtual void progressMaximum(int maximum) = 0;
    virtual void progressPosition(int position) = 0;
    virtual void progressHide() = 0;

    // Lets pending window messages run, so that a long operation keeps the window alive.
    virtual void processEvents() = 0;

    void information(const std::string& text, const std::string& title = {}) {
        message(MessageKind::Information, text, title);
    }
    void warning(const std::string& text, const std::string& title = {}) {
        message(MessageKind::Warning, text, title);
    }
    void error(const std::string& text, const std::string& title = {}) {
        message(MessageKind::Error, text, title);
    }
};

// Thrown by an operation that has already told the user why it stops; dispatchers catch it and
// end the action quietly.
class SilentCancel : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

// Failures meant for the user as they stand (the text is already the user's sentence).
class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zenta
