#pragma once

// What the statements of the books share: the title bar with the calendar button that picks the days
// (a range, or the one day a balance sheet is drawn up as of), the body that shows the statement, its
// spinner or its failure, the statement loaded from the books' holder once the screen is first shown,
// and loaded again when the days change. Each statement lays out its page and shows the holder's state.

#include <QDateTime>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class ProviderContainer;
class StatementBody;
struct AccountingState;

class StatementScreen : public QWidget {
public:
    StatementBody* body() const { return m_body; }
    // The calendar button, showing the days chosen.
    QPushButton* dateButton() const { return m_date; }

protected:
    // `name` starts the object names ("trialBalance"): the screen is "<name>Screen", the calendar
    // button `dateButtonName`.
    StatementScreen(ProviderContainer& container, const QString& name, const QString& title,
                    const QString& dateButtonName, QWidget* parent);

    QHBoxLayout* titleBar() const { return m_bar; }
    // The body, made once the title bar holds all its buttons; the page of the statement goes in it.
    StatementBody* makeBody();
    // The statement's page into the body, which fills the rest of the screen; from now on the screen
    // follows the books' holder.
    void showStatement(QWidget* page);

    void showEvent(QShowEvent* event) override;
    // Asks the holder for the statement of the days chosen (not awaited: the state shows it).
    virtual void fetchData() = 0;
    virtual void showState(const AccountingState& state) = 0;

    ProviderContainer& m_container;

private:
    QString m_name;
    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_bar = nullptr;
    QPushButton* m_date = nullptr;
    StatementBody* m_body = nullptr;
    bool m_opened = false;
};

// A statement of a range of days: at first from the day `firstDay` gives for today to today.
class RangeStatementScreen : public StatementScreen {
public:
    const QDateTime& startDate() const { return m_start; }
    const QDateTime& endDate() const { return m_end; }

    void selectDateRange();
    void setRange(QDate first, QDate last);

protected:
    RangeStatementScreen(ProviderContainer& container, const QString& name, const QString& title,
                         QDate (*firstDay)(QDate today), QWidget* parent);

    QDateTime m_start;
    QDateTime m_end;
};

} // namespace kelvora
