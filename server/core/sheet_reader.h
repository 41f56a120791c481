#pragma once

// The rows of an uploaded spreadsheet: a CSV text (quoted cells, doubled quotes, CRLF or LF lines) or the
// first sheet of an .xlsx workbook (a zip of XML parts, read with libzip and QXmlStreamReader). Every cell
// as its text; empty lines are kept so row numbers stay the file's.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora::server {

using SheetRows = std::vector<QStringList>;

SheetRows readCsv(const QByteArray& bytes);
// nullopt when the bytes are no workbook this can read (why in `error`).
std::optional<SheetRows> readXlsx(const QByteArray& bytes, QString* error = nullptr);

}  // namespace kelvora::server
