/*
 * Works out what kind of document the invoice is, computes the table's columns and draws each part
 * at fixed rows of the grid. Document::of decides which columns exist, Layout turns that into
 * positions, and InvoiceGrid draws with both. The parts share the page by row number: the heading
 * ends at row 8, the table head takes 9 to 11, items start at 12, and the footer runs from the row
 * it is given down to 34, above the frame's bottom. Moving a row means adjusting the height
 * constants and the page split too.
 */
#include "services/escp_invoice_layout.h"

#include "core/amount_in_words.h"
#include "core/calc_engine/helpers.h"
#include "core/calc_engine/tax_engine.h"
#include "core/date_text.h"
#include "core/json_readers.h"
#include "core/number_text.h"
#include "services/text_grid.h"

#include <QDate>
#include <QDateTime>
#include <vector>
#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace kelvora::escp {

namespace {

using TextOptions = TextGrid::TextOptions;

// Money with two decimals. Sums that cancel out can leave a tiny negative remainder; it prints as
// "0.00", never "-0.00".
QString money(double x) { return formatMoney2(roundTo2(x) + 0.0); }

// "12" for a whole number, "12.50" otherwise.
QString percentText(double value) { return formatQuantity(value); }

// One decimal, an exact half rounded away from zero (1.25 -> "1.3").
QString fixed1(double x)
{
    // Only .25 and .75 are exact ties at one decimal in binary, and there x * 4 is odd: 1.25 gives
    // 5 and is nudged to 1.26. Without the nudge to_chars would round the tie to even and give
    // 1.2.
    const double quarters = x * 4.0; // exact
    if (std::isfinite(quarters) && quarters == std::trunc(quarters) && std::fmod(std::fabs(quarters), 2.0) == 1.0)
        x += std::copysign(0.01, x);
    // In fixed notation the largest double has 309 digits before the point, so 400 leaves room for
    // sign, point and decimal.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// The bill date as dd-MM-yyyy: the local day of a moment with a zone ("Z" or an offset, as the server
// writes them: a sale at 02:00 in India is the day it was made), the date fields of a text without one;
// a text that is not ISO 8601 is printed cut to 10 characters.
QString billDate(const QString& raw)
{
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,]\d+)?)?)?( ?[zZ]| ?[-+]\d\d(?::?\d\d)?)?)?$)"));
    if (raw.isEmpty())
        return raw;
    const QRegularExpressionMatch m = iso.match(raw);
    if (m.hasMatch()) {
        QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // With a zone, the day comes from the moment and not from the written fields; if the
        // moment cannot be parsed, the written fields stand.
        if (!m.captured(7).isEmpty())
            if (const std::optional<QDateTime> moment = parseIsoDateTime(raw); moment && moment->isValid())
                date = localDay(*moment);
        // A text of the right shape that is no real date, such as 2024-13-40, falls through and is
        // printed as written.
        if (date.isValid())
            return date.toString(QStringLiteral("dd-MM-yyyy"));
    }
    return raw.size() > 10 ? raw.left(10) : raw;
}

} // namespace

// Places the shown columns from left to right with one cell for the line between neighbours. With
// both optional columns PARTICULARS gets 41 cells, PACK starts at 43 and AMOUNT takes 123 to 134;
// with neither, PARTICULARS keeps 54 and AMOUNT stays where it is.
Layout::Layout(bool schemeColumns, bool gstColumn)
{
    width = {54, 7, 6, 10, 7, 8, 8, 8, 6, 5, 5, 12};
    shown.fill(true);
    shown[Sch] = schemeColumns;
    shown[Gst] = gstColumn;
    // The 7 is the width of SCH% plus one for its line, as the 6 below is for GST%; if a width
    // changes, its deduction must follow or AMOUNT moves.
    if (schemeColumns)
        width[Particulars] -= 7;
    if (gstColumn)
        width[Particulars] -= 6;
    int next = 1;
    for (int c = 0; c < ColumnCount; ++c) {
        if (!shown[c])
            continue;
        // The first seven columns are always shown, so separators[0] is the line before PACK and
        // separators[5] the one before QTY+F, which sep0 and sep5 rely on.
        if (c != Particulars)
            separators.push_back(next - 1);
        start[c] = next;
        next += width[c] + 1;
    }
}

