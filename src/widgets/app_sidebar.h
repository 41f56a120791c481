#pragma once

// The navigation column on the left of the main window: the main screens with their shortcut labels,
// the notifications tile, the signed-in user and the support contacts. Holds no state of its own: the
// shell gives it the index to mark, the unread count and the user, and listens to its signals.

#include "widgets/contact_support_dialog.h"
#include "widgets/sidebar_item.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QDialog;

namespace kelvora {

class AppSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 200;

    explicit AppSidebar(QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    void setUnreadCount(int count);
    // The user's name and role; the entries for administrators only (Audit Logs) show for an
    // administrator's role alone.
    void setUser(const QString& name, const QString& role);
    void setStoreLogo(const QString& base64);

    int selectedIndex() const { return m_selected; }

    // The entries top to bottom, dividers included: the table of destinations' rows.
    static QVector<SidebarEntry> entries();
    static const QVector<SupportContact>& supportContacts();
    // "U" for a blank name; else the first letters of the first two words, in upper case.
    static QString getInitials(const QString& name);
    // The text of the unread badge; empty when no badge shows.
    static QString unreadBadgeText(int count);

    // Opens the support dialog (modeless, so tests and the keyboard can reach it).
    QDialog* showContactSupportDialog();

Q_SIGNALS:
    void destinationSelected(int navIndex);
    void notificationsRequested();
    void signOutRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateAvatar();

    int m_selected = 0;
    QVector<SidebarItem*> m_items;
    NotificationTile* m_notifications = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_role = nullptr;
    QString m_userName;
    QString m_logo;
};

} // namespace kelvora
