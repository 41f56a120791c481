#pragma once

// The command palette on screen: a search field over the matching actions, grouped by category, on a
// dimmed backdrop. Created when the palette opens and deleted when it closes, so every opening starts
// with an empty field and the list at its top; what is listed and highlighted comes from the state.

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace kelvora {

class CommandPaletteNotifier;

class CommandPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 500;

    // Covers `parent` entirely (the caller keeps the geometry in step).
    CommandPalette(CommandPaletteNotifier& palette, QWidget* parent);

    QLineEdit* searchField() const { return m_search; }
    QFrame* panel() const { return m_panel; }
    QScrollArea* list() const { return m_list; }
    // The row of the action at this position of the filtered list, or null.
    QWidget* rowAt(int position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void layoutPanel();
    void scrollToSelected();
    void runRow(int position);

    QPointer<CommandPaletteNotifier> m_palette;
    QFrame* m_panel = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QVector<QWidget*> m_actionRows;
    QVariantAnimation* m_scroll = nullptr;
};

} // namespace kelvora
