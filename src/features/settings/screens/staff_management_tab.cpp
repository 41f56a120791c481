/*
 * Shows the staff accounts as a column of cards and starts the actions on them. The shared list
 * notifier holds the data; each change it reports, and each show of the tab, throws the page away
 * and builds a new one from its state. The session's role decides during that build whether the
 * add button and the card menus exist at all. Adding, editing and resetting are handed to dialogs
 * that receive the same notifier, while deletion is run here as a coroutine that asks first.
 */
#include "features/settings/screens/staff_management_tab.h"
#include "core/date_text.h"
#include "core/guarded.h"

#include "core/container/provider_container.h"
#include "features/settings/providers/settings_provider.h"
#include "widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "providers/session_service_provider.h"
#include "widgets/confirm_dialog.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

QString staffInitials(const QString& fullName)
{
    return nameInitials(fullName, QStringLiteral("?"));
}

// Administrator and pharmacist have their own colours; any other text, an empty one included, gets
// the blue. The comparison is exact, so case matters.
QColor roleColor(const QString& role)
{
    if (role == StaffRoles::admin)
        return AppColors::violet600;
    if (role == StaffRoles::pharmacist)
        return AppColors::primary;
    return AppColors::blue500;
}

namespace {

// A Qt date pattern: two-digit day, short month name, four-digit year, as in "05 Mar 2024".
const QString kDateFormat = QStringLiteral("dd MMM yyyy");

// The same colour as a faint background. Qt style sheets take alpha from 0 to 255, so 30 is about
// 12 percent: red 10, green 20, blue 30 gives "rgba(10, 20, 30, 30)".
QString tint(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, 30)").arg(color.red()).arg(color.green()).arg(color.blue());
}

// A small rounded label with the text in the full colour on its own tint; used for the role and
// the inactive mark.
QLabel* chip(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 8px;"
                                        " font-size: 11px; font-weight: 600;")
                             .arg(tint(color), color.name()));
    return label;
}

