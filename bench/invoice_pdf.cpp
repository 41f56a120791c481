// Printed documents: a 40-line invoice PDF (opened for preview from the invoice detail) and the bulk
// export of 100 invoices into one file from the invoice list. Both are laid out on a worker thread;
// these figures are the time that worker takes and the size of the file. The 40-line invoice is set
// beside a bare QPdfWriter/QPainter program that writes the same rows on the same pages with the same
// faces and no layout layer; the two are written in turn, one of each per iteration, so that a busy
// machine slows both alike, and the run ends with the ratio of their median times.
#include "core/clock.h"
#include "services/pdf/challan_document.h"
#include "services/pdf/dot_matrix_document.h"
#include "services/pdf/invoice_document.h"
#include "services/pdf/page_plan.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/text_style.h"
#include "support/invoice_data.h"
#include "support/timings.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

// Only the number and the paid flag depend on n: n = 1 gives INV-2025-1001 and paid, since 1 % 3
// is 1, while 0, 3, 6 and so on are unpaid. The amounts and the customer stay the same, so
// documents differ mainly by their lines.
json invoiceMap(int n)
{
    return {{"invoiceNumber", "INV-2025-" + std::to_string(1000 + n)},
            {"createdAt", "2025-04-01T13:40:00Z"},
            {"isPaid", n % 3 != 0},
            {"amountPaid", 100},
            {"amountRemaining", 900},
            {"customerName", "City Care Pharmacy"},
            {"customerPhone", "9000000001"},
            {"customerAddress", "Kothrud, Pune"},
            {"customerGstNumber", "27AAAAA0000A1Z5"},
            {"paymentMode", "Credit"}};
}

// Processor time used so far by the calling thread, in milliseconds: 2 s and 500,000,000 ns give
// 2500. Only the difference of two readings taken on the same thread means anything, and time
// spent waiting for a processor is not in it.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Medians per document of the paired run (wall clock and this thread's processor time, the fairer
// figure on a busy machine), for the ratio printed at the end.
struct Paired {
    // Stays at zero until BM_InvoiceBesideBare40Lines has run. main() reads it after the
    // benchmarks and takes a zero bareCpuMs as the sign that the paired run was filtered out.
    double invoiceMs = 0, invoiceCpuMs = 0, bareMs = 0, bareCpuMs = 0;
} paired;

// The conversion from JSON happens in here, so both benchmarks that call this count it as part of
// the document's cost.
QByteArray invoicePdf(const json& invoice, const std::vector<json>& lines)
{
    return invoicepdf::buildInvoicePdf(InvoiceDocument::fromJson(invoice, lines), bench::storeHeader(), {}, false, false);
}

