/*
 * Turns invoice data and computed totals into block trees for the A5 pages; nothing is measured or
 * painted here, since the returned blocks do that later through their own measure and paint.
 * numberLabelFor picks the document kind that buildInfoSection prints, while the totals footer and
 * the amount in words both read the same InvoiceTotalsResult. The estimate flag runs through most
 * builders and removes tax columns, the tax summary and the signature parts. The functions keep no
 * state between calls, so they can be called in whatever order the page needs, but
 * buildPaymentStatus may return no block at all.
 */
#include "services/pdf/invoice_sections.h"

#include "core/calc_engine/helpers.h"
#include "core/calc_engine/tax_engine.h"
#include "core/theme/app_colors.h"
#include "services/pdf/document_values.h"
#include "services/pdf/table.h"

#include <QStringList>

#include <algorithm>

namespace kelvora::invoicepdf {

using namespace pdfdoc;

namespace {

// Colours go by role: red for the deductions in the totals box, blue for the party total, grey for
// the terms. The last five belong to the strip that buildPaymentStatus draws for an unpaid
// invoice.
const QColor kRed = AppColors::printRed;
const QColor kBlue = AppColors::printBlue;
const QColor kGrey = AppColors::midGrey;
const QColor kPaleAmber = AppColors::amber50;
const QColor kAmber = AppColors::warning;
const QColor kBrown = AppColors::amber800;
const QColor kGreen = AppColors::emerald600;
const QColor kDueRed = AppColors::red600;

// Label and value share one rich text, so a long value wraps as a continuation of its label. The
// gap below belongs to the entry, which spaces the lines equally in whichever column
// buildInfoSection puts them.
BlockPtr entry(const QString& label, const QString& value)
{
    auto column = std::make_shared<Column>();
    column->add(richText({{label, TextStyle::bold(9)}, {QStringLiteral(" ") + value, TextStyle::regular(9)}}));
    column->add(vgap(1));
    return column;
}

// Plain strings rather than finished blocks, so buildInfoSection can count entries and move them
// between its two columns before any layout object is made.
struct Entry {
    QString label;
    QString value;
};

} // namespace

// The order of the tests sets the precedence. A debit note wins when both note flags are set, and
// either note wins over the estimate flag, so a credit note for an estimate is still numbered as a
// credit note.
NumberLabel numberLabelFor(bool estimate, bool isCreditNote, bool isDebitNote)
{
    if (isDebitNote)
        return NumberLabel::DebitNote;
    if (isCreditNote)
        return NumberLabel::CreditNote;
    return estimate ? NumberLabel::Estimate : NumberLabel::Invoice;
}

// -------------------------------------------------------------------------------------------- header

BlockPtr buildHeader(const StoreHeader& store, bool estimate, int pageNumber, int pageCount, const QImage* logo)
{
    // An estimate shows only its title here: the store name, address, licence numbers and logo are
    // all left out, even when a logo was passed in.
    auto centre = std::make_shared<Column>(Column::Cross::Center);
    if (estimate) {
        centre->add(text(QStringLiteral("ROUGH ESTIMATE"), TextStyle::bold(20).spaced(2), HAlign::Center));
        centre->add(vgap(2));
    } else {
        // With Main::Start and no flexible child the row measures only as wide as its content,
        // which lets the centred column place logo and name in the middle as one unit. Another
        // main alignment would make the row claim the full width.
        auto nameRow = std::make_shared<Row>(Row::Main::Start, Row::Cross::Center);
        if (logo) {
            // The block gets its own QImage, which shares the pixels by reference count, so the
            // caller's pointer has to be valid only during this call. Null means that the name
            // stands alone.
            nameRow->add(std::make_shared<ImageBlock>(*logo, 32, 32, ImageBlock::Fit::Contain));
            nameRow->add(hgap(8));
        }
        nameRow->add(text(store.name.toUpper(), TextStyle::bold(16).spaced(1), HAlign::Center));
        centre->add(nameRow);
        centre->add(vgap(2));

        QStringList parts{store.address};
        if (!store.state.isEmpty())
            parts << QStringLiteral("State: ") + store.state;
        if (!store.stateCode.isEmpty())
            parts << QStringLiteral("State Code: ") + store.stateCode;
        if (!store.phone.isEmpty())
            parts << QStringLiteral("Ph: ") + store.phone;
        centre->add(text(parts.join(QStringLiteral(" | ")), TextStyle::regular(9), HAlign::Center));
        centre->add(vgap(2));

        auto ids = std::make_shared<Row>();
        const TextStyle idStyle = TextStyle::bold(10);
        bool any = false;
        if (!store.gstNumber.isEmpty()) {
            ids->add(text(QStringLiteral("GSTIN: ") + store.gstNumber, idStyle));
            any = true;
        }
        // The gap separates the two numbers, so it is added only when both are present; a lone
        // GSTIN or licence number gets no stray space beside it.
        if (!store.gstNumber.isEmpty() && !store.drugLicence.isEmpty())
            ids->add(hgap(30));
        if (!store.drugLicence.isEmpty()) {
            ids->add(text(QStringLiteral("D.L.No.: ") + store.drugLicence, idStyle));
            any = true;
        }
        if (!store.foodLicenceNumber.isEmpty()) {
            ids->add(hgap(30));
            ids->add(text(QStringLiteral("FSSAI: ") + store.foodLicenceNumber, idStyle));
            any = true;
        }
        // An empty line keeps the height of a line of the bold face.
        centre->add(any ? BlockPtr(ids) : text(QString(), idStyle));
    }

    // The stack lays the page counter over the same area as the centred store lines. The counter
    // therefore takes no line of its own, and the header is as high as the taller of the two.
    auto header = std::make_shared<Stack>();
    header->add(centre, HAlign::Center, VAlign::Top);
    header->add(text(QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pageCount), TextStyle::regular(6)),
                HAlign::Right, VAlign::Top);
    return header;
}

