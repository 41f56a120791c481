#include "services/pdf/dot_matrix_document.h"

#include "core/calc_engine/helpers.h"
#include "core/calc_engine/invoice_calculator.h"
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

constexpr double kMargin = 8.0;

TextStyle mono(double size, double spacing = 0.3)
{
    return TextStyle::mono(size, spacing);
}

BlockPtr line(const QString& s, double size = 8, double spacing = 0.3, HAlign align = HAlign::Left)
{
    return text(s, mono(size, spacing), align);
}

QString fmtPct(double v)
{
    return upToTwoDecimals(v);
}

BlockPtr buildTitle(bool estimate)
{
    return padded(line(estimate ? QStringLiteral("ROUGH ESTIMATE") : QStringLiteral("GST INVOICE"), 14, 1.5, HAlign::Center),
                  QMarginsF(0, 2, 0, 2));
}

BlockPtr cellLines(const QStringList& lines, double firstSize = 8, double firstSpacing = 0.3)
{
    auto column = std::make_shared<Column>(Column::Cross::Start);
    for (int i = 0; i < lines.size(); ++i)
        column->add(i == 0 ? line(lines[i], firstSize, firstSpacing) : line(lines[i]));
    return column;
}

BlockPtr buildCombinedHeader(const json& invoice, const StoreHeader& store, bool estimate, int pageNumber,
                             int pageCount)
{
    QStringList storeLines{store.name.toUpper()};
    if (!store.address.isEmpty())
        storeLines << store.address;
    if (!store.state.isEmpty())
        storeLines << store.state
                          + (store.stateCode.isEmpty() ? QString() : QStringLiteral(", Code: ") + store.stateCode);
    if (!store.phone.isEmpty())
        storeLines << QStringLiteral("Phone : ") + store.phone;
    if (!store.drugLicence.isEmpty())
        storeLines << QStringLiteral("D.L.No. : ") + store.drugLicence;
    if (!store.gstNumber.isEmpty())
        storeLines << QStringLiteral("GST No. : ") + store.gstNumber;
    if (!store.foodLicenceNumber.isEmpty())
        storeLines << QStringLiteral("FSSAI No. : ") + store.foodLicenceNumber;

    QStringList partyLines;
    if (!estimate) {
        QString party = readString(invoice, "customerName");
        if (party.isEmpty())
            party = QStringLiteral("Walk-in Customer");
        partyLines << QStringLiteral("M/S ") + party;
        const QString address = readString(invoice, "customerAddress");
        const QString state = readString(invoice, "customerState");
        const QString code = readString(invoice, "customerStateCode");
        QStringList parts;
        if (!address.isEmpty())
            parts << address;
        // A state already in the address (or containing it, an empty address included) is left out.
        if (!state.isEmpty() && state != address && !address.contains(state) && !state.contains(address))
            parts << state;
        if (!code.isEmpty())
            parts << QStringLiteral("Code: ") + code;
        if (!parts.isEmpty())
            partyLines << parts.join(QStringLiteral(", "));
        const QString dl = readFirstString(invoice, {"customerDlNumber", "dlNumber"});
        if (!dl.isEmpty())
            partyLines << QStringLiteral("D.L.No. : ") + dl;
        const QString gst = readString(invoice, "customerGstNumber");
        if (!gst.isEmpty())
            partyLines << QStringLiteral("GST No. : ") + gst;
        const QString phone = readString(invoice, "customerPhone");
        if (!phone.isEmpty())
            partyLines << QStringLiteral("Ph : ") + phone;
    }

    QString payment = readString(invoice, "paymentMode");
    if (jsonIsMissing(invoice, "paymentMode"))
        payment = QStringLiteral("Cash");
    const QStringList billLines{(estimate ? QStringLiteral("Est No") : QStringLiteral("BILL NO")) + QStringLiteral(" : ")
                                    + documentNumber(invoice),
                                QStringLiteral("BILL DT : ") + printedDate(invoice, "createdAt", QStringLiteral("dd-MM-yyyy")),
                                QStringLiteral("Payment : ") + payment};

    Table::Style style;
    style.lines.innerV = 0.3;
    style.cellPadding = QMarginsF(4, 4, 4, 4);
    auto table = std::make_shared<Table>(std::vector<double>{2.2, 1.8, 1.2}, style);
    table->addRow({cellLines(storeLines, 12, 0.5), cellLines(partyLines), cellLines(billLines)});
    Box::Style frame;
    frame.border = Sides::all(0.5);
    auto header = std::make_shared<Stack>();
    header->add(box(table, frame), HAlign::Left, VAlign::Top);
    if (pageCount >= 2)
        header->add(line(QStringLiteral("Pg %1/%2").arg(pageNumber).arg(pageCount), 6, 0.5), HAlign::Right, VAlign::Top,
                    QPointF(-2, 4));
    return header;
}

