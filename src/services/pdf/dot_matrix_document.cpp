/*
 * Lays an invoice out as A5 landscape pages in a monospaced face, either straight to PDF bytes or
 * as a document whose pages are laid later. Both ways run through layInvoicePages, which takes the
 * split of lines into pages from dotmatrixplan and the sums from the invoice, and then builds a
 * tree of blocks for each page and paints it. Title and header stand on every page, while the
 * closing parts and the terms stand only on the last. The estimate flag runs through nearly all
 * the builders and removes the party details, the tax figures and the signatures.
 */
#include "services/pdf/dot_matrix_document.h"

#include "core/calc_engine/helpers.h"
#include "core/calc_engine/tax_engine.h"
#include "core/number_text.h"
#include "services/pdf/document_values.h"
#include "services/pdf/layout.h"
#include "services/pdf/page_plan.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/pdf_error.h"
#include "services/pdf/table.h"
#include "services/pdf/text_style.h"

#include <QImage>
#include <QStringList>

#include <algorithm>

namespace kelvora::dotmatrixpdf {

using namespace pdfdoc;

namespace {

// Both entry points use this margin, so written and printed pages share one content rectangle.
constexpr double kMargin = 8.0;

TextStyle mono(double size, double spacing = 0.3)
{
    return TextStyle::mono(size, spacing);
}

BlockPtr line(const QString& s, double size = 8, double spacing = 0.3, HAlign align = HAlign::Left)
{
    return text(s, mono(size, spacing), align);
}

// The sign is left to the column heading, so 12.50 prints as "12.5" and not as "12.5%".
QString fmtPct(double v)
{
    return upToTwoDecimals(v);
}

BlockPtr buildTitle(bool estimate)
{
    return padded(line(estimate ? QStringLiteral("ROUGH ESTIMATE") : QStringLiteral("GST INVOICE"), 14, 1.5, HAlign::Center),
                  QMarginsF(0, 2, 0, 2));
}

// Only the first line takes the given size and spacing; the others use the defaults of line. An
// empty list gives an empty column, which still fills its place in a table row.
BlockPtr cellLines(const QStringList& lines, double firstSize = 8, double firstSpacing = 0.3)
{
    auto column = std::make_shared<Column>(Column::Cross::Start);
    for (int i = 0; i < lines.size(); ++i)
        column->add(i == 0 ? line(lines[i], firstSize, firstSpacing) : line(lines[i]));
    return column;
}

// The header is built anew for each page because it carries the page number. An estimate leaves
// partyLines empty, but the middle cell stays, so the three columns keep their widths.
BlockPtr buildCombinedHeader(const InvoiceDocument& invoice, const StoreHeader& store, bool estimate, int pageNumber,
                             int pageCount)
{
    const QStringList storeLines = QStringList{store.name.toUpper()} + store.detailLines();

    QStringList partyLines;
    if (!estimate) {
        QString party = invoice.customerName;
        if (party.isEmpty())
            party = QStringLiteral("Walk-in Customer");
        partyLines << QStringLiteral("M/S ") + party;
        const QString address = invoice.partyAddressLine();
        if (!address.isEmpty())
            partyLines << address;
        if (!invoice.customerDlNumber.isEmpty())
            partyLines << QStringLiteral("D.L.No. : ") + invoice.customerDlNumber;
        if (!invoice.customerGstNumber.isEmpty())
            partyLines << QStringLiteral("GST No. : ") + invoice.customerGstNumber;
        if (!invoice.customerPhone.isEmpty())
            partyLines << QStringLiteral("Ph : ") + invoice.customerPhone;
    }

    // A missing creation date prints as today, while one that is present but unreadable throws
    // from printedDate. The payment text falls back to "Cash" only when the mode is absent; an
    // empty mode prints as empty.
    const QStringList billLines{(estimate ? QStringLiteral("Est No") : QStringLiteral("BILL NO")) + QStringLiteral(" : ")
                                    + invoice.documentNumber(),
                                QStringLiteral("BILL DT : ")
                                    + printedDate(!invoice.createdAt, invoice.createdAtTime, "createdAt",
                                                  QStringLiteral("dd-MM-yyyy")),
                                QStringLiteral("Payment : ") + invoice.paymentMode.value_or(QStringLiteral("Cash"))};

    Table::Style style;
    style.lines.innerV = 0.3;
    style.cellPadding = QMarginsF(4, 4, 4, 4);
    auto table = std::make_shared<Table>(std::vector<double>{2.2, 1.8, 1.2}, style);
    table->addRow({cellLines(storeLines, 12, 0.5), cellLines(partyLines), cellLines(billLines)});
    Box::Style frame;
    frame.border = Sides::all(0.5);
    auto header = std::make_shared<Stack>();
    header->add(box(table, frame), HAlign::Left, VAlign::Top);
    // The page label lies over the framed table in a stack, so it takes no height of its own. A
    // single page goes without it.
    if (pageCount >= 2)
        header->add(line(QStringLiteral("Pg %1/%2").arg(pageNumber).arg(pageCount), 6, 0.5), HAlign::Right, VAlign::Top,
                    QPointF(-2, 4));
    return header;
}

// Builds the table for the lines of one page. The flags come from the whole invoice, not from the
// lines on the page, so the columns are the same on every page.
BlockPtr buildItemsTableContent(const std::vector<const InvoiceLine*>& pageItems, bool estimate, bool wholesale,
                                bool schemeColumn, bool zeroGst)
{
    struct Col {
        QString heading;
        double share;
        HAlign align;
    };
    // The order here is a contract with the values list below, which is matched to cols by
    // position. A column added, moved or made conditional in one must change in the other in the
    // same way, or values land under the wrong heading or the index runs past cols.
    std::vector<Col> cols{{QStringLiteral("PARTICULARS"), 2.8, HAlign::Left}, {QStringLiteral("PACK"), 1.0, HAlign::Center},
                          {QStringLiteral("HSN"), 0.9, HAlign::Center},         {QStringLiteral("BATCH"), 1.2, HAlign::Center},
                          {QStringLiteral("EXP."), 0.7, HAlign::Center},        {QStringLiteral("MRP"), 0.9, HAlign::Center},
                          {QStringLiteral("QTY\n+FREE"), 0.8, HAlign::Center},  {QStringLiteral("RATE"), 1.0, HAlign::Center}};
    if (schemeColumn)
        cols.push_back({QStringLiteral("SCH\n%"), 0.7, HAlign::Center});
    cols.push_back({QStringLiteral("DIS\n%"), 0.7, HAlign::Center});
    if (!estimate)
        cols.push_back({QStringLiteral("GST\n%"), 0.7, HAlign::Center});
    cols.push_back({QStringLiteral("AMOUNT"), 1.2, HAlign::Center});

    Table::Style style;
    style.lines.underHeading = 0.5;
    style.lines.innerV = 0.3;
    style.cellPadding = QMarginsF(3, 2, 3, 2);
    style.valign = VAlign::Center;
    std::vector<double> shares;
    Table::Cells heading;
    // Shares are relative, not absolute: with GST and without the scheme column they add up to
    // 11.9, of which PARTICULARS has 2.8. Dropping a column therefore widens the rest.
    for (const Col& c : cols) {
        shares.push_back(c.share);
        heading.push_back(line(c.heading, 8, 0.3, c.align));
    }
    auto table = std::make_shared<Table>(shares, style);
    table->addHeading(std::move(heading));

    for (const InvoiceLine* itemPtr : pageItems) {
        const InvoiceLine& item = *itemPtr;
        // The quantity prints as written; a quantity that is no number counts as none.
        const double qty = item.quantity.numberOrZero();
        // The printed text and the number qty are kept apart: the text goes into the cell, the
        // number into the figures. A quantity of 10 with 2 free prints as "10+2", and a free
        // quantity of zero adds nothing.
        QString qtyText = item.quantity.missing() ? QStringLiteral("0") : item.quantity.text();
        if (item.freeQuantity.numberOr() > 0.0)
            qtyText += QStringLiteral("+") + item.freeQuantity.text();
        // Zero GST overrides whatever rate the line carries. An estimate that is not zero GST
        // still passes the line's own rate to figures, although it shows no GST column.
        const double gst = zeroGst ? 0.0 : item.gstPercent.numberOr();
        const double scheme = item.schemeDiscountPercent.numberOr();
        const double trade = item.tradeDiscountPercent.numberOr();
        // Trade mode needs the scheme column. With that column shown, a trade or scheme discount
        // above zero on the line is enough, and a wholesale invoice turns it on for each line.
        const bool tradeMode = schemeColumn && (trade > 0.0 || scheme > 0.0 || wholesale);
        const LineFigures f = item.figures(qty, gst, tradeMode, estimate);

        // The first eight values match the eight fixed columns. The expiry prints as MM/yy when it
        // is a readable date, otherwise as its first seven characters or the whole text if
        // shorter.
        std::vector<QString> values{item.medicineName.value_or(QString()),
                                    item.saleUnit,
                                    item.hsnCode.value_or(QString()),
                                    item.batchNumber,
                                    expiryText(item.expiryDate, item.expiryTime, QStringLiteral("MM/yy"), 7),
                                    fixed(item.printedMrp(), 2),
                                    qtyText,
                                    fixed(item.unitPrice.numberOr(), 2)};
        if (schemeColumn)
            values.push_back(fmtPct(scheme));
        // Discount and amount come from the same figures result, so both reflect the one trade
        // mode chosen above.
        values.push_back(fmtPct(f.discountPercent));
        if (!estimate)
            values.push_back(fmtPct(gst));
        values.push_back(fixed(f.amount, 2));
        Table::Cells cells;
        for (std::size_t i = 0; i < values.size(); ++i)
            cells.push_back(line(values[i], 8, 0.3, cols[i].align));
        table->addRow(std::move(cells));
    }
    return table;
}

// Joins the tax slabs into one line of text, or returns null for an estimate, which the caller
// takes as nothing to add. Without slabs the line still prints "GST->" and the quantity sum.
BlockPtr buildGstSummaryLine(const InvoiceDocument& invoice, const InvoiceTotalsResult& totals, bool estimate)
{
    if (estimate)
        return nullptr;
    QStringList slabs;
    for (const GstSlabTotals& slab : totals.slabs) {
        // The two taxes are added before rounding and split afterwards. With 1.125 on each side
        // the sum is 2.25, whereas rounding each side to 1.13 would total 2.26.
        const GstHalves halves = splitGst(roundTo2(slab.cgst + slab.sgst));
        // Each side carries half the slab's rate, so 100.00 taxable at 5% starts as
        // "100.00*2.5+2.5%=".
        const QString rate = fixed(slab.gstPercent / 2.0, 1);
        slabs << fixed(slab.taxable, 2) + QStringLiteral("*") + rate + QStringLiteral("+") + rate + QStringLiteral("%=")
                     + fixed(halves.sgst, 2) + QStringLiteral("SGST+") + fixed(halves.cgst, 2) + QStringLiteral("CGST");
    }
    auto row = std::make_shared<Row>(Row::Main::Start, Row::Cross::Center);
    // The slab text takes the width that is left and is clipped to it, so a long list of slabs
    // cannot push the quantity out of the row.
    row->add(clippedText(QStringLiteral("GST->") + slabs.join(QStringLiteral(", ")), mono(6)), 1.0);
    row->add(line(QStringLiteral("I.QTY. ") + invoice.quantitySum(), 7));
    Box::Style style;
    style.border = Sides::topOnly(0.3);
    style.padding = QMarginsF(3, 2, 3, 2);
    return box(row, style);
}

// Each cell holds its heading, share and value together, so leaving out the tax cells of an
// estimate cannot shift a value under another heading. The shares add up to 12 with tax and to 9
// without. The item count passed in is that of the whole invoice, not of the last page.
BlockPtr buildTotalsFooter(const InvoiceDocument& invoice, const InvoiceTotalsResult& totals, std::size_t itemCount,
                           bool estimate)
{
    const FooterTaxes taxes = invoice.footerTaxes(totals, estimate);
    const double discount = roundTo2(taxes.discount);

    struct Cell {
        QString heading;
        double share;
        QString value;
        double valueSize = 8.5;
        double valueSpacing = 0.3;
    };
    std::vector<Cell> cells{{QStringLiteral("SUB TOTAL"), 2, fixed(totals.subTotal, 2)},
                            {QStringLiteral("DISCOUNT"), 2, fixed(discount, 2)}};
    if (!estimate) {
        cells.push_back({QStringLiteral("CGST"), 1, fixed(taxes.cgst, 2)});
        cells.push_back({QStringLiteral("SGST"), 1, fixed(taxes.sgst, 2)});
        cells.push_back({QStringLiteral("CR./DR.\nNOTE"), 1, QStringLiteral("0.00")});
    }
    cells.push_back({QStringLiteral("NET TOTAL"), 2, fixed(totals.grandTotal, 2)});
    // The same grand total prints twice: 1234.50 gives "1234.50" as net total and "1235" as party
    // total. The larger size and spacing replace the defaults of Cell for this figure alone.
    cells.push_back({QStringLiteral("PARTY\nTOTAL"), 2, QString::number(wholeRupees(totals.grandTotal)), 14, 0.5});
    cells.push_back({QStringLiteral("IT"), 1, QString::number(itemCount)});

    Table::Style style;
    style.lines.underHeading = 0.3;
    style.valign = VAlign::Center;
    std::vector<double> shares;
    Table::Cells headings;
    Table::Cells values;
    for (const Cell& c : cells) {
        shares.push_back(c.share);
        headings.push_back(padded(line(c.heading, 7.5, 0.3, HAlign::Center), QMarginsF(1, 2, 1, 2)));
        values.push_back(padded(line(c.value, c.valueSize, c.valueSpacing, HAlign::Center), QMarginsF(1, 3, 1, 3)));
    }
    auto table = std::make_shared<Table>(shares, style);
    table->addHeading(std::move(headings));
    table->addRow(std::move(values));
    Box::Style frame;
    frame.border = Sides::topOnly(0.5);
    return box(table, frame);
}

// Returns null for a paid invoice, so the caller adds no row. Otherwise the status falls back to
// "PENDING" when absent.
BlockPtr buildPaymentStatus(const InvoiceDocument& invoice)
{
    if (invoice.isPaid)
        return nullptr;
    const QString status = invoice.paymentStatus.value_or(QStringLiteral("PENDING"));
    auto row = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Center);
    row->add(line(QStringLiteral("** CREDIT SALE **  ") + status, 7));
    row->add(line(QStringLiteral("Paid: Rs.") + fixed(invoice.amountPaid.numberOr(), 2) + QStringLiteral("   Due: Rs.")
                      + fixed(invoice.amountRemaining.numberOr(), 2),
                  7));
    Box::Style style;
    style.border = Sides::topOnly(0.3);
    style.padding = QMarginsF(3, 2, 3, 2);
    return box(row, style);
}

BlockPtr buildAmountInWords(const InvoiceTotalsResult& totals)
{
    Box::Style style;
    style.border = Sides::topOnly(0.5);
    style.padding = QMarginsF(3, 3, 3, 3);
    // The words come from the same wholeRupees figure as the party total, so the two agree. An
    // amount of 2,000 crore or more throws here, before layInvoicePages has begun a page.
    const QString words = rupeesInWords(wholeRupees(totals.grandTotal));
    return box(line(QStringLiteral("Rs. ") + words + QStringLiteral(" Only"), 9), style);
}

// Terms print on estimates too; only the signature parts depend on the flag. A null signature
// leaves out the image together with the gaps around it.
BlockPtr buildTermsAndSignatures(const QString& storeName, const InvoiceDocument& invoice, const QImage* signature,
                                 bool estimate)
{
    auto column = std::make_shared<Column>(Column::Cross::Stretch);
    for (const QString& termsLine : termsLines(invoice.terms))
        column->add(line(termsLine, 7.5));
    column->add(vgap(8));
    auto row = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Bottom);
    // An estimate gets a gap of no height in place of the receiver's text, which leaves the row
    // without anything to sign.
    row->add(estimate ? vgap(0) : line(QStringLiteral("Receiver's Signature")));
    if (!estimate) {
        auto sign = std::make_shared<Column>(Column::Cross::End);
        sign->add(line(QStringLiteral("For ") + storeName, 8, 0.3, HAlign::Right));
        if (signature) {
            sign->add(vgap(4));
            sign->add(std::make_shared<ImageBlock>(*signature, 100, 25, ImageBlock::Fit::Contain, HAlign::Right,
                                                   VAlign::Bottom));
            sign->add(vgap(2));
        }
        sign->add(line(QStringLiteral("Authorised Signatory"), 8, 0.3, HAlign::Right));
        row->add(sign);
    }
    column->add(row);
    return column;
}

