#include "features/accounting/widgets/create_account_dialog.h"

#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/providers/accounting_provider.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {
namespace {

QCoro::Task<void> runSave(CreateAccountDialog* dialog, ProviderContainer& container, QString code, QString name,
                          QString type, std::function<void(QString)> fail, std::function<void(AccountDto)> done)
{
    const Guarded<CreateAccountDialog> self(dialog);
    std::optional<QString> group;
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
    if (!self)
        co_return;
    if (result.isFailure()) {
        const Failure& failure = result.failure();
        fail((failure.statusCode ? QStringLiteral("API Error: ") : QStringLiteral("Error: ")) + failure.message);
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
    m_type->addItems({"Asset", "Liability", "Equity", "Income", "Expense"});
    form->addRow(QStringLiteral("Code"), m_code);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Type"), m_type);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("createAccountCancel"));
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("createAccountSave"));
    m_save->setDefault(true);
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
    m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

void CreateAccountDialog::save()
{
    if (m_saving || m_code->text().isEmpty() || m_name->text().isEmpty())
        return;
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
                accept();
                Q_EMIT created(made);
            });
}

} // namespace kelvora
