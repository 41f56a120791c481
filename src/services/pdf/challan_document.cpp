/*
 * Lays out a delivery challan from its JSON map, its item lines and the store's details. Separate
 * builders turn these into a page header, an items table, a totals frame and a closing block with
 * declaration and signatures; layChallan then feeds them to a flowing document in that order. Both
 * entry points go through layChallan: one returns finished PDF bytes, the other returns a document
 * that is laid out later, when a page writer is supplied. Amounts are printed as stored, except
 * the net rate, which is worked out per line, and the grand total, which is reduced to whole
 * rupees.
 */
#include "services/pdf/challan_document.h"

#include "core/theme/app_colors.h"
#include "services/pdf/document_values.h"
#include "services/pdf/flow_document.h"
#include "services/pdf/invoice_sections.h"
#include "services/pdf/layout.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/table.h"
#include "services/pdf/text_style.h"

namespace kelvora::challanpdf {

using namespace pdfdoc;

namespace {

const QColor kLightGrey = AppColors::paleGrey;
const QColor kGrey = AppColors::midGrey;
const QColor kRecipientFill = AppColors::neutral50;

// What a text of the challan map that is absent or null prints as ("" stays "").
const QString kDash = QStringLiteral("-");

// Label and value are two runs of one text, so they are aligned together as a single piece.
BlockPtr labelled(const QString& label, const QString& value, double size, HAlign align = HAlign::Left)
{
    return richText({{label, TextStyle::bold(size)}, {value, TextStyle::regular(size)}}, align);
}

// Starts from the caption style and switches its underline off; used for the line above the amount
// in words.
TextStyle italic(double size)
{
    TextStyle style = TextStyle::caption(size);
    style.underline = false;
    return style;
}

// The two data sources treat gaps differently: an empty address, phone, GSTIN or licence of the
// store drops its whole line, while an absent challan field keeps its label and prints "-". The
// form therefore shows the same challan lines whatever was filled in.
BlockPtr buildChallanHeader(const json& challan, const StoreHeader& store)
{
    auto left = std::make_shared<Column>(Column::Cross::Start);
    left->add(text(store.name, TextStyle::bold(16, invoicepdf::kDarkBlue)));
    if (!store.address.isEmpty())
        left->add(text(store.address, TextStyle::regular(9, kGrey)));
    if (!store.phone.isEmpty())
        left->add(text(QStringLiteral("Ph: ") + store.phone, TextStyle::regular(9, kGrey)));
    left->add(vgap(4));
    if (!store.gstNumber.isEmpty())
        left->add(text(QStringLiteral("GSTIN: ") + store.gstNumber, TextStyle::bold(9)));
    if (!store.drugLicence.isEmpty())
        left->add(text(QStringLiteral("DL No: ") + store.drugLicence, TextStyle::bold(9)));

    Box::Style badge;
    badge.fill = kLightGrey;
    badge.radius = 4;
    // Margins run left, top, right, bottom: 12 points at the sides, 4 above and below.
    badge.padding = QMarginsF(12, 4, 12, 4);
    badge.fillWidth = false;
    // Empty when the challan has no date, in which case the date line below prints "-".
    const std::optional<QDateTime> date = readDateTime(challan, "challanDate");
    auto right = std::make_shared<Column>(Column::Cross::End);
    right->add(box(text(QStringLiteral("DELIVERY CHALLAN"), TextStyle::bold(12, invoicepdf::kDarkBlue)), badge));
    right->add(vgap(8));
    right->add(labelled(QStringLiteral("Challan No: "), readString(challan, "challanNumber", kDash), 9, HAlign::Right));
    right->add(labelled(QStringLiteral("Date: "), date ? printedDateOf(*date).toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-"),
                        9, HAlign::Right));
    right->add(labelled(QStringLiteral("Transport Mode: "), readString(challan, "transportMode", kDash), 9, HAlign::Right));
    right->add(labelled(QStringLiteral("Vehicle No: "), readString(challan, "vehicleNumber", kDash), 9, HAlign::Right));

    auto top = std::make_shared<Row>(Row::Main::Start, Row::Cross::Top);
    // Weights 2 and 1 give the store's details two thirds of the width and the challan's own
    // details one third.
    top->add(left, 2.0);
    top->add(right, 1.0);

    // GSTIN, state and state code share one line inside the recipient box, set apart by gaps of 20
    // points.
    auto ids = std::make_shared<Row>();
    ids->add(labelled(QStringLiteral("GSTIN: "), readString(challan, "recipientGstin", kDash), 9));
    ids->add(hgap(20));
    ids->add(labelled(QStringLiteral("State: "), readString(challan, "recipientState", kDash), 9));
    ids->add(hgap(20));
    ids->add(labelled(QStringLiteral("Code: "), readString(challan, "recipientStateCode", kDash), 9));
    auto recipient = std::make_shared<Column>();
    recipient->add(labelled(QStringLiteral("Recipient: "), readString(challan, "recipientName", kDash), 10));
    recipient->add(labelled(QStringLiteral("Address: "), readString(challan, "recipientAddress", kDash), 9));
    recipient->add(ids);
    recipient->add(labelled(QStringLiteral("Phone: "), readString(challan, "recipientPhone", kDash), 9));
    Box::Style recipientStyle;
    recipientStyle.fill = kRecipientFill;
    recipientStyle.border = Sides::all(0.5);
    recipientStyle.padding = QMarginsF(8, 8, 8, 8);

    auto header = std::make_shared<Column>();
    header->add(top);
    header->add(vgap(12));
    header->add(box(recipient, recipientStyle));
    return header;
}

// A quantity of a challan line: whole numbers without decimals, a fraction with up to two decimals.
QString challanQuantity(double q)
{
    return upToTwoDecimals(q);
}

// One list of columns supplies the widths, the headings and the alignment of the body cells. The
// values built for each item must keep the same order and number as that list, so a column added,
// removed or moved has to change in both places.
Table buildChallanItemsTable(const std::vector<json>& items)
{
    struct Col {
        QString heading;
        double share;
        HAlign align;
    };
    // The shares are relative, not points or percentages. They add up to 10.3, so the medicine
    // name with 2.5 gets about a quarter of the table's width and the serial number with 0.5 about
    // a twentieth.
    const std::vector<Col> cols{{QStringLiteral("S.No"), 0.5, HAlign::Center},
                                {QStringLiteral("HSN"), 0.8, HAlign::Center},
                                {QStringLiteral("Medicine Name\n& Pack"), 2.5, HAlign::Left},
                                {QStringLiteral("Batch"), 0.8, HAlign::Center},
                                {QStringLiteral("Exp"), 0.7, HAlign::Center},
                                {QStringLiteral("Qty"), 0.7, HAlign::Center},
                                {QStringLiteral("Rate"), 0.8, HAlign::Right},
                                {QStringLiteral("NET\nRATE"), 0.7, HAlign::Right},
                                {QStringLiteral("GST%"), 0.6, HAlign::Center},
                                {QStringLiteral("DISC\n%"), 0.6, HAlign::Center},
                                {QStringLiteral("Total"), 0.9, HAlign::Right},
                                {QStringLiteral("MRP"), 0.7, HAlign::Right}};
    Table::Style style;
    style.lines = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, Qt::black};
    style.cellPadding = QMarginsF(2, 3, 2, 3);
    style.headingFill = kLightGrey;
    std::vector<double> shares;
    Table::Cells heading;
    for (const Col& c : cols) {
        shares.push_back(c.share);
        heading.push_back(text(c.heading, TextStyle::bold(7), c.align));
    }
    Table table(shares, style);
    table.addHeading(std::move(heading));

