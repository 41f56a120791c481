/*
 * Runs a small modal form that sends a medicine's changed fields and hands back the merged record.
 * Control starts in ask(), which builds the form on liveSources() and suspends until it closes;
 * the Save button starts save() as a coroutine. There readStockQuantity() gates the input,
 * quickUpdateBody() builds the request and quickUpdateResult() folds the answer into the record.
 * m_saved carries the outcome back to ask(), so it has to be set before accept(). After each
 * suspension the form may be gone, and save() works from local copies for that reason.
 */
#include "features/inventory/widgets/quick_inventory_update_dialog.h"
#include "core/date_text.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/typed_number.h"
#include "core/widgets/plain_text_labels.h"
#include "services/inventory_service.h"
#include "services/database_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

std::optional<double> readStockQuantity(const QString& text)
{
    const std::optional<double> value = typedNumber(text);
    // Zero passes, so a medicine that has run out can be recorded as such.
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

json quickUpdateBody(double stock, const QString& batch, const std::optional<QDateTime>& expiry)
{
    json body;
    body["stockQuantity"] = stock;
    body["batchNumber"] = ss(batch.trimmed());
    // Without a valid date the key is left out altogether, so quickUpdateResult() keeps the
    // medicine's own expiryDate unless the reply brings one.
    if (expiry && expiry->isValid())
        body["expiryDate"] = ss(expiry->toString(Qt::ISODateWithMs));
    return body;
}

json quickUpdateResult(const json& medicine, const json& body, const json& reply)
{
    // A medicine that is no object is replaced by an empty one, since the layers below are written
    // by key.
    json result = medicine.is_object() ? medicine : json::object();
    // The order decides who wins: with stockQuantity 0 in the medicine, 25 in the body and 24 in
    // the reply, the result holds 24. The merge is shallow, so a nested object in a later layer
    // replaces the earlier one whole, and a null overwrites too.
    for (const json* layer : {&body, &reply})
        if (layer->is_object())
            for (auto it = layer->begin(); it != layer->end(); ++it)
                result[it.key()] = it.value();
    return result;
}

QuickInventoryUpdateDialog::Sources QuickInventoryUpdateDialog::liveSources(ProviderContainer& scope)
{
    // The functions can be called after the container is destroyed; the QPointer then reads null,
    // where a captured reference would dangle.
    QPointer<ProviderContainer> container(&scope);
    Sources s;
    // The parameters are taken by value so that they live in the coroutine's frame across the
    // suspension.
    s.patch = [container](QString id, json body) -> QCoro::Task<Result<json>> {
        if (!container)
            co_return Failure(QStringLiteral("Failed to patch medicine"));
        co_return co_await container->read(inventoryServiceProvider).patchMedicine(std::move(id), std::move(body));
    };
    s.storeLocally = [container](json medicine) -> QCoro::Task<void> {
        if (container)
            co_await container->read(databaseServiceProvider).upsertInventoryItem(std::move(medicine));
    };
    return s;
}

QuickInventoryUpdateDialog::QuickInventoryUpdateDialog(json medicine, Sources sources, QWidget* parent)
    : QDialog(parent), m_medicine(std::move(medicine)), m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("quickInventoryUpdate"));
    const QString name = readOptString(m_medicine, "name").value_or(QStringLiteral("Unknown"));
    setWindowTitle(QStringLiteral("Quick Update: ") + name);
    setModal(true);
    setMinimumWidth(420);
    // The selectors match by object name, so the names set on the dialog and the expiry button
    // must stay in step with this text.
    setStyleSheet(QStringLiteral("QDialog#quickInventoryUpdate { background: white; }"
                                 "QLineEdit, QPushButton#quickUpdateExpiry { border: 1px solid " CSS_GREY_300 "; border-radius: 8px;"
                                 " padding: 8px 10px; background: white; color: " CSS_TEXT "; font-size: 14px; text-align: left; }"
                                 "QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(8);
    // The medicine's name wraps anywhere and is cut after two lines: it never widens the dialog.
    QLabel* title = nameLabel(QStringLiteral("Quick Update: ") + name, this, 2);
    title->setObjectName(QStringLiteral("quickUpdateTitle"));
    title->setFont(interFont(17, QFont::Bold));
    auto* hint = new QLabel(QStringLiteral("Update stock and expiry so you can continue billing immediately."), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    column->addWidget(title);
    column->addWidget(hint);
    column->addSpacing(6);

    const auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFont(interFont(13, QFont::DemiBold));
        return label;
    };
    column->addWidget(caption(QStringLiteral("Stock Quantity")));
    m_stock = new QLineEdit(this);
    m_stock->setObjectName(QStringLiteral("quickUpdateStock"));
    m_stock->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    const json* stock = jsonField(m_medicine, "stockQuantity");
    // A missing or null stock shows as "0", which passes the check in save() as it stands.
    m_stock->setText(stock && !stock->is_null() ? jsonText(*stock) : QStringLiteral("0"));
    column->addWidget(m_stock);
    column->addWidget(caption(QStringLiteral("Batch Number")));
    m_batch = new QLineEdit(readOptAnyText(m_medicine, "batchNumber").value_or(QString()), this);
    m_batch->setObjectName(QStringLiteral("quickUpdateBatch"));
    column->addWidget(m_batch);
    column->addWidget(caption(QStringLiteral("Expiry Date")));
    m_expiryButton = new QPushButton(this);
    m_expiryButton->setObjectName(QStringLiteral("quickUpdateExpiry"));
    m_expiryButton->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::primary, 16));
    m_expiryButton->setCursor(Qt::PointingHandCursor);
    // Buttons in a QDialog are auto-default unless told otherwise; switching it off here and on
    // Cancel leaves Enter to the Save button.
    m_expiryButton->setAutoDefault(false);
    column->addWidget(m_expiryButton);
    if (const std::optional<QString> text = readOptString(m_medicine, "expiryDate"))
        m_expiry = parseIsoDateTime(*text); // a text that does not read leaves it unset
    showExpiry();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("quickUpdateCancel"));
    cancel->setAutoDefault(false);
    // Qt reads a single "&" in a button's text as a shortcut mark, hence literalText();
    // setSaving() restores the label the same way.
    m_save = new QPushButton(literalText(QStringLiteral("Save & Continue")), this);
    m_save->setObjectName(QStringLiteral("quickUpdateSave"));
    m_save->setDefault(true);
    m_save->setMinimumWidth(150);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px;"
                                         " padding: 9px 16px; font-weight: 600; }")
                          + AppTheme::disabledButtonRules());
    // A child of the button, outside any layout, so setSaving() has to place it by hand.
    m_busy = new BusyMark(m_save, 18, AppColors::textGrey, BusyMark::Shape::Arc);
    m_busy->hide();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addSpacing(8);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_expiryButton, &QPushButton::clicked, this, &QuickInventoryUpdateDialog::pickExpiry);
}

