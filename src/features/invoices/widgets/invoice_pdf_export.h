#pragma once

// The PDF files the invoice list gives out without opening an invoice: one invoice (a row's "PDF"), or
// every selected invoice in one file with its progress. Each invoice is completed from the server where
// the row may lack its lines, laid out off the UI thread and handed to PdfShare. Lives with its list (a
// child of the list's widget): whatever ends after the list has gone changes nothing there.

#include "core/json_readers.h"
#include "services/pdf_generation_service.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kelvora {

class InvoiceService;
class PdfShare;
class ProviderContainer;
struct StoreSettingsResponse;

class InvoicePdfExport : public QObject {
    Q_OBJECT
public:
    struct Deps {
        InvoiceService& invoices;
        PdfShare& share;
        // The store's settings as last loaded; none before the first load.
        std::function<std::optional<StoreSettingsResponse>()> storeSettings;
    };
    static Deps depsFrom(ProviderContainer& scope);

    InvoicePdfExport(Deps deps, QWidget* view);

    // One invoice, behind a spinner; a failure is shown as a snack bar.
    QCoro::Task<void> exportOne(json row);
    // The rows, in their order, in one file behind a progress dialog. True once the share has completed,
    // the save dialog turned down included (the list then clears its selection); false when nothing was
    // taken or on a failure (shown).
    QCoro::Task<bool> exportMany(std::vector<json> rows);

Q_SIGNALS:
    // The share of the file of several invoices has completed (handed on, or its save turned down).
    void bulkExported();

private:
    Deps m_deps;
    QWidget* m_view;
};

} // namespace kelvora