// A missing type counts as a sale, and letter case does not matter. Flags can overlap, for example
// on a zero-GST credit note; title and drawBill then settle which one shows by the order of their
// tests.
Document Document::of(const InvoiceDocument& invoice)
{
    Document doc;
    const QString type = invoice.type.value_or(QStringLiteral("sale")).toLower();
    doc.estimate = type == QLatin1String("estimate");
    doc.creditNote = type == QLatin1String("credit_note") || type == QLatin1String("sale_return");
    doc.debitNote = type == QLatin1String("debit_note") || type == QLatin1String("purchase_return");
    doc.zeroGst = invoice.isZeroGst.value_or(false) || invoice.invoiceType == QLatin1String("zero_gst");
    doc.wholesale = invoice.isWholesale || type == QLatin1String("wholesale");
    doc.schemeColumns = doc.wholesale;
    for (const InvoiceLine& item : invoice.lines)
        if (item.hasTradeOrScheme())
            doc.schemeColumns = true;
    doc.gstColumn = !doc.estimate && !doc.zeroGst;
    doc.paid = invoice.isPaid;
    return doc;
}

// The first match wins: an estimate or note without GST keeps its own title, and only other
// zero-GST documents become a rough estimate.
QString Document::title() const
{
    if (estimate)
        return QStringLiteral("E S T I M A T E");
    if (creditNote)
        return QStringLiteral("C R E D I T   N O T E");
    if (debitNote)
        return QStringLiteral("D E B I T   N O T E");
    if (zeroGst)
        return QStringLiteral("R O U G H   E S T I M A T E");
    return QStringLiteral("G S T   I N V O I C E");
}

InvoiceGrid::InvoiceGrid(const InvoiceDocument& invoice, const StoreHeader& store, const Document& doc,
                         const InvoiceTotalsResult& totals)
    : m_invoice(invoice), m_store(store), m_doc(doc), m_totals(totals),
      m_layout(doc.schemeColumns, doc.gstColumn)
{
}

void InvoiceGrid::drawHeading(TextGrid& g, int pageNumber, int pageCount) const
{
    g.drawBox(35);
    const QString heading = m_doc.title();
    // Double-width letters take two cells each, so centring counts the title twice: the 21
    // characters of the GST invoice title start at (136 - 42) / 2 = 47.
    g.drawText((TextGrid::Width - 2 * static_cast<int>(heading.size())) / 2, 0, TextGrid::wideBold(heading));
    g.drawVLine(m_layout.sep0(), 1, 8);
    g.drawVLine(m_layout.sep5(), 1, 8);
    drawStore(g);
    drawParty(g);
    drawBill(g, pageNumber, pageCount);
}

void InvoiceGrid::drawTableHead(TextGrid& g) const
{
    g.drawHLine(9);
    for (int sep : m_layout.separators)
        g.drawVLine(sep, 10, 10);
    static const std::array<QString, ColumnCount> headings = {
        QStringLiteral("PARTICULARS"), QStringLiteral("PACK"), QStringLiteral("HSN"),  QStringLiteral("BATCH"),
        QStringLiteral("EXP"),         QStringLiteral("MRP"),  QStringLiteral("QTY+F"), QStringLiteral("RATE"),
        QStringLiteral("SCH%"),        QStringLiteral("DIS%"), QStringLiteral("GST%"), QStringLiteral("AMOUNT")};
    for (int c = 0; c < ColumnCount; ++c)
        if (m_layout.shown[c])
            g.drawText(m_layout.start[c], 10, headings[c], {.centerInWidth = m_layout.width[c]});
    g.drawHLine(11);
}

