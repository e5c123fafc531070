/*
 * Writes the PED and CLI text files, one line per record, and provides the opening steps that
 * check the folder, set up the progress panel and form the name. The record type picks the
 * overload, which hands its prefix and line function to one shared writer. A blank folder setting
 * or a runtime error while writing leaves as SilentCancel; on success the file's bare name comes
 * back.
 */
#include "export/core/generic_writer.h"

#include "export/core/file_names.h"
#include "export/core/messages.h"
#include "export/core/record_layouts.h"
#include "export/core/text_file.h"
#include "host/core/helpers.h"
#include "host/core/text.h"

namespace zenta {

namespace {

template <class Record, class Line>
std::string writeGeneric(ExportEnvironment& env, std::string_view folder, const char* prefix,
                         const std::vector<Record>& records, Line&& line) {
    const std::string name = iniciaArquivoGenerico(env, folder, prefix, ".txt", records.size());
    try {
        // An empty vector still opens and closes a file here, without lines.
        TextFile file(exportFolder(folder) / name);
        RowProgress progress(env.ui, static_cast<int>(records.size()));
        for (std::size_t i = 0; i < records.size(); ++i) {
            file.writeLine(line(records[i]));
            progress.position(static_cast<int>(i) + 1);
        }
        // Closed inside the try, so that a runtime error from closing ends the run like one from
        // writing.
        file.close();
    } catch (const std::runtime_error&) {
        // This layout has never told the user about a folder it cannot write into; the run
        // just stops and nothing is recorded as sent.
        throw SilentCancel();
    }
    return name;
}

} // namespace

void exigeCaminhoExportacao(ExportEnvironment& env, std::string_view folder) {
    // Trimming serves the test alone; the folder is later used with its blanks.
    if (!trim(folder).empty())
        return;
    env.ui.error(msg::kCaminhoNaoConfigurado);
    env.ui.progressHide();
    throw SilentCancel();
}

std::string iniciaArquivoGenerico(ExportEnvironment& env, std::string_view folder,
                                  const char* prefix, const char* extension, std::size_t records) {
    // The check comes first, before the panel is set up or a name formed.
    exigeCaminhoExportacao(env, folder);
    env.ui.progressCaption(msg::kProgressoInicial);
    env.ui.progressMaximum(static_cast<int>(records));
    env.ui.processEvents();
    const std::string name =
        nomeArquivoGenerico(prefix, env.clock.serverNow(), env.regional) + extension;
    env.ui.progressCaption(msg::kGerandoArquivoGenerico + name + "...");
    return name;
}

std::string geraArquivoRoteirizador(ExportEnvironment& env, std::string_view folder,
                                    const std::vector<TPedidoRoteirizador>& orders) {
    return writeGeneric(env, folder, "PED", orders,
                        [](const TPedidoRoteirizador& r) { return linha::ped(r); });
}

std::string geraArquivoRoteirizador(ExportEnvironment& env, std::string_view folder,
                                    const std::vector<TClienteRoteirizador>& customers) {
    return writeGeneric(env, folder, "CLI", customers,
                        [](const TClienteRoteirizador& r) { return linha::cli(r); });
}

} // namespace zenta
