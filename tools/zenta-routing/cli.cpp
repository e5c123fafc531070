/*
 * Gives command-line operations their dialogs, progress, HTTP failure memory, row output and
 * argument parsing. Boxes, questions, log lines and progress calls arrive at one TerminalUi, which
 * writes them out and remembers the last text that marked a stop, so that a caller can later tell
 * why a run ended. Rows take a separate path: a header fixes the column names, then values are
 * turned into JSON or tab-separated text. Commands join a shared table during static
 * initialisation, and their arguments are picked apart by helpers that throw UsageError on bad
 * input.
 */
#include "tools/zenta-routing/cli.h"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace zenta::cli {

// Keeps a text on one output line. The \r of a \r\n pair is skipped and its \n then written as the
// two characters \n, so a pair yields one mark, as does a lone \r or \n.
std::string escapeLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' || text[i] == '\r')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

// The pending progress count goes out first, so it precedes the box that interrupted the work.
// Each box resets m_endedAtStop, but m_stopText survives a later harmless box and keeps the last
// stop's words.
void TerminalUi::message(MessageKind kind, const std::string& text, const std::string&) {
    finishProgressLine();
    if (m_json)
        m_out << nlohmann::ordered_json{{"message", messageKindName(kind)}, {"text", text}}.dump()
              << '\n'
              << std::flush;
    else
        m_out << messageKindName(kind) << ": " << escapeLine(text) << '\n' << std::flush;
    m_lastMessage = escapeLine(text);
    m_endedAtStop = kind == MessageKind::Warning || kind == MessageKind::Error;
    if (m_endedAtStop)
        m_stopText = escapeLine(text);
}

// The question is written through message(), which clears m_endedAtStop; the answer then sets it
// again. A fixed answer wins over the terminal, and without either the answer stays No.
bool TerminalUi::confirm(const std::string& text, const std::string& title) {
    message(MessageKind::Confirmation, text, title);
    bool yes = false;
    if (m_answer) {
        yes = *m_answer;
    } else if (::isatty(STDIN_FILENO)) {
        // The prompt goes to the error stream, which keeps JSON output parseable. End of input
        // leaves the reply empty and so counts as No; otherwise the first character alone decides.
        m_err << "[s/N] " << std::flush;
        std::string reply;
        std::getline(std::cin, reply);
        yes = !reply.empty() &&
              (reply[0] == 's' || reply[0] == 'S' || reply[0] == 'y' || reply[0] == 'Y');
    }
    if (m_json)
        m_out << nlohmann::ordered_json{{"answer", yes ? "yes" : "no"}}.dump() << '\n';
    else
        m_out << "answer: " << (yes ? "Yes" : "No") << '\n';
    m_out << std::flush;
    m_endedAtStop = !yes;
    if (!yes)
        m_stopText = "a pergunta \"" + escapeLine(text) + "\" foi respondida Não" +
                     (m_answer ? "" : " (use --yes para responder Sim)");
    return yes;
}

void TerminalUi::log(const char* colour, const std::string& text) {
    finishProgressLine();
    if (m_json)
        m_out << nlohmann::ordered_json{{"log", colour}, {"text", text}}.dump() << '\n';
    else
        m_out << "log " << colour << ": " << escapeLine(text) << '\n';
    m_out << std::flush;
    // The view compares characters, where == on two char pointers would compare addresses. A red
    // line changes the stop text but not m_endedAtStop.
    if (std::string_view(colour) == "red")
        m_stopText = escapeLine(text);
}

// JSON puts command and status first, then the report's fields in their order and the reason last;
// the parts are left to the text form. There, a stop or an error replaces the parts, while partial
// work adds to them: parts "a" and "b" with reason "r" give "a; b; feito em parte: r".
void TerminalUi::summary(const std::string& command, int status, const Report& report) {
    finishProgressLine();
    if (m_json) {
        nlohmann::ordered_json object{{"command", command}, {"status", status}};
        for (const auto& [key, value] : report.fields.items())
            object[key] = value;
        if (!report.reason.empty())
            object["reason"] = report.reason;
        m_out << nlohmann::ordered_json{{"summary", object}}.dump() << '\n' << std::flush;
        return;
    }
    std::string text;
    for (const auto& part : report.parts)
        text += (text.empty() ? "" : "; ") + part;
    if (status == kExitStopped)
        text = "nada foi feito" + (report.reason.empty() ? "" : ": " + report.reason);
    else if (status == kExitError)
        text = "erro" + (report.reason.empty() ? "" : ": " + report.reason);
    else if (status == kExitPartial && !report.reason.empty())
        text += (text.empty() ? "" : "; ") + std::string("feito em parte: ") + report.reason;
    m_out << "summary: " << (text.empty() ? "feito" : text) << '\n' << std::flush;
}