void InvoiceGrid::drawColumnLines(TextGrid& g, int lowest) const
{
    for (int sep : m_layout.separators)
        g.drawVLine(sep, ItemsFirstRow, lowest);
}

void InvoiceGrid::drawStore(TextGrid& g) const
{
    const int width = m_layout.sep0() - 2;
    std::vector<GridText> lines{TextGrid::bold(m_store.name.toUpper().left(width))};
    for (const QString& line : m_store.detailLines())
        lines.emplace_back(line);
    // Rows 2 to 8 hold seven lines; row 9 is the table's upper rule, so further lines are left
    // out.
    for (size_t i = 0; i < lines.size() && i < 7; ++i)
        g.drawText(2, 2 + int(i), lines[i], {.maxWidth = width});
}

void InvoiceGrid::drawParty(TextGrid& g) const
{
    const int x = m_layout.sep0() + 2;
    const int width = m_layout.sep5() - m_layout.sep0() - 2;
    const TextOptions fit{.maxWidth = width};
    g.drawText(x, 2, QStringLiteral("M/S ") + m_invoice.customerName, fit);

    const QString line = m_invoice.partyAddressLine();

    int phoneRow = 4;
    if (line.size() > width) {
        // Breaks at the last space that leaves at most width characters; the search starts at
        // width itself, since a space there still gives a full first line. An address with no
        // space in reach is cut at width.
        qsizetype cut = line.lastIndexOf(QLatin1Char(' '), width);
        if (cut < 0)
            cut = width;
        g.drawText(x, 3, line.left(cut).trimmed(), fit);
        g.drawText(x, 4, line.mid(cut).trimmed(), fit);
        phoneRow = 5;
    } else if (!line.isEmpty()) {
        g.drawText(x, 3, line, fit);
    }
    const QString& phone = m_invoice.customerPhone;
    if (!phone.isEmpty())
        g.drawText(x, phoneRow, QStringLiteral("Ph : ") + phone, fit);
}

void InvoiceGrid::drawBill(TextGrid& g, int pageNumber, int pageCount) const
{
    const int x = m_layout.sep5() + 2;
    const TextOptions fit{.maxWidth = 134 - m_layout.sep5()};
    const QString label = m_doc.estimate    ? QStringLiteral("Est No")
                          : m_doc.debitNote ? QStringLiteral("D.Note No")
                          : m_doc.creditNote ? QStringLiteral("C.Note No")
                                            : QStringLiteral("BILL NO");
    // The fallbacks here and below apply only when a value is absent; an empty text is printed as
    // it is.
    const QString number = m_invoice.invoiceNumber.value_or(m_invoice.localId.value_or(QString()));
    g.drawText(x, 2, label + QStringLiteral(" : ") + number, fit);
    g.drawText(x, 3, QStringLiteral("BILL DT : ") + billDate(m_invoice.date.value_or(m_invoice.createdAt.value_or(QString()))),
               fit);
    g.drawText(x, 4, QStringLiteral("Payment : ") + m_invoice.paymentMode.value_or(QStringLiteral("Cash")), fit);
    if (pageCount > 1)
        g.drawText(x, 5,
                   QStringLiteral("Pg      : %1 / %2").arg(pageNumber).arg(pageCount), fit);
}

