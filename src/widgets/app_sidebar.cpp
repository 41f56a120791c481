/*
 * Builds the navigation column in one pass of the constructor, top to bottom, and afterwards only
 * updates the widgets made there. The rows come from the destinations table through entries(), and
 * m_items keeps them for the setters and the hover handling. Clicks leave as signals: the handlers
 * here do not move the mark, so the receiver has to call setSelectedIndex. Name, role and logo
 * come in through setUser and setStoreLogo, which both end in updateAvatar.
 */
#include "widgets/app_sidebar.h"

#include "core/name_initials.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_logo.h"
#include "providers/destinations.h"
#include "services/session_service.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

// Turns the destinations into rows. A divider is an empty entry, which the constructor recognises
// by a navIndex below 0, so a destination's own index must not be negative.
QVector<SidebarEntry> AppSidebar::entries()
{
    QVector<SidebarEntry> list;
    for (const Destination& destination : destinations()) {
        // A divider asked for before the very first row is left out, as there is nothing above it
        // to separate.
        if (destination.dividerBefore && !list.isEmpty())
            list.push_back({});
        list.push_back({destination.sidebarLabel, destination.icon, altKeyText(destination), destination.index,
                        destination.administratorsOnly});
    }
    return list;
}

const QVector<SupportContact>& AppSidebar::supportContacts()
{
    return ContactSupportDialog::contacts();
}

QString AppSidebar::getInitials(const QString& name)
{
    return nameInitials(name, QStringLiteral("U"));
}

