/*
 * Asks the user for a return file in the Ui's open dialog, filtered to text files, and hands back
 * the dialog's answer unchanged.
 */
#include "returns/core/route_source.h"

namespace zenta::returns {

namespace {
const char* const kFiltroArquivoTexto = "Arquivos de Texto (*.txt)";
} // namespace

std::optional<std::filesystem::path> DialogReturnFileSource::escolheArquivo() {
    FileDialogRequest dialog;
    dialog.filters = {{kFiltroArquivoTexto, "*.TXT"}};
    dialog.defaultExtension = "txt";
    return m_ui.chooseFileToOpen(dialog);
}

} // namespace zenta::returns
