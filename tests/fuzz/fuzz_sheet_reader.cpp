// Any bytes as an uploaded spreadsheet, read as an .xlsx workbook, an .xls workbook and a CSV text: no crash, and what
// comes back stays within the reader's limits (run with -malloc_limit_mb=256 to hold it to its memory too).

#include "fuzz_check.h"

#include "core/sheet_reader.h"

#include <cstdint>

using namespace kelvora::server;

namespace {

void checkRows(const std::optional<SheetRows>& rows, const SheetError& error)
{
    if (!rows) {
        FUZZ_CHECK(!error.message.isEmpty());
        return;
    }
    FUZZ_CHECK(rows->size() <= size_t(SheetLimits::kMaxRows));
    qint64 cells = 0;
    for (const QStringList& row : *rows) {
        FUZZ_CHECK(row.size() <= SheetLimits::kMaxColumns);
        cells += row.size();
    }
    FUZZ_CHECK(cells <= SheetLimits::kMaxCells);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    SheetError workbookError;
    checkRows(readXlsx(bytes, &workbookError), workbookError);
    SheetError oldWorkbookError;
    checkRows(readXls(bytes, &oldWorkbookError), oldWorkbookError);
    SheetError csvError;
    checkRows(readCsv(bytes, &csvError), csvError);
    return 0;
}