void InvoiceGrid::drawItem(TextGrid& g, const InvoiceLine& item, int row) const
{
    const auto& L = m_layout;
    // The server's and the queue's lines carry `mrp`; older ones `mrpPrice`.
    const double mrp = item.printedMrp();
    const double q = item.quantity.numberOr();
    const double free = item.freeQuantity.numberOr();
    const double r = item.unitPrice.numberOr();
    const double s = item.schemeDiscountPercent.numberOr();
    const double t = item.tradeDiscountPercent.numberOr();
    const double gstPercent = item.gstPercent.numberOr();

    // The columns may be there because of another line, so each line is checked for itself; in a
    // wholesale document every line counts.
    const bool schemeApplies = m_doc.schemeColumns && (t > 0 || s > 0 || m_doc.wholesale);
    const double gst = m_doc.zeroGst ? 0.0 : gstPercent;
    const LineFigures figures = item.figures(q, gst, schemeApplies, m_doc.estimate);
    const double d = figures.discountPercent;
    const double amount = figures.amount;

    const auto right = [&](Column c, const QString& value) {
        g.drawText(L.start[c], row, value, {.maxWidth = L.width[c], .rightAlignInWidth = true});
    };
    const QString name = item.medicineName.value_or(item.itemName.value_or(item.name.value_or(QString())));
    g.drawText(1, row, name.left(L.width[Particulars]));
    g.drawText(L.start[Pack], row, item.saleUnit.left(7));
    g.drawText(L.start[Hsn], row, item.hsnCode.value_or(item.hsn.value_or(QString())).left(6));
    g.drawText(L.start[Batch], row, item.batchNumber.left(10));
    // An expiry like 2027-03 that does not parse as a date prints as 03/27; a shorter unparsed
    // text leaves the cell empty.
    const QString& expiry = item.expiryDate;
    // A date is its month on India's calendar; another text of 7 characters or more gives its characters
    // 5-6 "/" 2-3 as written.
    if (const std::optional<QDateTime> moment = parseIsoDateTime(expiry))
        g.drawText(L.start[Exp], row, expiryText(*moment, QStringLiteral("MM/yy")));
    else if (expiry.size() >= 7)
        g.drawText(L.start[Exp], row, expiry.mid(5, 2) + QLatin1Char('/') + expiry.mid(2, 2));
    right(Mrp, money(mrp));
    QString quantity = item.quantity.numberText().value_or(QStringLiteral("0.0"));
    if (free > 0)
        quantity += QLatin1Char('+') + item.freeQuantity.numberText().value_or(QStringLiteral("0.0"));
    g.drawText(L.start[Qty], row, quantity.left(8));
    right(Rate, money(r));
    if (L.shown[Sch] && s > 0)
        right(Sch, percentText(s));
    right(Dis, percentText(d));
    if (L.shown[Gst])
        right(Gst, percentText(gst));
    right(Amount, money(amount));
}

// Builds one entry per slab. With 100 taxable at 12% and a tax of 12.00 split evenly, the entry
// reads 100.00*6.0+6.0%=6.00SGST+6.00CGST. Estimates and zero-GST documents give an empty text.
QString InvoiceGrid::gstSummary() const
{
    if (m_doc.estimate || m_doc.zeroGst)
        return {};
    QStringList entries;
    for (const GstSlabTotals& slab : m_totals.slabs) {
        const QString half = fixed1(slab.gstPercent / 2);
        // The tax is summed and rounded once before it is split, so both halves come from a single
        // rounded amount.
        const GstHalves halves = splitGst(roundTo2(slab.cgst + slab.sgst));
        entries << money(slab.taxable) + QLatin1Char('*') + half + QLatin1Char('+') + half + QStringLiteral("%=")
                       + money(halves.sgst) + QStringLiteral("SGST+") + money(halves.cgst) + QStringLiteral("CGST");
    }
    return QStringLiteral("GST->") + entries.join(QStringLiteral(", "));
}