QCoro::Task<std::optional<json>> QuickInventoryUpdateDialog::ask(ProviderContainer& scope, json medicine, QWidget* parent)
{
    auto* dialog = new QuickInventoryUpdateDialog(std::move(medicine), liveSources(scope), parent);
    std::optional<json> saved;
    // Copies the result while the dialog is certain to exist, so nothing is read from it after the
    // wait. The captured reference points into this coroutine's frame, which stays alive while
    // suspended. On Cancel the signal never comes and the result stays empty.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &saved] { saved = dialog->saved(); });
    co_await askDialog(dialog);
    co_return saved;
}

void QuickInventoryUpdateDialog::setExpiry(std::optional<QDateTime> expiry)
{
    // The value and the button's text change together; code that sets m_expiry directly must call
    // showExpiry() itself, as the constructor does.
    m_expiry = std::move(expiry);
    showExpiry();
}

void QuickInventoryUpdateDialog::showExpiry()
{
    // The text leaves out the day, but m_expiry keeps it: a picked 15 March 2027 is sent as
    // 2027-03-15T00:00:00.000.
    m_expiryButton->setText(m_expiry ? expiryText(*m_expiry, QStringLiteral("MM/yyyy"))
                                     : QStringLiteral("Select Date"));
}

void QuickInventoryUpdateDialog::pickExpiry()
{
    // The picker opens on the current expiry's day, or on today when none is set.
    const QDate start = m_expiry ? expiryDay(*m_expiry) : Clock::today();
    DatePickerDialog::launch(start, {QDate(2000, 1, 1), QDate(2100, 1, 1)},
                             [this](QDate day) { setExpiry(QDateTime(day, QTime(0, 0))); }, this);
}

void QuickInventoryUpdateDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : literalText(QStringLiteral("Save & Continue")));
    // Centred anew at each call, because the button's size is settled by the layout: at 150 wide
    // the 18-pixel mark starts at x = 66.
    m_busy->move((m_save->width() - 18) / 2, (m_save->height() - 18) / 2);
    m_busy->setVisible(saving);
}

QCoro::Task<void> QuickInventoryUpdateDialog::save()
{
    // save() is public, so disabling the button alone would not stop a second request while one is
    // under way.
    if (m_saving)
        co_return;
    // Checked before setSaving(true), so a refused text returns with nothing to undo.
    const std::optional<double> stock = readStockQuantity(m_stock->text());
    if (!stock) {
        AppNotification::show(this, QStringLiteral("Invalid stock quantity"), AppNotificationType::Warning);
        co_return;
    }
    // Tells after each co_await whether the dialog still exists; members may be touched only once
    // it has been tested.
    const Guarded<QuickInventoryUpdateDialog> self(this);
    setSaving(true);
    const json body = quickUpdateBody(*stock, m_batch->text(), m_expiry);
    const json medicine = m_medicine;
    // The copy also keeps the function objects alive in this frame: their coroutines read the
    // captured container through them while they run.
    const Sources sources = m_sources;
    // A dialog is deleted along with its parent, so as long as self holds, this pointer does too.
    QWidget* toastHost = parentWidget();
    try {
        const json* id = jsonField(medicine, "id");
        // An id that is missing or not a JSON string, such as the number 7, ends in the catch
        // below before anything is sent.
        if (!id || !id->is_string())
            throw std::runtime_error("the medicine has no id");
        const Result<json> reply = co_await sources.patch(qs(id->get<std::string>()), body);
        if (reply.isFailure()) {
            // The form stays open with what was typed, ready for another try.
            if (self)
                AppNotification::show(this, reply.failure().message, AppNotificationType::Error);
        } else {
            const json result = quickUpdateResult(medicine, body, reply.data());
            // Written also when the dialog has gone meanwhile.
            co_await sources.storeLocally(result);
            if (self) {
                // Set before accept(), whose signal makes ask() read it.
                m_saved = result;
                // Shown on the parent where there is one, since the dialog is about to close.
                AppNotification::show(toastHost ? toastHost : this, QStringLiteral("Inventory updated successfully"),
                                      AppNotificationType::Success);
                // Reset before accept(), as the early return skips the reset at the end and
                // closing may lead to the dialog's deletion.
                setSaving(false);
                accept();
                co_return;
            }
        }
    } catch (const std::exception& e) {
        if (self)
            AppNotification::show(this, QStringLiteral("Error: ") + QString::fromUtf8(e.what()), AppNotificationType::Error);
    }
    // Reached after a failed reply or an exception, to make the form usable again.
    if (self)
        setSaving(false);
}

} // namespace kelvora