// Each queued file is handed out once, in order, and an empty queue gives nullopt. Saving draws on
// the same queue, so files must be queued in the order the operation asks for them.
std::optional<std::filesystem::path> TerminalUi::chooseFileToOpen(const FileDialogRequest&) {
    if (m_files.empty())
        return std::nullopt;
    auto file = m_files.front();
    m_files.erase(m_files.begin());
    return file;
}

std::optional<std::filesystem::path> TerminalUi::chooseFileToSave(const FileDialogRequest& r) {
    return chooseFileToOpen(r);
}

void TerminalUi::progressCaption(const std::string& caption) {
    if (!caption.empty())
        m_err << caption << '\n';
}

void TerminalUi::progressMaximum(int maximum) {
    // Must run before the maximum changes, or an unshown count would be printed against the new
    // total.
    finishProgressLine();
    m_maximum = maximum;
}

void TerminalUi::progressPosition(int position) {
    if (m_maximum <= 0)
        return;
    // Stored even when not printed: at 250 of 1000 nothing is written, and finishProgressLine can
    // still report 250/1000 if the work ends there.
    m_position = position;
    // Nothing done yet is no news; the count is told every hundred rows and at the end.
    m_shown = position == 0 || position == m_maximum || position % 100 == 0;
    if (position == 0)
        return;
    if (m_shown)
        m_err << position << "/" << m_maximum << " registros\n";
}

void TerminalUi::progressHide() { finishProgressLine(); }

void TerminalUi::finishProgressLine() {
    // The count the reader saw last is where the work stopped.
    if (m_maximum > 0 && m_position > 0 && !m_shown)
        m_err << m_position << "/" << m_maximum << " registros\n";
    // Makes repeated calls harmless: the same count is not written twice, nor is an old position
    // printed under a new maximum.
    m_shown = true;
}

// Passes the request on and notes a failure on the way out, rethrowing the same exception so
// callers see no difference. Status and InvalidRequest errors are not recorded. A later success
// does not clear the record.
HttpResponse WatchedHttp::send(const HttpRequest& request) {
    try {
        return m_http.send(request);
    } catch (const HttpError& error) {
        if (error.kind() != HttpError::Kind::Status &&
            error.kind() != HttpError::Kind::InvalidRequest) {
            std::string url =
                urlWithoutCredentials(error.url().empty() ? request.url : error.url());
            url = url.substr(0, url.find('?'));
            const auto scheme = url.find("://");
            const auto path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
            m_failure = Failure{error.kind(), url.substr(0, path), url};
        }
        throw;
    }
}

std::string unreachableReason(const WatchedHttp::Failure& failure, const std::string& where) {
    const char* why = "sem conexão";
    switch (failure.kind) {
    case HttpError::Kind::Tls:
        why = "certificado recusado";
        break;
    case HttpError::Kind::Timeout:
        why = "tempo de espera esgotado";
        break;
    case HttpError::Kind::Transfer:
        why = "a resposta foi interrompida";
        break;
    default:
        break;
    }
    return "a plataforma em " + failure.address + " não respondeu (" + why + ", " + failure.url +
           "): verifique a conexão ou o endereço em " + where;
}

namespace {

nlohmann::ordered_json toJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Integer:
        return v.toInt();
    case Value::Kind::Float: {
        // A key stored as a floating-point number is still a whole number to the reader.
        const double d = v.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly and fits an int64, so the cast loses
        // nothing: 12.0 becomes 12, while 12.5 stays a float. NaN and infinities fail isfinite
        // before trunc or the cast matters.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return static_cast<std::int64_t>(d);
        return d;
    }
    case Value::Kind::Boolean:
        return v.toInt() != 0;
    case Value::Kind::Timestamp: {
        std::string text = v.toDateTime()->iso();
        // Index 10 is the separator after a ten-character date, so the text must be longer than
        // that.
        text[10] = 'T';
        return text;
    }
    default:
        // A stored file is bytes in the planner's code page: its size stands for it.
        if (const Bytes* bytes = v.bytes())
            return bytes->size();
        return v.toString();
    }
}

