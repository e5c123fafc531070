#pragma once
// Files of the generic routing layout (PED and CLI), written from the run's records.

#include "export/core/export_environment.h"
#include "export/core/records.h"

#include <string>
#include <string_view>
#include <vector>

namespace zenta {

// Tells that the export folder is not configured and ends the calling action when it is empty.
void exigeCaminhoExportacao(ExportEnvironment& env, std::string_view folder);

// The start of a generic-set file or a Visilog workbook: an empty folder setting is told and
// ends the run; otherwise the panel shows the record count and the file's bare name, which is
// returned ("PED14032024_093015" + extension).
std::string iniciaArquivoGenerico(ExportEnvironment& env, std::string_view folder,
                                  const char* prefix, const char* extension, std::size_t records);

// Writes the PED (orders) or CLI (customers) file into the export folder, which it does not
// create, and returns its bare name. An empty folder setting is told to the user; a file that
// cannot be written ends the run without a message, as it always has.
std::string geraArquivoRoteirizador(ExportEnvironment& env, std::string_view folder,
                                    const std::vector<TPedidoRoteirizador>& orders);
std::string geraArquivoRoteirizador(ExportEnvironment& env, std::string_view folder,
                                    const std::vector<TClienteRoteirizador>& customers);

} // namespace zenta
