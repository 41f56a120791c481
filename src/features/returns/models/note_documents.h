#pragma once

// A credit note or debit note as the server details it, recast as an invoice-shaped map with item maps,
// for the invoice PDF builder to print as the note.

#include "core/json_readers.h"

#include <vector>

namespace kelvora {

struct NoteDocument {
    json document;          // the invoice-shaped map
    std::vector<json> items; // one map per returned line
    QString number;          // the note's number, else its id
};

// GET /api/return/{id}: a copy of `originalInvoice` with the note's number and amounts over it; its
// lines at tax-exclusive unit prices, the refund as the line total, the tax inside it split evenly into
// CGST and SGST. Throws JsonKindError for a reply of another shape (no items list, an amount that is no
// number, an originalInvoice that is no object).
NoteDocument creditNoteDocument(const json& reply, const QString& id);

// GET /api/debitnote/{id}: the supplier as the party, the debit as total and amount paid, half the GST
// each as CGST and SGST. Throws JsonKindError for a reply of another shape.
NoteDocument debitNoteDocument(const json& reply, const QString& id);

} // namespace kelvora
