#pragma once

// What the voucher screens (journal, payment and receipt, contra, expense) share: the screen's column
// under its title, the Clear and save buttons at the foot of the form, the date button and its picker,
// the chart of accounts asked for at the first show, and the post of a voucher: the save button is off
// while it runs, a refusal shows "Error: <message>" and keeps the form, a saved voucher shows what the
// screen says of it and the screen clears what it clears.

#include "core/result.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/screen_parts.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class VoucherScreen : public QWidget {
public:
    // The days a voucher may be dated.
    static QDate firstDay() { return QDate(2000, 1, 1); }
    static QDate lastDay() { return QDate(2100, 1, 1); }

    QPushButton* saveButton() const { return m_save; }
    bool isPosting() const { return m_posting; }

protected:
    VoucherScreen(ProviderContainer& container, const QString& objectName, const QString& title, QWidget* parent);

    // The screen's column, its title on top.
    QVBoxLayout* column() const { return m_column; }
    QLabel* titleLabel() const { return m_title; }
    // The form of a voucher on `page`: a white card named `cardName`, at most `maxWidth` wide and centred
    // at the top of the page (as wide as the page allows up to that), and the column of the form in it.
    struct FormCard {
        QFrame* card;
        QVBoxLayout* form;
    };
    static FormCard centredFormCard(QWidget* page, const QString& cardName, int maxWidth);
    // Clear and the save button at the right of a row added to `form`, named "<prefix>Clear" and
    // "<prefix>Save".
    void addButtons(QBoxLayout* form, QWidget* parent, const QString& prefix, const QString& saveLabel);
    // The button that shows a voucher's date and opens its picker.
    static QPushButton* dateButton(const QString& name, QWidget* parent);
    // The day picker between firstDay and lastDay, at `day`; `picked` runs while the screen lives.
    void pickDay(QDate day, std::function<void(QDate)> picked);
    // After the first show: the chart of accounts asked for again, and the focus to what `focus` gives
    // (nowhere when it gives none).
    void loadChartWhenShown(std::function<QWidget*()> focus) { m_firstShown = std::move(focus); }
    void showEvent(QShowEvent* event) override;

    template <class T>
    using Send = std::function<QCoro::Task<Result<T>>(AccountingService&)>;
    // Posts what `send` asks of the service once; `savedText` is the message of a saved voucher.
    template <class T>
    void post(Send<T> send, std::function<QString(const T&)> savedText)
    {
        setPosting(true);
        [](VoucherScreen* screen, Send<T> send, std::function<QString(const T&)> savedText) -> QCoro::Task<void> {
            const Guarded<VoucherScreen> self(screen);
            const Result<T> result = co_await send(screen->m_container.read(accountingServiceProvider));
            if (!self)
                co_return;
            screen->setPosting(false);
            if (result.isFailure()) {
                reportOutcome(screen, false, result.failure().message);
                co_return;
            }
            reportOutcome(screen, true, savedText(result.data()));
            screen->saved();
        }(this, std::move(send), std::move(savedText));
    }
    // The form after a saved voucher.
    virtual void saved() = 0;

    ProviderContainer& m_container;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;

private:
    void setPosting(bool posting);

    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    std::function<QWidget*()> m_firstShown;
    bool m_posting = false;
    bool m_opened = false;
};

} // namespace kelvora
