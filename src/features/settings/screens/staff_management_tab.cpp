#include "features/settings/screens/staff_management_tab.h"

#include "core/container/provider_container.h"
#include "features/settings/providers/settings_provider.h"
#include "features/settings/widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "providers/session_service_provider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

QString staffInitials(const QString& fullName)
{
    return nameInitials(fullName, QStringLiteral("?"));
}

QColor roleColor(const QString& role)
{
    if (role == StaffRoles::admin)
        return QColor("#7C3AED");
    if (role == StaffRoles::pharmacist)
        return QColor("#0D9488");
    return QColor("#3B82F6");
}

namespace {

const QString kDateFormat = QStringLiteral("dd MMM yyyy");

QString tint(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, 30)").arg(color.red()).arg(color.green()).arg(color.blue());
}

QLabel* chip(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 8px;"
                                        " font-size: 11px; font-weight: 600;")
                             .arg(tint(color), color.name()));
    return label;
}

QComboBox* makeRoleChoice(const QString& current, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("staffRole"));
    combo->addItems({StaffRoles::pharmacist, StaffRoles::cashier});
    // A role this screen does not offer still shows as the member's current one.
    if (combo->findText(current) < 0)
        combo->addItem(current);
    combo->setCurrentText(current);
    return combo;
}

QHBoxLayout* titleRow(QDialog* dialog, const QString& icon, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(icon, QColor("#0D9488"), 20, dialog));
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #111827;"));
    row->addWidget(heading, 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setIcon(settingsIcon(QStringLiteral("cross"), QColor("#6B7280"), 16));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    return row;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    return line;
}

} // namespace