// The invoice and its lines are made once, before the loop, so the timing covers only the
// conversion and the writing. The size reported is that of the last document written.
void BM_InvoicePdf40Lines(benchmark::State& state)
{
    const json invoice = invoiceMap(1);
    const auto lines = bench::invoiceLines(40, 7);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = invoicePdf(invoice, lines);
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    // A kB here is 1024 bytes: a file of 51,200 bytes is reported as 50.
    state.counters["pdf_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_InvoicePdf40Lines)->Unit(benchmark::kMillisecond);

// An item without the key prints as 0.00, and 12.5 prints as 12.50. A key that is present but
// holds no number makes value() throw.
QString money(const json& item, const char* key)
{
    return QString::number(item.value(key, 0.0), 'f', 2);
}

// The same 40 rows on the same pages (the invoice's own page plan), with the store header, the invoice
// details and the totals, each text drawn once with QPainter::drawText at a fixed point: no measuring,
// no alignment, no wrapping.
QByteArray barePdf(const json& invoice, const std::vector<json>& items, const StoreHeader& store)
{
    // Declared before the buffer, writer and painter that write into it, so it outlives them all.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, which is what every coordinate below
    // assumes. At the writer's much finer default resolution the same numbers would draw a tiny
    // page in one corner.
    writer.setResolution(72);
    // The size is given upright and Landscape turns it, so the usable width is 595.28 points, the
    // figure used for the columns below. With zero margins the painter's origin is the corner of
    // the paper.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(419.53, 595.28), QPageSize::Point), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    const QFont title = TextStyle::bold(14).font();
    const QFont label = TextStyle::bold(7.5).font();
    const QFont body = TextStyle::regular(8).font();
    const QFont caption = TextStyle::caption(9).font();
    // Relative column widths, matched by position with the headings and with each row's cells: a
    // column added or removed must change all three and the loops' count of 12. The shares sum to
    // 17.1, so over 583.28 points PARTICULARS gets 583.28 * 3.5 / 17.1, about 119.4 points.
    const double shares[] = {1.0, 3.5, 1.0, 1.2, 1.3, 1.3, 1.0, 1.0, 1.5, 1.3, 1.5, 1.5};
    const QString headings[] = {"HSN.", "PARTICULARS", "PACK",   "QTY.\n+FREE", "RATE",  "NET\nRATE",
                                "GST.\n%", "DISC.\n%",   "AMOUNT", "M.R.P.",      "BATCH", "/EXP."};
    const double left = 6.0, width = 595.28 - 12.0;
    double shareSum = 0.0;
    for (double s : shares)
        shareSum += s;
    // The plan is made inside this function, so its cost and that of the JSON conversion count in
    // the bare time too. Each page of the plan holds indexes into items, so it must be made from
    // that same list.
    const PagePlan plan = invoiceplan::plan(InvoiceDocument::fromJson(invoice, items), false, false);

    QPainter painter(&writer);
    for (std::size_t p = 0; p < plan.size(); ++p) {
        // The painter has already opened the first page, so a new one is asked for only from the
        // second on; otherwise the file would start with a blank page.
        if (p > 0)
            writer.newPage();
        // y is the top of the next block. drawText at a point takes the text's baseline, hence the
        // extra 9 or 14 points added in each call.
        double y = 6.0;
        painter.setFont(title);
        painter.drawText(QPointF(left + 200, y + 14), store.name);
        y += 18;
        painter.setFont(body);
        painter.drawText(QPointF(left + 150, y + 9),
                         store.address + QStringLiteral(", ") + store.state + QStringLiteral(" Ph: ") + store.phone);
        y += 11;
        painter.drawText(QPointF(left + 100, y + 9),
                         QStringLiteral("GSTIN: ") + store.gstNumber + QStringLiteral("  D.L.No.: ") + store.drugLicence
                             + QStringLiteral("  FSSAI: ") + store.foodLicenceNumber);
        y += 13;
        painter.setFont(label);
        const QString details[] = {QStringLiteral("Invoice No: ") + QString::fromStdString(invoice.value("invoiceNumber", "")),
                                   QStringLiteral("Date: 01/04/2025"),
                                   QStringLiteral("Customer: ") + QString::fromStdString(invoice.value("customerName", "")),
                                   QStringLiteral("Phone: ") + QString::fromStdString(invoice.value("customerPhone", "")),
                                   QStringLiteral("Address: ") + QString::fromStdString(invoice.value("customerAddress", "")),
                                   QStringLiteral("GSTIN: ") + QString::fromStdString(invoice.value("customerGstNumber", ""))};
        // Two columns of three rows: i = 3 falls in the right column, second row, at left + 291.64
        // and y + 20. The three rows take 33 of the 36 points added next.
        for (int i = 0; i < 6; ++i)
            painter.drawText(QPointF(left + (i % 2) * width / 2, y + (i / 2) * 11 + 9), details[i]);
        y += 36;
        painter.fillRect(QRectF(left, y, width, 20), QColor(0x1E, 0x3A, 0x5F));
        painter.setPen(Qt::white);
        double x = left;
        for (int c = 0; c < 12; ++c) {
            const double w = width * shares[c] / shareSum;
            // drawText at a point does not break lines, so a heading such as QTY. over +FREE is
            // split and drawn as two texts, with baselines 8 and 17 points into the 20-point band.
            const QStringList parts = headings[c].split(QLatin1Char('\n'));
            for (int i = 0; i < parts.size(); ++i)
                painter.drawText(QPointF(x + 2, y + 8 + 9 * i), parts[i]);
            x += w;
        }
        // The pen keeps its colour until it is changed, so without this the rows would be drawn in
        // white on white paper.
        painter.setPen(Qt::black);
        y += 20;
        painter.setFont(body);
        for (std::size_t index : plan[p]) {
            const json& item = items[index];
            // In the order of the headings. The amount is price times quantity with no discount
            // taken off: 12.5 and 3 give 37.50. Missing fields become empty texts or zeros, so a
            // row has twelve cells whatever its item holds.
            const QString cells[] = {QString::fromStdString(item.value("hsnCode", "")),
                                     QString::fromStdString(item.value("medicineName", "")),
                                     QString::fromStdString(item.value("saleUnit", "")),
                                     QString::number(item.value("quantity", 0)),
                                     money(item, "unitPrice"),
                                     money(item, "unitPrice"),
                                     QString::number(item.value("gstPercent", 0.0), 'f', 1),
                                     QString::number(item.value("itemDiscountPercent", 0.0), 'f', 2),
                                     QString::number(item.value("unitPrice", 0.0) * item.value("quantity", 0), 'f', 2),
                                     money(item, "mrp"),
                                     QString::fromStdString(item.value("batchNumber", "")),
                                     QStringLiteral("04/2027")};
            x = left;
            for (int c = 0; c < 12; ++c) {
                const double w = width * shares[c] / shareSum;
                painter.drawText(QPointF(x + 2, y + 9.5), cells[c]);
                x += w;
            }
            // Each row takes 13 points, with a half-point rule along its lower edge. The page plan
            // alone decides how many rows come before the next page.
            y += 13;
            painter.fillRect(QRectF(left, y - 0.5, width, 0.5), Qt::black);
        }
        // The closing block follows the rows of the last page only. Its twelve texts, 11 points
        // apart, take 132 points, and the signature captions go below them.
        if (p + 1 == plan.size()) {
            const QString totals[] = {"SUB TOTAL", "DISCOUNT", "TAXABLE", "CGST",    "SGST",
                                      "ROUND OFF", "GRAND TOTAL", "Paid",  "Balance", "Rupees in words only",
                                      "Terms and conditions", "For " + store.name};
            painter.setFont(label);
            for (const QString& t : totals) {
                painter.drawText(QPointF(left + 400, y + 9), t);
                y += 11;
            }
            // The signature captions, in their own face as on the invoice.
            painter.setFont(caption);
            painter.drawText(QPointF(left + 20, y + 9), QStringLiteral("Receiver's Signature"));
            painter.drawText(QPointF(left + 400, y + 9), QStringLiteral("Authorised Signatory"));
        }
    }
    // Ending the painter finishes the PDF and writes its closing part to the buffer; the bytes are
    // complete only after this, so it must come before the return.
    painter.end();
    return bytes;
}

void BM_BareInvoicePdf40Lines(benchmark::State& state)
{
    const json invoice = invoiceMap(1);
    const auto lines = bench::invoiceLines(40, 7);
    // barePdf does not load the fonts itself. Loading them here, ahead of the loop, keeps that
    // one-time cost out of the figures.
    ensurePdfFontsLoaded();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = barePdf(invoice, lines, bench::storeHeader());
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_BareInvoicePdf40Lines)->Unit(benchmark::kMillisecond);

// The 40-line invoice and the bare program in turn, one document of each per iteration, each timed on
// its own: the medians are set side by side.
void BM_InvoiceBesideBare40Lines(benchmark::State& state)
{
    const json invoice = invoiceMap(1);
    const auto lines = bench::invoiceLines(40, 7);
    ensurePdfFontsLoaded();
    std::vector<double> invoiceMs, invoiceCpuMs, bareMs, bareCpuMs;
    // The processor clock is read inside the wall clock's span, started after it and stopped
    // before it. The document lives until both readings are stored, so freeing it is not counted.
    const auto timed = [](std::vector<double>& wall, std::vector<double>& cpu, const auto& write) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        const QByteArray pdf = write();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(pdf.constData());
    };
    for (auto _ : state) {
        timed(invoiceMs, invoiceCpuMs, [&] { return invoicePdf(invoice, lines); });
        timed(bareMs, bareCpuMs, [&] { return barePdf(invoice, lines, bench::storeHeader()); });
    }
    const auto median = [](const std::vector<double>& ms) { return bench::percentile(ms, 0.5); };
    // Assigned rather than added to, so if the benchmark is repeated, main() prints the medians of
    // the last run.
    paired = {median(invoiceMs), median(invoiceCpuMs), median(bareMs), median(bareCpuMs)};
    state.counters["invoice_ms"] = paired.invoiceMs;
    state.counters["bare_ms"] = paired.bareMs;
    // An invoice median of 12 ms against a bare one of 10 ms gives 1.2. A bare time of zero gives
    // 0 instead of a division by zero.
    state.counters["ratio"] = paired.bareMs > 0 ? paired.invoiceMs / paired.bareMs : 0.0;
    state.counters["ratio_cpu"] = paired.bareCpuMs > 0 ? paired.invoiceCpuMs / paired.bareCpuMs : 0.0;
}
// The library's own time column covers both documents of an iteration together; the separate
// figures are in the counters. The fixed count gives each median 60 samples.
BENCHMARK(BM_InvoiceBesideBare40Lines)->Unit(benchmark::kMillisecond)->Iterations(60);

// Uses the same invoice and the same 40 lines, from seed 7, as the benchmarks above, so the times
// can be compared.
void BM_DotMatrixPdf40Lines(benchmark::State& state)
{
    const json invoice = invoiceMap(1);
    const auto lines = bench::invoiceLines(40, 7);
    for (auto _ : state) {
        const QByteArray pdf = dotmatrixpdf::buildInvoicePdf(InvoiceDocument::fromJson(invoice, lines), bench::storeHeader(), std::nullopt);
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(BM_DotMatrixPdf40Lines)->Unit(benchmark::kMillisecond);

// 100 invoices of 1 to 25 lines (about 13 on average), as a day's selection in the invoice list.
void BM_MultiInvoiceExport100(benchmark::State& state)
{
    std::vector<json> invoices;
    std::vector<std::vector<json>> itemLists;
    // The fixed seed gives the same invoice sizes on every run with the same standard library;
    // another library's distribution may draw different ones.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> size(1, 25);
    for (int n = 0; n < 100; ++n) {
        invoices.push_back(invoiceMap(n));
        // Kept in step with invoices: the list at index n belongs to the invoice at index n. The
        // seed n gives each invoice its own lines, the same on each run.
        itemLists.push_back(bench::invoiceLines(size(rng), unsigned(n)));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = invoicepdf::buildMultiInvoicePdf(InvoiceDocument::fromJsonLists(itemLists, invoices).data(),
                                                                bench::storeHeader());
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_MultiInvoiceExport100)->Unit(benchmark::kMillisecond);

void BM_ChallanPdf110Lines(benchmark::State& state)
{
    const json challan = {{"challanNumber", "DC-0042"}, {"challanDate", "2025-04-01"}, {"subTotal", 1366.5},
                          {"gstAmount", 163.99}, {"totalValue", 1530.49}};
    // A copy that can be changed, since every line gets the same totalPrice before the timing
    // starts.
    auto lines = bench::invoiceLines(110, 5);
    for (json& line : lines)
        line["totalPrice"] = 100.0;
    for (auto _ : state) {
        const QByteArray pdf = challanpdf::buildChallanPdf(challan, lines, bench::storeHeader());
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(BM_ChallanPdf110Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kelvora::Clock::readTimeZoneOnce();
    // Documents need the font database, which needs a GUI application (no window is shown).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it;
    // a value the user has set is kept. Qt takes its own arguments out of argv first, and the
    // benchmark library then reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Skipped when a filter left the paired run out, which also keeps the ratios from dividing by
    // zero.
    if (paired.bareCpuMs > 0.0)
        std::printf("40-line invoice: %.2f ms (%.2f ms processor); bare QPdfWriter/QPainter with the same rows, written "
                    "in turn with it: %.2f ms (%.2f ms processor); medians; ratio %.2fx (%.2fx processor), goal 1.2x\n",
                    paired.invoiceMs, paired.invoiceCpuMs, paired.bareMs, paired.bareCpuMs,
                    paired.invoiceMs / paired.bareMs, paired.invoiceCpuMs / paired.bareCpuMs);
    return 0;
}
