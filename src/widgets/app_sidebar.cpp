#include "widgets/app_sidebar.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/shortcut_badge.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor primary(0x0D, 0x94, 0x88);
const QColor textBlack(0x11, 0x18, 0x27);
const QColor grey(0x6B, 0x72, 0x80);
const QColor border(0xE5, 0xE7, 0xEB);
const QColor danger(0xEF, 0x44, 0x44);

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

} // namespace

// One row of the item list: icon, label, and the shortcut badge while the pointer is over it.
class SidebarItem : public QWidget {
public:
    SidebarItem(const SidebarEntry& entry, QWidget* parent) : QWidget(parent), m_entry(entry)
    {
        setObjectName(QStringLiteral("sidebarItem_%1").arg(entry.navIndex));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(36);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 8, 0);
        row->setSpacing(10);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(18, 18);
        m_label = new QLabel(entry.label, this);
        m_label->setObjectName(QStringLiteral("sidebarItemLabel"));
        m_label->setMinimumWidth(10);
        row->addWidget(m_icon);
        row->addWidget(m_label, 1);
        if (!entry.shortcut.isEmpty()) {
            m_badge = new ShortcutBadge(entry.shortcut, true, this);
            m_badge->setVisible(false);
            row->addWidget(m_badge);
        }
        refresh();
    }

    const SidebarEntry& entry() const { return m_entry; }
    bool isHovered() const { return m_hovered; }
    bool isSelected() const { return m_selected; }
    ShortcutBadge* badge() const { return m_badge; }

    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        refresh();
    }

    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent*) override { setHovered(true); }
    void leaveEvent(QEvent*) override { setHovered(false); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(6, 1, -6, -1);
        if (m_selected || m_hovered) {
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            painter.fillPath(path, withAlpha(primary, m_selected ? 0.10 : 0.05));
        }
        if (m_selected)
            painter.fillRect(QRectF(box.left(), box.top() + 6, 3, box.height() - 12), primary);
    }

private:
    void setHovered(bool hovered)
    {
        m_hovered = hovered;
        refresh();
    }

    void refresh()
    {
        const bool accent = m_selected || m_hovered;
        const QColor colour = accent ? primary : textBlack;
        m_icon->setPixmap(shellIconPixmap(m_entry.icon, colour, 18, m_selected));
        m_label->setFont(interFont(13, m_selected ? QFont::Bold : QFont::DemiBold));
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_label->setPalette(palette);
        if (m_badge)
            m_badge->setVisible(m_hovered);
        update();
    }

    SidebarEntry m_entry;
    QLabel* m_icon = nullptr;
    QLabel* m_label = nullptr;
    ShortcutBadge* m_badge = nullptr;
    bool m_hovered = false;
    bool m_selected = false;
};

// The bell with its unread badge; never marked as selected.
class NotificationTile : public QWidget {
public:
    explicit NotificationTile(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("notificationTile"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(38);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 8, 0);
        row->setSpacing(10);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(18, 18);
        m_label = new QLabel(QStringLiteral("Notifications"), this);
        m_label->setFont(interFont(13, QFont::DemiBold));
        row->addWidget(m_icon);
        row->addWidget(m_label, 1);
        // Over the bell's top-right corner; a child of the tile so that "99+" is never clipped.
        m_badge = new QLabel(this);
        m_badge->setObjectName(QStringLiteral("notificationBadge"));
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setFont(interFont(9, QFont::Bold));
        m_badge->setStyleSheet(QStringLiteral("QLabel { background: #EF4444; color: white; border-radius: 7px;"
                                              " padding: 0px 3px; }"));
        m_badge->hide();
        refresh();
    }

    void setCount(int count)
    {
        const QString text = AppSidebar::unreadBadgeText(count);
        m_badge->setText(text);
        m_badge->setVisible(!text.isEmpty());
        m_badge->adjustSize();
        m_badge->resize(std::max(14, m_badge->width()), 14);
        placeBadge();
    }

