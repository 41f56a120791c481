// The dot-matrix bytes of a long invoice: built when the invoice detail opens its print preview.
#include "services/escp_decoder.h"
#include "services/escp_invoice_grid_service.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace kelvora;
using json = nlohmann::ordered_json;

namespace {

std::vector<json> invoiceLines(int count)
{
    std::mt19937 rng(11);
    const double rates[] = {0, 5, 12, 18};
    std::uniform_int_distribution<int> paise(100, 250000), qty(1, 30), pick(0, 3), disc(0, 3);
    std::vector<json> lines;
    for (int i = 0; i < count; ++i) {
        const double price = paise(rng) / 100.0;
        json line = {{"medicineName", "Medicine with a fairly long name " + std::to_string(i)},
                     {"saleUnit", "10 TAB"},
                     {"hsnCode", "30049099"},
                     {"batchNumber", "BT" + std::to_string(10000 + i)},
                     {"expiryDate", "2027-04-30"},
                     {"mrpPrice", price * 1.25},
                     {"quantity", qty(rng)},
                     {"unitPrice", price},
                     {"gstPercent", rates[pick(rng)]}};
        if (disc(rng) == 0)
            line["itemDiscountPercent"] = 7.5;
        lines.push_back(std::move(line));
    }
    return lines;
}

const json invoice = {{"invoiceNumber", "INV-2024-0042"}, {"date", "2024-03-05T18:40:00Z"}, {"isPaid", false},
                      {"customerName", "City Care Pharmacy"}, {"customerAddress", "Kothrud, Pune"},
                      {"amountPaid", 100}, {"amountRemaining", 900}};

StoreHeader store()
{
    return {QStringLiteral("Shree Ganesh Medical Stores"), QStringLiteral("12, MG Road, Pune"),
            QStringLiteral("9822012345"), QStringLiteral("Maharashtra"), QStringLiteral("27"),
            QStringLiteral("27ABCDE1234F1Z5"), QStringLiteral("MH-PZ-123456"), QString()};
}

void BM_GenerateInvoice(benchmark::State& state)
{
    const auto lines = invoiceLines(int(state.range(0)));
    const StoreHeader header = store();
    const EscpInvoiceGridService service;
    QByteArray bytes;
    for (auto _ : state) {
        bytes = service.generateInvoice(invoice, lines, header).data();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["pages"] = double(bytes.count(QByteArray("\x1B\x40\x1B\x74\x01", 5)));
}
BENCHMARK(BM_GenerateInvoice)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_DecodePreview(benchmark::State& state)
{
    const auto bytes = EscpInvoiceGridService().generateInvoice(invoice, invoiceLines(100), store()).data();
    for (auto _ : state)
        benchmark::DoNotOptimize(EscpDecoder::decodeToRichText(bytes));
}
BENCHMARK(BM_DecodePreview)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