// -------------------------------------------------------------------------------------- info section

BlockPtr buildInfoSection(const InvoiceDocument& invoice, NumberLabel label)
{
    // The invoice's own flag counts as well as the label. A credit note made for an estimate keeps
    // its credit note label but still leaves out the party's GSTIN below.
    const bool estimate = label == NumberLabel::Estimate || InvoiceFlags::of(invoice).estimate;
    QString numberLabel;
    switch (label) {
    case NumberLabel::DebitNote:
        numberLabel = QStringLiteral("Debit Note No:");
        break;
    case NumberLabel::CreditNote:
        numberLabel = QStringLiteral("Credit Note No:");
        break;
    case NumberLabel::Estimate:
        numberLabel = QStringLiteral("Estimate No:");
        break;
    case NumberLabel::Invoice:
        numberLabel = QStringLiteral("Invoice No:");
        break;
    }
    QString party = invoice.customerName;
    if (party.isEmpty())
        party = QStringLiteral("Walk-in Customer");

    std::vector<Entry> left{{QStringLiteral("Date:"), printedDate(!invoice.createdAt, invoice.createdAtTime, "createdAt",
                                                                  QStringLiteral("dd/MM/yyyy"))},
                            {numberLabel, invoice.documentNumber()},
                            {QStringLiteral("Party:"), party}};
    const QString& phone = invoice.customerPhone;
    if (!phone.isEmpty())
        left.push_back({QStringLiteral("Phone:"), phone});

    // Address, state and state code are joined into a single entry. It is only counted for now and
    // added after the balancing, so that it stays at the bottom of the left column and is never
    // moved to the right.
    QStringList addressParts;
    for (const QString& part : {invoice.customerAddress, invoice.customerState})
        if (!part.isEmpty())
            addressParts << part;
    const QString& code = invoice.customerStateCode;
    if (!code.isEmpty())
        addressParts << QStringLiteral("Code: ") + code;
    const int addressCount = addressParts.isEmpty() ? 0 : 1;

    std::vector<Entry> right;
    // Empty details are dropped instead of printing a bare label, so the length of the right
    // column varies with what is known about the party.
    auto addRight = [&](const QString& labelText, const QString& value) {
        if (!value.isEmpty())
            right.push_back({labelText, value});
    };
    if (!estimate)
        addRight(QStringLiteral("Party GSTIN:"), invoice.customerGstNumber);
    addRight(QStringLiteral("PAN:"), invoice.customerPanNumber);
    addRight(QStringLiteral("Aadhaar:"), invoice.customerAadharNumber);
    addRight(QStringLiteral("D.L No.:"), invoice.customerDlNumber);
    addRight(QStringLiteral("Food Licence:"), invoice.customerFoodLicenceNumber);
    // Added without a test, with Cash when no mode is stored. The right column therefore has at
    // least one entry, which the balancing below relies on.
    right.push_back({QStringLiteral("Payment:"), invoice.paymentMode.value_or(QStringLiteral("Cash"))});

    // Half of all entries, rounded up; moving entries does not change the sum, so it is computed
    // once. With Date, number, Party and Phone at the left, an address, and only Payment at the
    // right, half is (4 + 1 + 1 + 1) / 2 = 3. Phone and then Party move over, leaving Date, number
    // and Address against Party, Phone and Payment.
    const int half = (int(left.size()) + addressCount + int(right.size()) + 1) / 2;
    // The second condition stops the moves once the left list is no longer than the right one. As
    // the left starts with three or more entries and the right with one or more, Date and the
    // document number always stay at the left.
    while (int(left.size()) + addressCount > half && left.size() > right.size()) {
        // Entries leave from the end of the left list and enter at the front of the right one,
        // which keeps their reading order: Party still comes before Phone.
        right.insert(right.begin(), left.back());
        left.pop_back();
    }
    if (addressCount)
        left.push_back({QStringLiteral("Address:"), addressParts.join(QStringLiteral(", "))});

    auto leftColumn = std::make_shared<Column>();
    for (const Entry& e : left)
        leftColumn->add(entry(e.label, e.value));
    auto rightColumn = std::make_shared<Column>();
    for (const Entry& e : right)
        rightColumn->add(entry(e.label, e.value));

    Table::Style style;
    style.lines.innerV = 0.5;
    auto table = std::make_shared<Table>(std::vector<double>{1.0, 1.0}, style);
    // The right cell has a wider left padding, 6 against 3, to hold its text away from the
    // vertical line between the columns.
    table->addRow({padded(leftColumn, QMarginsF(3, 3, 3, 3)), padded(rightColumn, QMarginsF(6, 3, 3, 3))});

    auto section = std::make_shared<Column>();
    section->add(std::make_shared<Rule>(1.0));
    section->add(table);
    section->add(std::make_shared<Rule>(1.0));
    return section;
}

