/*
 * Asks for an account's code, name and type and has the server create it. save() locks the dialog
 * and starts a coroutine, which borrows the group from a loaded account of the same type, posts
 * the request and reports through one of two callbacks. Failure unlocks the dialog for another
 * try; success closes it and then announces the account. The dialog may be gone when the reply
 * arrives, so the coroutine and both callbacks test a guard first.
 */
#include "features/accounting/widgets/create_account_dialog.h"

#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/accounting/providers/accounting_provider.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {
namespace {

// The texts and callbacks are taken by value because they must live in the coroutine across the
// wait. The container is only referenced and has to outlive the call.
QCoro::Task<void> runSave(CreateAccountDialog* dialog, ProviderContainer& container, QString code, QString name,
                          QString type, std::function<void(QString)> fail, std::function<void(AccountDto)> done)
{
    const Guarded<CreateAccountDialog> self(dialog);
    std::optional<QString> group;
    // The first account of the type decides the group: for "Asset", the group of the first "Asset"
    // account in the chart. With none of that type, nothing is sent.
    for (const AccountDto& account : container.read(accountingProvider).state().chartOfAccounts) {
        if (account.accountType == type) {
            group = account.accountGroupId;
            break;
        }
    }
    if (!group) {
        fail(QStringLiteral("Error: Exception: Cannot find a group for %1. Please seed accounts first.").arg(type));
        co_return;
    }
    CreateAccountRequest request{*group, std::nullopt, code, name, type};
    const Result<AccountDto> result = co_await container.read(accountingServiceProvider).createAccount(request);
    // If the dialog was destroyed during the wait, neither callback runs and no reload is started.
    if (!self)
        co_return;
    if (result.isFailure()) {
        const Failure& failure = result.failure();
        // A failed call (a refusal, or no answer at all) is told by the reply's body as written, else by
        // the call's own text; a reply that came but could not be read by the failure's text.
        fail(failure.fromServerCall ? QStringLiteral("API Error: ") + failure.replyBody.value_or(failure.message)
                                    : QStringLiteral("Error: ") + failure.message);
        co_return;
    }
    container.read(accountingProvider).fetchChartOfAccounts(); // not awaited
    done(result.data());
}

} // namespace

CreateAccountDialog::CreateAccountDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("createAccountDialog"));
    setWindowTitle(QStringLiteral("Create Account"));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("createAccountCode"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("createAccountName"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("createAccountType"));
    // These texts are also data: they are compared exactly with accountType to find the group and
    // are sent as the new account's type, so a reworded entry would find no group.
    m_type->addItems({"Asset", "Liability", "Equity", "Income", "Expense"});
    form->addRow(QStringLiteral("Code"), m_code);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Type"), m_type);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("createAccountCancel"));
    cancel->setAutoDefault(false);
    // Enter in a field saves nothing: Save is pressed, never taken as the dialog's default.
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("createAccountSave"));
    m_save->setAutoDefault(false);
    m_save->setMinimumWidth(90);
    // A child of the button and in no layout, so setSaving() has to place it by hand.
    m_busy = new BusyMark(m_save, 16, AppColors::textGrey, BusyMark::Shape::Arc);
    m_busy->setObjectName(QStringLiteral("createAccountSaveBusy"));
    m_busy->hide();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &CreateAccountDialog::save);
}

void CreateAccountDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : QStringLiteral("Save"));
    // Centred at each change, as the button has its real size only once it is laid out: a 16 px
    // mark in a 90 px button goes to x = 37.
    m_busy->move((m_save->width() - m_busy->width()) / 2, (m_save->height() - m_busy->height()) / 2);
    m_busy->setVisible(saving);
}

void CreateAccountDialog::save()
{
    // The method is public, so the running save is tested here as well as by the disabled button.
    if (m_saving || m_code->text().isEmpty() || m_name->text().isEmpty())
        return;
    // Must come before runSave(): with no group for the type, the failure callback runs before
    // that call returns, and a later setSaving(true) would leave the dialog locked.
    setSaving(true);
    const Guarded<CreateAccountDialog> self(this);
    runSave(this, m_container, m_code->text(), m_name->text(), m_type->currentText(),
            [this, self](const QString& message) {
                if (!self)
                    return;
                setSaving(false);
                AppNotification::snackBar(this, message, {.background = SnackColors::red});
            },
            [this, self](const AccountDto& account) {
                if (!self)
                    return;
                const AccountDto made = account;
                // Closed first, so whoever receives created() runs with the dialog already out of
                // the way.
                accept();
                Q_EMIT created(made);
            });
}

} // namespace kelvora
