// The actions of the invoice detail's action bar: Print (the dot-matrix printer's raw road or the system
// print dialog), Share, Pay, Delete, Edit and Challan.

#include "features/invoices/screens/invoice_detail_screen.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "core/background_jobs.h"
#include "features/invoices/services/invoice_pdf_inputs.h"
#include "services/invoice_service.h"
#include "features/invoices/widgets/raw_print_preview_dialog.h"
#include "features/invoices/widgets/record_payment_dialog.h"
#include "services/database_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/progress_dialog.h"
#include "widgets/share_sheet.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>
#include "core/private_files.h"
#include "features/settings/models/settings_models.h"
#include "features/settings/providers/settings_provider.h"
#include "models/invoice_document.h"
#include "services/escp_decoder.h"
#include "services/escp_invoice_grid_service.h"
#include "services/pdf_pages.h"
#include "services/printing/raw_printer.h"
#include "core/theme/css_colors.h"

namespace kelvora {

namespace {

// Writes the file whole or not at all, making its folder first; the error's text, or nothing.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes)
{
    // The folder and the copies are the user's alone: an invoice names the customer, amounts and GSTINs.
    if (!makePrivateFolder(QFileInfo(path).absolutePath()))
        return QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    // QSaveFile collects the bytes in a temporary file and puts it under the target name only at
    // commit(). Leaving at an earlier step drops the temporary, so a copy already there stays as
    // it was. The order of the chain matters: access is narrowed after open and before the first
    // byte is written, and a short write counts as a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !keepOpenFilePrivate(file) || file.write(bytes) != bytes.size()
        || !file.commit())
        return file.errorString();
    return std::nullopt;
}

// Copies the elements and leaves the invoice untouched. When "items" is absent or is not an array
// the list is empty, so both print roads still get a document, only one without lines.
std::vector<json> linesOf(const json& invoice)
{
    std::vector<json> lines;
    if (const json* items = jsonField(invoice, "items"); items && items->is_array())
        lines.assign(items->begin(), items->end());
    return lines;
}

} // namespace

// The message belongs to this screen, so it suits outcomes that leave the screen open. Handlers
// that close it tell their outcome on afterClosing() instead.
void InvoiceDetailScreen::snack(const QString& text, const QColor& colour, std::chrono::milliseconds duration)
{
    AppNotification::snackBar(this, text, {.background = colour, .duration = duration});
}

// Loads the full invoice, then takes one of two roads. With a dot-matrix type, a named printer and
// a raw printer at hand, ESC/P bytes are made, previewed and sent; in every other case the system
// dialog prints the paged document.
QCoro::Task<void> InvoiceDetailScreen::handlePrint()
{
    // The screen can be destroyed while the coroutine is suspended. After each co_await, self is
    // tested before a member or snack() is used; a new await needs the same test. The other
    // handlers follow this rule too.
    const Guarded<InvoiceDetailScreen> self(this);
    Result<json> loaded = co_await loadFullInvoice();
    if (!self || loaded.isFailure())
        co_return; // the preview already tells why the invoice cannot be had
    json invoice = std::move(loaded.data());
    // Both hooks may be unset, which reads as an empty text. An empty printer name is enough to
    // leave the raw road, even when the type is dot matrix; the type is still handed to
    // printDocument below.
    const QString type = m_deps.printerType ? m_deps.printerType() : QString();
    const QString printer = m_deps.printerName ? m_deps.printerName() : QString();
    const QString job = invoice_detail::jobName(invoice);

    if (type == PrinterTypeNotifier::dotMatrix && !printer.isEmpty() && m_deps.rawPrinter) {
        const std::optional<StoreSettingsResponse> settings = m_deps.storeSettings ? m_deps.storeSettings() : std::nullopt;
        // The page's header has no default name and no images.
        const StoreHeader header = invoice_detail::storeHeader(invoice, settings ? &*settings : nullptr, QString());
        // The bytes are made before anything is asked, so an invoice that cannot be laid out ends
        // with a message and no preview opens.
        const Result<QByteArray> bytes =
            EscpInvoiceGridService().generateInvoice(InvoiceDocument::fromJson(invoice, linesOf(invoice)), header);
        if (bytes.isFailure()) {
            snack(QStringLiteral("ESC/P print error: ") + bytes.failure().message, SnackColors::red);
            co_return;
        }
        // The preview is decoded from the same bytes that printRaw sends below, so what the user
        // confirms is what goes to the printer. Changing the bytes after this point would break
        // that.
        const bool confirmed = co_await RawPrintPreviewDialog::ask(EscpDecoder::decodeToRichText(bytes.data()), this);
        if (!self || !confirmed)
            co_return;
        RawPrinter* spooler = m_deps.rawPrinter;
        // The answer is empty when the job was taken, else it holds the reason, which is shown for
        // five seconds.
        const std::optional<QString> refused = co_await spooler->printRaw(printer, bytes.data(), job);
        if (!self)
            co_return;
        if (refused)
            snack(QStringLiteral("Failed to print: ") + *refused, SnackColors::red, std::chrono::seconds(5));
        else
            snack(QStringLiteral("Sent to ") + printer, SnackColors::green);
        co_return;
    }

    // The system dialog, over the pages of the document the preview shows.
    const std::optional<StoreSettingsResponse> settings = m_deps.storeSettings ? m_deps.storeSettings() : std::nullopt;
    // Takes the type and the optional settings as they are, so the document is also made when no
    // settings are at hand.
    PagedDocument document = invoice_detail::printDocument(invoice, linesOf(invoice), type, settings);
    // Only a failure is told. With a success, whichever SystemPrint value it carries, the handler
    // ends without a message.
    const Result<SystemPrint> printed = co_await printWithDialog(this, std::move(document), job);
    if (self && printed.isFailure())
        snack(QStringLiteral("Failed to print: ") + printed.failure().message, SnackColors::red);
}

