#pragma once
// What the two file importers (PathFind, Roadnet) share: reading the chosen file inside the run,
// the progress panel over its lines, the line number on a reading error, the inconsistencies and
// what the last run created.

#include "returns/core/return_parameters.h"
#include "returns/core/return_run.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zenta::returns {

class FileReturnImporter {
public:
    FileReturnImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                       Importer importer, RunMode mode);
    virtual ~FileReturnImporter() = default;
    FileReturnImporter(const FileReturnImporter&) = delete;
    FileReturnImporter& operator=(const FileReturnImporter&) = delete;

    Importer importer() const { return m_importer; }
    // The inconsistencies of the last run (the window's list).
    const InconsistencyLog& inconsistencias() const { return m_log; }
    const RunSummary& summary() const { return m_summary; }

protected:
    using LineStep = std::function<void(std::size_t index, std::string_view line)>;

    // One run over the file: `process` gets the run and the file's lines.
    double runFile(const std::filesystem::path& caminho, double codigo_empresa,
                   const std::function<void(ReturnRun&, const std::vector<std::string>&)>& process);
    // Calls `step` for each line with the progress panel moving; an error names its line (a
    // queued statement's, the line its tag names: the 1-based line number).
    void forEachLine(const std::vector<std::string>& lines, const LineStep& step);
    // FRETE_PADRAO as text, "0" when empty.
    std::string fretePadrao() const;

    Database& m_db;
    Ui& m_ui;
    Clock& m_clock;
    ReturnParameters m_parameters;

private:
    Importer m_importer;
    RunMode m_mode;
    InconsistencyLog m_log;
    RunSummary m_summary;
};

} // namespace zenta::returns