    QLabel* badge() const { return m_badge; }
    std::function<void()> onClick;

protected:
    void resizeEvent(QResizeEvent*) override { placeBadge(); }
    void enterEvent(QEnterEvent*) override { m_hovered = true; refresh(); }
    void leaveEvent(QEvent*) override { m_hovered = false; refresh(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_hovered)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(6, 1, -6, -1), 8, 8);
        painter.fillPath(path, withAlpha(primary, 0.05));
    }

private:
    void placeBadge()
    {
        // The bell's right edge is 14 + 18 from the tile's left; the badge straddles it.
        const int bellTop = (height() - 18) / 2;
        m_badge->move(14 + 18 - m_badge->width() / 2 + 2, std::max(0, bellTop - 7));
        m_badge->raise();
    }

    void refresh()
    {
        const QColor colour = m_hovered ? primary : textBlack;
        m_icon->setPixmap(shellIconPixmap(QStringLiteral("bell"), colour, 18));
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_label->setPalette(palette);
        update();
    }

    QLabel* m_icon = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_badge = nullptr;
    bool m_hovered = false;
};

const QVector<SidebarEntry>& AppSidebar::entries()
{
    static const QVector<SidebarEntry> list{
        {"Dashboard", "dashboard", "Alt+D", 0},
        {"Billing", "billing", "Alt+B", 1},
        {"Invoices", "invoices", "Alt+I", 2},
        {},
        {"Purchases", "receipt", "Alt+P", 3},
        {"Challans", "shipping", "Alt+H", 4},
        {"Inventory", "medication", "Alt+V", 5},
        {},
        {"Customers", "people", "Alt+C", 6},
        {"Suppliers", "business", "Alt+U", 7},
        {},
        {"Returns", "returns", "Alt+R", 8},
        {"Reports", "analytics", "Alt+T", 9},
        {"Prescription", "medical", "Alt+X", 11},
        {"Stock Adj", "tune", "Alt+A", 12},
        {},
        {"GST Compliance", "receipt", "Alt+G", 13},
        {"Settings", "settings", "Alt+S", 14},
        {},
        {"Catalogs", "storefront", "Alt+L", 15},
        {"Customer Orders", "basket", "Alt+O", 16},
        {},
        // No keyboard binding opens these two screens, so they show no shortcut label (Alt+H is the
        // challans' key).
        {"Audit Logs", "history", "", 17},
        {"Price History", "timeline", "", 18},
        {},
        {"Accounting", "bank", "", 19},
        {},
        {"Reception / HMS", "hospital", "", 20},
    };
    return list;
}

const QVector<SupportContact>& AppSidebar::supportContacts()
{
    static const QVector<SupportContact> list{
        {"WhatsApp", "chat", "+91 98450 12345", "919845012345"},
        {"Phone", "phone", "+91 80 4718 2200", "918047182200"},
        {"Email", "email", "support@kelvora.in", "support@kelvora.in"},
    };
    return list;
}

