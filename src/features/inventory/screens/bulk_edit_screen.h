#pragma once

// The bulk edit page, opened over the whole window by the inventory screen's "Bulk Edit": a title bar
// with Reset and the save button, the search with its counter, the status banner, the grid of a page of
// medicines under a header whose columns are dragged wider, and the paging. It keeps no rows of its own:
// they are the application-wide holder's. Paging, searching and leaving the page ask first while rows
// of the page are changed and not saved.

#include "features/inventory/models/bulk_edit_models.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class BulkCardList;
class BulkEditGrid;
class BulkEditNotifier;
class BulkItemSheet;
class BusyMark;
class PageWindow;
class ProviderContainer;
class ResizableTableController;
class ResizableTableHeader;
class Timer;

class BulkEditScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 400;
    static constexpr int kCompactBelow = 600;

    // `container`: any scope; the page reads the root's holder.
    explicit BulkEditScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~BulkEditScreen() override;

    // Opens the page over `opener`'s window; leaving it asks first while edits would be lost.
    static PageWindow* open(ProviderContainer& container, QWidget* opener);

    BulkEditNotifier& holder() const;
    BulkEditGrid* grid() const { return m_grid; }
    ResizableTableController* columns() const { return m_columns; }
    // Below 600 px: the page's rows as cards, each opening its row's editor over the page.
    bool isCompact() const { return m_compact; }
    BulkCardList* cards() const { return m_cards; }
    BulkItemSheet* sheet() const;
    void openSheet(int row);

    // Runs `action` at once while no row of the page is changed; otherwise after "Proceed" in the
    // "Unsaved Changes" question.
    void checkUnsavedAndProceed(std::function<void()> action);
    // The page's window closes (asking first as above).
    // "+ Custom..." chosen for a row's GST.
    void openCustomGst(BulkEditItemPtr row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const BulkEditState& state);
    void applyLayout();

    ProviderContainer& m_root;
    ResizableTableController* m_columns;
    ResizableTableHeader* m_header = nullptr;
    BulkEditGrid* m_grid = nullptr;
    QWidget* m_table = nullptr;
    BulkCardList* m_cards = nullptr;
    QPointer<BulkItemSheet> m_sheet;
    QString m_sheetId; // the record the sheet edits (a save replaces its row object)
    QStackedWidget* m_body = nullptr;
    QLineEdit* m_search = nullptr;
    Timer* m_searchTimer = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_banner = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_save = nullptr;
    BusyMark* m_saving = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_pageText = nullptr;
    bool m_compact = false;
    bool m_closing = false;
    std::optional<QString> m_lastMessage;
};

} // namespace kelvora