// Only names the folder; writeFile makes it when the first copy is written. handleShare does not
// remove the copy afterwards, and sharing again under the same file name replaces it.
QString InvoiceDetailScreen::sharedCopyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Kelvora/SharedInvoices");
}

// Goes through three steps that each need the one before: the full invoice, its PDF bytes, and a
// file on disk whose path the share sheet is given. A failure of the first two ends here without a
// message from this method.
QCoro::Task<void> InvoiceDetailScreen::handleShare()
{
    const Guarded<InvoiceDetailScreen> self(this);
    Result<json> loaded = co_await loadFullInvoice();
    if (!self || loaded.isFailure())
        co_return;
    const json invoice = std::move(loaded.data());
    const Result<QByteArray> pdf = co_await generatePdfBytes(invoice);
    if (!self || pdf.isFailure())
        co_return;
    // The subject keeps the number as it is; the file's name is made safe.
    const QString subject = QStringLiteral("Invoice ") + invoice_detail::invoiceLabel(invoice);
    const QString path = sharedCopyFolder() + QLatin1Char('/') + invoice_pdf::invoiceFileName(invoice);
    // The path and the bytes are captured by value because the job runs apart from this screen: it
    // must not reach into members, which may be gone before the writing ends.
    auto write = [path, bytes = pdf.data()] { return writeFile(path, bytes); };
    QCoro::Task<std::optional<QString>> writing = inBackground(std::move(write));
    const std::optional<QString> failed = co_await std::move(writing);
    if (!self)
        co_return;
    if (failed) {
        snack(QStringLiteral("Failed to share invoice: ") + *failed, SnackColors::red);
        co_return;
    }
    if (!m_deps.shareSheet)
        co_return;
    try {
        const QString pdfType = QStringLiteral("application/pdf");
        co_await m_deps.shareSheet->share(path, pdfType, subject, this);
    } catch (...) {
        // The error is turned into text first, while the exception is being handled, and is shown
        // only if the screen still exists.
        const QString error = exceptionText(std::current_exception());
        if (self)
            snack(QStringLiteral("Failed to share invoice: ") + error, SnackColors::red);
    }
}

// Gives the widget that will still be there once finish() has closed the screen. For a screen
// inside a dialog over the main window, window() is the dialog and its parent's window is the main
// window. A screen that is its own window, or whose window has no parent, gets itself back. Ask
// for it before finish(), while the parent chain still stands.
QWidget* InvoiceDetailScreen::afterClosing()
{
    // The page this screen sits in goes with it: the outcome is told on the window below.
    QWidget* page = window();
    if (page != this && page->parentWidget())
        return page->parentWidget()->window();
    return this;
}

