#pragma once
// What an operation asks of the person in front of it. The desktop realises this with message
// boxes, file dialogs and the console's progress panel; tests and the command line script it.

#include <atomic>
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

// A request to stop the running operation, set by whoever the person reaches (a "Cancelar"
// button on the window's thread, a signal handler of the command line) and read by the
// operation on its own thread at its safe points. Lock-free, so a signal handler may set it.
class CancelFlag {
public:
    void request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    void clear() noexcept { m_requested.store(false, std::memory_order_relaxed); }
    bool requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_requested{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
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

    // Whether the person asked the running operation to stop. Operations ask between records
    // and between requests, never inside a unit of work they commit together, and say where
    // they stopped.
    virtual bool cancelRequested() { return false; }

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

// Thrown at a safe point once the person asked the operation to stop: everything before it is
// stored, nothing after it started. Not a std::exception, so that the handlers that turn a
// failure into a red line or an inconsistency let it pass to the operation's dispatcher, which
// says where it stopped.
struct OperationCancelled {};

// Failures meant for the user as they stand (the text is already the user's sentence).
class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zenta