// --------------------------------------------------------------------------------------- items table

BlockPtr buildItemsTable(const std::vector<const InvoiceLine*>& pageItems, bool estimate, bool wholesale, bool zeroGst)
{
    // Decided for the page, not the invoice: one line with a trade or scheme discount brings in
    // the S/DIS column for every line of that page. Another page of the same retail invoice may go
    // without it.
    const bool discountColumns = wholesale || std::any_of(pageItems.begin(), pageItems.end(), [](const InvoiceLine* item) {
        return item->hasTradeOrScheme();
    });

    struct Col {
        QString heading;
        double share;
        HAlign align;
    };
    // The order here must match the order in which the values are pushed for each item below,
    // including the two optional columns, because cells are paired with columns by index. A new
    // column needs its value added at the same place and under the same condition. The shares are
    // relative widths, so they need not add up to a fixed sum.
    std::vector<Col> cols{{QStringLiteral("HSN."), 1.0, HAlign::Center},
                          {QStringLiteral("PARTICULARS"), 3.5, HAlign::Left},
                          {QStringLiteral("PACK"), 1.0, HAlign::Center},
                          {QStringLiteral("QTY.\n+FREE"), 1.2, HAlign::Center},
                          {QStringLiteral("RATE"), 1.3, HAlign::Center},
                          {QStringLiteral("NET\nRATE"), 1.3, HAlign::Center}};
    if (!estimate)
        cols.push_back({QStringLiteral("GST.\n%"), 1.0, HAlign::Center});
    if (discountColumns)
        cols.push_back({QStringLiteral("S/DIS\n%"), 1.0, HAlign::Center});
    cols.push_back({QStringLiteral("DISC.\n%"), 1.0, HAlign::Center});
    cols.push_back({QStringLiteral("AMOUNT"), 1.5, HAlign::Center});
    cols.push_back({QStringLiteral("M.R.P."), 1.3, HAlign::Center});
    cols.push_back({QStringLiteral("BATCH"), 1.5, HAlign::Center});
    cols.push_back({QStringLiteral("/EXP."), 1.5, HAlign::Center});

    Table::Style style;
    style.lines = {1.0, 1.5, 0.5, 0.5, 0.5, 0.5, 0.5, Qt::black};
    style.cellPadding = QMarginsF(2, 1.5, 2, 1.5);
    style.headingFill = kDarkBlue;
    std::vector<double> shares;
    Table::Cells heading;
    const TextStyle headingStyle = TextStyle::bold(7.5, Qt::white);
    for (const Col& c : cols) {
        shares.push_back(c.share);
        heading.push_back(text(c.heading, headingStyle, c.align));
    }
    auto table = std::make_shared<Table>(shares, style);
    table->addHeading(std::move(heading));

    const TextStyle body = TextStyle::regular(8);
    for (const InvoiceLine* itemPtr : pageItems) {
        const InvoiceLine& item = *itemPtr;
        const double qty = item.quantity.numberOr();
        // A quantity of 10 with 2 free prints as 10+2, and without free goods just as 10. Only the
        // text is joined; qty remains the quantity without the free part, and that is what goes
        // into the figures.
        QString qtyText = item.quantity.numberText().value_or(QStringLiteral("0"));
        if (item.freeQuantity.numberOr() > 0.0)
            qtyText += QStringLiteral("+") + item.freeQuantity.numberText().value_or(QStringLiteral("0"));
        const double rate = item.unitPrice.numberOr();
        // zeroGst replaces the rate before the figures are computed, so it affects the net rate
        // and amount calculation as well as the printed GST column.
        const double gst = zeroGst ? 0.0 : item.gstPercent.numberOr();
        const double scheme = item.schemeDiscountPercent.numberOr();
        const double trade = item.tradeDiscountPercent.numberOr();
        // Chosen per line, although the column is chosen per page. On a retail page that has the
        // S/DIS column because of one item, a line whose trade and scheme discounts are both 0 is
        // still figured the ordinary way; on a wholesale invoice every line uses trade mode.
        const bool tradeMode = discountColumns && (trade > 0.0 || scheme > 0.0 || wholesale);
        const LineFigures f = item.figures(qty, gst, tradeMode, estimate);

        // Same order and same conditions as cols above. The loop that makes the cells reads
        // cols[i].align for each value, so one value too many would read past the end of cols.
        std::vector<QString> values{item.hsnCode.value_or(QString()), item.medicineName.value_or(QString()), item.saleUnit,
                                    qtyText, fixed(rate, 2), fixed(f.netRate, 2)};
        if (!estimate)
            values.push_back(fixed(gst, 1));
        if (discountColumns)
            values.push_back(fixed(scheme, 2));
        values.push_back(fixed(f.discountPercent, 2));
        values.push_back(fixed(f.amount, 2));
        values.push_back(fixed(item.printedMrp(), 2));
        values.push_back(item.batchNumber);
        values.push_back(expiryText(item.expiryDate, item.expiryTime, QStringLiteral("MM/yyyy"), 7));

        Table::Cells cells;
        cells.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            cells.push_back(text(values[i], body, cols[i].align));
        table->addRow(std::move(cells));
    }
    return table;
}

