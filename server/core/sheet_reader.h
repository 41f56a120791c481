#pragma once

// The rows of an uploaded spreadsheet: a CSV text (quoted cells, doubled quotes, CRLF or LF lines), the
// first sheet of an .xlsx workbook (a zip of XML parts, read with libzip and QXmlStreamReader) or the first
// sheet of an .xls workbook (BIFF records in a compound file, read with FreeXL). Every cell as its text;
// empty lines are kept so row numbers stay the file's.
//
// An upload is outside input: a few hundred bytes can name row two billion or column ZZZZZZZZ, and a zip
// entry of half a megabyte can inflate to gigabytes. Everything a file makes the reader hold is bounded
// by SheetLimits, checked before the memory is taken; past a limit the file is refused as too large.
// FreeXL sets aside every cell a sheet's dimensions claim, for every sheet, as it opens the file: an .xls
// is walked first and its claimed dimensions held to the limits before FreeXL sees it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora::server {

using SheetRows = std::vector<QStringList>;

struct SheetLimits {
    static constexpr int kMaxRows = 50'000;              // rows of the file, the headings and blank ones included
    static constexpr int kMaxColumns = 256;              // cells of a row (column IV)
    static constexpr qint64 kMaxCells = 1'000'000;       // cells of all rows, the empty ones a gap makes included
    static constexpr qint64 kMaxEntryBytes = 64 << 20;   // one part of a workbook, inflated
    static constexpr qint64 kMaxTotalBytes = 96 << 20;   // the parts read, inflated, together
    static constexpr qint64 kMaxEntryRatio = 100;        // inflated size per compressed byte of a part
    static constexpr int kMaxSharedStrings = 1'000'000;
};

struct SheetError {
    enum class Kind { Unreadable, TooLarge };
    Kind kind = Kind::Unreadable;
    QString message;
};

// nullopt when the bytes are no file this can read, or one past SheetLimits (why in `error`).
std::optional<SheetRows> readCsv(const QByteArray& bytes, SheetError* error = nullptr);
std::optional<SheetRows> readXlsx(const QByteArray& bytes, SheetError* error = nullptr);
std::optional<SheetRows> readXls(const QByteArray& bytes, SheetError* error = nullptr);

}  // namespace kelvora::server