AddStaffDialog::AddStaffDialog(StaffListNotifier& staff, QWidget* parent) : QDialog(parent), m_staff(&staff)
{
    setObjectName(QStringLiteral("addStaffDialog"));
    setWindowTitle(QStringLiteral("Add Staff Member"));
    setModal(true);
    setMaximumWidth(440);
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->addLayout(titleRow(this, QStringLiteral("person_add"), QStringLiteral("Add Staff Member")));
    column->addWidget(divider(this));
    m_name = new FormField(QStringLiteral("Full Name *"), 1, this);
    m_name->lineEdit()->setObjectName(QStringLiteral("staffFullName"));
    m_email = new FormField(QStringLiteral("Email *"), 1, this);
    m_email->lineEdit()->setObjectName(QStringLiteral("staffEmail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password = new FormField(QStringLiteral("Password *"), 1, this);
    m_password->setPassword(true);
    m_password->lineEdit()->setObjectName(QStringLiteral("staffPassword"));
    m_phone = new FormField(QStringLiteral("Phone"), 1, this);
    m_phone->lineEdit()->setObjectName(QStringLiteral("staffPhone"));
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    for (auto* f : {m_name, m_email, m_password, m_phone})
        column->addWidget(f);
    auto* caption = new QLabel(QStringLiteral("Role"), this);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    column->addWidget(caption);
    m_role = makeRoleChoice(StaffRoles::pharmacist, this);
    column->addWidget(m_role);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::Text, QColor("#6B7280"), this);
    m_create = makeButton(QStringLiteral("Create"), ButtonKind::Filled, QColor("#0D9488"), this);
    m_create->setObjectName(QStringLiteral("staffCreate"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, [this] { submit(); });
}

QCoro::Task<void> AddStaffDialog::submit()
{
    if (m_saving || !m_staff)
        co_return;
    const QString required = QStringLiteral("Required");
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    const bool emailOk = !m_email->text().trimmed().isEmpty();
    const bool passwordOk = m_password->text().trimmed().size() >= 8;
    m_name->setError(nameOk ? std::nullopt : std::optional(required));
    m_email->setError(emailOk ? std::nullopt : std::optional(required));
    m_password->setError(passwordOk ? std::nullopt : std::optional(QStringLiteral("Min 8 chars")));
    if (!nameOk || !emailOk || !passwordOk)
        co_return;
    m_saving = true;
    setButtonBusy(m_create, true, QStringLiteral("Create"));
    CreateStaffRequest request{m_name->text().trimmed(), m_email->text().trimmed(), m_password->text().trimmed(),
                               m_phone->text().trimmed(), m_role->currentText()};
    QPointer<AddStaffDialog> self(this);
    QPointer<StaffListNotifier> staff = m_staff;
    auto call = staff->createStaff(std::move(request));
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    m_saving = false;
    setButtonBusy(m_create, false, QStringLiteral("Create"));
    if (ok) {
        Q_EMIT created();
        AppNotification::snackBar(parentWidget(), QStringLiteral("Staff created"), {.background = SnackColors::green});
        accept();
    } else if (staff && staff->state().errorMessage) {
        AppNotification::snackBar(this, *staff->state().errorMessage, {.background = SnackColors::red});
    }
}

EditStaffDialog::EditStaffDialog(StaffListNotifier& staff, StaffResponse member, QWidget* parent)
    : QDialog(parent), m_staff(&staff), m_member(std::move(member))
{
    setObjectName(QStringLiteral("editStaffDialog"));
    setWindowTitle(QStringLiteral("Edit ") + m_member.fullName);
    setModal(true);
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->addLayout(titleRow(this, QStringLiteral("pencil"), QStringLiteral("Edit ") + m_member.fullName));
    column->addWidget(divider(this));
    m_name = new FormField(QStringLiteral("Full Name *"), 1, this);
    m_name->lineEdit()->setObjectName(QStringLiteral("staffFullName"));
    m_name->setText(m_member.fullName);
    m_phone = new FormField(QStringLiteral("Phone"), 1, this);
    m_phone->lineEdit()->setObjectName(QStringLiteral("staffPhone"));
    m_phone->setText(m_member.phone);
    column->addWidget(m_name);
    column->addWidget(m_phone);
    auto* caption = new QLabel(QStringLiteral("Role"), this);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    column->addWidget(caption);
    m_role = makeRoleChoice(m_member.role, this);
    column->addWidget(m_role);
    m_active = new SwitchRow(QStringLiteral("Active"), QString(), this);
    m_active->toggle()->setObjectName(QStringLiteral("staffActive"));
    m_active->setOn(m_member.isActive);
    column->addWidget(m_active);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::Text, QColor("#6B7280"), this);
    m_update = makeButton(QStringLiteral("Update"), ButtonKind::Filled, QColor("#0D9488"), this);
    m_update->setObjectName(QStringLiteral("staffUpdate"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_update);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update, &QPushButton::clicked, this, [this] { submit(); });
}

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
    QPointer<EditStaffDialog> self(this);
    QPointer<StaffListNotifier> staff = m_staff;
    auto call = staff->updateStaff(m_member.id, std::move(request));
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    m_saving = false;
    setButtonBusy(m_update, false, QStringLiteral("Update"));
    if (ok) {
        Q_EMIT updated();
        AppNotification::snackBar(parentWidget(), QStringLiteral("Staff updated"), {.background = SnackColors::green});
        accept();
    } else if (staff && staff->state().errorMessage) {
        // The dialog stays open; the refusal is worth reading.
        AppNotification::snackBar(this, *staff->state().errorMessage, {.background = SnackColors::red});
    }
}

ResetPasswordDialog::ResetPasswordDialog(StaffListNotifier& staff, StaffResponse member, QWidget* parent)
    : QDialog(parent), m_staff(&staff), m_member(std::move(member))
{
    setObjectName(QStringLiteral("resetPasswordDialog"));
    setWindowTitle(QStringLiteral("Reset Password for ") + m_member.fullName);
    setModal(true);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Reset Password for ") + m_member.fullName, this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #111827;"));
    column->addWidget(title);
    auto* caption = new QLabel(QStringLiteral("New Password"), this);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    column->addWidget(caption);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("resetNewPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 8226; border: 1px solid #D1D5DB;"
                                             " border-radius: 6px; padding: 6px 8px;"));
    column->addWidget(m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::Text, QColor("#6B7280"), this);
    auto* reset = makeButton(QStringLiteral("Reset"), ButtonKind::Filled, QColor("#0D9488"), this);
    reset->setObjectName(QStringLiteral("resetSubmit"));
    buttons->addWidget(cancel);
    buttons->addWidget(reset);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, [this] { submit(); });
}

