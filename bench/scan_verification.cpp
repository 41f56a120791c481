// A supplier's bill on the scan verification page: a three-page A4 PDF drawn at 200 dots per inch on the
// worker pool while the page is on screen, from the page's opening to the pages shown and painted; the
// longest the UI thread went without serving a 5 ms timer meanwhile is the max_ui_gap_ms counter (the
// window answering). Beside it the bare work the page wraps: the same three pages drawn on the calling
// thread. Goal: the pages in under 1.5 s, the window answering throughout.
#include "core/clock.h"
#include "features/purchase/screens/scan_verification_screen.h"
#include "widgets/page_images_view.h"
#include "services/pdf_pages.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace kelvora;

namespace {

// A bill of three A4 pages: a heading and a ruled table of 25 lines on each.
QByteArray threePageBill()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    const int w = writer.width();
    const int rowHeight = writer.height() / 34;
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Sans"), 16, QFont::Bold));
        painter.drawText(QRect(0, 0, w, rowHeight * 3), Qt::AlignCenter,
                         QStringLiteral("MedSupply Distributors  -  Tax Invoice MSD/2425/0187  -  page %1 of 3").arg(page + 1));
        painter.setFont(QFont(QStringLiteral("Sans"), 9));
        for (int row = 0; row < 25; ++row) {
            const int y = rowHeight * (5 + row);
            painter.drawLine(0, y, w, y);
            painter.drawText(QRect(0, y, w, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                             QStringLiteral("%1  Dolo 650 Tablet 15s   30049099   DL%2   12/26   20   2   24.50   33.60   12%   521.36")
                                 .arg(page * 25 + row + 1)
                                 .arg(4500 + row));
        }
    }
    painter.end();
    return bytes;
}

OcrInvoiceData billLines()
{
    OcrInvoiceData bill;
    bill.supplierName = QStringLiteral("MedSupply Distributors");
    for (int i = 0; i < 75; ++i) {
        OcrInvoiceItem item;
        item.medicineName = QStringLiteral("Dolo 650 Tablet %1").arg(i + 1);
        item.batchNo = QStringLiteral("DL%1").arg(4500 + i);
        item.expiryDate = QStringLiteral("12/26");
        item.quantity = 20;
        item.rate = 24.5;
        item.mrp = 33.6;
        item.gstPct = 12;
        item.netAmount = 521.36;
        bill.items.push_back(item);
    }
    return bill;
}

void BM_VerificationBillPages(benchmark::State& state)
{
    const QByteArray pdf = threePageBill();
    const OcrInvoiceData bill = billLines();
    double worstGap = 0;
    for (auto _ : state) {
        ScanVerificationScreen screen(bill, pdf, std::nullopt);
        screen.resize(1400, 900);
        QEventLoop loop;
        QObject::connect(&screen, &ScanVerificationScreen::billShown, &loop, &QEventLoop::quit);
        // The UI thread's answer: how long between two turns of a 5 ms timer while the pages are drawn.
        QElapsedTimer sinceTick;
        double gap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        screen.show();
        sinceTick.start();
        ticker.start();
        if (!screen.billReady())
            loop.exec();
        ticker.stop();
        gap = std::max(gap, double(sinceTick.nsecsElapsed()) / 1e6);
        screen.billView()->repaint();
        worstGap = std::max(worstGap, gap);
        if (screen.billView()->pages().size() != 3)
            state.SkipWithError("the bill's pages were not drawn");
    }
    state.counters["max_ui_gap_ms"] = worstGap;
}
BENCHMARK(BM_VerificationBillPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareBillPages(benchmark::State& state)
{
    const QByteArray pdf = threePageBill();
    for (auto _ : state) {
        const Result<PdfPageImages> pages = renderPdfPagesBlocking(pdf, ScanVerificationScreen::kPdfDotsPerInch / 72.0);
        if (pages.isFailure() || pages.data().pages.size() != 3)
            state.SkipWithError("the bill's pages were not drawn");
        benchmark::DoNotOptimize(pages.isSuccess());
    }
}
BENCHMARK(BM_BareBillPages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    kelvora::Clock::readTimeZoneOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