// Window-modal over the tab; gone once closed.
template <typename Dialog>
Dialog* openDialog(Dialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace

// The layout is created before rebuild() because the page is added to it. The first rebuild() is
// called directly, since the signal reports only later changes.
StaffManagementTab::StaffManagementTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("staffTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_staff = &scope.read(staffListProvider);
    connect(m_staff, &StateNotifierBase::changed, this, &StaffManagementTab::rebuild);
    rebuild();
}

// Read from the session on each call, so a rebuild follows the role stored at that moment. It
// governs only what this tab offers.
bool StaffManagementTab::viewerIsAdmin() const
{
    return m_scope.read(sessionServiceProvider).role() == StaffRoles::admin;
}

// Nothing here listens to the session, so showing the tab is when a changed role reaches the page.
void StaffManagementTab::showEvent(QShowEvent* event)
{
    rebuild();
    QWidget::showEvent(event);
}

// Builds one of three pages from the notifier's state: waiting, load error, or the list. With no
// accounts, no loading and no error, the list page appears with its header and no cards.
void StaffManagementTab::rebuild()
{
    // m_staff is a QPointer and turns null if the notifier is destroyed before the tab; the page
    // already built then stays as it is.
    if (!m_staff)
        return;
    if (m_content) {
        // Deletion waits for the event loop, because a rebuild may start from a click inside the
        // old page, such as Retry. Until then the old page is still in the layout, and hiding it
        // keeps it from taking space beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    const auto& state = m_staff->state();
    const bool admin = viewerIsAdmin();

    const auto [scroll, page, body, column] = centredScrollPage(this, 700, 20);

    // Loading and errors take over the page only while there is nothing to list. A reload with
    // three known members keeps their cards on screen, and so does a reload that fails. If both
    // apply, loading wins.
    if (state.isLoading && state.items.empty()) {
        column->addStretch(1);
        column->addWidget(new BusyRing(32, AppColors::primary, body), 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (state.errorMessage && state.items.empty()) {
        column->addStretch(1);
        column->addWidget(iconLabel(QStringLiteral("error"), AppColors::error, 48, body), 0, Qt::AlignCenter);
        auto* message = new QLabel(*state.errorMessage, body);
        message->setObjectName(QStringLiteral("staffLoadError"));
        message->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px;"));
        column->addWidget(message, 0, Qt::AlignCenter);
        auto* retry = makeButton(QStringLiteral("Retry"), ButtonKind::Filled, AppColors::primary, body);
        retry->setObjectName(QStringLiteral("staffRetry"));
        column->addWidget(retry, 0, Qt::AlignCenter);
        // The connection lives as long as the tab, not the notifier, so the pointer is tested at
        // the moment of the click.
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_staff)
                m_staff->load();
        });
        column->addStretch(1);
    } else {
        auto* header = new QHBoxLayout;
        auto* title = new QLabel(QStringLiteral("Staff Members"), body);
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: " CSS_TEXT ";"));
        header->addWidget(title);
        header->addStretch(1);
        if (admin) {
            auto* add = makeButton(QStringLiteral("Add Staff"), ButtonKind::Filled, AppColors::primary, body,
                                   QStringLiteral("person_add"));
            add->setObjectName(QStringLiteral("addStaff"));
            header->addWidget(add);
            connect(add, &QPushButton::clicked, this, [this] { showAddStaffDialog(); });
        }
        column->addLayout(header);
        // Other viewers get the note in place of the add button, and the cards below leave out
        // their menus through the same flag.
        if (!admin) {
            auto* note = makeCard(body, QStringLiteral(CSS_AMBER_50), QStringLiteral(CSS_AMBER_300));
            note->setObjectName(QStringLiteral("staffAdminNote"));
            auto* row = new QHBoxLayout(note);
            row->setContentsMargins(12, 8, 12, 8);
            row->addWidget(iconLabel(QStringLiteral("info"), AppColors::amber700, 16, note));
            auto* text = new QLabel(QStringLiteral("Only admins can manage staff accounts"), note);
            text->setStyleSheet(QStringLiteral("color: " CSS_AMBER_800 "; border: none;"));
            row->addWidget(text, 1);
            column->addWidget(note);
        }
        for (const auto& member : state.items)
            column->addWidget(staffCard(member, admin, body));
        column->addStretch(1);
    }
    // The scroll area owns the page from here on, so deleting m_content removes the cards and
    // their menus too.
    scroll->setWidget(page);
    layout()->addWidget(scroll);
    m_content = scroll;
}

// Builds the card for one account; admin is the viewer's right, member.role the role of the
// account shown. The card is returned unplaced.
QWidget* StaffManagementTab::staffCard(const StaffResponse& member, bool admin, QWidget* parent)
{
    const QColor color = roleColor(member.role);
    auto* card = makeCard(parent);
    // Id and e-mail are attached as dynamic properties, so a card can be matched to its account
    // without reading its labels.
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
    name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px; color: " CSS_TEXT "; border: none;"));
    name->setMaximumWidth(260);
    // A name wider than 260 px is cut with an ellipsis, so the role chip stays beside it. The full
    // name is kept in member, which the dialogs and the delete question use.
    name->setText(name->fontMetrics().elidedText(member.fullName, Qt::ElideRight, 260));
    first->addWidget(name);
    first->addWidget(chip(member.role, color, card));
    if (!member.isActive) {
        auto* inactive = chip(QStringLiteral("Inactive"), AppColors::error, card);
        inactive->setObjectName(QStringLiteral("staffInactive"));
        first->addWidget(inactive);
    }
    first->addStretch(1);
    texts->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(iconLabel(QStringLiteral("email"), AppColors::textGrey, 14, card));
    auto* email = new QLabel(member.email, card);
    email->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_SECONDARY "; border: none;"));
    second->addWidget(email);
    // Without a phone number the icon is left out along with the text, so the line ends after the
    // e-mail.
    if (!member.phone.isEmpty()) {
        second->addSpacing(10);
        second->addWidget(iconLabel(QStringLiteral("phone"), AppColors::textGrey, 14, card));
        auto* phone = new QLabel(member.phone, card);
        phone->setObjectName(QStringLiteral("staffPhoneLine"));
        phone->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_SECONDARY "; border: none;"));
        second->addWidget(phone);
    }
    second->addStretch(1);
    texts->addLayout(second);
    QString dates = QStringLiteral("Joined ") + localText(member.createdAt, kDateFormat);
    // The last login is optional; an account without one shows only the "Joined" part.
    if (member.lastLoginAt)
        dates += QStringLiteral("   Last login: ") + localText(*member.lastLoginAt, kDateFormat);
    auto* third = new QLabel(dates, card);
    third->setObjectName(QStringLiteral("staffDates"));
    third->setStyleSheet(QStringLiteral("font-size: 11px; color: " CSS_HINT "; border: none;"));
    texts->addWidget(third);
    row->addLayout(texts, 1);

    // Both conditions are needed: the viewer must be an administrator and the account must not be
    // one. An administrator therefore finds no menu on their own card either.
    if (admin && member.role != StaffRoles::admin) {
        auto* more = new QToolButton(card);
        more->setObjectName(QStringLiteral("staffMenu"));
        more->setIcon(settingsIcon(QStringLiteral("more"), AppColors::textGrey, 18));
        more->setAutoRaise(true);
        // The menu opens on the press itself, as the button has no action of its own; the style
        // below hides the arrow Qt would draw for it.
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(more);
        auto* edit = menu->addAction(settingsIcon(QStringLiteral("pencil"), AppColors::textSecondary), QStringLiteral("Edit"));
        auto* reset = menu->addAction(settingsIcon(QStringLiteral("key"), AppColors::textSecondary), QStringLiteral("Reset Password"));
        auto* remove = menu->addAction(settingsIcon(QStringLiteral("delete"), AppColors::error), QStringLiteral("Delete"));
        more->setMenu(menu);
        // The handlers hold a copy of member, because the notifier's list can be replaced while
        // the card or its menu is still around.
        connect(edit, &QAction::triggered, this, [this, member] { showEditStaffDialog(member); });
        connect(reset, &QAction::triggered, this, [this, member] { showResetPasswordDialog(member); });
        connect(remove, &QAction::triggered, this, [this, member] { confirmDeleteStaff(member); });
        row->addWidget(more, 0, Qt::AlignTop);
    }
    return card;
}

