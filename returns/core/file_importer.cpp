/*
 * Runs the import of one return file. runFile opens a ReturnRun, reads the file as the run's
 * source step and hands the lines to the caller's process function, which can walk them with
 * forEachLine. There each line is stepped, flushed and counted on the progress panel, and a
 * failure is rethrown with a line number.
 */
#include "returns/core/file_importer.h"

#include "returns/core/return_file.h"

namespace zenta::returns {

FileReturnImporter::FileReturnImporter(Database& db, Ui& ui, Clock& clock,
                                       ReturnParameters parameters, Importer importer, RunMode mode)
    : m_db(db), m_ui(ui), m_clock(clock), m_parameters(std::move(parameters)), m_importer(importer),
      m_mode(mode) {}

double FileReturnImporter::runFile(
    const std::filesystem::path& caminho, double codigo_empresa,
    const std::function<void(ReturnRun&, const std::vector<std::string>&)>& process) {
    ReturnRun run(m_db, m_ui, m_clock, m_importer, codigo_empresa, m_mode);
    std::vector<std::string> lines;
    const double result = run.execute(
        [&] {
            ReturnFile file = readReturnFile(caminho, m_parameters.maiorArquivo);
            // Moved to the outer vector because the second lambda needs the lines after this one
            // has returned.
            lines = std::move(file.lines);
            const std::string name = fileNameOf(caminho);
            m_ui.progressShow();
            m_ui.progressCaption("Importando arquivo " + name + "...");
            m_ui.progressMaximum(static_cast<int>(lines.size()));
            m_ui.progressPosition(0);
            return ReturnRun::Source{name, std::move(file.contents)};
        },
        [&](ReturnRun& r) { process(r, lines); });
    // The run is local, so its log and summary are taken over before it goes.
    m_log = run.log();
    m_summary = run.summary();
    return result;
}

void FileReturnImporter::forEachLine(const std::vector<std::string>& lines, const LineStep& step) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            step(i, lines[i]);
            // Nothing stays queued while the host has the event loop (and may use the
            // connection).
            m_db.flush();
        } catch (const SilentCancel&) {
            // Rethrown unchanged, so a cancel is not reported as an error of line i + 1.
            throw;
        } catch (const ReturnLineError&) {
            throw;
        } catch (const QueuedStatementError& error) {
            // Queued by the line that its tag names.
            throwLineError(error.tag() > 0 ? static_cast<std::size_t>(error.tag()) : i + 1, error);
        } catch (const std::exception& error) {
            throwLineError(i + 1, error);
        }
        m_ui.progressPosition(static_cast<int>(i + 1));
        m_ui.processEvents();
    }
}

std::string FileReturnImporter::fretePadrao() const {
    const std::string frete = m_parameters.fretePadrao.toString();
    return frete.empty() ? "0" : frete;
}

} // namespace zenta::returns
