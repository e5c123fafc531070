#!/usr/bin/env python3
"""Print what an independent reader finds in an .xls (xlrd) or .xlsx (openpyxl) file.

One fact per line, spelled the same for both formats so a test can hold one expectation:

    sheet "Orders"
    width A 3254                      (1/256 of a character, as stored in the file)
    A1 text "AÇÚCAR" bold
    B2 number 12.5 format="#,##0.00"
    C3 date 2024-03-05 14:30:00 format="dd/mm/yyyy hh:mm:ss"
    D4 blank
"""

import datetime
import json
import sys


def column_letters(index):
    """0-based column index -> "A", "B", ..., "AA"."""
    letters = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def quoted(text):
    return json.dumps(text, ensure_ascii=False)


def seconds(value):
    # Both readers rebuild the time from a floating-point day fraction and may land a
    # microsecond off; the writer only ever stores whole seconds.
    rounded = value + datetime.timedelta(microseconds=500000)
    return rounded.replace(microsecond=0).strftime("%Y-%m-%d %H:%M:%S")


def cell_line(ref, kind, value, number_format, bold):
    parts = [ref, kind]
    if value is not None:
        parts.append(value)
    if number_format and number_format != "General":
        parts.append("format=" + quoted(number_format))
    if bold:
        parts.append("bold")
    return " ".join(parts)


def dump_xls(path):
    import xlrd

    book = xlrd.open_workbook(path, formatting_info=True)
    for sheet in book.sheets():
        print("sheet", quoted(sheet.name))
        for column in sorted(sheet.colinfo_map):
            print("width", column_letters(column), sheet.colinfo_map[column].width)
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                cell = sheet.cell(row, column)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                number_format = book.format_map[xf.format_key].format_str
                bold = book.font_list[xf.font_index].weight >= 700
                ref = column_letters(column) + str(row + 1)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    line = cell_line(ref, "text", quoted(cell.value), number_format, bold)
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    line = cell_line(ref, "number", repr(cell.value), number_format, bold)
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    moment = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
                    line = cell_line(ref, "date", seconds(moment), number_format, bold)
                elif cell.ctype == xlrd.XL_CELL_BLANK:
                    line = cell_line(ref, "blank", None, number_format, bold)
                else:
                    line = cell_line(ref, "other", repr(cell.value), number_format, bold)
                print(line)


def dump_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        print("sheet", quoted(sheet.title))
        widths = {}
        for dimension in sheet.column_dimensions.values():
            if dimension.customWidth:
                for column in range(dimension.min, dimension.max + 1):
                    widths[column - 1] = round(dimension.width * 256)
        for column in sorted(widths):
            print("width", column_letters(column), widths[column])
        # Only the private cell map tells a stored blank cell from one never written.
        for (row, column) in sorted(sheet._cells):
            cell = sheet._cells[(row, column)]
            ref = column_letters(column - 1) + str(row)
            bold = bool(cell.font.b)
            if cell.value is None:
                line = cell_line(ref, "blank", None, cell.number_format, bold)
            elif cell.is_date:
                line = cell_line(ref, "date", seconds(cell.value), cell.number_format, bold)
            elif cell.data_type == "s":
                line = cell_line(ref, "text", quoted(cell.value), cell.number_format, bold)
            elif cell.data_type == "n":
                line = cell_line(ref, "number", repr(float(cell.value)), cell.number_format,
                                 bold)
            else:
                line = cell_line(ref, "other", repr(cell.value), cell.number_format, bold)
            print(line)


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    path = sys.argv[1]
    if path.lower().endswith(".xlsx"):
        dump_xlsx(path)
    else:
        dump_xls(path)


if __name__ == "__main__":
    main()
