/*
 * Builds three modal dialogs that create a staff member, edit one and reset a password, all
 * through the staff notifier. Small helpers lay out the shared parts: title row, fields, role
 * choice and buttons. Each submit() is a coroutine that checks the trimmed input, starts the
 * notifier's call, waits, and goes on only if the dialog still exists. Creating and editing then
 * share finishSave(), which keeps the dialog open after a refusal, while the password reset closes
 * with either result.
 */
#include "features/settings/widgets/staff_dialogs.h"
#include "core/guarded.h"

#include "core/widgets/app_notification.h"
#include "features/settings/providers/settings_provider.h"
#include "widgets/settings_ui.h"
#include "core/theme/css_colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace kelvora {

namespace {

const QColor kPrimary(CSS_PRIMARY);
const QColor kGrey(CSS_TEXT_GREY);

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    return label;
}

// "Role" and the choice of the roles this screen offers; a role it does not offer still shows as the
// member's current one.
QComboBox* addRoleChoice(QVBoxLayout* column, const QString& current, QWidget* parent)
{
    column->addWidget(caption(QStringLiteral("Role"), parent));
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("staffRole"));
    combo->addItems({StaffRoles::pharmacist, StaffRoles::cashier});
    // Without the extra row, setCurrentText() would find no match and the box would stay on the
    // first role, so saving an edit would silently change the member's role.
    if (combo->findText(current) < 0)
        combo->addItem(current);
    combo->setCurrentText(current);
    column->addWidget(combo);
    return combo;
}

// The icon, the title and a close button, then a rule.
void addTitle(QVBoxLayout* column, QDialog* dialog, const QString& icon, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(icon, kPrimary, 20, dialog));
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: " CSS_TEXT ";"));
    // The stretch gives the heading all spare width, which pushes the close button to the right
    // edge.
    row->addWidget(heading, 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setIcon(settingsIcon(QStringLiteral("cross"), kGrey, 16));
    close->setAutoRaise(true);
    // Closing by the cross is the same as Cancel: the dialog is rejected and nothing is sent.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    column->addLayout(row);
    auto* line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    column->addWidget(line);
}

// "Cancel" and the dialog's action at the right end; the action is returned for the caller to connect.
QPushButton* addButtons(QVBoxLayout* column, QDialog* dialog, const QString& action, const QString& objectName)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::Text, kGrey, dialog);
    auto* button = makeButton(action, ButtonKind::Filled, kPrimary, dialog);
    button->setObjectName(objectName);
    buttons->addWidget(cancel);
    buttons->addWidget(button);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return button;
}

// The object name goes on the inner line edit, not on the FormField, so a lookup by name reaches
// the widget that takes the typing.
FormField* addField(QVBoxLayout* column, const QString& label, const QString& objectName, QWidget* parent)
{
    auto* field = new FormField(label, 1, parent);
    field->lineEdit()->setObjectName(objectName);
    column->addWidget(field);
    return field;
}

// After a save has answered: a success announces itself, closes the dialog and says `done` over the tab;
// a refusal keeps the dialog open with the reason, which is worth reading.
void finishSave(QDialog* dialog, bool ok, const StaffListNotifier* staff, const QString& done,
                const std::function<void()>& announce)
{
    if (ok) {
        // The signal goes out before the dialog closes. The message is placed on the parent
        // because the dialog is about to disappear; a refusal below uses the dialog itself, which
        // stays.
        announce();
        AppNotification::snackBar(dialog->parentWidget(), done, {.background = SnackColors::green});
        dialog->accept();
    } else if (staff && staff->state().errorMessage) {
        AppNotification::snackBar(dialog, *staff->state().errorMessage, {.background = SnackColors::red});
    }
}

} // namespace

