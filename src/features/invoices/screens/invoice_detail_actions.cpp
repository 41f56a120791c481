// The actions of the invoice detail's action bar: Print (the dot-matrix printer's raw road or the system
// print dialog).

#include "features/invoices/screens/invoice_detail_screen.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/invoices/widgets/raw_print_preview_dialog.h"
#include "features/settings/models/settings_models.h"
#include "features/settings/providers/settings_provider.h"
#include "models/invoice_document.h"
#include "services/escp_decoder.h"
#include "services/escp_invoice_grid_service.h"
#include "services/pdf_pages.h"
#include "services/printing/raw_printer.h"

namespace kelvora {

namespace {

std::vector<json> linesOf(const json& invoice)
{
    std::vector<json> lines;
    if (const json* items = jsonField(invoice, "items"); items && items->is_array())
        lines.assign(items->begin(), items->end());
    return lines;
}

} // namespace

void InvoiceDetailScreen::snack(const QString& text, const QColor& colour, std::chrono::milliseconds duration)
{
    AppNotification::snackBar(this, text, {.background = colour, .duration = duration});
}

QCoro::Task<void> InvoiceDetailScreen::handlePrint()
{
    const Guarded<InvoiceDetailScreen> self(this);
    Result<json> loaded = co_await loadFullInvoice();
    if (!self || loaded.isFailure())
        co_return; // the preview already tells why the invoice cannot be had
    json invoice = std::move(loaded.data());
    const QString type = m_deps.printerType ? m_deps.printerType() : QString();
    const QString printer = m_deps.printerName ? m_deps.printerName() : QString();
    const QString job = invoice_detail::jobName(invoice);

    if (type == PrinterTypeNotifier::dotMatrix && !printer.isEmpty() && m_deps.rawPrinter) {
        const std::optional<StoreSettingsResponse> settings = m_deps.storeSettings ? m_deps.storeSettings() : std::nullopt;
        // The page's header has no default name and no images.
        const StoreHeader header = invoice_detail::storeHeader(invoice, settings ? &*settings : nullptr, QString());
        const Result<QByteArray> bytes =
            EscpInvoiceGridService().generateInvoice(InvoiceDocument::fromJson(invoice, linesOf(invoice)), header);
        if (bytes.isFailure()) {
            snack(QStringLiteral("ESC/P print error: ") + bytes.failure().message, SnackColors::red);
            co_return;
        }
        const bool confirmed = co_await RawPrintPreviewDialog::ask(EscpDecoder::decodeToRichText(bytes.data()), this);
        if (!self || !confirmed)
            co_return;
        RawPrinter* spooler = m_deps.rawPrinter;
        const std::optional<QString> refused = co_await spooler->printRaw(printer, bytes.data(), job);
        if (!self)
            co_return;
        if (refused)
            snack(QStringLiteral("Failed to print: ") + *refused, SnackColors::red, std::chrono::seconds(5));
        else
            snack(QStringLiteral("Sent to ") + printer, SnackColors::green);
        co_return;
    }

    // The system dialog, over the same document the preview shows.
    const Result<QByteArray> pdf = co_await generatePdfBytes(std::move(invoice));
    if (!self)
        co_return;
    if (pdf.isFailure()) {
        snack(QStringLiteral("Failed to print: ") + pdf.failure().message, SnackColors::red);
        co_return;
    }
    const Result<SystemPrint> printed = printPdfWithDialog(this, pdf.data(), job);
    if (self && printed.isFailure())
        snack(QStringLiteral("Failed to print: ") + printed.failure().message, SnackColors::red);
}

} // namespace kelvora
