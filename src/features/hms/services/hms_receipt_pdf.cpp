/*
 * Lays out a payment receipt from top to bottom: heading, patient and invoice, billed items,
 * totals and payment. hmsReceiptDocument wraps layReceipt and its data for a page writer, and
 * hmsReceiptPdf writes that same document to bytes.
 */
#include "features/hms/services/hms_receipt_pdf.h"

#include "core/theme/app_colors.h"
#include "services/pdf/flow_document.h"
#include "services/pdf/layout.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/text_block.h"

#include <QLocale>

namespace kelvora {

namespace {

// One row of the receipt, used for both details and amounts. Only the left text is given a weight;
// the right one is aligned to the right edge.
BlockPtr line(const QString& left, const QString& right, const TextStyle& style)
{
    auto row = std::make_shared<Row>(Row::Main::SpaceBetween);
    row->add(text(left, style), 1.0);
    row->add(text(right, style, HAlign::Right));
    return row;
}

void layReceipt(PdfPageWriter& writer, const HmsReceipt& r)
{
    const TextStyle body = TextStyle::regular(10);
    const TextStyle strong = TextStyle::bold(10);
    auto header = std::make_shared<Column>();
    header->add(text(r.hospitalName.toUpper(), TextStyle::bold(16, AppColors::primary), HAlign::Center));
    header->add(text(QStringLiteral("Payment Receipt  ") + r.payment.receiptNumber, TextStyle::regular(9, Qt::darkGray), HAlign::Center));
    header->add(vgap(6));
    header->add(std::make_shared<Rule>(0.8));
    FlowDocument doc(writer, header);
    doc.addGap(8);
    // Without a patient the line reads "Walk-in" and "N/A"; a patient with an empty MRN keeps the
    // name and gets "N/A". The patient is tested before it is read.
    doc.addBlock(line(QStringLiteral("Patient: ") + (r.patient ? r.patient->fullName : QStringLiteral("Walk-in")),
                      QStringLiteral("MRN: ") + (r.patient && !r.patient->mrn.isEmpty() ? r.patient->mrn : QStringLiteral("N/A")), strong));
    // Month names stay English on any machine, and AP selects the 12-hour clock: 14:05 prints as
    // 02:05 PM.
    doc.addBlock(line(QStringLiteral("Invoice: ") + r.invoice.invoiceNumber,
                      QStringLiteral("Date: ") + QLocale(QLocale::English).toString(r.printedAt, QStringLiteral("dd MMM yyyy, hh:mm AP")), body));
    doc.addGap(6);
    doc.addBlock(std::make_shared<Rule>(0.5, Qt::gray));
    doc.addGap(4);
    doc.addBlock(text(QStringLiteral("Items Billed:"), strong));
    for (const HmsBillingLineItem& item : r.bill.lines)
        doc.addBlock(line(QStringLiteral("%1 (%2x)").arg(item.name).arg(item.quantity), billMoney(item.total()), body));
    doc.addGap(4);
    doc.addBlock(std::make_shared<Rule>(0.5, Qt::gray));
    doc.addBlock(line(QStringLiteral("Subtotal:"), billMoney(r.bill.subtotal()), body));
    // No discount, no row. Only %1 is a marker; the second percent sign is printed, as in
    // "Discount (10%):".
    if (r.bill.discountAmount() > 0)
        doc.addBlock(line(QStringLiteral("Discount (%1%):").arg(appliedPercent(r.bill.discountPercent)),
                          QStringLiteral("- ") + billMoney(r.bill.discountAmount()), body));
    doc.addBlock(line(QStringLiteral("Total Net Bill:"), billMoney(r.bill.netTotal()), strong));
    doc.addGap(6);
    // The amount comes from the payment, not from the bill, so it can differ from the net total
    // above.
    doc.addBlock(line(QStringLiteral("Paid via %1:").arg(r.payment.paymentMode), billMoney(r.payment.amount), TextStyle::bold(12)));
}

} // namespace

PagedDocument hmsReceiptDocument(HmsReceipt receipt)
{
    // The title is built first because the receipt is moved into the function below.
    QString title = QStringLiteral("Receipt ") + receipt.payment.receiptNumber;
    return {PageFormat::a4Portrait(36), std::move(title),
            [receipt = std::move(receipt)](PdfPageWriter& writer) { layReceipt(writer, receipt); }};
}

QByteArray hmsReceiptPdf(const HmsReceipt& receipt) { return writePdf(hmsReceiptDocument(receipt)); }

} // namespace kelvora
