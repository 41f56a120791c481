#pragma once

// The accounting command palette: a search box over a list of commands on a dimmed window. Typing keeps
// the commands whose title contains the text (any case); the arrow keys move the selection (no wrap);
// Enter or a click closes the palette and then runs the command; Escape or a click beside the box
// closes it without running anything. The main window opens it with commands of its own.

#include <QAbstractListModel>
#include <QDialog>
#include <QPixmap>
#include <QIcon>

#include <functional>
#include <vector>

class QFrame;
class QLineEdit;
class QListView;

namespace kelvora::accounting {

struct CommandPaletteItem {
    QString title;
    QIcon icon;
    QString shortcut; // a key hint shown at the end of the row; empty for none
    std::function<void()> onSelect;
};

class CommandPaletteModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CommandPaletteModel(std::vector<CommandPaletteItem> items, QObject* parent = nullptr);

    void filter(const QString& text);
    const CommandPaletteItem& shown(int row) const { return m_items[m_shown[row]]; }
    int shownCount() const { return int(m_shown.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CommandPaletteItem> m_items;
    std::vector<int> m_shown;
};

class CommandPalette : public QDialog {
    Q_OBJECT
public:
    static constexpr int boxWidth = 600;
    static constexpr int boxMaxHeight = 400;

    CommandPalette(std::vector<CommandPaletteItem> items, QWidget* window);

    // Opens a palette over the window of `context`; it deletes itself when closed. Returns at once.
    static CommandPalette* show(QWidget* context, std::vector<CommandPaletteItem> items);

    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    QFrame* box() const { return m_box; }
    CommandPaletteModel& model() { return m_model; }
    int selected() const { return m_selected; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void select(int row);
    void run(int row);
    void placeBox();

    CommandPaletteModel m_model;
    QFrame* m_box = nullptr;
    QPixmap m_backdrop; // the window under the palette when it opened
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    int m_selected = 0;
};

} // namespace kelvora::accounting