AddStaffDialog* StaffManagementTab::showAddStaffDialog()
{
    return openDialog(new AddStaffDialog(*m_staff, this));
}

EditStaffDialog* StaffManagementTab::showEditStaffDialog(const StaffResponse& member)
{
    return openDialog(new EditStaffDialog(*m_staff, member, this));
}

ResetPasswordDialog* StaffManagementTab::showResetPasswordDialog(const StaffResponse& member)
{
    return openDialog(new ResetPasswordDialog(*m_staff, member, this));
}

// Takes the account by value so that the coroutine owns it: it waits twice, and the handler or
// list entry it came from may be gone by the time the name is needed for the final message.
QCoro::Task<void> StaffManagementTab::confirmDeleteStaff(StaffResponse member)
{
    Guarded<StaffManagementTab> self(this);
    ConfirmText question;
    question.title = QStringLiteral("Delete Staff");
    question.message = QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(member.fullName);
    question.confirmLabel = QStringLiteral("Delete");
    question.confirmStyle = QStringLiteral("background: " CSS_ERROR "; color: white; border-radius: 6px; padding: 6px 14px;");
    question.objectName = QStringLiteral("deleteStaffConfirm");
    const bool yes = co_await ConfirmDialog::ask(question, this);
    // Tab and notifier may both disappear while the question is open, so each is tested along with
    // the answer before anything is deleted.
    if (!yes || !self || !m_staff)
        co_return;
    auto call = m_staff->deleteStaff(member.id);
    const bool ok = co_await std::move(call);
    // The second wait needs its own test: the deletion has already been answered, but without the
    // tab there is nowhere to show the result.
    if (!self)
        co_return;
    if (ok)
        AppNotification::snackBar(this, QStringLiteral("\"%1\" deleted").arg(member.fullName), {.background = SnackColors::green});
    else
        AppNotification::snackBar(this, QStringLiteral("Failed to delete"), {.background = SnackColors::red});
}

} // namespace kelvora
