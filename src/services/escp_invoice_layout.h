#pragma once

// Where an invoice's parts go on a 136 x 36 dot-matrix page: the kind of document and the columns its
// item table shows, and the drawing of each part onto the page's grid (the heading with the store,
// party and bill blocks, the table's head, one item row, the column lines, the footer). The page printer
// (escp_page_printer.h) puts the parts together into pages.
//
// Number members of the invoice must hold numbers (or be absent or null); any other value throws
// JsonKindError naming the member.

#include "core/calc_engine/calc_results.h"
#include "models/invoice_document.h"
#include "services/printing/store_header.h"

#include <QString>

#include <array>
#include <vector>

namespace kelvora {

class TextGrid;

namespace escp {

constexpr int ItemsFirstRow = 12;
constexpr int ItemsPerPage = 22;
constexpr int FooterHeightPaid = 13;
constexpr int FooterHeightUnpaid = 15;

enum Column { Particulars, Pack, Hsn, Batch, Exp, Mrp, Qty, Rate, Sch, Dis, Gst, Amount, ColumnCount };

// The item table's columns between the frame's sides; AMOUNT always ends at column 134.
struct Layout {
    std::array<int, ColumnCount> start{};
    std::array<int, ColumnCount> width{};
    std::array<bool, ColumnCount> shown{};
    std::vector<int> separators; // the column before every shown column but the first

    Layout(bool schemeColumns, bool gstColumn);

    int sep0() const { return separators[0]; }
    int sep5() const { return separators[5]; }
};

// What kind of document the invoice is, and what that shows.
struct Document {
    bool estimate = false;
    bool creditNote = false;
    bool debitNote = false;
    bool zeroGst = false;
    bool wholesale = false;
    bool schemeColumns = false;
    bool gstColumn = false;
    bool paid = false;

    static Document of(const InvoiceDocument& invoice);

    QString title() const;
    // The footer's rows: an unpaid bill adds the credit-sale line.
    int footerHeight() const { return paid ? FooterHeightPaid : FooterHeightUnpaid; }
};

class InvoiceGrid {
public:
    // Keeps references: everything given must outlive the grid.
    InvoiceGrid(const InvoiceDocument& invoice, const StoreHeader& store, const Document& doc,
                const InvoiceTotalsResult& totals);

    const Document& document() const { return m_doc; }
    const std::vector<InvoiceLine>& items() const { return m_invoice.lines; }

    // The frame, the title and the store, party and bill blocks.
    void drawHeading(TextGrid& g, int pageNumber, int pageCount) const;
    // The item table's column names between two rules.
    void drawTableHead(TextGrid& g) const;
    void drawItem(TextGrid& g, const InvoiceLine& item, int row) const;
    // The lines between the table's columns, from the first item row down to `lowest`.
    void drawColumnLines(TextGrid& g, int lowest) const;
    // The totals, the amount in words, the terms and the signatures, from row `top`.
    void drawFooter(TextGrid& g, int top) const;

private:
    void drawStore(TextGrid& g) const;
    void drawParty(TextGrid& g) const;
    void drawBill(TextGrid& g, int pageNumber, int pageCount) const;
    QString gstSummary() const;

    const InvoiceDocument& m_invoice;
    const StoreHeader& m_store;
    const Document& m_doc;
    const InvoiceTotalsResult& m_totals;
    Layout m_layout;
};

} // namespace escp
} // namespace kelvora