// Tabs and line breaks inside a value become spaces, one for one; otherwise they would split the
// cell or the row.
std::string cell(const Value& v) {
    if (const Bytes* bytes = v.bytes())
        return fmt::format("{} bytes", bytes->size());
    std::string text = v.kind() == Value::Kind::Timestamp ? v.toDateTime()->iso() : v.toString();
    for (auto& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

// Must come before the rows: in JSON nothing is printed here, but the kept names become the keys
// of each object, and without them rows come out as {}.
void RowWriter::header(std::vector<std::string> columns) {
    m_columns = std::move(columns);
    if (m_json)
        return;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_out << (i ? "\t" : "") << m_columns[i];
    m_out << '\n';
}

void RowWriter::row(const std::vector<Value>& values) {
    row(values.size(), [&](std::size_t i) -> const Value& { return values[i]; });
}

void RowWriter::row(std::size_t count, const std::function<const Value&(std::size_t)>& value) {
    if (m_json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Values beyond the known columns are dropped, and a repeated column name keeps its first
        // place but takes the last value. The text form prints all the values.
        for (std::size_t i = 0; i < count && i < m_columns.size(); ++i)
            object[m_columns[i]] = toJson(value(i));
        m_out << object.dump() << '\n';
        return;
    }
    // The line goes out whole, built in one buffer kept from row to row: a list prints
    // thousands of them.
    m_line.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            m_line += '\t';
        m_line += cell(value(i));
    }
    m_line += '\n';
    m_out.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
}

void RowWriter::rowSet(const RowSet& rows, std::vector<std::string> fields,
                       const std::optional<std::vector<int>>& which) {
    // An empty field list means all the fields, whereas a given but empty `which` prints the
    // header alone.
    if (fields.empty())
        fields = rows.fields();
    header(fields);
    // Each field is looked up once, not once per row: a day's list holds thousands of rows.
    std::vector<int> columns;
    for (const auto& field : fields)
        columns.push_back(rows.fieldIndex(field));
    const auto write = [&](int r) {
        const std::vector<Value>& stored = rows.row(r);
        // Holds a value made on the fly for a field without a stored column, since the callback
        // returns a reference. The next such field may overwrite it because row() has already
        // converted the previous one.
        Value missing;
        row(fields.size(), [&](std::size_t f) -> const Value& {
            if (columns[f] >= 0)
                return stored[static_cast<std::size_t>(columns[f])];
            missing = rows.value(r, fields[f]);
            return missing;
        });
    };
    if (which) {
        for (const int r : *which)
            write(r);
    } else {
        for (int r = 0; r < rows.rowCount(); ++r)
            write(r);
    }
}

void RowWriter::result(const Result& rows) {
    std::vector<std::string> names;
    for (int c = 0; c < rows.columnCount(); ++c)
        names.push_back(rows.columnName(c));
    header(names);
    for (int r = 0; r < rows.rowCount(); ++r) {
        std::vector<Value> values;
        for (int c = 0; c < rows.columnCount(); ++c)
            values.push_back(rows.value(r, c));
        row(values);
    }
}

namespace {
// A function-local static is built on first use, so registrations from other files' static
// initialisers work whatever order those files are initialised in.
std::vector<Command>& table() {
    static std::vector<Command> commands;
    return commands;
}
} // namespace

bool registerCommand(Command command) {
    table().push_back(std::move(command));
    return true;
}

const std::vector<Command>& commands() { return table(); }

// The loop also runs when start equals the size, so an empty text or a trailing comma yields an
// empty item, which stod refuses. For "10,2.5" the first item ends at index 2 and the second
// starts at 3.
std::vector<double> parseNumberList(const std::string& text) {
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        try {
            std::size_t used = 0;
            numbers.push_back(std::stod(item, &used));
            // stod stops quietly at the first character it can't use: "1.5x" uses 3 of 4, so it is
            // refused here.
            if (used != item.size())
                throw std::invalid_argument(item);
        } catch (const std::exception&) {
            throw UsageError("não é um número: '" + item + "'");
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return numbers;
}

// Takes the first match only; a repeat stays in args for the caller to notice. The following word
// is the value whatever it looks like, and a missing one throws. Removing both lets callers count
// the remaining arguments.
std::optional<std::string> takeOption(std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size())
                throw UsageError(name + " precisa de um valor");
            std::string value = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            return value;
        }
    }
    return std::nullopt;
}

} // namespace zenta::cli