    const TextStyle body = TextStyle::regular(7);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const json& item = items[i];
        QString name = readString(item, "medicineName");
        const QString pack = readString(item, "packSize");
        // The pack is joined to the name in one cell: a pack of "10x10" adds " (10x10)", and an
        // empty pack adds no brackets.
        if (!pack.isEmpty())
            name += QStringLiteral(" (") + pack + QStringLiteral(")");
        QString qty = challanQuantity(strictNumber(item, "quantity"));
        const double free = strictNumber(item, "freeQuantity");
        // Free goods are shown beside the billed quantity and not added to it: 10 billed with 2
        // free prints "10+2". A free quantity of 0 prints just "10".
        if (free > 0.0)
            qty += QStringLiteral("+") + challanQuantity(free);
        const double rate = strictNumber(item, "unitPrice");
        const double discount = strictNumber(item, "tradeDiscountPct");
        // The order here is that of the columns above. Net rate takes the trade discount off the
        // unit price before tax is considered: 80 with 12.5 percent off is 80 * 0.875, printed as
        // 70.00. The line total is the stored figure and is not recalculated from quantity and
        // rate. MRP comes from "mrp", and from "mrpPrice" when the first is missing.
        const std::vector<QString> values{QString::number(i + 1),
                                          readString(item, "hsnCode"),
                                          name,
                                          readString(item, "batchNumber"),
                                          expiryText(readString(item, "expiryDate"), readDateTime(item, "expiryDate"), QStringLiteral("MM/yy"), 5, false),
                                          qty,
                                          fixed(rate, 2),
                                          fixed(rate * (1.0 - discount / 100.0), 2),
                                          fixed(strictNumber(item, "gstPercent"), 1),
                                          fixed(discount, 2),
                                          fixed(strictNumber(item, "totalPrice"), 2),
                                          fixed(strictNumber(item, jsonIsMissing(item, "mrp") ? "mrpPrice" : "mrp"), 2)};
        Table::Cells cells;
        // Each value takes its alignment from the column with the same index, so there must never
        // be more values than columns.
        for (std::size_t c = 0; c < values.size(); ++c)
            cells.push_back(text(values[c], body, cols[c].align));
        table.addRow(std::move(cells));
    }
    return table;
}

