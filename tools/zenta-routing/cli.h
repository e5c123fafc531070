#pragma once
// The headless host's shared pieces: options, the terminal Ui, row output and the command
// table that each subsystem's commands join.

#include "host/core/database.h"
#include "host/core/http.h"
#include "host/core/row_set.h"
#include "host/core/services.h"
#include "host/core/settings.h"
#include "host/core/ui.h"

#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zenta::cli {

struct Options {
    std::string conninfo;
    std::optional<int> company;
    std::optional<DateTime> from;
    std::optional<DateTime> to;
    std::optional<bool> answer; // --yes / --no
    std::filesystem::path settingsFile;
    bool json = false;
};

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitError = 1;   // an error reached the error form
inline constexpr int kExitUsage = 2;   // a wrong command line
inline constexpr int kExitStopped = 3; // the operation stopped at one of its own stops
inline constexpr int kExitPartial = 4; // the operation did part of its work

// What a command that does work reports when it ends: one summary line (or object) with what
// it did, and why it stopped or did only part of it.
struct Report {
    // Fields of the summary object, in order; their Portuguese account goes into `parts`.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    std::vector<std::string> parts;
    // Why the command did none or only part of its work, in one line.
    std::string reason;

    void add(const std::string& key, nlohmann::ordered_json value) {
        fields[key] = std::move(value);
    }
    void say(std::string text) { parts.push_back(std::move(text)); }
};

// Message boxes become lines on standard output; questions take --yes/--no, else the terminal,
// else No; progress goes to standard error.
class TerminalUi : public Ui {
public:
    TerminalUi(std::ostream& out, std::ostream& err, std::optional<bool> answer, bool json)
        : m_out(out), m_err(err), m_answer(answer), m_json(json) {}

    // Answers the next file dialogs in order (the command line's FILE arguments).
    void queueFile(std::filesystem::path file) { m_files.push_back(std::move(file)); }

    void message(MessageKind kind, const std::string& text, const std::string& title) override;
    bool confirm(const std::string& text, const std::string& title) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const FileDialogRequest&) override;
    std::optional<std::filesystem::path> chooseFileToSave(const FileDialogRequest&) override;
    void progressShow() override {}
    void progressCaption(const std::string& caption) override;
    void progressMaximum(int maximum) override;
    void progressPosition(int position) override;
    void progressHide() override;
    void processEvents() override {}
    // SIGINT and SIGTERM set this flag (see main): the operation stops at its next safe point.
    bool cancelRequested() override { return m_cancel && m_cancel->requested(); }
    void setCancelFlag(const CancelFlag* flag) { m_cancel = flag; }

    // A line of the trip-monitoring form's log ("black", "red", "green", "highlight").
    void log(const char* colour, const std::string& text);
    // The summary of a command: status and what it did.
    void summary(const std::string& command, int status, const Report& report);

    // Whether the last box was a warning or an error, or the last question was answered No:
    // an operation that ends there stopped at one of its own stops.
    bool endedAtStop() const { return m_endedAtStop; }
    // What the last stop said: the warning or error box, the question answered No, or the
    // last red log line; empty when there was none.
    const std::string& stopText() const { return m_stopText; }
    // The text of the last box of any kind.
    const std::string& lastMessage() const { return m_lastMessage; }
    // Writes the last progress count when the reader has not seen it.
    void finishProgressLine();

private:
    std::ostream& m_out;
    std::ostream& m_err;
    std::optional<bool> m_answer;
    bool m_json;
    std::vector<std::filesystem::path> m_files;
    const CancelFlag* m_cancel = nullptr;
    int m_maximum = 0;
    int m_position = 0;
    bool m_shown = true;
    bool m_endedAtStop = false;
    std::string m_stopText;
    std::string m_lastMessage;
};

// The operations' HTTP client, remembering the last request that got no answer, so that a run
// that stopped there can name the platform it could not reach.
class WatchedHttp : public HttpClient {
public:
    explicit WatchedHttp(HttpClient& http) : m_http(http) {}
    HttpResponse send(const HttpRequest& request) override;

    struct Failure {
        HttpError::Kind kind;
        std::string address; // without credentials, path or query
        std::string url;     // without credentials or query
    };
    const std::optional<Failure>& lastFailure() const { return m_failure; }

private:
    HttpClient& m_http;
    std::optional<Failure> m_failure;
};

// "a plataforma em ADDRESS não respondeu (WHY): verifique ..." for a request without answer;
// `where` names the setting that holds the address.
std::string unreachableReason(const WatchedHttp::Failure& failure, const std::string& where);

// Writes rows: a header line and tab-separated values, or one JSON object per line.
class RowWriter {
public:
    RowWriter(std::ostream& out, bool json) : m_out(out), m_json(json) {}
    void header(std::vector<std::string> columns);
    void row(const std::vector<Value>& values);
    void result(const Result& rows); // header and every row of a statement's result
    // Header and rows of an in-memory list: the given fields (every field when none) of the
    // given rows (every row when not given).
    void rowSet(const RowSet& rows, std::vector<std::string> fields = {},
                const std::optional<std::vector<int>>& which = std::nullopt);

private:
    // A row of `count` values, each read where it is kept.
    void row(std::size_t count, const std::function<const Value&(std::size_t)>& value);

    std::ostream& m_out;
    bool m_json;
    std::vector<std::string> m_columns;
    std::string m_line;
};

struct Context {
    Options options;
    Settings settings;
    std::filesystem::path settingsFile; // the file the settings were read from
    Database& db;
    TerminalUi& ui;
    std::ostream& out;
    std::ostream& err;
    int language = 1; // the session's active language, as the attachment read it
    // Built once for the run: the operations' HTTP client and clocks, with this Ui.
    const Services& services;
    Report report;
    RowWriter rows() const { return RowWriter(out, options.json); }
    // The command's words at its end: the status it returns, with the reason why.
    int stop(std::string reason) {
        report.reason = std::move(reason);
        return kExitStopped;
    }
    int partly(std::string reason) {
        report.reason = std::move(reason);
        return kExitPartial;
    }
};

// Thrown for a wrong command line: message to standard error, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown when the operation stops before its work (an unknown company, a missing file or
// folder, nothing to do): message to standard error, exit status 3.
struct Stopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string name;
    std::string usage;
    std::function<int(Context&, const std::vector<std::string>& args)> run;
    // One line on what it does, and one line per option or argument ("--check  ...").
    std::string description;
    std::vector<std::string> options;
    // Whether it changes or writes something, and so ends with a summary.
    bool doesWork = true;
};

// Adds a command to the table; used from a static initialiser in each cmd_*.cpp file.
bool registerCommand(Command command);
const std::vector<Command>& commands();

// "N,N,..." into numbers; throws UsageError.
std::vector<double> parseNumberList(const std::string& text);

// Returns the value of "--name VALUE" in args, removing both; nullopt when absent.
std::optional<std::string> takeOption(std::vector<std::string>& args, const std::string& name);

std::string escapeLine(const std::string& text); // line breaks as \n

} // namespace zenta::cli