QCoro::Task<void> ResetPasswordDialog::submit()
{
    if (!m_staff)
        co_return;
    const QString password = m_password->text().trimmed();
    if (password.size() < 8) {
        AppNotification::snackBar(this, QStringLiteral("Password must be at least 8 characters"), {.background = SnackColors::red});
        co_return;
    }
    QPointer<ResetPasswordDialog> self(this);
    auto call = m_staff->resetPassword(m_member.id, password);
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    QWidget* tab = parentWidget();
    accept();
    if (ok)
        AppNotification::snackBar(tab, QStringLiteral("Password reset"), {.background = SnackColors::green});
    else
        AppNotification::snackBar(tab, QStringLiteral("Failed to reset password"), {.background = SnackColors::red});
}

StaffManagementTab::StaffManagementTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("staffTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_staff = &scope.read(staffListProvider);
    connect(m_staff, &StateNotifierBase::changed, this, &StaffManagementTab::rebuild);
    rebuild();
}

bool StaffManagementTab::viewerIsAdmin() const
{
    return m_scope.read(sessionServiceProvider).role() == StaffRoles::admin;
}

void StaffManagementTab::showEvent(QShowEvent* event)
{
    rebuild();
    QWidget::showEvent(event);
}

void StaffManagementTab::rebuild()
{
    if (!m_staff)
        return;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const auto& state = m_staff->state();
    const bool admin = viewerIsAdmin();

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* centre = new QHBoxLayout(page);
    auto* body = new QWidget(page);
    body->setMaximumWidth(700);
    centre->addStretch(1);
    centre->addWidget(body, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(10);

    if (state.isLoading && state.items.empty()) {
        column->addStretch(1);
        column->addWidget(new BusyRing(32, QColor("#0D9488"), body), 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (state.errorMessage && state.items.empty()) {
        column->addStretch(1);
        column->addWidget(iconLabel(QStringLiteral("error"), QColor("#EF4444"), 48, body), 0, Qt::AlignCenter);
        auto* message = new QLabel(*state.errorMessage, body);
        message->setObjectName(QStringLiteral("staffLoadError"));
        message->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 14px;"));
        column->addWidget(message, 0, Qt::AlignCenter);
        auto* retry = makeButton(QStringLiteral("Retry"), ButtonKind::Filled, QColor("#0D9488"), body);
        retry->setObjectName(QStringLiteral("staffRetry"));
        column->addWidget(retry, 0, Qt::AlignCenter);
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_staff)
                m_staff->load();
        });
        column->addStretch(1);
    } else {
        auto* header = new QHBoxLayout;
        auto* title = new QLabel(QStringLiteral("Staff Members"), body);
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #111827;"));
        header->addWidget(title);
        header->addStretch(1);
        if (admin) {
            auto* add = makeButton(QStringLiteral("Add Staff"), ButtonKind::Filled, QColor("#0D9488"), body,
                                   QStringLiteral("person_add"));
            add->setObjectName(QStringLiteral("addStaff"));
            header->addWidget(add);
            connect(add, &QPushButton::clicked, this, [this] { showAddStaffDialog(); });
        }
        column->addLayout(header);
        if (!admin) {
            auto* note = makeCard(body, QStringLiteral("#FFFBEB"), QStringLiteral("#FCD34D"));
            note->setObjectName(QStringLiteral("staffAdminNote"));
            auto* row = new QHBoxLayout(note);
            row->setContentsMargins(12, 8, 12, 8);
            row->addWidget(iconLabel(QStringLiteral("info"), QColor("#B45309"), 16, note));
            auto* text = new QLabel(QStringLiteral("Only admins can manage staff accounts"), note);
            text->setStyleSheet(QStringLiteral("color: #92400E; border: none;"));
            row->addWidget(text, 1);
            column->addWidget(note);
        }
        for (const auto& member : state.items)
            column->addWidget(staffCard(member, admin, body));
        column->addStretch(1);
    }
    scroll->setWidget(page);
    layout()->addWidget(scroll);
    m_content = scroll;
}

