#pragma once

// The rules of the scan verification grid: what a column of recognised text can mean, the texts the grid
// starts from, which rows count, and how the checked rows become purchase lines. Pure functions; the
// grid keeps its cells as plain texts and reads them only here.

#include "models/ocr_invoice.h"
#include "models/purchase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora::scan_verify {

// The meanings a column can have, in the order the column picker lists them.
enum class FieldType {
    medicineName,
    hsnCode,
    packSize,
    batchNo,
    expiryDate,
    quantity,
    freeQty,
    rate,
    mrp,
    gstPct,
    discountPct,
    schemeDiscPct,
    netAmount,
    skip,
};

inline constexpr int kFieldTypeCount = 14;
// The data columns of the grid (every meaning but skip, in that order, at the start).
inline constexpr int kColumnCount = 13;

using ColumnTypes = std::vector<FieldType>;
using Row = QStringList; // one text per data column
using Rows = std::vector<Row>;

// "Medicine", "HSN", ... "Skip".
QString title(FieldType type);
// A cell's width in pixels under this meaning.
int cellWidth(FieldType type);
// "VerifyFieldType.medicineName" and so on.
QString typeName(FieldType type);
FieldType typeAt(int index); // 0..13 in the picker's order

ColumnTypes defaultColumns();

// A number as a starting cell: empty when absent or 0, whole without decimals (3), else two decimals
// (12.50).
QString numberCell(const std::optional<double>& value);
// The grid's starting rows, one per recognised line in the bill's order.
Rows startingRows(const OcrInvoiceData& bill);

// A cell read as a number: commas and surrounding blanks dropped; anything that is no finite number 0.
double cellNumber(const QString& text);
// A printed expiry: month (a number, or a name of three letters or more) and year, split at "/", "." or
// "-"; a year of 99 or less is in this century. The first day of the month; none when the month is
// not 1 to 12 or the year does not read.
std::optional<QDateTime> cellExpiry(const QString& text);

// Whether the file is a PDF: at least four bytes, beginning with "%PDF".
bool isPdf(const QByteArray& bytes);

// Rows whose cell in the first column meant as medicine is not blank.
int validRowCount(const Rows& rows, const ColumnTypes& columns);
// The purchase lines of the rows that have a medicine name in any medicine column, in row order.
PurchaseLines linesFromRows(const Rows& rows, const ColumnTypes& columns);

} // namespace kelvora::scan_verify