QString AppSidebar::getInitials(const QString& name)
{
    const QStringList words = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("U");
    QString initials = words.at(0).left(1);
    if (words.size() >= 2)
        initials += words.at(1).left(1);
    return initials.toUpper();
}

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
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#appSidebar { background: white; border-right: 1px solid #E5E7EB; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    // Header: logo and product name.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 12, 10);
    headerRow->setSpacing(8);
    auto* logo = new QLabel(header);
    QPixmap logoPixmap(QStringLiteral(":/assets/applogo.png"));
    if (!logoPixmap.isNull())
        logo->setPixmap(logoPixmap.scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setFixedSize(28, 28);
    auto* product = new QLabel(QStringLiteral("Kelvora"), header);
    product->setObjectName(QStringLiteral("sidebarProductName"));
    product->setFont(interFont(17, QFont::Bold));
    product->setStyleSheet(QStringLiteral("color: #111827;"));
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
    auto* supportRow = new QHBoxLayout(support);
    supportRow->setContentsMargins(10, 0, 8, 0);
    supportRow->setSpacing(8);
    auto* phoneIcon = new QLabel(support);
    phoneIcon->setPixmap(shellIconPixmap(QStringLiteral("phone"), primary, 15));
    auto* supportText = new QLabel(QStringLiteral("Contact Support"), support);
    supportText->setFont(interFont(12, QFont::DemiBold));
    supportText->setStyleSheet(QStringLiteral("color: #0F766E; background: transparent;"));
    auto* chevron = new QLabel(support);
    chevron->setPixmap(shellIconPixmap(QStringLiteral("chevron"), primary, 14));
    supportRow->addWidget(phoneIcon);
    supportRow->addWidget(supportText, 1);
    supportRow->addWidget(chevron);
    support->setFixedHeight(34);
    auto* supportWrap = new QHBoxLayout();
    supportWrap->setContentsMargins(10, 0, 10, 8);
    supportWrap->addWidget(support);
    column->addLayout(supportWrap);
    connect(support, &QPushButton::clicked, this, [this] { showContactSupportDialog(); });

    auto makeDivider = [this](int indent) {
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: #E5E7EB; border: none;"));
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
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #E5E7EB; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: #9CA3AF; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* list = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 2, 0, 8);
    listColumn->setSpacing(1);
    for (const SidebarEntry& entry : entries()) {
        if (entry.navIndex < 0) {
            listColumn->addLayout(makeDivider(16));
            continue;
        }
        auto* item = new SidebarItem(entry, list);
        const int index = entry.navIndex;
        // The marked item still reports a click, so that the dashboard refreshes again.
        item->onClick = [this, index] { Q_EMIT destinationSelected(index); };
        m_items.push_back(item);
        listColumn->addWidget(item);
    }
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // The user block.
    auto* user = new QWidget(this);
    user->setObjectName(QStringLiteral("sidebarUserBlock"));
    user->setAttribute(Qt::WA_StyledBackground);
    user->setStyleSheet(QStringLiteral("QWidget#sidebarUserBlock { border-top: 1px solid #E5E7EB; background: white; }"));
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
    m_name->setStyleSheet(QStringLiteral("color: #111827;"));
    m_role = new QLabel(user);
    m_role->setObjectName(QStringLiteral("sidebarUserRole"));
    m_role->setFont(interFont(11, QFont::Normal));
    m_role->setStyleSheet(QStringLiteral("color: #6B7280;"));
    names->addWidget(m_name);
    names->addWidget(m_role);
    auto* signOut = new QToolButton(user);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    signOut->setToolTip(QStringLiteral("Sign Out"));
    signOut->setIcon(shellIcon(QStringLiteral("logout"), danger, 18));
    signOut->setAutoRaise(true);
    signOut->setCursor(Qt::PointingHandCursor);
    connect(signOut, &QToolButton::clicked, this, &AppSidebar::signOutRequested);
    userRow->addWidget(m_avatar);
    userRow->addLayout(names, 1);
    userRow->addWidget(signOut);
    column->addWidget(user);

    setUser(QStringLiteral("User"), QString());
    setSelectedIndex(0);
    setUnreadCount(0);
}

void AppSidebar::setSelectedIndex(int index)
{
    m_selected = index;
    for (SidebarItem* item : m_items)
        item->setSelected(item->entry().navIndex == index);
    keepSelectedInView();
}

void AppSidebar::keepSelectedInView()
{
    // After the list's layout has run, so that the item's place is known.
    QTimer::singleShot(0, this, [this] {
        for (SidebarItem* item : m_items)
            if (item->entry().navIndex == m_selected && isVisible())
                m_scroll->ensureWidgetVisible(item, 0, 8);
    });
}

void AppSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    keepSelectedInView();
}

void AppSidebar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepSelectedInView();
}

