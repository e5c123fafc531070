#pragma once
// Field formatting of the remittance files: fixed-width fields, aligned fields, and number
// texts made with the workstation's regional separators.

#include "host/core/settings.h"

#include <string>
#include <string_view>

namespace zenta {

// Kind of a fixed-width field: A pads with blanks on the right, N with zeros on the left.
enum class FieldKind { A, N };

// A text as a routing file may carry it: every run of line breaks, tabs or other control
// characters becomes one blank, and the file's field delimiter (when it has one) is dropped, so
// that no value can end its record or start a field of its own.
std::string textoDeArquivo(std::string_view value, char delimiter = '\0');

// The value without surrounding blanks and control characters (those within become blanks,
// as textoDeArquivo makes them), padded to `width` characters
// and cut to its first `width` characters. Kind N does no numeric check on purpose: the
// planners read the text as the files have always carried it ("12.5" as N5 is "012.5").
std::string formataCampo(std::string_view value, FieldKind kind, int width);

// Blanks before (alinhaDireita) or after (alinhaEsquerda) the value up to `width`, then its
// first `width` characters; neither trims.
std::string alinhaDireita(std::string_view value, int width);
std::string alinhaEsquerda(std::string_view value, int width);

// A number through a picture such as "000000000.000000", "0.000" or ",0.000": zeros are
// mandatory digits, "#" optional ones, "." the place of the regional decimal separator, a ","
// in the integer part asks for regional thousands grouping. Halves round away from zero.
std::string formatNumberPattern(double value, std::string_view pattern,
                                const RegionalSettings& regional);

} // namespace zenta
