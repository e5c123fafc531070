#pragma once
// What the export operations need from their surroundings, and the console statements they
// are handed.

#include "host/core/clock.h"
#include "host/core/database.h"
#include "host/core/settings.h"
#include "host/core/ui.h"

#include <chrono>
#include <string>

namespace zenta {

struct ExportEnvironment {
    Database& db;
    Ui& ui;
    RegionalSettings regional;
    // The server's date in the files' names and dates.
    Clock& clock;
};

// A statement of the console: its text and the binds it keeps from one opening to the next
// (the initial-load customer list keeps the period it was last opened with).
struct Statement {
    std::string sql;
    Params params;

    // Sets a bind, replacing an earlier value of the same name.
    void bind(const std::string& name, Value value);
    Result open(Database& db) const { return db.query(sql, params); }
};

// The last point at which an export or initial load stops at the person's request: past it
// the file is written whole (and its states recorded). When the person asked to stop, warns
// that nothing was written and raises OperationCancelled; whatever the caller staged in an
// open unit is undone as the exception leaves it.
void paraAntesDoArquivo(Ui& ui);

// Moves the progress bar while rows are written. Every row lets pending window messages run;
// the bar itself is moved at a human rate, because repainting it for every row of a large
// export costs more than writing the row. The last row always reaches the bar, so that a
// finished run shows every row done rather than the last count that happened to be drawn.
class RowProgress {
public:
    RowProgress(Ui& ui, int rows,
                std::chrono::milliseconds interval = std::chrono::milliseconds(100))
        : m_ui(ui), m_rows(rows), m_interval(interval) {}
    // `rowsDone` rows are finished (one past the index of the row just written).
    void position(int rowsDone);

private:
    Ui& m_ui;
    int m_rows;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_last{};
    bool m_started = false;
};

} // namespace zenta
