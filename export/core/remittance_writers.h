#pragma once
// Writers of the fixed-width and Roadnet remittance files. Each runs its statement, creates the
// export folder with its parents, writes one file and reports its own failure: the message,
// then a SilentCancel that ends the calling action. A file that could not be written whole is
// removed, so that nothing downstream takes a partial remittance for a complete one.

#include "export/core/export_environment.h"

#include <filesystem>
#include <string_view>

namespace zenta {

// Export mode binds the company into the product statement; the initial load binds nothing.
enum class ModoProdutos { Exportacao, CargaInicial };

// REMESSA_CLIENTE of the fixed-width set; shows nothing on success.
std::filesystem::path escreveRemessaClientes(ExportEnvironment& env, std::string_view folder,
                                             double company, Statement& clientes);
// REMESSA_CLIENTE of the Roadnet set; "Arquivo gerado com sucesso!".
std::filesystem::path escreveRemessaClientesRoadnet(ExportEnvironment& env, std::string_view folder,
                                                    double company, Statement& clientes);
// REMESSA_PRODUTO (fixed width); hides the panel, tells success only in initial-load mode.
void escreveRemessaProdutos(ExportEnvironment& env, std::string_view folder, double company,
                            ModoProdutos modo, Statement& produtos);
// REMESSA_PRODUTO of the Roadnet initial load; hides the panel, tells success.
void escreveRemessaProdutosRoadnet(ExportEnvironment& env, std::string_view folder, double company,
                                   ModoProdutos modo, Statement& produtos);
// REMESSA_PEDIDO: one line per order with its item parts; hides the panel,
// "Arquivos gerados com sucesso!".
std::filesystem::path escreveRemessaPedidos(ExportEnvironment& env, std::string_view folder,
                                            double company, Statement& pedidos, Statement& itens);
// Roadnet Pedido and Produto files; returns the Pedido file. Hides the panel,
// "Arquivos gerados com sucesso!".
std::filesystem::path escreveArquivosPedidosRoadnet(ExportEnvironment& env, std::string_view folder,
                                                    double company, Statement& pedidos,
                                                    Statement& itens);
// REMESSA_VEICULO; hides the panel, "Arquivo gerado com sucesso!".
void escreveRemessaVeiculos(ExportEnvironment& env, std::string_view folder, Statement& veiculos);

} // namespace zenta