// The free space goes between the two texts, which puts the label at the left edge and the figure
// at the right. The side padding of 6 matches that of the grand total box, so the figures line up
// beneath each other.
BlockPtr challanTotalRow(const QString& label, const QString& value)
{
    auto row = std::make_shared<Row>(Row::Main::SpaceBetween);
    row->add(text(label, TextStyle::regular(8)));
    row->add(text(value, TextStyle::regular(8)));
    return padded(row, QMarginsF(6, 3, 6, 3));
}

BlockPtr buildChallanFooterTotals(const json& challan)
{
    // The words and the grand total figure both come from this one whole number, so the two cannot
    // disagree on paper. Sub total and GST amount are printed separately with two decimals and are
    // not added up or checked against it.
    const qint64 whole = wholeRupees(strictNumber(challan, "totalValue"));
    auto words = std::make_shared<Column>();
    words->add(text(QStringLiteral("Amount in Words:"), italic(8)));
    words->add(text(QStringLiteral("Rs. Rupees ") + rupeesInWords(whole) + QStringLiteral(" Only"), TextStyle::bold(9)));

    auto grand = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Center);
    grand->add(text(QStringLiteral("Grand Total"), TextStyle::bold(9)));
    grand->add(text(QString::number(whole), TextStyle::bold(10, invoicepdf::kDarkBlue)));
    Box::Style grandStyle;
    grandStyle.fill = kLightGrey;
    // A line along the top only, separating the grand total from the two figures above it without
    // drawing a second frame inside the outer one.
    grandStyle.border = Sides::topOnly(0.5);
    grandStyle.padding = QMarginsF(6, 4, 6, 4);

    auto figures = std::make_shared<Column>();
    figures->add(challanTotalRow(QStringLiteral("Sub Total"), fixed(strictNumber(challan, "subTotal"), 2)));
    figures->add(challanTotalRow(QStringLiteral("GST Amount"), fixed(strictNumber(challan, "gstAmount"), 2)));
    figures->add(box(grand, grandStyle));
    Box::Style rightStyle;
    rightStyle.border = Sides{0.5, 0, 0, 0};

    // Stretch gives both cells the full height of the row, so the border of the figures box does
    // not stop short when a long amount in words wraps over more lines.
    auto row = std::make_shared<Row>(Row::Main::Start, Row::Cross::Stretch);
    // Weights 6 and 3 leave two thirds of the width to the words, which can run long, and one
    // third to the figures.
    row->add(padded(words, QMarginsF(6, 6, 6, 6)), 6.0);
    row->add(box(figures, rightStyle), 3.0);
    Box::Style frame;
    frame.border = Sides::all(0.5);
    return box(row, frame);
}

