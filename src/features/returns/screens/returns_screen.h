#pragma once

// "Returns & Notes", a main screen of the workspace tab: a teal header with three tabs ("Process
// Return", "Credit Notes", "Debit Notes") over the tab's content. A history is read again every time its
// tab is shown; F5 refreshes the history on show, and a horizontal drag over the content moves to
// the neighbouring tab. Compact below 800 pixels.

#include <QPoint>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace kelvora {

class CreditNoteHistoryTab;
class DebitNoteTab;
class ProviderContainer;
class SalesReturnTab;

class ReturnsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactBelow = 800;
    // A drag at least this long, and mostly sideways, moves to the neighbouring tab.
    static constexpr int swipeDistance = 80;

    ReturnsScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return m_tabs; }
    SalesReturnTab* salesTab() const { return m_sales; }
    CreditNoteHistoryTab* creditTab() const { return m_credit; }
    DebitNoteTab* debitTab() const { return m_debit; }
    bool isCompact() const { return m_compact; }
    void setCurrentTab(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onTabChanged(int index);
    void applyCompact(bool compact);
    void refreshShownHistory();

    ProviderContainer& m_scope;
    bool m_compact = false;
    QLabel* m_title;
    QLabel* m_subtitle;
    QTabBar* m_tabs;
    QStackedWidget* m_content;
    SalesReturnTab* m_sales;
    CreditNoteHistoryTab* m_credit;
    DebitNoteTab* m_debit;
    QPoint m_pressAt;
    bool m_pressed = false;
};

} // namespace kelvora
