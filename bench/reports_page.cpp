// The reports page taking a new load: a ReportsState with 12 months, 50 categories and 10 + 10
// medicines (and the day's figures and a GSTR-3B summary of 5 rates) handed to the holder, the page
// made again from it, laid out and repainted at 1340 x 900. Goal: under 16 ms.
//
// - new_figures_to_page: the holder's load answered at once with new records, the screen rebuilding its
//   page from the state, then the window repainted.
// - bare_labels: the bare reference: the same number of texts (about one per figure shown) set on
//   labels that already exist in a plain scrolled column, then repainted.
//
// Counters are in milliseconds.
//
// Sanitized debug build on the shared machine (seven builds at once): new_figures_to_page p50 838 ms,
// p99 1130 ms, beside bare_labels p50 26 ms, while the page was made again as a few hundred widgets, each
// with a style sheet of its own, for every new load. Now the page is made once for its layout and each
// section takes its new records in place (painted cards and lists given their rows, labels given their
// texts): sanitized build, load 8.6: new_figures_to_page p50 14.3 ms, p99 20.9 ms, beside bare_labels
// p50 15.9 ms.

#include "features/reports/providers/reports_provider.h"
#include "features/reports/screens/reports_screen.h"
#include "services/api_client.h"
#include "support/bench_main.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using namespace kelvora;
using namespace kelvora::reports;

namespace {

DashboardStats stats(int round)
{
    DashboardStats s;
    s.todayRevenue = 12000 + round;
    s.todayInvoiceCount = 40;
    s.todayAverageOrderValue = 300;
    s.monthRevenue = 350000;
    s.monthInvoiceCount = 900;
    s.cashCount = 20;
    s.upiCount = 15;
    s.cardCount = 5;
    s.totalCreditDue = 4500;
    s.creditInvoiceCount = 3;
    for (int d = 0; d < 7; ++d)
        s.salesTrend.push_back({QStringLiteral("Day"), QStringLiteral("Day %1").arg(d), 1000.0 * (d + 1) + round, d + 3});
    for (int m = 0; m < 10; ++m)
        s.topMedicines.push_back({QStringLiteral("Medicine %1").arg(m), 30.0 - m, 9000.0 - 500 * m});
    return s;
}

ProfitLossData profitLoss(int round)
{
    ProfitLossData p;
    p.totalRevenue = 4'000'000 + round;
    p.totalCogs = 2'900'000;
    p.grossProfit = 1'100'000;
    p.grossProfitMargin = 27.5;
    p.netProfit = 1'100'000;
    p.netProfitMargin = 27.5;
    p.totalGstCollected = 400'000;
    p.totalDiscount = 20'000;
    p.totalInvoices = 11'000;
    for (int m = 0; m < 12; ++m)
        p.monthlyBreakdown.push_back({QStringLiteral("Month %1").arg(m), 330000.0 + m * 1000, 240000.0, 90000.0 - m * 9000});
    for (int c = 0; c < 50; ++c)
        p.categoryBreakdown.push_back({QStringLiteral("Category %1").arg(c), 80000.0 - c * 1000, 20000.0 - c * 500, 25.0 - c * 0.3});
    for (int m = 0; m < 10; ++m) {
        p.topProfitable.push_back({QStringLiteral("Best %1").arg(m), 50000.0 - m * 1000, 15000.0 - m * 500, 30.0});
        p.leastProfitable.push_back({QStringLiteral("Least %1").arg(m), 800.0 + m, -50.0 + m * 10, -6.0 + m});
    }
    return p;
}

Gstr3bSummary gst(int round)
{
    Gstr3bSummary g;
    g.taxableOutwardSupplies = 3'600'000 + round;
    g.totalCgstLiability = g.totalSgstLiability = 200'000;
    g.totalTaxLiability = 400'000;
    g.totalInvoices = 11'000;
    g.taxableInwardSupplies = 2'900'000;
    g.inputCgst = g.inputSgst = 150'000;
    g.totalItcClaimable = 300'000;
    g.netTaxPayable = 100'000;
    for (double rate : {0.0, 5.0, 12.0, 18.0, 28.0})
        g.outputRateBreakdown.push_back({rate, 700000, 700000 * rate / 200, 700000 * rate / 200});
    return g;
}

struct Page {
    int round = 0;
    ProviderContainer root{std::vector<Override>{
        overrideProvider(httpClientProvider, [](Ref&) {
            ApiClient::Options options;
            options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
            return std::make_unique<ApiClient>(options, ApiClient::Session{});
        }),
        overrideProvider(reportsProvider, [this](Ref&) {
            ReportsNotifier::Sources s;
            s.stats = [this]() -> QCoro::Task<Result<DashboardStats>> { co_return Success{stats(round)}; };
            s.profitLoss = [this](QDateTime, QDateTime) -> QCoro::Task<Result<ProfitLossData>> { co_return Success{profitLoss(round)}; };
            s.gstSummary = [this](QDateTime, QDateTime) -> QCoro::Task<Result<Gstr3bSummary>> { co_return Success{gst(round)}; };
            return std::make_unique<ReportsNotifier>(std::move(s));
        })}};
    std::unique_ptr<ReportsScreen> screen;

    Page()
    {
        screen = std::make_unique<ReportsScreen>(root);
        screen->resize(1340, 900);
        screen->show();
        QApplication::processEvents();
        screen->repaint();
    }
    ~Page() { screen.reset(); }
};

void new_figures_to_page(benchmark::State& state)
{
    Page page;
    std::vector<double> ms;
    for (auto _ : state) {
        ++page.round;
        QElapsedTimer t;
        t.start();
        page.root.read(reportsProvider).loadAll(); // answered at once: the new records reach the screen
        QApplication::processEvents();             // the new page laid out, as before the next frame
        page.screen->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, ms);
}

void bare_labels(benchmark::State& state)
{
    QScrollArea area;
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    std::vector<QLabel*> labels;
    for (int i = 0; i < 400; ++i) {
        labels.push_back(new QLabel(QStringLiteral("₹0"), column));
        layout->addWidget(labels.back());
    }
    area.setWidget(column);
    area.setWidgetResizable(true);
    area.resize(1340, 900);
    area.show();
    QApplication::processEvents();
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state) {
        ++round;
        QElapsedTimer t;
        t.start();
        for (QLabel* label : labels)
            label->setText(QStringLiteral("₹%1").arg(round));
        area.repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, ms);
}

} // namespace

BENCHMARK(new_figures_to_page)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(bare_labels)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