QCoro::Task<void> InvoiceDetailScreen::handleRecordPayment()
{
    // Paying works on the server's invoice, so an empty id and the queue's own "local_inv_" ids
    // are turned away before any dialog opens.
    const QString id = readAnyText(m_given, "id");
    if (id.isEmpty() || id.startsWith(QLatin1String("local_inv_"))) {
        snack(QStringLiteral("Cannot record payment for an offline invoice. Please wait for it to sync to the server first."),
              SnackColors::dark);
        co_return;
    }
    bool ok = false;
    double balance = readAnyText(m_given, "amountRemaining").toDouble(&ok);
    if (!ok || !std::isfinite(balance))
        balance = 0;
    const Guarded<InvoiceDetailScreen> self(this);
    QPointer<RecordPaymentDialog> dialog = new RecordPaymentDialog(balance, this);
    // Read when the answer comes, before the dialog is deleted.
    double amount = balance;
    QString mode = QStringLiteral("Cash");
    // The references point into this coroutine's frame, which stays in place while askDialog is
    // awaited. A dialog that yields no amount gives 0, not the balance set above.
    connect(dialog, &QDialog::accepted, this, [dialog, &amount, &mode] {
        amount = dialog->amount().value_or(0);
        mode = dialog->mode();
    });
    const bool save = co_await askDialog(dialog);
    if (!self || !save)
        co_return;
    // The spinner has this screen as its parent and can go with it. The QPointer is then null,
    // which is why busy is tested by itself and before self.
    QPointer<ProgressDialog> busy = ProgressDialog::open(QString(), this, ProgressDialog::Kind::Spinner);
    InvoiceService& invoices = m_deps.invoices;
    const Result<bool> recorded = co_await invoices.markInvoicePaid(id, mode, amount);
    if (busy)
        busy->finish();
    if (!self)
        co_return;
    if (recorded.isFailure()) {
        snack(QStringLiteral("Failed to record payment: ") + recorded.failure().message, SnackColors::red);
        co_return;
    }
    // The message goes out before finish(true), as afterClosing() looks up the window through the
    // page that is about to close. finish(true) is used after the invoice was paid, deleted or
    // edited; handleChallan, which leaves the invoice as it was, passes false.
    AppNotification::snackBar(afterClosing(), QStringLiteral("Payment recorded successfully!"),
                              {.background = SnackColors::green});
    finish(true);
}

// Prefers the queue id and falls back to the invoice number. True means a delete was carried out,
// not that a row was found; false means there is no database or neither key. The arguments are
// taken by value so they outlive the caller's suspension, and no member is used after an await, so
// no guard is needed.
QCoro::Task<bool> InvoiceDetailScreen::deleteLocalCopy(QString localId, QString number)
{
    DatabaseService* db = m_deps.database;
    if (!db)
        co_return false;
    if (!localId.isEmpty()) {
        co_await db->deleteOfflineInvoice(localId);
        co_return true;
    }
    if (!number.isEmpty()) {
        co_await db->deleteOfflineInvoiceByNumber(number);
        co_return true;
    }
    co_return false;
}