// 0 and negative counts give an empty text, 99 gives "99" and 100 gives "99+", so the badge never
// grows past three characters.
QString AppSidebar::unreadBadgeText(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

AppSidebar::AppSidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appSidebar"));
    setFixedWidth(sidebarWidth);
    // A QWidget subclass does not paint a style sheet background without this attribute. The sheet
    // below names the object, so its border does not spread to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#appSidebar { background: white; border-right: 1px solid " CSS_BORDER "; }"));

    auto* column = new QVBoxLayout(this);
    // The one pixel on the right keeps the children from covering the border line.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    // Header: logo and product name.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 12, 10);
    headerRow->setSpacing(8);
    auto* logo = new QLabel(header);
    logo->setPixmap(appLogo(28));
    logo->setFixedSize(28, 28);
    auto* product = new QLabel(QStringLiteral("Kelvora"), header);
    product->setObjectName(QStringLiteral("sidebarProductName"));
    product->setFont(interFont(17, QFont::Bold));
    product->setStyleSheet(QStringLiteral("color: " CSS_TEXT ";"));
    headerRow->addWidget(logo);
    headerRow->addWidget(product, 1);
    column->addWidget(header);

    // Support strip.
    auto* support = new QPushButton(this);
    support->setObjectName(QStringLiteral("contactSupportStrip"));
    support->setCursor(Qt::PointingHandCursor);
    support->setFlat(true);
    support->setStyleSheet(QStringLiteral("QPushButton { background: rgba(13, 148, 136, 20); border: none;"
                                          " border-radius: 8px; padding: 7px 10px; text-align: left; }"
                                          "QPushButton:hover { background: rgba(13, 148, 136, 36); }"));
    // The labels lie on top of the button but let mouse presses through to it, so the whole strip
    // acts as one button.
    auto* supportRow = new QHBoxLayout(support);
    supportRow->setContentsMargins(10, 0, 8, 0);
    supportRow->setSpacing(8);
    auto* phoneIcon = new QLabel(support);
    phoneIcon->setPixmap(shellIconPixmap(QStringLiteral("phone"), AppColors::primary, 15));
    auto* supportText = new QLabel(QStringLiteral("Contact Support"), support);
    supportText->setFont(interFont(12, QFont::DemiBold));
    supportText->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY_DARK "; background: transparent;"));
    auto* chevron = new QLabel(support);
    chevron->setPixmap(shellIconPixmap(QStringLiteral("chevron"), AppColors::primary, 14));
    supportRow->addWidget(phoneIcon);
    supportRow->addWidget(supportText, 1);
    supportRow->addWidget(chevron);
    // A button takes its size from its own text and icon, both unset here, and not from a layout
    // placed inside it; the height therefore has to be given.
    support->setFixedHeight(34);
    auto* supportWrap = new QHBoxLayout();
    supportWrap->setContentsMargins(10, 0, 10, 8);
    supportWrap->addWidget(support);
    column->addLayout(supportWrap);
    connect(support, &QPushButton::clicked, this, [this] { showContactSupportDialog(); });

    // The returned layout has no parent yet, so the caller must add it to one. Adding it also
    // moves the line to the widget of that layout, which is how the same helper serves both the
    // column and the scrolled list.
    auto makeDivider = [this](int indent) {
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: " CSS_BORDER "; border: none;"));
        auto* wrap = new QHBoxLayout();
        wrap->setContentsMargins(indent, 4, indent, 4);
        wrap->addWidget(line);
        return wrap;
    };
    column->addLayout(makeDivider(0));

    m_notifications = new NotificationTile(this);
    m_notifications->onClick = [this] { Q_EMIT notificationsRequested(); };
    column->addWidget(m_notifications);

    // The item list, scrolling when taller than the space left.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    // Lets the list widget follow the width of the scroll area, so the rows fill it without a
    // horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: " CSS_BORDER "; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: " CSS_HINT "; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* list = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 2, 0, 8);
    listColumn->setSpacing(1);
    for (const SidebarEntry& entry : entries()) {
        // Dividers do not go into m_items, so the setters and the hover handling meet only real
        // rows.
        if (entry.navIndex < 0) {
            listColumn->addLayout(makeDivider(16));
            continue;
        }
        auto* item = new SidebarItem(entry, list);
        // Copied because entry refers into a temporary list that is gone after the loop, while the
        // callback lives on with the row.
        const int index = entry.navIndex;
        // The marked item still reports a click, so that the dashboard refreshes again.
        item->onClick = [this, index] { Q_EMIT destinationSelected(index); };
        m_items.push_back(item);
        listColumn->addWidget(item);
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading its
    // rows.
    listColumn->addStretch(1);
    scroll->setWidget(list);
    // Only the scroll area has a stretch factor: it takes the height the other blocks leave, and
    // the user block stays at the bottom.
    column->addWidget(scroll, 1);
    // The rows move under the pointer as the list scrolls: the one now under it is the hovered one.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        for (SidebarItem* item : m_items)
            item->followPointer();
    });
    // A row that came under the pointer that way was never entered, so it gets no leave event: the
    // pointer entering a row, moving over the list between rows, or leaving the list settles every
    // row's hover again.
    list->setMouseTracking(true);
    list->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
    for (SidebarItem* item : m_items)
        item->installEventFilter(this);

    // The user block.
    auto* user = new QWidget(this);
    user->setObjectName(QStringLiteral("sidebarUserBlock"));
    user->setAttribute(Qt::WA_StyledBackground);
    user->setStyleSheet(QStringLiteral("QWidget#sidebarUserBlock { border-top: 1px solid " CSS_BORDER "; background: white; }"));
    auto* userRow = new QHBoxLayout(user);
    userRow->setContentsMargins(12, 10, 8, 10);
    userRow->setSpacing(8);
    m_avatar = new QLabel(user);
    m_avatar->setObjectName(QStringLiteral("sidebarAvatar"));
    m_avatar->setFixedSize(32, 32);
    m_avatar->setAlignment(Qt::AlignCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    m_name = new QLabel(user);
    m_name->setObjectName(QStringLiteral("sidebarUserName"));
    m_name->setFont(interFont(13, QFont::DemiBold));
    m_name->setStyleSheet(QStringLiteral("color: " CSS_TEXT ";"));
    m_role = new QLabel(user);
    m_role->setObjectName(QStringLiteral("sidebarUserRole"));
    m_role->setFont(interFont(11, QFont::Normal));
    m_role->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    names->addWidget(m_name);
    names->addWidget(m_role);
    auto* signOut = new QToolButton(user);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    signOut->setToolTip(QStringLiteral("Sign Out"));
    signOut->setIcon(shellIcon(QStringLiteral("logout"), AppColors::error, 18));
    signOut->setAutoRaise(true);
    signOut->setCursor(Qt::PointingHandCursor);
    // Signal to signal: a click on the button is passed on directly, with no handler in between.
    connect(signOut, &QToolButton::clicked, this, &AppSidebar::signOutRequested);
    userRow->addWidget(m_avatar);
    userRow->addLayout(names, 1);
    userRow->addWidget(signOut);
    column->addWidget(user);

    // Must come last, since these setters write to the rows, labels and tile created above. They
    // give the column a defined state until the first real values arrive.
    setUser(QStringLiteral("User"), QString());
    setSelectedIndex(0);
    setUnreadCount(0);
}

