// Printed documents: a 40-line invoice PDF (opened for preview from the invoice detail) and the bulk
// export of 100 invoices into one file from the invoice list. Both are laid out on a worker thread;
// these figures are the time that worker takes and the size of the file.
#include "services/pdf/challan_document.h"
#include "services/pdf/dot_matrix_document.h"
#include "services/pdf/invoice_document.h"
#include "support/invoice_data.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace kelvora;

namespace {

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

void BM_InvoicePdf40Lines(benchmark::State& state)
{
    const json invoice = invoiceMap(1);
    const auto lines = bench::invoiceLines(40, 7);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = invoicepdf::buildInvoicePdf(invoice, lines, bench::storeHeader(), {}, false, false);
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_InvoicePdf40Lines)->Unit(benchmark::kMillisecond);

void BM_DotMatrixPdf40Lines(benchmark::State& state)
{
    const json invoice = invoiceMap(1);
    const auto lines = bench::invoiceLines(40, 7);
    for (auto _ : state) {
        const QByteArray pdf = dotmatrixpdf::buildInvoicePdf(invoice, lines, bench::storeHeader(), std::nullopt);
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(BM_DotMatrixPdf40Lines)->Unit(benchmark::kMillisecond);

// 100 invoices of 1 to 25 lines (about 13 on average), as a day's selection in the invoice list.
void BM_MultiInvoiceExport100(benchmark::State& state)
{
    std::vector<json> invoices;
    std::vector<std::vector<json>> itemLists;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> size(1, 25);
    for (int n = 0; n < 100; ++n) {
        invoices.push_back(invoiceMap(n));
        itemLists.push_back(bench::invoiceLines(size(rng), unsigned(n)));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = invoicepdf::buildMultiInvoicePdf(itemLists, invoices, bench::storeHeader());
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
    // Documents need the font database, which needs a GUI application (no window is shown).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
