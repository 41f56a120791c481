// A PDF's pages drawn as images (the invoice preview, a supplier's bill): a file of thousands of pages or
// of a page of any size is drawn within its limits, and says what was left out.

#include "services/pdf_pages.h"

#include <QTest>

using namespace kelvora;

namespace {

// A PDF of `count` blank pages of `width` x `height` points, each with a line of its own.
QByteArray blankPdf(int count, double width = 595, double height = 842)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const QByteArray content = "0 0 0 RG 2 w 20 20 m 200 200 l S";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const QByteArray box = "[0 0 " + QByteArray::number(width) + " " + QByteArray::number(height) + "]";
    for (int i = 0; i < count; ++i)
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Contents 3 0 R >>");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

class PdfPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aShortDocumentIsDrawnWhole()
    {
        const Result<PdfPageImages> drawn = renderPdfPagesBlocking(blankPdf(3), 1.0);
        QVERIFY2(drawn.isSuccess(), drawn.isFailure() ? qPrintable(drawn.failure().message) : "");
        QCOMPARE(drawn.data().pageCount, 3);
        QCOMPARE(drawn.data().pages.size(), 3);
        QCOMPARE(drawn.data().pages.first().size(), QSize(595, 842));
        QVERIFY(!drawn.data().leftSomeOut());
        QVERIFY(drawn.data().leftOutText().isEmpty());
    }

    // Two thousand pages: the first fifty are drawn, and the rest is said to be left out.
    void thousandsOfPagesAreCut()
    {
        const Result<PdfPageImages> drawn = renderPdfPagesBlocking(blankPdf(2000), 0.5);
        QVERIFY(drawn.isSuccess());
        QCOMPARE(drawn.data().pageCount, 2000);
        QCOMPARE(drawn.data().pages.size(), PdfPageLimits{}.maxPages);
        QCOMPARE(drawn.data().leftOutText(), QStringLiteral("Showing the first 50 of 2,000 pages"));
    }

    // A page as large as a PDF allows (200 inches a side) at 200 dpi would be 1.6 billion pixels: it is
    // drawn smaller, its shape kept.
    void aHugePageIsDrawnSmaller()
    {
        const Result<PdfPageImages> drawn = renderPdfPagesBlocking(blankPdf(1, 14400, 7200), 200.0 / 72.0);
        QVERIFY(drawn.isSuccess());
        QCOMPARE(drawn.data().pages.size(), 1);
        const QSize size = drawn.data().pages.first().size();
        QVERIFY(qint64(size.width()) * size.height() <= PdfPageLimits{}.maxPagePixels);
        QVERIFY(qint64(size.width()) * size.height() > PdfPageLimits{}.maxPagePixels * 9 / 10);
        QCOMPARE(qRound(double(size.width()) / size.height() * 100), 200);
        QVERIFY(!drawn.data().leftSomeOut());
    }

    // The pixels of all pages together have a limit too; the first page is always drawn.
    void pixelsOfAllPagesAreLimited_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("drawn");
        QTest::newRow("room for two pages of 1,000 x 1,000") << qint64(2'500'000) << 2;
        QTest::newRow("room for less than one") << qint64(10) << 1;
        QTest::newRow("room for all") << qint64(100'000'000) << 5;
    }
    void pixelsOfAllPagesAreLimited()
    {
        QFETCH(qint64, total);
        QFETCH(int, drawn);
        const Result<PdfPageImages> pages =
            renderPdfPagesBlocking(blankPdf(5, 1000, 1000), 1.0, PdfPageLimits{100, 2'000'000, total});
        QVERIFY(pages.isSuccess());
        QCOMPARE(pages.data().pages.size(), drawn);
        QCOMPARE(pages.data().pageCount, 5);
        QCOMPARE(pages.data().leftSomeOut(), drawn < 5);
    }

    void notAPdfFails()
    {
        const Result<PdfPageImages> drawn = renderPdfPagesBlocking(QByteArray("not a pdf"), 1.0);
        QVERIFY(drawn.isFailure());
    }
};

QTEST_MAIN(PdfPages)
#include "tst_pdf_pages.moc"
