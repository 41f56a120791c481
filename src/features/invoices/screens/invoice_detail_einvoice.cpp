// The invoice detail's e-invoice bar: generating and cancelling the IRN, its PDF and the e-way bill,
// each through the tenant's server, which talks to the GST systems; the bar learns the outcome by
// reading the invoice again.

#include "features/invoices/screens/invoice_detail_screen.h"

#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "services/invoice_service.h"
#include "features/invoices/widgets/einvoice_bar.h"
#include "features/invoices/widgets/ewaybill_transport_dialog.h"
#include "widgets/confirm_dialog.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// How long the waiting message of runEInvoiceRequest may stay up. It is only a display time; it
// does not cut the request off.
constexpr std::chrono::seconds kLongWait{30};

// Asks for the reason of a cancellation. Its accept button does not check the text:
// handleCancelIrn trims it and refuses an empty one after the dialog has closed.
class CancelIrnDialog : public QDialog {
public:
    explicit CancelIrnDialog(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("cancelIrn"));
        setWindowTitle(QStringLiteral("Cancel IRN"));
        setMinimumWidth(360);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 18, 20, 16);
        auto* title = new QLabel(windowTitle(), this);
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: " CSS_TEXT ";"));
        column->addWidget(title);
        auto* text = new QLabel(QStringLiteral("This action cannot be undone. IRN can only be cancelled within 24 hours."), this);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addWidget(new QLabel(QStringLiteral("Cancellation Reason"), this));
        reason = new QPlainTextEdit(this);
        reason->setObjectName(QStringLiteral("cancelIrnReason"));
        reason->setPlaceholderText(QStringLiteral("e.g., Duplicate invoice, Data entry error"));
        // Two lines of text plus 16 pixels for the frame and margins: a line spacing of 17 gives a
        // height of 50.
        reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 2 + 16);
        column->addWidget(reason);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* no = new QPushButton(QStringLiteral("Cancel"), this);
        no->setObjectName(QStringLiteral("cancelIrnNo"));
        auto* yes = new QPushButton(QStringLiteral("Cancel IRN"), this);
        yes->setObjectName(QStringLiteral("cancelIrnYes"));
        yes->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_RED_600 "; color: white; border: none;"
                                          " border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                           + AppTheme::disabledButtonRules());
        buttons->addWidget(no);
        buttons->addWidget(yes);
        column->addLayout(buttons);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Public so that handleCancelIrn can read the text on acceptance. The dialog owns the field,
    // so the text must be copied out before the dialog is deleted.
    QPlainTextEdit* reason = nullptr;
};

// The values are matched by position: IRN, e-way bill number, status. All three are texts, so a
// swapped pair would still compile and show the wrong state.
EInvoiceState stateOf(const json& invoice)
{
    return {readAnyText(invoice, "irn"), readAnyText(invoice, "ewbNo"), readAnyText(invoice, "eInvoiceStatus")};
}

} // namespace

