#include <QTest>

#include <QCoro/QCoroTask>

#include "core/calc_engine/invoice_calculator.h"
#include "services/pdf_generation_service.h"
#include "services/pdf/invoice_sections.h"
#include "services/pdf/text_style.h"

#include "invoice_fixtures.h"
#include "pdf_text.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

QByteArray invoicePdf(const json& invoice, const std::vector<json>& items, InvoiceDocumentKind kind = {},
                      std::optional<QByteArray> logo = {}, std::optional<QByteArray> signature = {})
{
    PdfGenerationService service;
    const auto result = QCoro::waitFor(service.generateInvoicePdf(invoice, items, sampleStore(), logo, signature, kind));
    if (result.isFailure())
        qWarning() << "generation failed:" << result.failure().message;
    return result.isSuccess() ? result.data() : QByteArray();
}

} // namespace

class InvoicePdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void look()
    {
        json invoice = sampleInvoice();
        invoice["isPaid"] = false;
        invoice["amountPaid"] = 500.0;
        invoice["amountRemaining"] = 735.0;
        invoice["customerAddress"] = "Near Bus Stand";
        invoice["customerState"] = "Kerala";
        invoice["customerGstNumber"] = "32AAAAA0000A1Z5";
        const QByteArray pdf = invoicePdf(invoice, sampleItems(40), {}, pngImage(64, 64, Qt::red), pngImage(300, 80, Qt::blue));
        keepPdf(pdf, QStringLiteral("forty"));
        ensurePdfFontsLoaded();
        QImage logo(64,64,QImage::Format_RGB32);
        auto items = sampleItems(40);
        std::vector<const json*> page; for (int i=0;i<21;++i) page.push_back(&items[i]);
        qDebug() << invoicepdf::buildHeader(sampleStore(), false, 1, 3, &logo)->measure(583.28)
                 << invoicepdf::buildInfoSection(invoice, invoicepdf::NumberLabel::Invoice)->measure(583.28)
                 << invoicepdf::buildItemsTable(page, false, false, false)->measure(583.28)
                 << invoicepdf::buildItemsTable({}, false, false, false)->measure(583.28)
                 << QFontMetricsF(TextStyle::regular(8).font()).height() << QFontMetricsF(TextStyle::regular(8).font()).ascent()<< QFontMetricsF(TextStyle::regular(8).font()).descent();
    }
};

QTEST_MAIN(InvoicePdf)
#include "tst_invoice_pdf.moc"
