#pragma once
// The texts the routing export shows. They are the system's own sentences: receiving users
// and their scripts know them as they stand.

namespace zenta::msg {

inline constexpr const char* kFalhaClientes =
    "Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: ";
inline constexpr const char* kFalhaProdutos =
    "Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: ";
inline constexpr const char* kFalhaPedidos =
    "Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: ";
inline constexpr const char* kFalhaVeiculos =
    "Não foi possível gerar o arquivo de remessa para veículos! \rOcorreu o seguinte erro: ";

inline constexpr const char* kArquivoGerado = "Arquivo gerado com sucesso!";
inline constexpr const char* kArquivosGerados = "Arquivos gerados com sucesso!";

inline constexpr const char* kCaminhoNaoConfigurado =
    "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
    "Parâmetros Venda aba \"Roteirização\". Por favor verifique.";
inline constexpr const char* kSelecionePedido =
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.";

inline constexpr const char* kConfirmaGeracao =
    "Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?";
// The re-export's question has always read "Confima".
inline constexpr const char* kConfirmaReenvio =
    "Confima a geração dos Arquivos de Remessa para os pedidos selecionados?";

inline constexpr const char* kSobrescrever =
    "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?";
inline constexpr const char* kErroAbrirPlanilha = "Erro ao abrir o Excel";
inline constexpr const char* kErroSalvarPlanilha = "Erro ao Salvar o arquivo no caminho ";

// Another run of the same company sent some or all of the ticked orders meanwhile (+ their
// numbers and ".").
inline constexpr const char* kTodosJaEnviados =
    "Os pedidos selecionados já foram enviados por outra exportação, nenhum arquivo foi gerado. "
    "Pedidos: ";
inline constexpr const char* kAlgunsJaEnviados =
    "Pedidos já enviados por outra exportação ficaram fora destes arquivos: ";
// The states of a run could not be committed: no order was marked as sent.
inline constexpr const char* kEstadosNaoGravados =
    "Não foi possível gravar a situação de integração dos pedidos; nenhum pedido foi marcado "
    "como enviado.";
inline constexpr const char* kArquivoApagado =
    " Para não enviar pedidos sem registro, foi apagado: ";
// The connection went while the states were recorded, after the files were complete: whether
// the server kept them is unknown ("O arquivo " + full path + kConexaoPerdida).
inline constexpr const char* kArquivoGravado = "O arquivo ";
inline constexpr const char* kConexaoPerdida =
    " foi gravado, mas a conexão com o banco de dados foi perdida antes de registrar a "
    "exportação: confira na aba Enviados se os pedidos constam como enviados antes de enviar o "
    "arquivo ao roteirizador.";

// The person stopped an export or initial load before its file was written.
inline constexpr const char* kExportacaoCancelada =
    "Operação cancelada pelo usuário antes da gravação do arquivo: nenhum arquivo foi gerado e "
    "nada foi registrado; execute novamente para gerá-lo.";

// Progress captions.
inline constexpr const char* kAguardandoExportacao =
    "Aguardando o fim de outra exportação desta empresa...";
inline constexpr const char* kProgressoInicial = "...";
// The run panel's caption until the writers name their file.
inline constexpr const char* kGerandoArquivosPedidos =
    "Gerando os arquivos de remessa dos pedidos selecionados...";
inline constexpr const char* kGerandoCargaInicial = "Gerando a carga inicial...";
inline constexpr const char* kGerandoArquivo = "Gerando arquivo ";         // + full path + "..."
inline constexpr const char* kGerandoArquivoGenerico = "Gerando Arquivo "; // + bare name + "..."

} // namespace zenta::msg