// Two halves of equal width: the declaration with the receiver's signature on the left, the
// store's signature on the right. Apart from the store's name the wording is fixed, so nothing is
// read from the challan here.
BlockPtr buildChallanTermsAndSignatures(const QString& storeName)
{
    auto left = std::make_shared<Column>(Column::Cross::Start);
    left->add(text(QStringLiteral("Declaration:"), TextStyle::bold(8)));
    left->add(vgap(2));
    left->add(text(QStringLiteral("This is a Delivery Challan and not an Invoice. The goods are being sent for the "
                                  "purpose mentioned above. All disputes subject to local jurisdiction only. E & O.E."),
                   TextStyle::regular(7, kGrey)));
    // Blank space for signing by hand above the caption; the right half leaves the same 24 points.
    left->add(vgap(24));
    left->add(text(QStringLiteral("Receiver's Signature"), TextStyle::caption(9)));

    auto right = std::make_shared<Column>(Column::Cross::End);
    right->add(text(QStringLiteral("For ") + storeName, TextStyle::bold(10), HAlign::Right));
    right->add(vgap(24));
    right->add(text(QStringLiteral("Authorised Signatory"), TextStyle::caption(9), HAlign::Right));

    auto row = std::make_shared<Row>(Row::Main::Start, Row::Cross::Top);
    row->add(left, 1.0);
    row->add(right, 1.0);
    return row;
}

void layChallan(PdfPageWriter& writer, const json& challan, const std::vector<json>& challanItems,
                const StoreHeader& store)
{
    // Everything is read (and every fault found) before the first page is written.
    const BlockPtr header = buildChallanHeader(challan, store);
    const Table table = buildChallanItemsTable(challanItems);
    const BlockPtr totals = buildChallanFooterTotals(challan);
    const BlockPtr declaration = buildChallanTermsAndSignatures(store.name);

    // The header is handed over at construction because it belongs to every page; the pieces added
    // below follow each other once, in the order of the calls.
    FlowDocument document(writer, header);
    document.addGap(10);
    document.addTable(table);
    document.addGap(20);
    document.addBlock(totals);
    document.addGap(8);
    document.addBlock(declaration);
}

// Throws JsonKindError when the challan number is of the wrong kind. buildChallanPdf lets that
// pass on, while challanDocument catches it.
QString challanTitle(const json& challan) { return QStringLiteral("Challan ") + readString(challan, "challanNumber"); }

} // namespace

QByteArray buildChallanPdf(const json& challan, const std::vector<json>& challanItems, const StoreHeader& store)
{
    // Runs before any text is built, since the blocks and the writer depend on the fonts.
    ensurePdfFontsLoaded();
    PdfPageWriter writer(PageFormat::a4Portrait(24.0), challanTitle(challan));
    layChallan(writer, challan, challanItems, store);
    return writer.finish();
}

// Works in two stages: the title is settled at once, while reading the rest and painting wait
// until the returned document is laid out. An error in the data therefore shows up at that later
// point and not in this call.
PagedDocument challanDocument(json challan, std::vector<json> challanItems, StoreHeader store)
{
    // A number of the wrong kind is the document's fault, told when it is laid out.
    QString title = QStringLiteral("Challan");
    // If the number cannot be read, the plain title "Challan" stays. The fault is not lost,
    // because the header reads the same field again during layout and throws there.
    try {
        title = challanTitle(challan);
    } catch (const JsonKindError&) {
    }
    // The closure takes over the challan, items and store, so the document can be laid out after
    // the caller's data is gone. This must come after the title is read, since the move empties
    // the parameter.
    auto lay = [challan = std::move(challan), items = std::move(challanItems),
                store = std::move(store)](PdfPageWriter& writer) { layChallan(writer, challan, items, store); };
    // The same page size and margin of 24 as in buildChallanPdf, so that printed pages and the PDF
    // break in the same places; change both together.
    return {PageFormat::a4Portrait(24.0), std::move(title), std::move(lay)};
}

} // namespace kelvora::challanpdf
