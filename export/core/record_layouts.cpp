/*
 * Builds the text lines of the planners' files from rows or records. Three styles occur:
 * fixed-width lines, where each value is formatted to a set width and a reader finds it by
 * position alone; Roadnet lines, separated by semicolons; and the generic lines, which join record
 * fields as they stand. Order, width and filler are therefore the format itself, and changing one
 * field shifts all that follow it. The builders keep no state and read columns through RowText, so
 * a query row and a hand-made row serve alike.
 */
#include "export/core/record_layouts.h"

#include "export/core/field_format.h"
#include "host/core/text.h"

namespace zenta {

// A column that was not given throws instead of reading as blank, so a misspelt name cannot slip
// into a file as an empty field.
Value ValueRow::value(std::string_view column) const {
    const auto found = m_values.find(column);
    if (found == m_values.end())
        throw DatabaseError("Campo " + std::string(column) + " não encontrado.");
    return found->second;
}

namespace linha {

namespace {

std::string a(std::string_view value, int width) {
    return formataCampo(value, FieldKind::A, width);
}
std::string n(std::string_view value, int width) {
    return formataCampo(value, FieldKind::N, width);
}
// A constant blank field: blanks for kind A, zeros for kind N (the planners expect zeros).
std::string blankA(int width) { return a(Spaces(width), width); }
// The blanks go through the numeric formatting, which turns them into zeros: blankN(4) yields
// "0000".
std::string blankN(int width) { return n(Spaces(width), width); }
// Name and address texts lose their accents and the punctuation the planners reject.
std::string plain(const RowText& row, std::string_view column) {
    return RemoveAccents(row.text(column), true);
}
// Works on the text alone, with no rounding and no regional settings: "12.5" becomes "12,5".
std::string decimalComma(std::string_view text) { return ReplaceChar(text, ".", ","); }

// A field of the Roadnet files, which separate fields with ";".
std::string campo(std::string_view text) { return textoDeArquivo(text, ';'); }
std::string campo(const RowText& row, std::string_view column) { return campo(row.text(column)); }

} // namespace

// Only the code, name and address columns go through plain; the others are written as the row
// holds them, so their punctuation stays.
std::string remessaCliente(const RowText& row, bool roadnet) {
    std::string latitude = row.text("LATITUDE");
    std::string longitude = row.text("LONGITUDE");
    // The point is replaced before the values are cut to their fields below; both sets keep the
    // same widths.
    if (roadnet) {
        latitude = decimalComma(latitude);
        longitude = decimalComma(longitude);
    }
    std::string line = "10";
    line += a(plain(row, "CODIGO_CLIENTE"), 15);
    line += a(plain(row, "RAZAO_SOCIAL"), 30);
    line += a(plain(row, "ENDERECO"), 50);
    line += a(plain(row, "MUNICIPIO"), 30);
    line += a(plain(row, "BAIRRO"), 30);
    line += a(plain(row, "ESTADO"), 20);
    line += a(row.text("CEP"), 10);
    line += a(row.text("CANAL"), 5);
    line += a(row.text("SITUACAO"), 1);
    line += a(latitude, 10);
    // A single blank stands after each coordinate, outside its 10 characters. Latitude thus starts
    // at position 194 and longitude at 205; both blanks count towards the 237 characters.
    line += ' ';
    line += a(longitude, 10);
    line += ' ';
    line += a(row.text("HORA_INICIAL"), 4);
    line += a(row.text("HORA_FINAL"), 4);
    line += a(row.text("CNPJ"), 14);
    return line;
}

// The two zero fields after the net weight hold positions 123 to 152, which puts SITUACAO at 153,
// the last one.
std::string remessaProduto(const RowText& row) {
    std::string line = a(row.text("CODIGO_PRODUTO"), 15);
    line += a(row.text("SEQUENCIAL_LINHA"), 10);
    line += a(row.text("DESCRICAO"), 60);
    line += blankA(2);
    line += n(row.text("QUANTIDADE_CAIXA"), 5);
    line += n(row.text("PESO_BRUTO"), 15);
    line += n(row.text("PESO_LIQUIDO"), 15);
    line += blankN(15);
    line += blankN(15);
    line += a(row.text("SITUACAO"), 1);
    return line;
}

// The blank fields at the start keep CODIGO_CLIENTE at position 20. Year, month and day follow one
// another as eight positions without a separator.
std::string remessaPedidoParte(const RowText& order) {
    std::string line = blankA(15);
    line += blankA(1);
    line += blankA(3);
    line += a(order.text("CODIGO_CLIENTE"), 15);
    line += a(order.text("TIPO_ENTREGA"), 1);
    line += n(order.text("ANO"), 4);
    line += n(order.text("MES"), 2);
    line += n(order.text("DIA"), 2);
    line += n(order.text("SEQUENCIAL_PEDIDO"), 15);
    line += blankA(3);
    line += n(order.text("CODIGO_REPRESENTANTE"), 8);
    line += a(order.text("NOME_REPRESENTANTE"), 40);
    line += n(order.text("VALOR_TOTAL"), 9);
    return line;
}

// Parts have a fixed length so that they can be counted off after the order part: an order with
// three items takes 118 + 3 x 68 = 322 characters.
std::string remessaPedidoItem(const RowText& item) {
    std::string part = a(item.text("CODIGO_PRODUTO"), 15);
    part += n(item.text("PESO_BRUTO"), 15);
    part += n(item.text("VOLUME"), 15);
    part += blankN(16);
    part += n(item.text("QUANTIDADE_CAIXA"), 7);
    return part;
}

// The three zero fields together fill 14 positions, 48 to 61, ahead of CAPACIDADE_M3.
std::string remessaVeiculo(const RowText& row) {
    std::string line = a(row.text("NUMERO_PLACA"), 20);
    line += n(row.text("CODIGO"), 15);
    line += n(row.text("SITUACAO"), 3);
    line += n(row.text("CAPACIDADE_CARGA"), 9);
    line += blankN(4);
    line += blankN(3);
    line += blankN(7);
    line += n(row.text("CAPACIDADE_M3"), 10);
    return line;
}

// Seven values with no semicolon after the last. PESO_CCO is formatted from its number with the
// regional settings, whereas the other weight and the quantity keep the digits of their text and
// only change the point to a comma.
std::string pedidoRoadnet(const RowText& order, const RegionalSettings& regional) {
    return campo(order, "SEQUENCIAL_PEDIDO") + ";" + campo(order, "CODIGO_CLIENTE") + ";" +
           campo(order, "CODIGO_REPRESENTANTE") + ";" + campo(order, "NOME_REPRESENTANTE") + ";" +
           campo(decimalComma(order.text("TOTAL_PESO"))) + ";" +
           campo(formatNumberPattern(order.value("PESO_CCO").toDouble(), ",0.000", regional)) +
           ";" + campo(decimalComma(order.text("TOTAL_QTDE")));
}

// The caller supplies lineNumber, which closes the line as the sixth value; nothing here counts or
// checks it.
std::string produtoRoadnet(const RowText& item, int lineNumber, const RegionalSettings& regional) {
    return campo(item, "SEQUENCIAL_PEDIDO") + ";" + campo(item, "CODIGO_PRODUTO") + ";" +
           campo(decimalComma(item.text("PESO_BRUTO"))) + ";" +
           campo(formatNumberPattern(item.value("PESO_CCO").toDouble(), ",0.000", regional)) + ";" +
           campo(decimalComma(item.text("QUANTIDADE_CAIXA"))) + ";" + std::to_string(lineNumber);
}

// Unlike the order and item lines, this one also ends with a semicolon.
std::string remessaProdutoRoadnet(const RowText& row) {
    return campo(row, "CODIGO_PRODUTO") + ";" + campo(row, "DESCRICAO") + ";";
}

// Nothing is padded here: the 63 characters come out right only if the record's fields already
// have their full widths.
std::string ped(const TPedidoRoteirizador& order) {
    return order.idCliente + order.numeroPedido + order.pedidoInativo + order.peso + order.volume;
}

// As with ped, the fields must arrive at full width; a short one would pull every later field to
// the left.
std::string cli(const TClienteRoteirizador& c) {
    return c.id + c.nome + c.endereco + c.cidade + c.estado + c.cep + c.telefone + c.fax;
}

} // namespace linha
} // namespace zenta