// ------------------------------------------------------------------------------------ totals footer

BlockPtr footerHeaderCell(const QString& s)
{
    return text(s, TextStyle::bold(6, Qt::white), HAlign::Center);
}

BlockPtr footerValCell(const QString& s, QColor color)
{
    return text(s, TextStyle::bold(7, color), HAlign::Center);
}

BlockPtr buildTotalsFooter(const InvoiceDocument& invoice, const InvoiceTotalsResult& totals, std::size_t itemCount,
                           bool estimate)
{
    const FooterTaxes taxes = invoice.footerTaxes(totals, estimate);
    // Rounded before the line discounts are taken off, so the extra discount is worked out from
    // the same figure that the DISCOUNT cell prints.
    const double discount = roundTo2(taxes.discount);
    double lineDiscounts = 0.0;
    for (const ItemCalcResult& line : totals.items)
        lineDiscounts += line.discount;
    // What remains of the discount after the line discounts. Anything under 0.05, negative values
    // included, counts as rounding residue: 50.00 against lines of 49.97 leaves 0.03 and prints
    // 0.00, while 50.00 against 45.00 prints 5.00.
    double extra = roundTo2(discount - lineDiscounts);
    if (extra < 0.05)
        extra = 0.0;

    // The totals box.
    Table::Style boxStyle;
    boxStyle.cellPadding = QMarginsF(1, 2, 1, 2);
    boxStyle.headingFill = kDarkBlue;
    boxStyle.valign = VAlign::Center;
    Table::Cells headings{footerHeaderCell(QStringLiteral("SUB TOTAL")), footerHeaderCell(QStringLiteral("DISCOUNT"))};
    Table::Cells values{footerValCell(fixed(totals.subTotal, 2)), footerValCell(fixed(discount, 2), kRed)};
    // Headings and values grow in step; each heading pushed here or below needs its value at the
    // same position, or the figures end up under the wrong titles.
    if (!estimate) {
        headings.push_back(footerHeaderCell(QStringLiteral("SGST.")));
        headings.push_back(footerHeaderCell(QStringLiteral("CGST")));
        headings.push_back(footerHeaderCell(QStringLiteral("EXTRA\nDISC")));
        values.push_back(footerValCell(fixed(taxes.sgst, 2)));
        values.push_back(footerValCell(fixed(taxes.cgst, 2)));
        values.push_back(footerValCell(fixed(extra, 2), kRed));
    }
    headings.push_back(footerHeaderCell(QStringLiteral("NET TOTAL")));
    headings.push_back(footerHeaderCell(QStringLiteral("PARTY TOTAL")));
    headings.push_back(footerHeaderCell(QStringLiteral("ITEMS")));
    values.push_back(footerValCell(fixed(totals.grandTotal, 2)));
    // The grand total in whole rupees, next to the exact NET TOTAL. buildAmountInWords uses the
    // same wholeRupees call, so figure and words agree.
    values.push_back(text(QString::number(wholeRupees(totals.grandTotal)), TextStyle::bold(12, kBlue), HAlign::Center));
    values.push_back(footerValCell(QString::number(itemCount)));
    // The equal column widths take their count from headings, so this has to come before the
    // vector is moved into the table.
    auto totalsTable = std::make_shared<Table>(std::vector<double>(headings.size(), 1.0), boxStyle);
    totalsTable->addHeading(std::move(headings));
    totalsTable->addRow(std::move(values));
    Box::Style frame;
    frame.border = Sides::all(1.0);
    const BlockPtr totalsBox = box(totalsTable, frame);
    if (estimate)
        return totalsBox;

    // The tax summary.
    Table::Style summaryStyle;
    summaryStyle.cellPadding = QMarginsF(2, 2, 2, 2);
    const TextStyle small = TextStyle::regular(6.5);
    auto summary = std::make_shared<Table>(std::vector<double>{1.3, 1.2, 1.0, 1.0, 1.0}, summaryStyle);
    summary->addHeading({text(QStringLiteral("Slab"), small), text(QStringLiteral("Taxable"), small, HAlign::Right),
                         text(QStringLiteral("Disc"), small, HAlign::Right), text(QStringLiteral("CGST"), small, HAlign::Right),
                         text(QStringLiteral("SGST"), small, HAlign::Right)});
    for (const GstSlabTotals& slab : totals.slabs) {
        // Both tax parts are added and rounded once, then split, so the printed halves come from
        // one rounded figure. Parts of 4.126 each add up to 8.252, and splitGst receives 8.25.
        const GstHalves halves = splitGst(roundTo2(slab.cgst + slab.sgst));
        summary->addRow({text(QStringLiteral("GST ") + fixed(slab.gstPercent, 1) + QStringLiteral("%"), small),
                         text(fixed(slab.taxable, 2), small, HAlign::Right),
                         text(fixed(slab.discount, 2), small, HAlign::Right), text(fixed(halves.cgst, 2), small, HAlign::Right),
                         text(fixed(halves.sgst, 2), small, HAlign::Right)});
    }
    auto summaryColumn = std::make_shared<Column>();
    summaryColumn->add(padded(text(QStringLiteral("TAX SUMMARY"), TextStyle::bold(7, kDarkBlue)), QMarginsF(2, 2, 2, 2)));
    summaryColumn->add(summary);
    Box::Style thin;
    thin.border = Sides::all(0.5);

    // The fixed gap is taken off first and the rest is shared 2 to 3. On a width of 508 the gap
    // leaves 500, which gives the tax summary 200 and the totals box 300.
    auto row = std::make_shared<Row>();
    row->add(box(summaryColumn, thin), 2.0);
    row->add(hgap(8));
    row->add(totalsBox, 3.0);
    return row;
}

