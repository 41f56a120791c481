#pragma once

// The checking of an imported spreadsheet, apart from its routes so a benchmark can time it.

#include "core/http.h"
#include "core/sheet_reader.h"

#include <vector>

namespace kelvora::server {

class DocumentStore;

// What becomes of one row of the file.
struct ImportRow {
    enum class Outcome { Store, Update, Skip, Error };
    int rowNumber = 0; // as the file counts: the headings are row 1
    Outcome outcome = Outcome::Error;
    json record;       // Store/Update: the record to store
    QString existingId; // Update
    QString field;     // Error
    QString message;   // Error
};

// The headings of a kind's template; empty for an unknown kind.
std::vector<QString> importHeadings(const QString& type);
// Each data row of `rows` (the first is the headings, matched to a kind's by name, any letter case)
// checked against the kind's rules and the tenant's stored records: a row equal to a stored one is
// skipped, one naming a stored one (a medicine by name and batch) updates it. Blank rows are left out.
std::vector<ImportRow> checkImportRows(DocumentStore& store, const QString& tenant, const QString& type, const SheetRows& rows);

}  // namespace kelvora::server
