// Opening an invoice's detail: from the map the list or the counter hands over (here with 10 lines, so
// nothing is asked of the server) to the first page fitted and painted on screen: the PDF built on a
// worker, its pages drawn as images on a worker at the screen's resolution, the preview fitted and
// painted. Beside it the bare work the screen wraps: the same PDF built and its pages drawn, with no
// screen around them. Goal: under 150 ms to the painted page.
#include "core/clock.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "features/invoices/services/invoice_detail_document.h"
#include "services/invoice_service.h"
#include "features/settings/models/settings_models.h"
#include "widgets/page_images_view.h"
#include "services/api_client.h"
#include "services/pdf_pages.h"
#include "support/invoice_data.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QEventLoop>

#include <benchmark/benchmark.h>


using namespace kelvora;

namespace {

json invoiceMap()
{
    json invoice{{"id", "bench-1"},
                 {"invoiceNumber", "T1-INV-000042"},
                 {"createdAt", "2025-04-01T13:40:00Z"},
                 {"isPaid", true},
                 {"customerName", "City Care Pharmacy"},
                 {"paymentMode", "Cash"}};
    json items = json::array();
    for (const auto& line : bench::invoiceLines(10, 3))
        items.push_back(json::parse(line.dump()));
    invoice["items"] = items;
    return invoice;
}

std::unique_ptr<ApiClient> idleClient()
{
    ApiClient::Options options;
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    return std::make_unique<ApiClient>(options, ApiClient::Session{});
}

void BM_DetailToFittedPage(benchmark::State& state)
{
    auto api = idleClient();
    InvoiceService invoices(*api);
    const json invoice = invoiceMap();
    for (auto _ : state) {
        InvoiceDetailScreen screen(InvoiceDetailScreen::Deps{.invoices = invoices}, invoice);
        screen.resize(1280, 800);
        QEventLoop loop;
        QObject::connect(&screen, &InvoiceDetailScreen::previewShown, &loop, &QEventLoop::quit);
        screen.show();
        loop.exec();
        // The fitted page painted.
        screen.preview()->repaint();
        benchmark::DoNotOptimize(screen.preview()->pages().size());
    }
}
BENCHMARK(BM_DetailToFittedPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePdfAndPages(benchmark::State& state)
{
    const json invoice = invoiceMap();
    std::vector<json> lines(invoice["items"].begin(), invoice["items"].end());
    for (auto _ : state) {
        QByteArray pdf;
        QEventLoop loop;
        auto build = [&]() -> QCoro::Task<void> {
            const QString laser;
            const std::optional<StoreSettingsResponse> noSettings;
            Result<QByteArray> bytes = co_await invoice_detail::pdfBytes(invoice, lines, laser, noSettings);
            pdf = bytes.isSuccess() ? bytes.data() : QByteArray();
            loop.quit();
        };
        build();
        if (pdf.isEmpty())
            loop.exec();
        const Result<PdfPageImages> pages = renderPdfPagesBlocking(pdf, 96.0 / 72.0);
        benchmark::DoNotOptimize(pages.isSuccess());
    }
}
BENCHMARK(BM_BarePdfAndPages)->Unit(benchmark::kMillisecond)->UseRealTime();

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
