/*
 * Turns headings and JSON rows into the bytes of a one-sheet workbook, sent as the response body.
 * libxlsxwriter writes to a path, so the book is built in a temporary directory, closed, then read
 * back into memory before the directory is removed on return. A directory, close or read-back that
 * fails answers 500.
 */
#include "core/workbook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>

namespace kelvora::server {

Response workbookReply(const QString& sheet, const std::vector<QString>& headings, const std::vector<json>& rows)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return Response::error(500, QStringLiteral("Could not make the workbook"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
    lxw_workbook* book = workbook_new(path.constData());
    if (!book)
        return Response::error(500, QStringLiteral("Could not make the workbook"));
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.toUtf8().constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (size_t c = 0; c < headings.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c].toUtf8().constData(), bold);
    // Row 0 holds the headings, so rows[0] lands on row 1.
    lxw_row_t row = 1;
    for (const json& cells : rows) {
        for (size_t c = 0; c < cells.size(); ++c) {
            const json& cell = cells[c];
            // A null, boolean or nested value writes nothing but keeps its column: [1, null, "x"]
            // fills A and C.
            if (cell.is_number())
                worksheet_write_number(ws, row, lxw_col_t(c), cell.get<double>(), nullptr);
            else if (cell.is_string())
                worksheet_write_string(ws, row, lxw_col_t(c), cell.get<std::string>().c_str(), nullptr);
        }
        ++row;
    }
    // Closing is what writes the file, and it frees the book and its sheet: it must precede the
    // read.
    if (workbook_close(book) != LXW_NO_ERROR)
        return Response::error(500, QStringLiteral("Could not write the workbook"));
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return Response::error(500, QStringLiteral("Could not read the workbook"));
    Response response;
    response.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    response.body = file.readAll();
    return response;
}

}  // namespace kelvora::server
