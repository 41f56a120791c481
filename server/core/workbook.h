#pragma once

// Spreadsheet replies: a real .xlsx workbook of one sheet, written with libxlsxwriter.

#include "core/http.h"

#include <vector>

namespace kelvora::server {

// Bold headings, then one row per entry of `rows` (each a list of cells: numbers as numbers, texts as
// texts, anything else left empty), as a reply of the spreadsheet's type; 500 when it cannot be made.
Response workbookReply(const QString& sheet, const std::vector<QString>& headings, const std::vector<json>& rows);

}  // namespace kelvora::server