BlockPtr buildItemsTableContent(const std::vector<const json*>& pageItems, bool estimate, bool wholesale,
                                bool schemeColumn, bool zeroGst)
{
    struct Col {
        QString heading;
        double share;
        HAlign align;
    };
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
    for (const Col& c : cols) {
        shares.push_back(c.share);
        heading.push_back(line(c.heading, 8, 0.3, c.align));
    }
    auto table = std::make_shared<Table>(shares, style);
    table->addHeading(std::move(heading));

    for (const json* itemPtr : pageItems) {
        const json& item = *itemPtr;
        const json* q = jsonField(item, "quantity");
        const double qty = q && q->is_number() ? q->get<double>() : 0.0;
        QString qtyText = jsonIsMissing(item, "quantity") ? QStringLiteral("0") : readString(item, "quantity");
        if (strictNumber(item, "freeQuantity") > 0.0)
            qtyText += QStringLiteral("+") + readString(item, "freeQuantity");
        const double gst = zeroGst ? 0.0 : strictNumber(item, "gstPercent");
        const double scheme = strictNumber(item, "schemeDiscountPercent");
        const double trade = strictNumber(item, "tradeDiscountPercent");
        const bool tradeMode = schemeColumn && (trade > 0.0 || scheme > 0.0 || wholesale);
        const LineFigures f = lineFigures(item, qty, gst, tradeMode, estimate);

        std::vector<QString> values{readString(item, "medicineName"),
                                    readString(item, "saleUnit"),
                                    readString(item, "hsnCode"),
                                    readString(item, "batchNumber"),
                                    expiryText(item, QStringLiteral("MM/yy"), 7),
                                    fixed(strictNumber(item, jsonIsMissing(item, "mrp") ? "mrpPrice" : "mrp"), 2),
                                    qtyText,
                                    fixed(strictNumber(item, "unitPrice"), 2)};
        if (schemeColumn)
            values.push_back(fmtPct(scheme));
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

// The sum of the quantities: whole while every quantity is held as an integer.
QString quantitySum(const std::vector<json>& items)
{
    qint64 whole = 0;
    double real = 0.0;
    bool anyReal = false;
    for (const json& item : items) {
        const json* q = jsonField(item, "quantity");
        if (!q || q->is_null())
            continue;
        if (q->is_number_integer() || q->is_number_unsigned()) {
            whole += q->get<qint64>();
            real += q->get<double>();
        } else {
            real += strictNumber(item, "quantity");
            anyReal = true;
        }
    }
    return anyReal ? formatReal(real) : QString::number(whole);
}

BlockPtr buildGstSummaryLine(const std::vector<json>& items, const InvoiceTotalsResult& totals, bool estimate)
{
    if (estimate)
        return nullptr;
    QStringList slabs;
    for (const GstSlabTotals& slab : totals.slabs) {
        const QString half = fixed(roundTo2(roundTo2(slab.cgst + slab.sgst) / 2.0), 2);
        const QString rate = fixed(slab.gstPercent / 2.0, 1);
        slabs << fixed(slab.taxable, 2) + QStringLiteral("*") + rate + QStringLiteral("+") + rate + QStringLiteral("%=")
                     + half + QStringLiteral("SGST+") + half + QStringLiteral("CGST");
    }
    auto row = std::make_shared<Row>(Row::Main::Start, Row::Cross::Center);
    row->add(clippedText(QStringLiteral("GST->") + slabs.join(QStringLiteral(", ")), mono(6)), 1.0);
    row->add(line(QStringLiteral("I.QTY. ") + quantitySum(items), 7));
    Box::Style style;
    style.border = Sides::topOnly(0.3);
    style.padding = QMarginsF(3, 2, 3, 2);
    return box(row, style);
}

BlockPtr buildTotalsFooter(const json& invoice, const InvoiceTotalsResult& totals, std::size_t itemCount, bool estimate)
{
    const double sgst = estimate ? 0.0 : (jsonIsMissing(invoice, "sgstAmount") ? totals.sgst : strictNumber(invoice, "sgstAmount"));
    const double cgst = estimate ? 0.0 : (jsonIsMissing(invoice, "cgstAmount") ? totals.cgst : strictNumber(invoice, "cgstAmount"));
    const double discount = roundTo2(totals.subTotal - (totals.grandTotal - sgst - cgst));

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
        cells.push_back({QStringLiteral("CGST"), 1, fixed(cgst, 2)});
        cells.push_back({QStringLiteral("SGST"), 1, fixed(sgst, 2)});
        cells.push_back({QStringLiteral("CR./DR.\nNOTE"), 1, QStringLiteral("0.00")});
    }
    cells.push_back({QStringLiteral("NET TOTAL"), 2, fixed(totals.grandTotal, 2)});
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

BlockPtr buildPaymentStatus(const json& invoice)
{
    if (readFlag(invoice, "isPaid"))
        return nullptr;
    QString status = readString(invoice, "paymentStatus");
    if (jsonIsMissing(invoice, "paymentStatus"))
        status = QStringLiteral("PENDING");
    auto row = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Center);
    row->add(line(QStringLiteral("** CREDIT SALE **  ") + status, 7));
    row->add(line(QStringLiteral("Paid: Rs.") + fixed(strictNumber(invoice, "amountPaid"), 2) + QStringLiteral("   Due: Rs.")
                      + fixed(strictNumber(invoice, "amountRemaining"), 2),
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
    const QString words = rupeesInWords(wholeRupees(totals.grandTotal));
    return box(line(QStringLiteral("Rs. ") + words + QStringLiteral(" Only"), 9), style);
}

BlockPtr buildTermsAndSignatures(const QString& storeName, const json& invoice, const QImage* signature, bool estimate)
{
    auto column = std::make_shared<Column>(Column::Cross::Stretch);
    for (const QString& termsLine : termsLines(invoice))
        column->add(line(termsLine, 7.5));
    column->add(vgap(8));
    auto row = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Bottom);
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

} // namespace

QByteArray buildInvoicePdf(const json& invoice, const std::vector<json>& items, const StoreHeader& store,
                           const std::optional<QByteArray>& signatureBytes)
{
    ensurePdfFontsLoaded();
    const InvoiceFlags flags = InvoiceFlags::of(invoice);
    const bool schemeColumn = dotmatrixplan::schemeColumn(invoice, items);
    const PagePlan plan = dotmatrixplan::plan(invoice, items, store);
    const InvoiceTotalsResult totals = InvoiceCalculator::computeFromMap(invoice, items);
    std::optional<QImage> signature;
    if (signatureBytes && !signatureBytes->isEmpty())
        signature = QImage::fromData(*signatureBytes);

    // The closing parts are the same on every page that has them; they are built (and checked) once.
    auto closing = std::make_shared<Column>();
    if (BlockPtr gstLine = buildGstSummaryLine(items, totals, flags.estimate))
        closing->add(gstLine);
    closing->add(buildTotalsFooter(invoice, totals, items.size(), flags.estimate));
    if (BlockPtr payment = buildPaymentStatus(invoice))
        closing->add(payment);
    closing->add(buildAmountInWords(totals));
    const BlockPtr terms =
        buildTermsAndSignatures(store.name, invoice, signature ? &*signature : nullptr, flags.estimate);
    const BlockPtr title = buildTitle(flags.estimate);

    PdfPageWriter writer(PageFormat::a5Landscape(kMargin), QStringLiteral("Invoice ") + documentNumber(invoice));
    const int pageCount = int(plan.size());
    for (int p = 0; p < pageCount; ++p) {
        const bool last = p + 1 == pageCount;
        std::vector<const json*> pageItems;
        for (std::size_t index : plan[std::size_t(p)])
            pageItems.push_back(&items[index]);

        auto inside = std::make_shared<Column>();
        inside->add(buildItemsTableContent(pageItems, flags.estimate, flags.wholesale, schemeColumn, flags.zeroGst));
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
        QPainter& painter = writer.beginPage();
        page.paint(painter, writer.contentRect());
    }
    return writer.finish();
}

} // namespace kelvora::dotmatrixpdf