// ---------------------------------------------------------------------------------- payment, words

BlockPtr buildPaymentStatus(const InvoiceDocument& invoice)
{
    // The caller must test for null before adding the result to a container, because the
    // containers call measure on their children without checking the pointer.
    if (invoice.isPaid)
        return nullptr;
    // The fallback applies only when no status is stored at all; a stored empty string is printed
    // as it is.
    const QString status = invoice.paymentStatus.value_or(QStringLiteral("PENDING"));
    auto leftGroup = std::make_shared<Row>(Row::Main::Start, Row::Cross::Center);
    leftGroup->add(text(QStringLiteral("Payment Status: ") + status, TextStyle::bold(8, kAmber)));
    leftGroup->add(hgap(8));
    leftGroup->add(text(QStringLiteral("Credit Sale"), TextStyle::bold(9, kBrown)));
    auto rightGroup = std::make_shared<Row>(Row::Main::Start, Row::Cross::Center);
    rightGroup->add(text(QStringLiteral("Paid: Rs. ") + fixed(invoice.amountPaid.numberOr(), 2), TextStyle::bold(9, kGreen)));
    rightGroup->add(hgap(16));
    rightGroup->add(text(QStringLiteral("Due: Rs. ") + fixed(invoice.amountRemaining.numberOr(), 2), TextStyle::bold(9, kDueRed)));
    // SpaceBetween makes the row claim the full width and puts all free space between the two
    // groups, so the status sits at the left edge and the amounts at the right.
    auto row = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Center);
    row->add(leftGroup);
    row->add(rightGroup);
    Box::Style style;
    style.fill = kPaleAmber;
    style.padding = QMarginsF(4, 4, 4, 4);
    return box(row, style);
}

