#pragma once

// The frame every hospital master list screen is built in (tariffs, and the roster and departments to
// come): the title bar with its refresh button; the body that shows a spinner until the first result,
// the failure with "Retry", or the content; four figure cards (one row from 750 pixels, with their
// grey lines, else two by two without); the screen's toolbar; and the list area showing the filtered
// entries as a grid of painted cards or as a table, or, when nothing passes, an empty view whose "Reset
// Filters" shows only while a filter is set. A screen adds its figures, toolbar, card painter and table
// rows; the frame lays them out and reports the actions chosen on a card or a row. It also runs the
// two actions every master has alike: an entry's status switch, one request per entry at a time, and
// the deactivation question, which stays open with the server's reason when the server refuses.

#include "core/container/async_list.h"
#include "core/result.h"
#include "widgets/load_state_stack.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <functional>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kelvora {

class EmptyView;
class FigureRow;
class KpiCard;
class LoadStateStack;
class TextTableModel;
class TextTableView;

// The cards of the grid: one row per shown entry, each painted by the screen's painter with icon buttons
// along the bottom right, which a click (or Enter, for the last but one, the edit) chooses.
class MasterCardGrid : public QListView {
    Q_OBJECT
public:
    struct Action {
        QString icon;
        QColor colour;
        QString toolTip;
        bool enabled = true;
    };
    using Painter = std::function<void(QPainter*, const QRect&, int row)>;
    using Actions = std::function<std::vector<Action>(int row)>;

    // `ratios`: a card's width over its height with one column and with more.
    MasterCardGrid(double oneColumnRatio, double manyColumnsRatio, QWidget* parent = nullptr);
    void setRatios(double oneColumnRatio, double manyColumnsRatio);

    void setPainter(Painter painter, Actions actions);
    void setCount(int rows);
    int columns() const { return m_columns; }
    // The parts every master's card paints alike: the white rounded card (its border fainter for an
    // inactive entry), giving the rectangle inside its margins; and the "Active" (green) or "Inactive"
    // (grey) pill ending at `right` on `line`, giving where it starts.
    static QRect paintCard(QPainter* p, const QRect& card, bool active);
    static int paintStatus(QPainter* p, int right, const QRect& line, bool active);
    // Where the action buttons of a card painted in `card` stand.
    static std::vector<QRect> actionRects(const QRect& card, int count);
    // The size of every card at the view's present width, and the rectangle of row's card inside the view.
    QSize cardSize() const;
    QRect cardRect(int row) const;
    // Chooses the action as a click would (for the keyboard and for tests).
    void chooseAction(int row, int action);

Q_SIGNALS:
    void actionChosen(int row, int action);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    class Delegate;
    class Rows;
    void relayout();

    double m_oneRatio;
    double m_manyRatio;
    int m_columns = 1;
    Rows* m_rows = nullptr;
    Painter m_painter;
    Actions m_actions;
};

class MasterListFrame : public QWidget {
    Q_OBJECT
public:
    MasterListFrame(const QString& title, const QString& refreshTip, const QString& name, QWidget* parent = nullptr);

    QToolButton* refreshButton() const { return m_refresh; }
    LoadStateStack* body() const { return m_body; }
    // The four figure cards: the screen makes them (their parent is the figure row) and adds them here.
    FigureRow* figures() const { return m_figures; }
    void addFigure(KpiCard* card);
    // Where the screen puts its toolbar rows.
    QVBoxLayout* toolbar() const { return m_toolbar; }
    MasterCardGrid* grid() const { return m_grid; }
    TextTableView* table() const { return m_table; }
    TextTableModel* tableModel() const { return m_model; }
    // The parts of a toolbar: the search field (a clear button while it holds text), the status filter
    // ("Status: All", "Active", "Inactive", each with its value as data), the add button; and the row
    // that lays them out: the search, the filters, the two view buttons, the add button (the last three
    // on a line of their own when the frame is too narrow for one).
    QLineEdit* makeSearch(const QString& hint, const QString& name);
    QComboBox* makeStatusFilter(const QString& name);
    QPushButton* makeAddButton(const QString& text, const QString& name);
    void addToolbarRow(QLineEdit* search, const std::vector<QWidget*>& filters, QPushButton* add);
    // The table's columns; its rows are the screen's to set.
    // The table's headers; the columns `givingWay` (names) are cut first when the table is narrow.
    void setTableHeaders(const QStringList& headers, std::vector<int> givingWay);
    EmptyView* emptyView() const { return m_empty; }
    QPushButton* resetButton() const { return m_reset; }
    // The two view buttons; the current one is highlighted.
    QPushButton* cardViewButton() const { return m_cardButton; }
    QPushButton* tableViewButton() const { return m_tableButton; }