// Draws downwards from f: GST summary, totals boxes, a credit line if unpaid, amount in words,
// terms and signatures. The last row is f + 11 when paid and f + 13 when not, which puts the
// signatures on row 34 with footer heights of 13 and 15.
void InvoiceGrid::drawFooter(TextGrid& g, int f) const
{
    g.drawHLine(f);
    g.drawText(1, f + 1, gstSummary(), {.maxWidth = 110});
    g.drawText(m_layout.start[Amount], f + 1, QStringLiteral("I.QTY ") + m_invoice.quantitySum(),
               {.maxWidth = 12, .rightAlignInWidth = true});

    g.drawHLine(f + 2);
    // Each line sits one column before a box below, so these values and the boxes change together:
    // the second box starts at 20, is 14 wide and ends just before 34.
    for (int x : {19, 34, 49, 64, 82, 100})
        g.drawVLine(x, f + 2, f + 5);

    const FooterTaxes taxes = m_invoice.footerTaxes(m_totals, m_doc.estimate);
    // Whole rupees, with a half rounded away from zero: 1249.50 becomes 1250 here and in words,
    // while NET TOTAL keeps the paise.
    const qint64 partyTotal = std::llround(m_totals.grandTotal);
    struct Box {
        int x;
        int width;
        QString heading;
        GridText value;
    };
    const std::array<Box, 7> boxes = {{
        {1, 18, QStringLiteral("SUB TOTAL"), money(m_totals.subTotal)},
        {20, 14, QStringLiteral("DISCOUNT"), money(taxes.discount)},
        {35, 14, QStringLiteral("CGST"), money(taxes.cgst)},
        {50, 14, QStringLiteral("SGST"), money(taxes.sgst)},
        {65, 17, QStringLiteral("NET TOTAL"), money(m_totals.grandTotal)},
        {83, 17, QStringLiteral("PARTY TOTAL"), TextGrid::bold(QString::number(partyTotal))},
        {101, 34, QStringLiteral("ITEMS"), QString::number(m_invoice.lines.size())},
    }};
    for (const Box& box : boxes) {
        g.drawText(box.x, f + 3, box.heading, {.centerInWidth = box.width});
        // The position identifies the ITEMS box, whose count is centred; moving that box means
        // changing this test.
        if (box.x == 101)
            g.drawText(box.x, f + 4, box.value, {.centerInWidth = box.width});
        else
            g.drawText(box.x, f + 4, box.value, {.maxWidth = box.width, .rightAlignInWidth = true});
    }

    // Row of the rule above the amount in words; the credit line pushes it and all that follows
    // down two rows.
    int m = f + 5;
    if (!m_doc.paid) {
        g.drawHLine(f + 5);
        g.drawText(2, f + 6,
                   QStringLiteral("** CREDIT SALE **  ") + m_invoice.paymentStatus.value_or(QStringLiteral("PENDING")));
        g.drawText(76, f + 6,
                   QStringLiteral("Paid: Rs.") + money(m_invoice.amountPaid.numberOr())
                       + QStringLiteral("   Due: Rs.") + money(m_invoice.amountRemaining.numberOr()),
                   {.maxWidth = 58, .rightAlignInWidth = true});
        m = f + 7;
    }

    g.drawHLine(m);
    g.drawText(1, m + 1,
               QStringLiteral("Rs. ") + amountInWords(partyTotal, AmountWordsStyle::DotMatrix) + QStringLiteral(" Only"),
               {.maxWidth = 134});
    g.drawHLine(m + 2);

    const QString terms = m_invoice.terms.value_or(QStringLiteral("1. Goods once sold will not be taken back or exchanged.\n"
                                                                 "2. All disputes subject to local jurisdiction only.\n"
                                                                 "3. E & O.E."));
    int row = m + 3;
    // At most three non-blank lines fit, on rows m + 3 to m + 5; blank lines use up no row.
    for (const QString& rawLine : terms.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (row > m + 5)
            break;
        g.drawText(1, row++, line, {.maxWidth = 94});
    }
    g.drawText(96, m + 5, QStringLiteral("For ") + m_store.name.toUpper(), {.maxWidth = 38, .rightAlignInWidth = true});
    g.drawText(1, m + 6, QStringLiteral("Receiver's Signature"), {.maxWidth = 40});
    g.drawText(96, m + 6, QStringLiteral("Authorised Signatory"), {.maxWidth = 38, .rightAlignInWidth = true});
}

} // namespace kelvora::escp
