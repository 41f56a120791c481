#pragma once

// What a shared table shows, read the way a test compares it.

#include "widgets/text_table.h"

#include <QStringList>

namespace kelvora::testing {

// The texts of one column, top to bottom.
inline QStringList columnTexts(const TextTableModel& model, int column)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.cell(row, column).text;
    return out;
}

} // namespace kelvora::testing