// Needs a strictly valid address, the http or https scheme and a host. A file address fails on its
// scheme, and an https address without a host fails on the last test.
bool InvoiceDetailScreen::opensAsLink(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

// Must run before the other methods here, which use m_einvoice without a null test. The bar starts
// hidden and stays so until showEInvoiceBar is called with e-invoicing enabled.
void InvoiceDetailScreen::buildEInvoiceBar()
{
    m_einvoice = new EInvoiceBar(this);
    m_einvoice->hide();
    // The returned task is dropped in each of these connections. A QCoro task starts at once and
    // runs on without its handle, so a handler can outlive the screen and has to guard itself.
    connect(m_einvoice, &EInvoiceBar::generateClicked, this, [this] { handleGenerateIrn(); });
    connect(m_einvoice, &EInvoiceBar::cancelClicked, this, [this] { handleCancelIrn(); });
    connect(m_einvoice, &EInvoiceBar::pdfClicked, this, [this] { handleEInvoicePdf(); });
    connect(m_einvoice, &EInvoiceBar::ewaybillClicked, this, [this] { handleGenerateEwaybill(); });
}

void InvoiceDetailScreen::showEInvoiceBar(bool enabled)
{
    // No bar while e-invoicing is off, nor for a sale the server has not got.
    const bool shown = enabled && !readAnyText(m_given, "id").isEmpty();
    // The bar is filled from m_given only the first time it is shown. By a later call
    // refreshGstStatus may have put newer server values on it, which the data held here would
    // overwrite.
    if (shown && !m_einvoiceShown)
        m_einvoice->showState(stateOf(m_given));
    // Stays true once the bar has been shown: switching e-invoicing off and on again hides and
    // shows the bar but keeps its state.
    m_einvoiceShown = m_einvoiceShown || shown;
    m_einvoice->setVisible(shown);
}

// Without a GST service the method ends and the bar stays as it was built, hidden. Failed settings
// count as switched off.
QCoro::Task<void> InvoiceDetailScreen::loadGstSettings()
{
    if (!m_deps.gst)
        co_return;
    const Guarded<InvoiceDetailScreen> self(this);
    GstComplianceService* gst = m_deps.gst;
    const Result<ComplianceSettings> settings = co_await gst->getEinvoiceSettings();
    if (!self)
        co_return;
    // Only the boolean true switches the bar on (the reader takes nothing else as true).
    showEInvoiceBar(settings.isSuccess() && settings.data().enabled);
}

// The common course of the IRN and e-way bill requests: lock the bar, tell that work is under way,
// await the request, unlock, tell the outcome. After a success the invoice is read again, as the
// request itself answers only yes or a failure.
QCoro::Task<void> InvoiceDetailScreen::runEInvoiceRequest(QString waiting, QString done,
                                                          std::function<QCoro::Task<Result<bool>>()> request)
{
    const Guarded<InvoiceDetailScreen> self(this);
    m_einvoice->setBusy(true);
    snack(waiting, SnackColors::dark, kLongWait);
    // The request is a parameter held by value, and that matters: a lambda that is a coroutine
    // reads its captures from the closure, so the closure has to live until the awaited task ends.
    const Result<bool> outcome = co_await request();
    if (!self)
        co_return;
    // Comes before the outcome is looked at, so the bar can be used again after a failure as well.
    m_einvoice->setBusy(false);
    if (outcome.isFailure()) {
        snack(QStringLiteral("Error: ") + outcome.failure().message, SnackColors::red);
        co_return;
    }
    snack(done, SnackColors::green);
    co_await refreshGstStatus();
}

QCoro::Task<void> InvoiceDetailScreen::handleGenerateIrn()
{
    // The request uses the service directly, so it must be set here; loadGstSettings does not show
    // the bar without one.
    GstComplianceService* gst = m_deps.gst;
    const QString id = readAnyText(m_given, "id");
    const QString waiting = QStringLiteral("Generating IRN...");
    const QString done = QStringLiteral("IRN generated successfully");
    // Captures the service and the id, not the screen, so the request can finish after the screen
    // has gone. The details of the result are dropped because refreshGstStatus reads the new state
    // from the server.
    const std::function<QCoro::Task<Result<bool>>()> request = [gst, id]() -> QCoro::Task<Result<bool>> {
        const Result<EInvoiceResult> r = co_await gst->generateIrn(id);
        if (r.isFailure())
            co_return r.failure();
        co_return Success{true};
    };
    co_await runEInvoiceRequest(waiting, done, request);
}

QCoro::Task<void> InvoiceDetailScreen::handleCancelIrn()
{
    const Guarded<InvoiceDetailScreen> self(this);
    auto* dialog = new CancelIrnDialog(this);
    QString reason;
    // The text is copied into the coroutine's own variable while the dialog still exists; the code
    // after askDialog no longer touches the dialog.
    connect(dialog, &QDialog::accepted, this, [dialog, &reason] { reason = dialog->reason->toPlainText(); });
    const bool yes = co_await askDialog(dialog);
    if (!self || !yes)
        co_return;
    // A reason of blanks alone becomes empty and is refused. The dialog has closed by then, so the
    // user has to open it again.
    reason = reason.trimmed();
    if (reason.isEmpty()) {
        snack(QStringLiteral("Please provide a cancellation reason"), SnackColors::red);
        co_return;
    }
    GstComplianceService* gst = m_deps.gst;
    const QString id = readAnyText(m_given, "id");
    const QString waiting = QStringLiteral("Cancelling IRN...");
    const QString done = QStringLiteral("IRN cancelled successfully");
    const std::function<QCoro::Task<Result<bool>>()> request = [gst, id, reason]() -> QCoro::Task<Result<bool>> {
        const Result<EInvoiceResult> r = co_await gst->cancelIrn(id, reason);
        if (r.isFailure())
            co_return r.failure();
        co_return Success{true};
    };
    co_await runEInvoiceRequest(waiting, done, request);
}

// Does not go through runEInvoiceRequest because it needs the address that comes back, not just a
// yes, and it does not read the invoice again afterwards.
QCoro::Task<void> InvoiceDetailScreen::handleEInvoicePdf()
{
    const Guarded<InvoiceDetailScreen> self(this);
    m_einvoice->setBusy(true);
    snack(QStringLiteral("Generating E-Invoice PDF..."), SnackColors::dark, std::chrono::seconds(2));
    GstComplianceService* gst = m_deps.gst;
    const QString id = readAnyText(m_given, "id");
    const Result<QString> url = co_await gst->getEInvoicePdfUrl(id);
    if (!self)
        co_return;
    m_einvoice->setBusy(false);
    if (url.isFailure()) {
        snack(QStringLiteral("Error: ") + url.failure().message, SnackColors::red);
        co_return;
    }
    snack(QStringLiteral("E-Invoice PDF ready!"), SnackColors::green);
    // Only a web address is handed to the system: a file path or another scheme from the server is not run.
    if (opensAsLink(url.data())) {
        // A given opener takes the place of the system's own.
        if (m_deps.openUrl)
            m_deps.openUrl(QUrl(url.data()));
        else
            QDesktopServices::openUrl(QUrl(url.data()));
    }
}

QCoro::Task<void> InvoiceDetailScreen::handleGenerateEwaybill()
{
    const Guarded<InvoiceDetailScreen> self(this);
    auto* dialog = new EwaybillTransportDialog(this);
    json details;
    // The fields are turned into the request's details at the moment of acceptance, for the same
    // reason as the text in handleCancelIrn.
    connect(dialog, &QDialog::accepted, this,
            [dialog, &details] { details = EwaybillTransportDialog::transportDetails(dialog->fields()); });
    const bool yes = co_await askDialog(dialog);
    if (!self || !yes)
        co_return;
    GstComplianceService* gst = m_deps.gst;
    const QString id = readAnyText(m_given, "id");
    const QString waiting = QStringLiteral("Generating E-Way Bill...");
    const QString done = QStringLiteral("E-Way Bill generated!");
    // The details are captured by value, so the request does not depend on the variables of this
    // handler. The returned json is not used beyond its success; the bar gets the bill's number
    // from the invoice read again.
    const std::function<QCoro::Task<Result<bool>>()> request = [gst, id, details]() -> QCoro::Task<Result<bool>> {
        const Result<json> r = co_await gst->generateEwaybillByIrn(id, details);
        if (r.isFailure())
            co_return r.failure();
        co_return Success{true};
    };
    co_await runEInvoiceRequest(waiting, done, request);
}

// Reads the invoice from the server and renews both the bar and the preview from that one reply. A
// sale without an id has nothing to read, so the method ends at once.
QCoro::Task<void> InvoiceDetailScreen::refreshGstStatus()
{
    const QString id = readAnyText(m_given, "id");
    if (id.isEmpty())
        co_return;
    const Guarded<InvoiceDetailScreen> self(this);
    InvoiceService& invoices = m_deps.invoices;
    Result<json> read = co_await invoices.getInvoiceById(id);
    // A failed read leaves the bar as it was.
    if (!self || read.isFailure() || !read.data().is_object())
        co_return;
    // Has to come before buildPreview, which is given the reply by move; after that its fields can
    // no longer be relied on.
    m_einvoice->showState(stateOf(read.data()));
    // The preview is made again from the server's copy.
    m_previewGeneration.invalidate();
    co_await buildPreview(std::move(read.data()));
}

} // namespace kelvora
