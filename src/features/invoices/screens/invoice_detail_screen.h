#pragma once

// One sales invoice as its printed document, with what can be done to it. Opened as a page over the
// screen that asked (a row of the invoice list, the counter's "View Invoice" after a sale) with the map
// that screen holds: a server invoice with or without its lines, or a local copy from the queue.
//
// The map is never changed; every action starts again from it. On start the whole invoice is loaded
// (the server asked twice when the map lacks its lines) and the store's e-invoice switch is read; the
// preview shows the invoice's PDF as page images that pan and zoom. Under the preview, the e-invoice
// bar (when e-invoicing is on) and the action bar: Edit, Delete, Pay or Challan, Share, Print, in one
// row from 500 pixels, in two below. A payment, a deletion or a saved edit closes the screen and tells
// the opener through pageClosed(true); the back arrow closes it with pageClosed(false).

#include "core/container/request_generation.h"
#include "core/json_readers.h"
#include "core/result.h"
#include "features/invoices/services/invoice_detail_document.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QBoxLayout;
class QColor;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QUrl;

namespace kelvora {

class DatabaseService;
class EInvoiceBar;
class GstComplianceService;
class PageImagesView;
class InvoiceService;
class ProviderContainer;
class RawPrinter;
class ShareSheet;
struct ComplianceSettings;
struct StoreSettingsResponse;

class InvoiceDetailScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        InvoiceService& invoices;
        GstComplianceService* gst = nullptr;           // none: no e-invoice bar
        DatabaseService* database = nullptr;           // the offline queue, for Delete
        RawPrinter* rawPrinter = nullptr;              // the dot-matrix road of Print
        ShareSheet* shareSheet = nullptr;              // where Share hands its file
        std::function<std::optional<StoreSettingsResponse>()> storeSettings; // none before the first load
        std::function<QString()> printerType;          // "laser" (also when unset) or "dotmatrix"
        std::function<QString()> printerName;          // the dot-matrix printer, "" for none
        std::function<bool()> isOnline;                // the server reachable now; true when unset
        // The counter editing the invoice as a page over `over` (the compact one when asked); true once
        // the edit was saved. None: Edit does nothing.
        std::function<QCoro::Task<bool>(json invoice, bool compact, QWidget* over)> editInvoice;
        // The challan form filled from the server's invoice of that id, or an empty new challan for a sale
        // the server does not have yet, as a page over `over`; true once a challan was saved.
        // None: "Challan" does nothing.
        std::function<QCoro::Task<bool>(std::optional<QString> invoiceId, QWidget* over)> makeChallan;
        // Opens a web address outside the client; the system's browser when unset.
        std::function<void(const QUrl&)> openUrl;
    };
    static Deps depsFrom(ProviderContainer& scope);

    InvoiceDetailScreen(ProviderContainer& scope, json invoice, QWidget* parent = nullptr);
    InvoiceDetailScreen(Deps deps, json invoice, QWidget* parent = nullptr);
    ~InvoiceDetailScreen() override;

    const json& invoice() const { return m_given; }

    // The given map completed with its lines (see invoice_detail::loadFullInvoice).
    QCoro::Task<Result<json>> loadFullInvoice();
    // The invoice's PDF as the preview shows it.
    QCoro::Task<Result<QByteArray>> generatePdfBytes(json invoice);

    // What the body shows: the spinner, the error text or the preview.
    QWidget* shownBody() const;
    QLabel* errorLabel() const { return m_error; }
    QLabel* subtitle() const { return m_subtitle; }
    PageImagesView* preview() const { return m_preview; }
    EInvoiceBar* einvoiceBar() const { return m_einvoice; }
    QWidget* actionBar() const { return m_actions; }
    // The action bar's rows as laid out now: 1 or 2.
    int actionRows() const;
    // Whether a text from the server is a web address the client may open (http or https with a host).
    static bool opensAsLink(const QString& text);
    // Where Share writes its copies: Kelvora/SharedInvoices in the user's documents folder.
    static QString sharedCopyFolder();
    // The PDF on show in the preview (empty until built).
    const QByteArray& previewPdf() const { return m_previewPdf; }

Q_SIGNALS:
    // The screen has closed: changed is true after a payment, a deletion or a saved edit.
    void pageClosed(bool changed);
    // The preview shows the pages of a newly built document.
    void previewShown();
    // "Challan": a new outgoing challan from this invoice (the server id, empty for a sale made offline).
    void challanRequested(const QString& invoiceId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildAppBar();
    QWidget* buildActionBar();
    void layoutActions();
    void showPreview(json invoice);
    QCoro::Task<void> loadPreview();
    QCoro::Task<void> buildPreview(json invoice);
    void showPreviewError(const QString& error);
    QCoro::Task<void> loadGstSettings();
    // After an e-invoice action: the server's copy shown in the bar and the preview.
    QCoro::Task<void> refreshGstStatus();
    void finish(bool changed);
    void snack(const QString& text, const QColor& colour,
               std::chrono::milliseconds duration = std::chrono::milliseconds(4000));

    // The actions (invoice_detail_actions.cpp).
    QCoro::Task<void> handlePrint();
    QCoro::Task<void> handleShare();
    QCoro::Task<void> handleRecordPayment();
    QCoro::Task<void> handleDelete();
    QCoro::Task<void> handleEdit();
    QCoro::Task<void> handleChallan();
    QCoro::Task<bool> deleteLocalCopy(QString localId, QString number);

    // The e-invoice bar (invoice_detail_einvoice.cpp).
    void buildEInvoiceBar();
    void showEInvoiceBar(bool enabled);
    QCoro::Task<void> runEInvoiceRequest(QString waiting, QString done, std::function<QCoro::Task<Result<bool>>()> request);
    QCoro::Task<void> handleGenerateIrn();
    QCoro::Task<void> handleCancelIrn();
    QCoro::Task<void> handleEInvoicePdf();
    QCoro::Task<void> handleGenerateEwaybill();
    QWidget* afterClosing();

    Deps m_deps;
    const json m_given;
    RequestGeneration m_previewGeneration;
    bool m_compactActions = false;
    bool m_finished = false;
    bool m_einvoiceShown = false;
    QByteArray m_previewPdf;

    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    PageImagesView* m_preview = nullptr;
    EInvoiceBar* m_einvoice = nullptr;
    QWidget* m_actions = nullptr;
    QGridLayout* m_actionGrid = nullptr;
    QList<QPushButton*> m_buttons;
};

} // namespace kelvora
