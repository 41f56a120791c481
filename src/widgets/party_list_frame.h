#pragma once

// The frame of a party list screen (customers, suppliers): the teal header band (icon, title, the
// "{n} … loaded" line, optional Refresh, the add button), the search field, the list area in its states
// (spinner, the failure with Retry, the empty text with its hint, or the cards) and the selection bar laid
// over the foot of the list. Objects are named after the party: "customerSearch", "supplierBulkDelete", ...

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace kelvora {

class CardListView;

struct PartyListTexts {
    QString party;     // "customer": the start of the object names
    const char* icon;  // the header's party icon
    QString title;     // "Customers"
    QString searchHint;
    QString addLabel;  // "Add Customer"
    bool refresh = false;
    QString emptyTitle;     // "No customers found"
    bool outlinedRetry = false;
};

class PartyListFrame : public QWidget {
    Q_OBJECT
public:
    // `list`: the screen's cards, shown in the list area.
    PartyListFrame(const PartyListTexts& texts, CardListView* list, QWidget* parent);

    QLabel* countLabel() const { return m_count; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* refreshButton() const { return m_refresh; } // null without Refresh
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* cancelSelectionButton() const { return m_cancel; }
    QPushButton* bulkDeleteButton() const { return m_bulkDelete; }

    void showBusy();
    void showError(const QString& message);
    void showEmpty(const QString& hint);
    void showList();
    // The bar over the foot of the list while something is selected, with its count.
    void showSelection(bool selectionMode, int selected);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSelectionBar();

    CardListView* m_list;
    QLabel* m_count = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_refresh = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_busy = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyHint = nullptr;
    QWidget* m_listArea = nullptr;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectedCount = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_bulkDelete = nullptr;
};

} // namespace kelvora