// The labels marked with a star are the fields submit() insists on; the phone may stay empty. The
// role starts as pharmacist, so there is always a choice to send.
AddStaffDialog::AddStaffDialog(StaffListNotifier& staff, QWidget* parent) : QDialog(parent), m_staff(&staff)
{
    setObjectName(QStringLiteral("addStaffDialog"));
    setWindowTitle(QStringLiteral("Add Staff Member"));
    setModal(true);
    setMaximumWidth(440);
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    addTitle(column, this, QStringLiteral("person_add"), QStringLiteral("Add Staff Member"));
    m_name = addField(column, QStringLiteral("Full Name *"), QStringLiteral("staffFullName"), this);
    m_email = addField(column, QStringLiteral("Email *"), QStringLiteral("staffEmail"), this);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password = addField(column, QStringLiteral("Password *"), QStringLiteral("staffPassword"), this);
    m_password->setPassword(true);
    m_phone = addField(column, QStringLiteral("Phone"), QStringLiteral("staffPhone"), this);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_role = addRoleChoice(column, StaffRoles::pharmacist, this);
    m_create = addButtons(column, this, QStringLiteral("Create"), QStringLiteral("staffCreate"));
    connect(m_create, &QPushButton::clicked, this, [this] { submit(); });
}

// Sends the new member once the three required fields pass. The click handler drops the returned
// task, which runs on by itself after the first wait.
QCoro::Task<void> AddStaffDialog::submit()
{
    // m_saving stays true from the call to its answer, so a second click in that time does not
    // create the member twice.
    if (m_saving || !m_staff)
        co_return;
    const QString required = QStringLiteral("Required");
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    const bool emailOk = !m_email->text().trimmed().isEmpty();
    // Length is counted after trimming, the same text that is sent: seven characters with a space
    // on each side count as 7 and are refused.
    const bool passwordOk = m_password->text().trimmed().size() >= 8;
    // All three checks are done before any return, so every problem shows at once and a field that
    // now passes loses its earlier error.
    m_name->setError(nameOk ? std::nullopt : std::optional(required));
    m_email->setError(emailOk ? std::nullopt : std::optional(required));
    m_password->setError(passwordOk ? std::nullopt : std::optional(QStringLiteral("Min 8 chars")));
    if (!nameOk || !emailOk || !passwordOk)
        co_return;
    m_saving = true;
    setButtonBusy(m_create, true, QStringLiteral("Create"));
    // The values are copied out of the fields before the wait, so later typing does not alter what
    // is sent. The order must match the members of CreateStaffRequest.
    CreateStaffRequest request{m_name->text().trimmed(), m_email->text().trimmed(), m_password->text().trimmed(),
                               m_phone->text().trimmed(), m_role->currentText()};
    // Both the dialog and the notifier may go away during the wait. The dialog is tested right
    // after it; the notifier is tested in finishSave() before its error message is read.
    Guarded<AddStaffDialog> self(this);
    Guarded<StaffListNotifier> staff(m_staff);
    auto call = staff->createStaff(std::move(request));
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    // Released on success and refusal alike, so that after a refusal the user can correct the
    // fields and press the button again.
    m_saving = false;
    setButtonBusy(m_create, false, QStringLiteral("Create"));
    finishSave(this, ok, staff, QStringLiteral("Staff created"), [this] { Q_EMIT created(); });
}

// The member has been moved into m_member by the time the body runs, so the body must read
// m_member and not the parameter.
EditStaffDialog::EditStaffDialog(StaffListNotifier& staff, StaffResponse member, QWidget* parent)
    : QDialog(parent), m_staff(&staff), m_member(std::move(member))
{
    setObjectName(QStringLiteral("editStaffDialog"));
    setWindowTitle(QStringLiteral("Edit ") + m_member.fullName);
    setModal(true);
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    addTitle(column, this, QStringLiteral("pencil"), QStringLiteral("Edit ") + m_member.fullName);
    m_name = addField(column, QStringLiteral("Full Name *"), QStringLiteral("staffFullName"), this);
    m_name->setText(m_member.fullName);
    m_phone = addField(column, QStringLiteral("Phone"), QStringLiteral("staffPhone"), this);
    m_phone->setText(m_member.phone);
    // Passing the member's own role keeps it selected even when it is not one of the two offered.
    m_role = addRoleChoice(column, m_member.role, this);
    m_active = new SwitchRow(QStringLiteral("Active"), QString(), this);
    m_active->toggle()->setObjectName(QStringLiteral("staffActive"));
    m_active->setOn(m_member.isActive);
    column->addWidget(m_active);
    m_update = addButtons(column, this, QStringLiteral("Update"), QStringLiteral("staffUpdate"));
    connect(m_update, &QPushButton::clicked, this, [this] { submit(); });
}

