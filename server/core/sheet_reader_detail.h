/*
 * Builds the empty results and the limit messages with which a reader turns a file away, so that
 * one return statement both fills the caller's error and ends the read.
 */
#pragma once

// What the readers of sheet_reader.cpp and sheet_reader_xls.cpp share: their refusals.

#include "core/sheet_reader.h"

namespace kelvora::server::sheet_detail {

inline std::optional<SheetRows> refused(SheetError* error, SheetError::Kind kind, const QString& why)
{
    // A caller that passes null still gets the nullopt, without the reason.
    if (error)
        *error = SheetError{kind, why};
    return std::nullopt;
}

inline std::optional<SheetRows> tooLarge(SheetError* error, const QString& why)
{
    return refused(error, SheetError::Kind::TooLarge, why);
}

inline QString tooManyRows()
{
    // %L1 groups digits by the default locale: 50000 reads "50,000" under an English one.
    return QStringLiteral("the file has more than %L1 rows").arg(SheetLimits::kMaxRows);
}

inline QString tooManyColumns()
{
    return QStringLiteral("a row has more than %1 columns").arg(SheetLimits::kMaxColumns);
}

inline QString tooManyCells()
{
    return QStringLiteral("the file has more than %L1 cells").arg(SheetLimits::kMaxCells);
}

}  // namespace kelvora::server::sheet_detail
