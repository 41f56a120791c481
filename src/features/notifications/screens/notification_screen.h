#pragma once

// The notification centre: a page over the main window showing the notification list's state. A teal
// header with the back arrow and "Mark All Read" (while anything is unread), the type chips, and the
// body: a spinner, the failure with "Retry", the empty view, or the cards. The list loads its next page
// when its end row comes into view; after a failed page that row offers "Retry" and loads only on a click.

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class BusyMark;
class HolderFollower;
class LoadStateStack;
class NotificationCardDelegate;
class NotificationListModel;
class NotificationListView;
class NotificationNotifier;
class ProviderContainer;
struct NotificationState;

class NotificationScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationScreen(ProviderContainer& container, QWidget* parent = nullptr);

    NotificationListView* list() const { return m_list; }
    NotificationListModel* model() const { return m_model; }

Q_SIGNALS:
    // The back arrow.
    void backRequested();

private:
    NotificationNotifier* holder() const;
    void show(const NotificationState& state);
    void loadNextWhenInView();
    void refresh();

    ProviderContainer& m_container;
    HolderFollower* m_follower = nullptr;
    QPushButton* m_markAll = nullptr;
    std::vector<std::pair<std::optional<QString>, QPushButton*>> m_chips;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_emptyTitle = nullptr;
    NotificationListView* m_list = nullptr;
    NotificationListModel* m_model = nullptr;
    NotificationCardDelegate* m_delegate = nullptr;
    BusyMark* m_refreshing = nullptr;
    bool m_nextQueued = false;
};

} // namespace kelvora