// Follows the same course as creating a member, but only the name is required. The request carries
// name, phone, role and the active switch.
QCoro::Task<void> EditStaffDialog::submit()
{
    if (m_saving || !m_staff)
        co_return;
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    m_name->setError(nameOk ? std::nullopt : std::optional(QStringLiteral("Required")));
    if (!nameOk)
        co_return;
    m_saving = true;
    setButtonBusy(m_update, true, QStringLiteral("Update"));
    UpdateStaffRequest request{m_name->text().trimmed(), m_phone->text().trimmed(), m_role->currentText(),
                               m_active->isOn()};
    Guarded<EditStaffDialog> self(this);
    Guarded<StaffListNotifier> staff(m_staff);
    // The id comes from the copy taken when the dialog was opened, so the update goes to that
    // member whatever is typed here.
    auto call = staff->updateStaff(m_member.id, std::move(request));
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    m_saving = false;
    setButtonBusy(m_update, false, QStringLiteral("Update"));
    finishSave(this, ok, staff, QStringLiteral("Staff updated"), [this] { Q_EMIT updated(); });
}

// Uses a plain title label and a bare line edit, so there is no place for an error under the
// field; submit() reports a short password in a message over the dialog instead.
ResetPasswordDialog::ResetPasswordDialog(StaffListNotifier& staff, StaffResponse member, QWidget* parent)
    : QDialog(parent), m_staff(&staff), m_member(std::move(member))
{
    setObjectName(QStringLiteral("resetPasswordDialog"));
    setWindowTitle(QStringLiteral("Reset Password for ") + m_member.fullName);
    setModal(true);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Reset Password for ") + m_member.fullName, this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: " CSS_TEXT ";"));
    column->addWidget(title);
    column->addWidget(caption(QStringLiteral("New Password"), this));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("resetNewPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 8226; border: 1px solid " CSS_GREY_300 ";"
                                             " border-radius: 6px; padding: 6px 8px;"));
    column->addWidget(m_password);
    auto* reset = addButtons(column, this, QStringLiteral("Reset"), QStringLiteral("resetSubmit"));
    connect(reset, &QPushButton::clicked, this, [this] { submit(); });
}

QCoro::Task<void> ResetPasswordDialog::submit()
{
    if (!m_staff)
        co_return;
    // The trimmed text is both measured and sent, so spaces around the password are not part of
    // it. Seven characters are refused and eight are accepted.
    const QString password = m_password->text().trimmed();
    if (password.size() < 8) {
        AppNotification::snackBar(this, QStringLiteral("Password must be at least 8 characters"), {.background = SnackColors::red});
        co_return;
    }
    // The dialog may be closed and deleted before the answer comes, in which case no result is
    // announced.
    Guarded<ResetPasswordDialog> self(this);
    auto call = m_staff->resetPassword(m_member.id, password);
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    // Taken before accept() because the result is shown over the tab, not over the closing dialog.
    // A failed reset closes it too, so another try means opening it again.
    QWidget* tab = parentWidget();
    accept();
    if (ok)
        AppNotification::snackBar(tab, QStringLiteral("Password reset"), {.background = SnackColors::green});
    else
        AppNotification::snackBar(tab, QStringLiteral("Failed to reset password"), {.background = SnackColors::red});
}

} // namespace kelvora