// With an id and a connection, the server's invoice goes first and then the local copy. With no
// id, or offline, only the local copy is deleted, and the message differs: id "42" offline tells
// that the server still holds the invoice, an empty id does not.
QCoro::Task<void> InvoiceDetailScreen::handleDelete()
{
    const Guarded<InvoiceDetailScreen> self(this);
    const ConfirmText question{
        .title = QStringLiteral("Delete Invoice"),
        .message = QStringLiteral("Are you sure you want to delete this invoice? This action cannot be undone."),
        .confirmLabel = QStringLiteral("Delete"),
        .confirmStyle = QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; border: none;"
                                       " border-radius: 8px; padding: 8px 16px; font-weight: 600; }"),
        .objectName = QStringLiteral("deleteInvoice")};
    const bool yes = co_await ConfirmDialog::ask(question, this);
    if (!self || !yes)
        co_return;
    QPointer<ProgressDialog> busy = ProgressDialog::open(QString(), this, ProgressDialog::Kind::Spinner);
    // Each way out from here on calls this, the catch block included; a new early return must do
    // so too, or the spinner stays over the screen.
    const auto done = [&busy] {
        if (busy)
            busy->finish();
    };
    const QString id = readAnyText(m_given, "id");
    const QString localId = readAnyText(m_given, "localId");
    const QString number = readAnyText(m_given, "invoiceNumber");
    // Without a connection hook the device counts as online, so the server is tried and its
    // failure is what the user sees.
    const bool online = m_deps.isOnline ? m_deps.isOnline() : true;
    InvoiceService& invoices = m_deps.invoices;
    try {
        if (!id.isEmpty() && online) {
            // The server first; the queued copy goes only once the server's has.
            const Result<QString> deleted = co_await invoices.deleteInvoice(id);
            if (!self) {
                done();
                co_return;
            }
            if (deleted.isFailure()) {
                done();
                snack(QStringLiteral("Failed to delete: ") + deleted.failure().message, SnackColors::red);
                co_return;
            }
            // The answer is not looked at: once the server's invoice is gone, having no local copy
            // to delete is no failure.
            co_await deleteLocalCopy(localId, number);
            done();
            if (!self)
                co_return;
            AppNotification::snackBar(afterClosing(), deleted.data(), {.background = SnackColors::green});
            finish(true);
            co_return;
        }
        // Unreachable, or a sale that never reached the server: only the copy on this device goes. An
        // invoice the server holds stays there, and the list shows it again once it reads the server.
        const bool removed = co_await deleteLocalCopy(localId, number);
        done();
        if (!self || !removed)
            co_return;
        const QString said = id.isEmpty() ? QStringLiteral("Invoice deleted.")
                                          : QStringLiteral("Invoice deleted on this device. The server still holds it "
                                                           "and lists it again once the connection is back.");
        AppNotification::snackBar(afterClosing(), said, {.background = SnackColors::green});
        finish(true);
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        done();
        if (self)
            snack(QStringLiteral("Error: ") + error, SnackColors::red);
    }
}

QCoro::Task<void> InvoiceDetailScreen::handleEdit()
{
    const Guarded<InvoiceDetailScreen> self(this);
    QPointer<ProgressDialog> busy = ProgressDialog::open(QString(), this, ProgressDialog::Kind::Spinner);
    Result<json> loaded = co_await loadFullInvoice();
    if (busy)
        busy->finish();
    if (!self)
        co_return;
    if (loaded.isFailure()) {
        snack(QStringLiteral("Failed to load invoice for editing: ") + loaded.failure().message, SnackColors::red);
        co_return;
    }
    if (!m_deps.editInvoice)
        co_return;
    // The compact counter on a narrow window.
    const bool compact = window()->width() < 800;
    // The function is copied into the coroutine's frame. If the screen goes while the editor is
    // open, the member in m_deps goes too, but the copy keeps what the running call may still use.
    const auto edit = m_deps.editInvoice;
    const bool saved = co_await edit(std::move(loaded.data()), compact, this);
    if (self && saved)
        finish(true);
}

QCoro::Task<void> InvoiceDetailScreen::handleChallan()
{
    // A sale the server does not have yet (no id, or the queue's own) gets an empty new challan: there
    // is no invoice on the server to fill it from.
    QString id = readAnyText(m_given, "id");
    // A queue id is treated like a missing one: "local_inv_7" becomes empty and the maker gets
    // nullopt, while "42" is passed on unchanged.
    if (id.startsWith(QLatin1String("local_inv_")))
        id.clear();
    // Sent before the maker is looked for, so listeners hear of the request, with an empty id for
    // a new challan, even when no maker is set.
    Q_EMIT challanRequested(id);
    if (!m_deps.makeChallan)
        co_return;
    const Guarded<InvoiceDetailScreen> self(this);
    // Copied for the same reason as the editor in handleEdit: the callable must outlast the screen
    // while the call is suspended.
    const auto make = m_deps.makeChallan;
    const bool saved = co_await make(id.isEmpty() ? std::nullopt : std::optional<QString>(id), this);
    // Back to the main window, where the challans screen now shows the new challan.
    if (self && saved)
        finish(false);
}

} // namespace kelvora
