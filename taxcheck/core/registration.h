#pragma once
// The state tax-registration record as the fiscal-document manager relays it from SEFAZ, and
// the plain text searches that read it: the manager's answer is read by looking up a tag's
// first opening and first closing text, not by an XML parser, and that is kept on purpose.

#include <string>
#include <string_view>
#include <vector>

namespace zenta {

// One registration; all fields are text, as the answer carries them.
struct TXMLCadastro {
    std::string XML;              // the whole answer
    std::string SituacaoRetorno;  // cStat
    std::string MotivoRetorno;    // xMotivo, or the error text
    std::string SituacaoCadastro; // cSit; "1" is active
    std::string Nome;
    std::string Fantasia;
    std::string CNPJ;
    std::string IE;
    std::string Endereco;
    std::string Numero;
    std::string Bairro;
    std::string Cidade;
    std::string CEP;
    std::string UF;
    std::string RegimeApuracao;
    std::string CNAE;

    bool operator==(const TXMLCadastro&) const = default;
};

enum class TTipoDocumentoConsulta { tdCNPJ, tdIE, tdCPF };

// The text between the first "<tag>" and the first "</tag>"; empty when either is missing (or
// the closing text comes first).
std::string GetValueTag(std::string_view tag, std::string_view xml);
// True when `what` occurs in `text` (case-sensitive).
bool FindString(std::string_view what, std::string_view text);

// Named (XML's five and HTML's Latin-1 set) and numeric character references replaced by
// their UTF-8 characters; unknown references stay as written.
std::string decodeHtmlEntities(std::string_view text);

// Only the digits of a text, in order ("12.345-6" gives "123456").
std::string digitsOf(std::string_view text);

// "12345678" becomes "12345-678": the hyphen goes before the sixth character.
std::string withCepHyphen(std::string_view cep);

// The registration fields of one <infCad> block. `cepDigitsOnly` keeps only the CEP's digits;
// otherwise it is taken as sent. The city is xMun when the block has one (cMun is for the
// caller's lookup).
void fillFromRegistrationBlock(TXMLCadastro& record, std::string_view block, bool cepDigitsOnly);

// A text as a list of lines, as the host's string lists split it (CR, LF or CR LF end a line;
// a final line break adds no empty line), and back as one text with CR LF after every line.
std::vector<std::string> textLines(std::string_view text);
std::string joinLines(const std::vector<std::string>& lines);

// The manager's answer as UTF-8: a body that is not valid UTF-8 is read as ISO-8859-1.
std::string answerAsUtf8(std::string body);

} // namespace zenta
