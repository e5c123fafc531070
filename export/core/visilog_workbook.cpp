/*
 * Turns a list of order or customer records into a one-sheet .xls workbook. Two column tables pair
 * a heading and a width with a pointer to a record member, and one shared template walks the table
 * for the headings and again for the cells of a record. The public overloads differ only in the
 * file prefix, the sheet name and the table they pass on. Nothing is put on disk until the final
 * save, so a run that fails earlier leaves any existing file as it was.
 */
#include "export/core/visilog_workbook.h"

#include "export/core/file_names.h"
#include "export/core/generic_writer.h"
#include "export/core/messages.h"
#include "host/core/helpers.h"
#include "host/core/text.h"

#include <variant>

namespace zenta {

namespace {

// One column of a workbook: title, width, and the record field it shows.
template <class Record> struct Column {
    const char* title;
    double width;
    std::variant<std::monostate, std::string Record::*, double Record::*> field; // none: the date
};

using P = TPedidoRastreador;
using C = TClienteRastreador;

// The position in this table is the column in the sheet. Moving or inserting an entry before the
// delivery date shifts that date, and kDateColumn has to follow.
const std::vector<Column<P>>& orderColumns() {
    static const std::vector<Column<P>> columns = {
        {"Documento", 12, &P::documento},
        {"CNPJ Cliente", 15, &P::cnpjCliente},
        {"Nome", 7, &P::nome},
        {"Dt. Registro", 15, &P::dtRegistro},
        {"Dt Prevista de Operacao", 26, {}},
        {"Peso", 7, &P::peso},
        {"Volume", 9, &P::volume},
        {"Valor", 8, &P::valor},
        {"Tempo Servico", 16, &P::tempoServico},
        {"Inicio Janela", 16, &P::inicioJanela},
        {"Fim Janela", 13, &P::fimJanela},
        {"Endereco", 11, &P::endereco},
        {"Numero", 9, &P::numero},
        {"Bairro", 9, &P::bairro},
        {"Cidade", 9, &P::cidade},
        {"Estado (UF)", 14, &P::estadoUF},
        {"CEP", 6, &P::cep},
        {"Complemento", 14, &P::complemento},
        {"Referencia", 13, &P::referencia},
        {"Longitude", 12, &P::longitude},
        {"Latitude", 11, &P::latitude},
        {"Obs.", 7, &P::obs},
        {"Tipo Trans (D,I)", 19, &P::tipoTrans},
        {"Tipo Operacao", 16, &P::tipoOperacao},
    };
    return columns;
}
// Counted from 0 in orderColumns: Documento is 0, CNPJ Cliente 1, Nome 2, Dt. Registro 3 and Dt
// Prevista de Operacao 4. It must name the entry without a field, or the date would overwrite
// another value.
constexpr int kDateColumn = 4;

// No entry here lacks a field: the customer dates are text members, so these rows need no separate
// date step.
const std::vector<Column<C>>& customerColumns() {
    static const std::vector<Column<C>> columns = {
        {"ID_Entrada", 13, &C::idEntrada},
        {"CNPJ", 7, &C::cnpj},
        {"Nome", 7, &C::nome},
        {"Endereco", 11, &C::endereco},
        {"Numero", 9, &C::numero},
        {"Referencia", 13, &C::referencia},
        {"Bairro", 9, &C::bairro},
        {"Cidade", 9, &C::cidade},
        {"Estado (UF)", 14, &C::estadoUF},
        {"CEP", 6, &C::cep},
        {"Interface", 12, &C::interface_},
        {"Complemento", 14, &C::complemento},
        {"Latitude", 11, &C::latitude},
        {"Longitude", 12, &C::longitude},
        {"Tipo Transp (D,I)", 20, &C::tipoTransp},
        {"Dt. Registro", 15, &C::dtRegistro},
        {"Inicio Janela", 16, &C::inicioJanela},
        {"Fim Janela", 13, &C::fimJanela},
        {"Tempo Servico", 16, &C::tempoServico},
        {"Cod. Setor", 13, &C::codSetor},
        {"Descr. Setor", 15, &C::descSetor},
        {"Cod. SubSetor", 16, &C::codSubSetor},
        {"Descr. SubSetor", 18, &C::descSubSetor},
        {"Cod Regiao", 13, &C::codRegiao},
        {"Descr. Regiao", 16, &C::descRegiao},
        {"Obs.", 7, &C::obs},
        {"Endere. Transp", 17, &C::endereTransp},
        {"Num. Transp", 14, &C::numTransp},
        {"CEP Transp", 13, &C::cepTransp},
        {"Bairro Transp", 16, &C::bairroTransp},
        {"Cidade Transp", 16, &C::cidadeTransp},
        {"Estado (UF) Transp", 21, &C::estadoUFTransp},
        {"Complemento Transp", 21, &C::complemTransp},
        {"Nome Transp", 14, &C::nomeTransp},
        {"Latitude Transp", 18, &C::latitudeTransp},
        {"Longitude Transp", 19, &C::longitudeTransp},
    };
    return columns;
}

// Picks text or number by the kind of member the column points to. A column without a field
// matches neither branch and its cell is left untouched. In record.**text the inner star reads the
// member pointer out of the variant and the rest applies it to the record.
template <class Record>
void writeCell(workbook::Worksheet& sheet, int row, int column, const Record& record,
               const Column<Record>& spec) {
    if (const auto text = std::get_if<std::string Record::*>(&spec.field))
        sheet.writeText(row, column, record.**text);
    else if (const auto number = std::get_if<double Record::*>(&spec.field))
        sheet.writeNumber(row, column, record.**number);
}

// Overloaded on the record type, which lets writeWorkbook call writeRow without knowing which
// table applies. The generic loop skips the date column, which is filled afterwards.
void writeRow(workbook::Worksheet& sheet, int row, const TPedidoRastreador& record) {
    const auto& columns = orderColumns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        writeCell(sheet, row, c, record, columns[static_cast<std::size_t>(c)]);
    // A date cell holds the day count under the date format; no date leaves it empty.
    if (record.dtPrevistaOperacao)
        sheet.writeDateTime(row, kDateColumn, record.dtPrevistaOperacao->seconds(),
                            workbook::CellFormat{false, kFormatoDataVisilog});
}

void writeRow(workbook::Worksheet& sheet, int row, const TClienteRastreador& record) {
    const auto& columns = customerColumns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        writeCell(sheet, row, c, record, columns[static_cast<std::size_t>(c)]);
}

// Settles the name and the overwrite question first, then builds the sheet in memory and saves it
// last. An empty result means the user declined; a failure to make or save the workbook leaves by
// SilentCancel instead, so a caller can tell the two apart.
template <class Record>
std::optional<std::string>
writeWorkbook(ExportEnvironment& env, std::string_view folder, const char* prefix,
              const char* sheetName, const std::vector<Column<Record>>& columns,
              const std::vector<Record>& records, const WorkbookFactory& factory) {
    const std::string name = iniciaArquivoGenerico(env, folder, prefix, ".xls", records.size());
    const std::filesystem::path path = exportFolder(folder) / name;
    if (std::filesystem::exists(path) && !env.ui.confirm(msg::kSobrescrever))
        return std::nullopt;

    // An exception from the factory is swallowed here and leaves book null, so a factory that
    // throws and one that returns null end in the same warning below.
    std::unique_ptr<workbook::Workbook> book;
    try {
        book = factory();
    } catch (const std::exception&) {
    }
    if (!book) {
        env.ui.warning(msg::kErroAbrirPlanilha);
        throw SilentCancel();
    }
    workbook::Worksheet& sheet = book->addWorksheet(sheetName);
    RowProgress progress(env.ui, static_cast<int>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Widths and headings are written along with the first record. An empty list therefore
        // gives a sheet with no headings at all, and the progress position is not reset to 0 here.
        if (i == 0) {
            env.ui.progressPosition(0);
            for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
                const auto& column = columns[static_cast<std::size_t>(c)];
                sheet.setColumnWidth(c, column.width);
                sheet.writeText(0, c, column.title);
            }
        }
        // Row 0 holds the headings, so record 0 goes to row 1 and record 9 to row 10. The same i +
        // 1 serves as the number of records done for the progress.
        writeRow(sheet, static_cast<int>(i) + 1, records[i]);
        progress.position(static_cast<int>(i) + 1);
    }
    // Only the save is guarded: an exception while filling the sheet passes through unchanged,
    // without this warning.
    try {
        book->save(path);
    } catch (const std::exception&) {
        env.ui.warning(msg::kErroSalvarPlanilha + path.string());
        throw SilentCancel();
    }
    return name;
}

} // namespace

WorkbookFactory defaultWorkbookFactory() {
    return [] { return workbook::createWorkbook(workbook::Format::Xls); };
}

std::optional<std::string> geraPlanilhaVisilog(ExportEnvironment& env, std::string_view folder,
                                               const std::vector<TPedidoRastreador>& orders,
                                               const WorkbookFactory& factory) {
    return writeWorkbook(env, folder, "PED", "Pedidos_xls", orderColumns(), orders, factory);
}

std::optional<std::string> geraPlanilhaVisilog(ExportEnvironment& env, std::string_view folder,
                                               const std::vector<TClienteRastreador>& customers,
                                               const WorkbookFactory& factory) {
    return writeWorkbook(env, folder, "CLI", "Clientes_xls", customerColumns(), customers, factory);
}

} // namespace zenta