QWidget* StaffManagementTab::staffCard(const StaffResponse& member, bool admin, QWidget* parent)
{
    const QColor color = roleColor(member.role);
    auto* card = makeCard(parent);
    card->setProperty("staffId", member.id);
    card->setProperty("staffEmail", member.email);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);
    auto* avatar = new QLabel(staffInitials(member.fullName), card);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; font-weight: 700; border: none;")
                              .arg(tint(color), color.name()));
    row->addWidget(avatar);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    auto* name = new QLabel(member.fullName, card);
    name->setObjectName(QStringLiteral("staffName"));
    name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px; color: #111827; border: none;"));
    name->setMaximumWidth(260);
    name->setText(name->fontMetrics().elidedText(member.fullName, Qt::ElideRight, 260));
    first->addWidget(name);
    first->addWidget(chip(member.role, color, card));
    if (!member.isActive) {
        auto* inactive = chip(QStringLiteral("Inactive"), QColor("#EF4444"), card);
        inactive->setObjectName(QStringLiteral("staffInactive"));
        first->addWidget(inactive);
    }
    first->addStretch(1);
    texts->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(iconLabel(QStringLiteral("email"), QColor("#6B7280"), 14, card));
    auto* email = new QLabel(member.email, card);
    email->setStyleSheet(QStringLiteral("font-size: 12px; color: #374151; border: none;"));
    second->addWidget(email);
    if (!member.phone.isEmpty()) {
        second->addSpacing(10);
        second->addWidget(iconLabel(QStringLiteral("phone"), QColor("#6B7280"), 14, card));
        auto* phone = new QLabel(member.phone, card);
        phone->setObjectName(QStringLiteral("staffPhoneLine"));
        phone->setStyleSheet(QStringLiteral("font-size: 12px; color: #374151; border: none;"));
        second->addWidget(phone);
    }
    second->addStretch(1);
    texts->addLayout(second);
    QString dates = QStringLiteral("Joined ") + member.createdAt.toString(kDateFormat);
    if (member.lastLoginAt)
        dates += QStringLiteral("   Last login: ") + member.lastLoginAt->toString(kDateFormat);
    auto* third = new QLabel(dates, card);
    third->setObjectName(QStringLiteral("staffDates"));
    third->setStyleSheet(QStringLiteral("font-size: 11px; color: #9CA3AF; border: none;"));
    texts->addWidget(third);
    row->addLayout(texts, 1);

    if (admin && member.role != StaffRoles::admin) {
        auto* more = new QToolButton(card);
        more->setObjectName(QStringLiteral("staffMenu"));
        more->setIcon(settingsIcon(QStringLiteral("more"), QColor("#6B7280"), 18));
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(more);
        auto* edit = menu->addAction(settingsIcon(QStringLiteral("pencil"), QColor("#374151")), QStringLiteral("Edit"));
        auto* reset = menu->addAction(settingsIcon(QStringLiteral("key"), QColor("#374151")), QStringLiteral("Reset Password"));
        auto* remove = menu->addAction(settingsIcon(QStringLiteral("delete"), QColor("#EF4444")), QStringLiteral("Delete"));
        more->setMenu(menu);
        connect(edit, &QAction::triggered, this, [this, member] { showEditStaffDialog(member); });
        connect(reset, &QAction::triggered, this, [this, member] { showResetPasswordDialog(member); });
        connect(remove, &QAction::triggered, this, [this, member] { confirmDeleteStaff(member); });
        row->addWidget(more, 0, Qt::AlignTop);
    }
    return card;
}

AddStaffDialog* StaffManagementTab::showAddStaffDialog()
{
    auto* dialog = new AddStaffDialog(*m_staff, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

EditStaffDialog* StaffManagementTab::showEditStaffDialog(const StaffResponse& member)
{
    auto* dialog = new EditStaffDialog(*m_staff, member, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

ResetPasswordDialog* StaffManagementTab::showResetPasswordDialog(const StaffResponse& member)
{
    auto* dialog = new ResetPasswordDialog(*m_staff, member, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

QCoro::Task<void> StaffManagementTab::confirmDeleteStaff(StaffResponse member, std::function<bool()> confirm)
{
    QPointer<StaffManagementTab> self(this);
    bool yes = false;
    if (confirm) {
        yes = confirm();
    } else {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Delete Staff"),
                        QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(member.fullName),
                        QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("deleteStaffConfirm"));
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        auto* remove = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
        remove->setStyleSheet(QStringLiteral("background: #EF4444; color: white; border-radius: 6px; padding: 6px 14px;"));
        box.exec();
        yes = box.clickedButton() == remove;
    }
    if (!yes || !self || !m_staff)
        co_return;
    auto call = m_staff->deleteStaff(member.id);
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    if (ok)
        AppNotification::snackBar(this, QStringLiteral("\"%1\" deleted").arg(member.fullName), {.background = SnackColors::green});
    else
        AppNotification::snackBar(this, QStringLiteral("Failed to delete"), {.background = SnackColors::red});
}

} // namespace kelvora