// Only whole rupees are put into words, from the same rounding as the PARTY TOTAL cell, so paise
// never appear here.
BlockPtr buildAmountInWords(const InvoiceTotalsResult& totals)
{
    const QString words = rupeesInWords(wholeRupees(totals.grandTotal));
    Box::Style style;
    style.border = Sides::all(1.5);
    style.padding = QMarginsF(4, 2, 4, 2);
    return box(text(QStringLiteral("Rs. Rupees ") + words + QStringLiteral(" Only"), TextStyle::bold(9)), style);
}

// ------------------------------------------------------------------------------ terms and signatures

BlockPtr buildTermsAndSignatures(const QString& storeName, const InvoiceDocument& invoice, const QImage* signature,
                                 bool estimate)
{
    auto terms = std::make_shared<Column>(Column::Cross::Start);
    for (const QString& line : termsLines(invoice.terms))
        terms->add(text(line, TextStyle::regular(7, kGrey)));
    if (!estimate) {
        terms->add(vgap(12));
        terms->add(text(QStringLiteral("Receiver's Signature"), TextStyle::caption(9)));
    }
    auto row = std::make_shared<Row>(Row::Main::Start, Row::Cross::Top);
    row->add(terms, 1.0);
    if (estimate) {
        // An empty block with the same flex as the terms. It reserves the right half, so the terms
        // of an estimate wrap at the same width as those of an invoice.
        row->add(vgap(0), 1.0);
        return row;
    }
    auto sign = std::make_shared<Column>(Column::Cross::End);
    sign->add(text(QStringLiteral("For ") + storeName, TextStyle::bold(10), HAlign::Right));
    if (signature) {
        sign->add(vgap(4));
        // Cover fills the 140 by 40 frame and cuts off what sticks out. With bottom alignment a
        // picture that is too tall loses its upper part, and the lower part stays just above the
        // caption.
        sign->add(std::make_shared<ImageBlock>(*signature, 140, 40, ImageBlock::Fit::Cover, HAlign::Right, VAlign::Bottom));
        sign->add(vgap(2));
    } else {
        sign->add(vgap(12));
    }
    sign->add(text(QStringLiteral("Authorised Signatory"), TextStyle::caption(9), HAlign::Right));
    row->add(sign, 1.0);
    return row;
}

} // namespace kelvora::invoicepdf
