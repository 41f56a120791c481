// The dot-matrix bytes of a long invoice: built when the invoice detail opens its print preview.
#include "services/escp_decoder.h"
#include "services/escp_invoice_grid_service.h"
#include "support/invoice_data.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace kelvora;
using json = nlohmann::ordered_json;

namespace {

// Times two directions of the print preview: invoice JSON and lines into printer bytes, and such
// bytes back into rich text. Both benchmarks use these fields with the same 100 lines, so the
// second decodes what the first builds.
const json invoice = {{"invoiceNumber", "INV-2024-0042"}, {"date", "2024-03-05T18:40:00Z"}, {"isPaid", false},
                      {"customerName", "City Care Pharmacy"}, {"customerAddress", "Kothrud, Pune"},
                      {"amountPaid", 100}, {"amountRemaining", 900}};

void BM_GenerateInvoice(benchmark::State& state)
{
    const auto lines = bench::invoiceLines(int(state.range(0)), 11, "mrpPrice");
    const StoreHeader header = bench::storeHeader();
    const EscpInvoiceGridService service;
    QByteArray bytes;
    for (auto _ : state) {
        // Reading the JSON into a document is inside the loop, so its cost counts along with the
        // generation.
        bytes = service.generateInvoice(InvoiceDocument::fromJson(invoice, lines), header).data();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
    // Counts a five-byte run, ESC @ (printer reset) then ESC t 1, so it equals the pages only
    // while the generator writes that run once per page.
    state.counters["pages"] = double(bytes.count(QByteArray("\x1B\x40\x1B\x74\x01", 5)));
}
BENCHMARK(BM_GenerateInvoice)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_DecodePreview(benchmark::State& state)
{
    // Generated once, before the loop, so that only the decoding is timed.
    const auto bytes =
        EscpInvoiceGridService()
            .generateInvoice(InvoiceDocument::fromJson(invoice, bench::invoiceLines(100, 11, "mrpPrice")), bench::storeHeader())
            .data();
    for (auto _ : state)
        benchmark::DoNotOptimize(EscpDecoder::decodeToRichText(bytes));
}
BENCHMARK(BM_DecodePreview)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
