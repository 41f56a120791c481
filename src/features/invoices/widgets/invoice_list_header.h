#pragma once

// The band over the invoice list: the title with the count of loaded rows, the sync button with its
// badge, the "More options" menu, "New", the search field and the status filter chips. It only shows
// what it is given and reports what the user does.

#include <QFrame>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelvora {

class BusyMark;

class InvoiceListHeader : public QFrame {
    Q_OBJECT
public:
    explicit InvoiceListHeader(QWidget* parent = nullptr);

    void showCount(int loadedRows);
    // The sync button: a disabled spinner while syncing, else the cloud (all synced) or the amber
    // warning with the red count badge.
    void showSync(bool syncing, int pendingCount);
    void showFilter(const QString& filter);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* chip(const QString& label) const { return m_chips.value(label); }
    QToolButton* syncButton() const { return m_sync; }
    QLabel* syncBadge() const { return m_badge; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* moreButton() const { return m_more; }
    QPushButton* newButton() const { return m_new; }

Q_SIGNALS:
    void syncClicked();
    void downloadAllChosen();
    void newClicked();
    void searchEdited(const QString& text);
    void filterChosen(const QString& filter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBadge();

    QLabel* m_count = nullptr;
    QToolButton* m_sync = nullptr;
    BusyMark* m_syncBusy = nullptr;
    QLabel* m_badge = nullptr;
    QToolButton* m_more = nullptr;
    QPushButton* m_new = nullptr;
    QLineEdit* m_search = nullptr;
    QMap<QString, QPushButton*> m_chips;
};

// The bar along the foot of the list in selection mode: the count chosen, "Select All", "Cancel" and
// the PDF of the chosen rows.
class InvoiceSelectionBar : public QFrame {
    Q_OBJECT
public:
    explicit InvoiceSelectionBar(QWidget* parent = nullptr);
    void showCount(int selected);

    QLabel* countLabel() const { return m_count; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* pdfButton() const { return m_pdf; }

private:
    QLabel* m_count = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_pdf = nullptr;
};

} // namespace kelvora