// Marks the row with this navIndex and clears the others. An index that no row has leaves none
// marked, yet selectedIndex() still returns it. No signal is sent, so a handler of
// destinationSelected can call this without starting a loop.
void AppSidebar::setSelectedIndex(int index)
{
    m_selected = index;
    for (SidebarItem* item : m_items)
        item->setSelected(item->entry().navIndex == index);
}

// Watches the list, the viewport and the rows. All rows are asked each time, because one pointer
// move can end the hover of one row and begin that of another. The event is only observed and
// still reaches its widget.
bool AppSidebar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::Leave)
        for (SidebarItem* item : m_items)
            item->followPointer();
    return QWidget::eventFilter(watched, event);
}

void AppSidebar::setUnreadCount(int count)
{
    m_notifications->setCount(count);
}

void AppSidebar::setUser(const QString& name, const QString& role)
{
    const bool administrator = SessionService::isAdministratorRole(role);
    // Hidden rows stay in m_items and keep receiving the selection, so they are up to date when a
    // later role shows them again.
    for (SidebarItem* item : m_items) {
        if (item->entry().administratorsOnly)
            item->setVisible(administrator);
    }
    // The full name is kept because the initials are made from it, not from the shortened label
    // text.
    m_userName = name;
    // Of the 200 pixels, the margins (12 + 8 + 1), the avatar (32) and two gaps of 8 leave 131 for
    // the name and the sign-out button; the name gets 110. An unshortened name would ask for its
    // full width and push the button out. The tooltip shows it whole.
    const int room = 110;
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, room));
    m_name->setToolTip(name);
    m_role->setText(role);
    updateAvatar();
}

// An empty string removes the logo and brings the initials back.
void AppSidebar::setStoreLogo(const QString& base64)
{
    m_logo = base64;
    updateAvatar();
}

// Chooses between logo and initials from m_logo and m_userName, so it has to run after a change to
// either. It sets text, picture and style in both cases, since the label may still show the other
// one.
void AppSidebar::updateAvatar()
{
    // A logo that does not decode to an image falls back to the initials.
    QPixmap logo;
    if (!m_logo.isEmpty())
        logo.loadFromData(QByteArray::fromBase64(m_logo.toLatin1()));
    if (!logo.isNull()) {
        // A QLabel holds either text or a picture, and setting one clears the other. What is to be
        // shown is therefore set last, here and in the initials case below.
        m_avatar->setText(QString());
        m_avatar->setStyleSheet(QStringLiteral("QLabel { border-radius: 6px; background: white; }"));
        // The proportions are kept: a logo of 64 x 32 becomes 32 x 16 and sits centred in the
        // label.
        m_avatar->setPixmap(logo.scaled(m_avatar->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    m_avatar->setPixmap(QPixmap());
    m_avatar->setText(getInitials(m_userName));
    m_avatar->setFont(interFont(12, QFont::Bold));
    // A radius of 16 is half the label's 32 pixels, which makes the background a circle.
    m_avatar->setStyleSheet(QStringLiteral("QLabel { background: " CSS_PRIMARY "; color: white; border-radius: 16px; }"));
}

// Each call creates a new dialog on the main window and returns without waiting for it to close.
QDialog* AppSidebar::showContactSupportDialog()
{
    auto* dialog = new ContactSupportDialog(window());
    dialog->show();
    return dialog;
}

} // namespace kelvora
