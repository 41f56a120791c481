#include "features/returns/widgets/note_printing.h"

#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/invoices/services/invoice_pdf_inputs.h"
#include "features/returns/models/note_documents.h"
#include "features/returns/services/reply_reading.h"
#include "features/settings/models/settings_models.h"
#include "features/settings/providers/settings_provider.h"
#include "services/api_client.h"
#include "services/pdf/invoice_document.h"
#include "widgets/pdf_print_facility.h"
#include "widgets/progress_dialog.h"

#include <QPointer>

namespace kelvora {

namespace {

// The store's details exactly as its settings hold them.
StoreHeader storeHeader(const StoreSettingsResponse& s)
{
    StoreHeader h;
    h.name = s.name;
    h.address = s.address;
    h.phone = s.phone;
    h.state = s.state;
    h.stateCode = s.stateCode;
    h.gstNumber = s.gstNumber;
    h.drugLicence = s.licenseNumber;
    h.foodLicenceNumber = s.foodLicenceNumber;
    return h;
}

} // namespace

QCoro::Task<void> printNote(ProviderContainer& scope, NoteKind kind, QString id, QWidget* view)
{
    const Guarded<QWidget> self(view);
    QPointer<ProgressDialog> busy = ProgressDialog::open(QString(), view, ProgressDialog::Kind::Spinner);
    const auto fail = [&](const QString& why) {
        if (busy)
            busy->finish();
        if (self)
            AppNotification::snackBar(view, QStringLiteral("Failed to generate PDF: ") + why, {.background = SnackColors::red});
    };
    const bool credit = kind == NoteKind::credit;

    const ApiPath path = (credit ? ApiPath("/api/return") : ApiPath("/api/debitnote")) / id;
    ApiResponse reply;
    try {
        reply = co_await scope.read(httpClientProvider).get(path);
    } catch (const ApiError& e) {
        fail(e.message().isEmpty() ? QStringLiteral("Network error") : e.message());
        co_return;
    }
    if (!self)
        co_return;
    // A credit note's reply without the sold invoice (nothing, or a message object), and a debit note's
    // 200 without a body, print nothing and say nothing.
    const bool soldInvoice = reply.data.is_object() && reply.data.contains("originalInvoice")
                             && !reply.data["originalInvoice"].is_null();
    if ((credit && !soldInvoice) || (!credit && reply.statusCode == 200 && reply.data.is_null())) {
        if (busy)
            busy->finish();
        co_return;
    }
    // A debit note's refusal is no note: printing its body would give a note of nothing. A credit note
    // that carries its sold invoice is printed whatever the status.
    if (!credit && reply.statusCode != 200) {
        fail(returns_replies::bodyMessage(reply.data).value_or(QStringLiteral("status %1").arg(reply.statusCode)));
        co_return;
    }
    NoteDocument note;
    try {
        note = credit ? creditNoteDocument(reply.data, id) : debitNoteDocument(reply.data, id);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        co_return;
    }

    // Printed only under the store's own name and GSTIN: settings not loaded yet are loaded first.
    if (!scope.read(storeSettingsProvider).state().settings) {
        const bool loaded = co_await scope.read(storeSettingsProvider).load();
        if (!self)
            co_return;
        if (!loaded || !scope.read(storeSettingsProvider).state().settings) {
            fail(scope.read(storeSettingsProvider).state().errorMessage.value_or(QStringLiteral("Store settings could not be loaded")));
            co_return;
        }
    }
    const StoreSettingsResponse settings = *scope.read(storeSettingsProvider).state().settings;

    PagedDocument document = invoicepdf::invoiceDocument(
        InvoiceDocument::fromJson(note.document, note.items), storeHeader(settings),
        {invoice_pdf::settingsImage(settings.storeLogo), invoice_pdf::settingsImage(settings.storeSignature)}, credit,
        !credit);
    if (busy)
        busy->finish();
    const QString job = (credit ? QStringLiteral("CreditNote_") : QStringLiteral("DebitNote_")) + note.number;
    const Result<void> printed = co_await scope.read(pdfPrintFacilityProvider).print(std::move(document), job, view);
    if (!self)
        co_return;
    if (printed.isFailure())
        fail(printed.failure().message);
}

} // namespace kelvora