    bool isCardView() const { return m_cardView; }
    void setCardView(bool cards);
    // Shows `count` entries in the current view, or the empty view when there are none ("Reset Filters"
    // only while `filtered`). The screen has set the table's rows and the grid's painter before.
    void showEntries(int count, bool filtered);
    // The failure with its heading over it, and "Retry".
    void showFailure(const QString& heading, const QString& text);
    // A shared list's state: the spinner until the first result, the failure under `heading`; true when
    // there is a list for the screen to show.
    template <class T>
    bool showListState(const AsyncListState<T>& state, const QString& heading)
    {
        if (state.isLoading())
            m_body->showLoading();
        else if (state.error)
            showFailure(heading, *state.error);
        return state.data.has_value();
    }

    // A status switch of the entry `id`, sent by `call` unless one for that entry runs already (a second
    // press would flip it back); isSwitching(id) while it runs, with switchingChanged as it starts and
    // ends. Its toasts: `failedTitle` with the failure's text, or `doneTitle` with `doneMessage`. True
    // when the server took it and the frame is still shown.
    struct SwitchTexts {
        QString doneTitle;
        QString doneMessage;
        QString failedTitle;
    };
    using Call = std::function<QCoro::Task<Result<void>>()>;
    QCoro::Task<bool> runSwitch(QString id, Call call, SwitchTexts texts);
    bool isSwitching(const QString& id) const { return m_switching.contains(id); }

    // The red deactivation question (named `name` + "Dialog", its button `name` + "Confirm"), closed by a click
    // beside it. "Deactivate" sends `call`: a refusal shows `failedTitle` with the server's text and
    // the question stays; success closes it, runs `done` and shows the warning `doneTitle`/`doneMessage`.
    struct Question {
        QString name;
        QString title;
        QString text;
        QString failedTitle;
        QString doneTitle;
        QString doneMessage;
    };
    QDialog* askToDeactivate(Question question, Call call, std::function<void()> done);

Q_SIGNALS:
    void viewChanged(bool cards);
    void switchingChanged();
    // An action of the shown entry at `row` chosen on its card or its table row.
    void entryAction(int row, int action);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeToolbar(bool split);
    QCoro::Task<void> deactivate(QDialog* dialog, Question question, Call call, std::function<void()> done);

    QToolButton* m_refresh = nullptr;
    LoadStateStack* m_body = nullptr;
    FigureRow* m_figures = nullptr;
    QVBoxLayout* m_toolbar = nullptr;
    QStackedWidget* m_list = nullptr;
    MasterCardGrid* m_grid = nullptr;
    TextTableView* m_table = nullptr;
    TextTableModel* m_model = nullptr;
    QWidget* m_emptyPage = nullptr;
    EmptyView* m_empty = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_cardButton = nullptr;
    QPushButton* m_tableButton = nullptr;
    bool m_cardView = true;
    int m_count = 0;
    QSet<QString> m_switching;
    // The toolbar row's parts, and the line the view buttons and the add button go to when narrow.
    QLineEdit* m_rowSearch = nullptr;
    std::vector<QWidget*> m_rowFilters;
    QPushButton* m_rowAdd = nullptr;
    QHBoxLayout* m_rowTop = nullptr;
    QHBoxLayout* m_rowBottom = nullptr;
    bool m_rowSplit = false;
};

} // namespace kelvora