void AppSidebar::setUnreadCount(int count)
{
    m_notifications->setCount(count);
}

void AppSidebar::setUser(const QString& name, const QString& role)
{
    m_userName = name;
    const int room = 110;
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, room));
    m_name->setToolTip(name);
    m_role->setText(role);
    updateAvatar();
}

void AppSidebar::setStoreLogo(const QString& base64)
{
    m_logo = base64;
    updateAvatar();
}

void AppSidebar::updateAvatar()
{
    // A logo that does not decode to an image falls back to the initials.
    QPixmap logo;
    if (!m_logo.isEmpty())
        logo.loadFromData(QByteArray::fromBase64(m_logo.toLatin1()));
    if (!logo.isNull()) {
        m_avatar->setText(QString());
        m_avatar->setStyleSheet(QStringLiteral("QLabel { border-radius: 6px; background: white; }"));
        m_avatar->setPixmap(logo.scaled(m_avatar->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    m_avatar->setPixmap(QPixmap());
    m_avatar->setText(getInitials(m_userName));
    m_avatar->setFont(interFont(12, QFont::Bold));
    m_avatar->setStyleSheet(QStringLiteral("QLabel { background: #0D9488; color: white; border-radius: 16px; }"));
}

QWidget* AppSidebar::buildContactTile(const SupportContact& contact, QDialog* dialog)
{
    auto* tile = new QPushButton(dialog);
    tile->setObjectName(QStringLiteral("contactTile_%1").arg(contact.label));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFixedHeight(56);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #E5E7EB; border-radius: 10px; }"
                                       "QPushButton:hover { background: #F0FDFA; }"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    auto* icon = new QLabel(tile);
    icon->setFixedSize(34, 34);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: rgba(13, 148, 136, 26); border-radius: 17px;"));
    icon->setPixmap(shellIconPixmap(contact.icon, primary, 18));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* label = new QLabel(contact.label, tile);
    label->setFont(interFont(13, QFont::Bold));
    label->setStyleSheet(QStringLiteral("background: transparent; color: #111827;"));
    auto* value = new QLabel(contact.shown, tile);
    value->setFont(interFont(12, QFont::Normal));
    value->setStyleSheet(QStringLiteral("background: transparent; color: #374151;"));
    texts->addWidget(label);
    texts->addWidget(value);
    auto* copy = new QLabel(tile);
    copy->setPixmap(shellIconPixmap(QStringLiteral("copy"), grey, 16));
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(copy);

    connect(tile, &QPushButton::clicked, dialog, [dialog, contact] {
        QApplication::clipboard()->setText(contact.copied);
        AppNotification::snackBar(dialog, contact.label + QStringLiteral(" copied to clipboard!"),
                                  {.duration = std::chrono::milliseconds(2000), .bottom = 12});
    });
    return tile;
}

QDialog* AppSidebar::showContactSupportDialog()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("contactSupportDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Contact Support"));
    dialog->setModal(true);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    dialog->setFixedWidth(380);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    auto* icon = new QLabel(dialog);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(shellIconPixmap(QStringLiteral("support"), primary, 44));
    auto* title = new QLabel(QStringLiteral("Contact Support"), dialog);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(interFont(18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: #111827;"));
    auto* text = new QLabel(QStringLiteral("We are here to help! Reach out to us via any of the channels below."), dialog);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(interFont(13, QFont::Normal));
    text->setStyleSheet(QStringLiteral("color: #374151;"));
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(text);
    column->addSpacing(6);
    for (const SupportContact& contact : supportContacts())
        column->addWidget(buildContactTile(contact, dialog));
    column->addSpacing(6);
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("contactSupportClose"));
    close->setMinimumHeight(40);
    close->setStyleSheet(QStringLiteral("QPushButton { background: #0D9488; color: white; border: none;"
                                        " border-radius: 10px; font-weight: 600; }"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close);
    dialog->show();
    return dialog;
}

} // namespace kelvora
