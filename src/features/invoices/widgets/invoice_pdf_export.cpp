/*
 * Runs the two PDF exports as coroutines: complete the invoice data, build the documents, generate
 * the bytes, then share them. Each flow takes its service references, settings and view pointer
 * before the first wait, and afterwards tests the guard before it touches this object or its
 * widget. Failures of any step are thrown to one catch block per flow, which closes the dialog and
 * shows the message if the list still exists.
 */
#include "features/invoices/widgets/invoice_pdf_export.h"

#include "core/clock.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/invoices/services/invoice_pdf_inputs.h"
#include "services/invoice_service.h"
#include "features/settings/providers/settings_provider.h"
#include "widgets/pdf_share.h"
#include "widgets/progress_dialog.h"

#include <QPointer>
#include <QWidget>

#include <stdexcept>

namespace kelvora {

namespace {

// Turns a failed Result into an exception, so that it ends in the same catch block as errors
// thrown by the awaited calls.
QByteArray bytesOf(Result<QByteArray> built)
{
    if (built.isFailure())
        throw std::runtime_error(built.failure().message.toStdString());
    return std::move(built.data());
}

} // namespace

// The settings are read at each call of the lambda, so an export sees the ones loaded by then. It
// keeps a pointer to the container, which must therefore outlive this object.
InvoicePdfExport::Deps InvoicePdfExport::depsFrom(ProviderContainer& scope)
{
    ProviderContainer* container = &scope;
    return Deps{scope.read(invoiceServiceProvider), scope.read(pdfShareProvider),
                [container]() -> std::optional<StoreSettingsResponse> {
                    return container->read(storeSettingsProvider).state().settings;
                }};
}

InvoicePdfExport::InvoicePdfExport(Deps deps, QWidget* view) : QObject(view), m_deps(std::move(deps)), m_view(view) {}

QCoro::Task<void> InvoicePdfExport::exportOne(json row)
{
    // A QPointer, because the dialog can be deleted during a wait; it is tested again before each
    // later use.
    QPointer<ProgressDialog> spinner = ProgressDialog::open(QString(), m_view, ProgressDialog::Kind::Spinner);
    const Guarded<InvoicePdfExport> self(this);
    // Everything the flow needs after a wait is taken now: the list may close meanwhile.
    InvoiceService& invoices = m_deps.invoices;
    PdfShare& share = m_deps.share;
    const std::optional<StoreSettingsResponse> settings = m_deps.storeSettings ? m_deps.storeSettings() : std::nullopt;
    QWidget* view = m_view;
    try {
        json invoice = co_await invoice_pdf::fullInvoice(invoices, std::move(row));
        std::vector<json> lines = invoice_pdf::invoiceLines(invoice);
        // Points into the local copy, which lives in the coroutine frame and so stays valid across
        // the waits.
        const StoreSettingsResponse* s = settings ? &*settings : nullptr;
        StoreHeader header = invoice_pdf::invoiceStoreHeader(invoice, s);
        const QString fileName = invoice_pdf::invoiceFileName(invoice);
        PdfGenerationService pdf;
        QByteArray bytes = bytesOf(co_await pdf.generateInvoicePdf(InvoiceDocument::fromJson(invoice, lines), std::move(header),
                                                                   invoice_pdf::settingsImage(s ? s->storeLogo : std::nullopt),
                                                                   invoice_pdf::settingsImage(s ? s->storeSignature : std::nullopt)));
        if (self && spinner)
            spinner->finish();
        // With the list gone, the file is still shared, but without a parent widget.
        co_await share.share(std::move(bytes), fileName, self ? view : nullptr);
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        if (self) {
            if (spinner)
                spinner->finish();
            AppNotification::snackBar(view, QStringLiteral("Failed to generate PDF: ") + error, {.background = SnackColors::red});
        }
    }
}

QCoro::Task<bool> InvoicePdfExport::exportMany(std::vector<json> rows)
{
    // Returns before a dialog is opened, so an empty selection shows nothing.
    if (rows.empty())
        co_return false;
    const int total = int(rows.size());
    QPointer<ProgressDialog> progress = ProgressDialog::open(QString(), m_view);
    progress->setMessage(QStringLiteral("Preparing invoices..."));
    // Does nothing once the dialog has gone, while the export itself goes on. With 5 rows, a call
    // with "Fetching" and 2 shows "Fetching invoice 2 of 5".
    const auto show = [&progress, total](const QString& phase, int done) {
        if (!progress)
            return;
        progress->setProgress(done, total);
        progress->setDetail(QStringLiteral("%1 invoice %2 of %3").arg(phase).arg(done).arg(total));
    };
    show(QStringLiteral("Fetching"), 0);

    const Guarded<InvoicePdfExport> self(this);
    InvoiceService& invoices = m_deps.invoices;
    PdfShare& share = m_deps.share;
    const std::optional<StoreSettingsResponse> settings = m_deps.storeSettings ? m_deps.storeSettings() : std::nullopt;
    QWidget* view = m_view;
    try {
        std::vector<json> fullInvoices;
        std::vector<std::vector<json>> lineLists;
        // One at a time, in the list's order.
        for (json& row : rows) {
            json invoice = co_await invoice_pdf::fullInvoice(invoices, std::move(row));
            // The lines are read before the invoice is moved away. Both lists grow together, so
            // entry i of one belongs to entry i of the other.
            lineLists.push_back(invoice_pdf::invoiceLines(invoice));
            fullInvoices.push_back(std::move(invoice));
            show(QStringLiteral("Fetching"), int(fullInvoices.size()));
        }
        show(QStringLiteral("Generating"), total);
        Result<std::vector<InvoiceDocument>> documents = InvoiceDocument::fromJsonLists(lineLists, fullInvoices);
        if (documents.isFailure())
            throw std::runtime_error(documents.failure().message.toStdString());
        PdfGenerationService pdf;
        QByteArray bytes = bytesOf(co_await pdf.generateMultiInvoicePdf(
            std::move(documents.data()), invoice_pdf::settingsStoreHeader(settings ? &*settings : nullptr)));
        if (self && progress)
            progress->finish();
        // The share has completed, the save turned down too: the selection ends either way.
        co_await share.share(std::move(bytes), invoice_pdf::bulkFileName(Clock::msecsSinceEpoch()), self ? view : nullptr);
        // False here does not mean that the share failed: the list has gone, so there is no
        // selection to clear and no object to emit from.
        if (!self)
            co_return false;
        emit self->bulkExported();
        co_return true;
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        if (self) {
            if (progress)
                progress->finish();
            AppNotification::snackBar(view, QStringLiteral("Failed to generate PDFs: ") + error, {.background = SnackColors::red});
        }
    }
    // Reached only after a caught error, whether or not it could be shown.
    co_return false;
}

} // namespace kelvora
