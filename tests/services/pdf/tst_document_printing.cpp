#include <QTest>

#include "models/invoice_document.h"
#include "services/pdf/invoice_document.h"
#include "services/pdf/pdf_error.h"
#include "services/pdf_pages.h"

#include "invoice_fixtures.h"
#include "pdf_text.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <ctime>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

json invoiceNumbered(const QString& number)
{
    json invoice = sampleInvoice();
    invoice["invoiceNumber"] = number.toStdString();
    return invoice;
}

PagedDocument invoicePages(const json& invoice, const std::vector<json>& items)
{
    return invoicepdf::invoiceDocument(InvoiceDocument::fromJson(invoice, items), sampleStore(), {}, false, false);
}

// The bytes of the file a printer set to write PDF wrote, after the pages first..last were drawn on it.
QByteArray printedToFile(const PagedDocument& document, int first, int last, int* drawn = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFullPage(true);
        const int pages = printPages(document, printer, first, last);
        if (drawn)
            *drawn = pages;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QDialog* printDialogOver(QWidget* parent)
{
    for (QDialog* dialog : parent->findChildren<QDialog*>())
        if (dialog->inherits("QPrintDialog"))
            return dialog;
    return nullptr;
}

} // namespace

class DocumentPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // What goes to the printer is the document's text and lines, page for page as in its PDF, not a
    // picture of the page: the number and the total read back from the printed file.
    void invoicePrintedAsText()
    {
        const json invoice = invoiceNumbered(QStringLiteral("INV/2627/1"));
        const std::vector<json> items = sampleItems(30);
        const PagedDocument document = invoicePages(invoice, items);
        const int pageCount = countPages(document);
        QVERIFY(pageCount > 1);

        int drawn = 0;
        const QByteArray printed = printedToFile(document, 1, pageCount, &drawn);
        QCOMPARE(drawn, pageCount);
        const QStringList pages = pdfPages(printed);
        QCOMPARE(pages.size(), pageCount);
        const QString total = QString::number(InvoiceDocument::fromJson(invoice, items).totals().grandTotal, 'f', 2);
        for (int p = 0; p < pageCount; ++p) {
            QVERIFY2(flat(pages[p]).contains(QStringLiteral("Invoice No: INV/2627/1")), qPrintable(pages[p]));
            QVERIFY(flat(pages[p]).contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pageCount)));
        }
        QVERIFY2(flat(pages.last()).contains(total), qPrintable(total + u'\n' + pages.last()));
        // The same words as the PDF written from the same document.
        const QStringList written = pdfPages(writePdf(document));
        QCOMPARE(written.size(), pageCount);
        for (int p = 0; p < pageCount; ++p)
            QCOMPARE(flat(pages[p]), flat(written[p]));
    }

    // A range of the dialog prints those pages alone; one past the end prints nothing.
    void pageRange()
    {
        const PagedDocument document = invoicePages(sampleInvoice(), sampleItems(30));
        const int pageCount = countPages(document);
        int drawn = 0;
        const QStringList pages = pdfPages(printedToFile(document, 2, 2, &drawn));
        QCOMPARE(drawn, 1);
        QCOMPARE(pages.size(), 1);
        QVERIFY(flat(pages[0]).contains(QStringLiteral("Page 2 of %1").arg(pageCount)));

        printedToFile(document, pageCount + 1, pageCount + 5, &drawn);
        QCOMPARE(drawn, 0);
    }

    void printerThatCannotStart()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/x/printed.pdf"));
        try {
            printPages(invoicePages(sampleInvoice(), sampleItems(1)), printer, 1, 1);
            QFAIL("no fault");
        } catch (const PdfError& e) {
            QCOMPARE(e.message(), QStringLiteral("The printer could not be started"));
        }
    }

    // The document keeps its name on the printer, exactly as given; "Print to file" proposes that name
    // made a plain file name: a number's "/" or "\\" would make it a path ("Invoice_INV/2627/1.pdf" is
    // not writable).
    void printerDocumentName_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("file");
        QTest::newRow("slashes") << QStringLiteral("Invoice_INV/2627/1") << QStringLiteral("Invoice_INV_2627_1.pdf");
        QTest::newRow("backslash") << QStringLiteral("Lab_Report_MRN\\7") << QStringLiteral("Lab_Report_MRN_7.pdf");
        QTest::newRow("colon and dot at the end") << QStringLiteral("Receipt R:1.") << QStringLiteral("Receipt R_1_.pdf");
        QTest::newRow("plain") << QStringLiteral("Challan_CH-12") << QStringLiteral("Challan_CH-12.pdf");
    }
    void printerDocumentName()
    {
        QFETCH(QString, job);
        QFETCH(QString, file);
        QWidget parent;
        parent.show();
        QCoro::Task<Result<SystemPrint>> printing = printWithDialog(&parent, invoicePages(sampleInvoice(), sampleItems(1)), job);
        QTRY_VERIFY(printDialogOver(&parent));
        auto* dialog = qobject_cast<QPrintDialog*>(printDialogOver(&parent));
        QVERIFY(dialog);
        QCOMPARE(dialog->printer()->docName(), job);
        QCOMPARE(dialog->printer()->toPage(), 1);
        auto* fileField = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(fileField);
        QCOMPARE(QFileInfo(fileField->text()).fileName(), file);
        QVERIFY(QFileInfo(fileField->text()).dir().exists());
        dialog->reject();
        const Result<SystemPrint> printed = await(std::move(printing));
        QVERIFY(printed.isSuccess());
        QCOMPARE(printed.data(), SystemPrint::TurnedDown);
    }
};

QTEST_MAIN(DocumentPrinting)
#include "tst_document_printing.moc"
