#pragma once

// "Quick Update: <name>": the counter corrects a medicine's stock, batch and expiry on the spot so that a
// sale the stock or the expiry refused can go on. The change is sent to the server (PATCH) and written to
// the local store before the dialog closes with the medicine as saved; Cancel closes it with nothing.
//
//   std::optional<json> saved = co_await QuickInventoryUpdateDialog::ask(scope, medicine, this);
//
// The medicine returned is the one given with the request laid over it and then the server's reply, so
// it carries the stock, batch and expiry sent also when the server answers without a body (204).

#include "core/json_readers.h"
#include "core/result.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class BusyMark;
class ProviderContainer;

// The stock typed, trimmed, as a real: nothing for a text that is no number, a negative, NaN or infinite.
std::optional<double> readStockQuantity(const QString& text);

// The request: stockQuantity, batchNumber (trimmed, sent even when empty) and, only when there is one,
// expiryDate (ISO 8601 with milliseconds; a picked local day without a zone, a kept UTC expiry with "Z").
json quickUpdateBody(double stock, const QString& batch, const std::optional<QDateTime>& expiry);

// The medicine as saved: the given one, the request laid over it, then the reply (an object; anything
// else adds nothing).
json quickUpdateResult(const json& medicine, const json& body, const json& reply);

class QuickInventoryUpdateDialog : public QDialog {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<json>>(QString id, json body)> patch;
        std::function<QCoro::Task<void>(json medicine)> storeLocally;
    };
    static Sources liveSources(ProviderContainer& scope);

    QuickInventoryUpdateDialog(json medicine, Sources sources, QWidget* parent = nullptr);

    // Opens the dialog modal over parent and ends with the medicine as saved, or nothing when cancelled.
    static QCoro::Task<std::optional<json>> ask(ProviderContainer& scope, json medicine, QWidget* parent);

    QCoro::Task<void> save();
    void setExpiry(std::optional<QDateTime> expiry);
    std::optional<json> saved() const { return m_saved; }

private:
    void pickExpiry();
    void showExpiry();
    void setSaving(bool saving);

    json m_medicine;
    Sources m_sources;
    std::optional<QDateTime> m_expiry;
    std::optional<json> m_saved;
    bool m_saving = false;
    QLineEdit* m_stock = nullptr;
    QLineEdit* m_batch = nullptr;
    QPushButton* m_expiryButton = nullptr;
    QPushButton* m_save = nullptr;
    BusyMark* m_busy = nullptr;
};

} // namespace kelvora