// Does the work for both entry points. Plan, totals, flags and the scheme column are settled once
// before the loop, so the pages cannot disagree about them.
void layInvoicePages(PdfPageWriter& writer, const InvoiceDocument& invoice, const StoreHeader& store,
                     const std::optional<QByteArray>& signatureBytes)
{
    const InvoiceFlags flags = InvoiceFlags::of(invoice);
    const bool schemeColumn = dotmatrixplan::schemeColumn(invoice);
    const PagePlan plan = dotmatrixplan::plan(invoice, store);
    const InvoiceTotalsResult totals = invoice.totals();
    std::optional<QImage> signature;
    // Empty bytes count as no signature. Bytes that do not decode give a null QImage, but the
    // optional is filled, so the image block is still added.
    if (signatureBytes && !signatureBytes->isEmpty())
        signature = QImage::fromData(*signatureBytes);

    // The closing parts are the same on every page that has them; they are built (and checked) once.
    auto closing = std::make_shared<Column>();
    if (BlockPtr gstLine = buildGstSummaryLine(invoice, totals, flags.estimate))
        closing->add(gstLine);
    closing->add(buildTotalsFooter(invoice, totals, invoice.lines.size(), flags.estimate));
    if (BlockPtr payment = buildPaymentStatus(invoice))
        closing->add(payment);
    closing->add(buildAmountInWords(totals));
    const BlockPtr terms =
        buildTermsAndSignatures(store.name, invoice, signature ? &*signature : nullptr, flags.estimate);
    const BlockPtr title = buildTitle(flags.estimate);

    const int pageCount = int(plan.size());
    for (int p = 0; p < pageCount; ++p) {
        const bool last = p + 1 == pageCount;
        std::vector<const InvoiceLine*> pageItems;
        // The plan holds indexes into invoice.lines. The pointers stay valid because the invoice
        // is const and outlives the loop.
        for (std::size_t index : plan[std::size_t(p)])
            pageItems.push_back(&invoice.lines[index]);

        auto inside = std::make_shared<Column>();
        inside->add(buildItemsTableContent(pageItems, flags.estimate, flags.wholesale, schemeColumn, flags.zeroGst));
        // The empty gap takes the spare height inside the frame, which moves the closing parts to
        // its foot on the last page.
        inside->add(vgap(0), true);
        if (last)
            inside->add(closing);
        Box::Style frame;
        frame.border = Sides::all(0.5);

        Column page;
        page.add(title);
        page.add(vgap(2));
        page.add(buildCombinedHeader(invoice, store, flags.estimate, p + 1, pageCount));
        page.add(box(inside, frame), true);
        if (last) {
            page.add(vgap(2));
            page.add(terms);
        }
        // The page begins only after its blocks are built, so a fault while building them, such as
        // an unreadable creation date, comes before this page is opened.
        QPainter& painter = writer.beginPage();
        page.paint(painter, writer.contentRect());
    }
}

QString invoiceTitle(const InvoiceDocument& invoice) { return QStringLiteral("Invoice ") + invoice.documentNumber(); }

} // namespace

QByteArray buildInvoicePdf(const InvoiceDocument& invoice, const StoreHeader& store,
                           const std::optional<QByteArray>& signatureBytes)
{
    ensurePdfFontsLoaded();
    PdfPageWriter writer(PageFormat::a5Landscape(kMargin), invoiceTitle(invoice));
    layInvoicePages(writer, invoice, store, signatureBytes);
    return writer.finish();
}

// Takes its arguments by value and moves them into the layout function, which can then run after
// the caller's own objects are gone.
PagedDocument invoiceDocument(InvoiceDocument invoice, StoreHeader store, std::optional<QByteArray> signatureBytes)
{
    // The title must be read first, since the next statement moves the invoice away.
    QString title = invoiceTitle(invoice);
    auto lay = [invoice = std::move(invoice), store = std::move(store),
                signature = std::move(signatureBytes)](PdfPageWriter& writer) {
        layInvoicePages(writer, invoice, store, signature);
    };
    return {PageFormat::a5Landscape(kMargin), std::move(title), std::move(lay)};
}

} // namespace kelvora::dotmatrixpdf
