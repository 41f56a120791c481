#pragma once

// The bulk add page, opened over the whole window by the inventory screen's "Bulk Add": a toolbar, the
// search card that fills rows from the stock or the master catalogue, the status banner, the grid of
// rows under a header whose columns are dragged wider, and the counters. It keeps no rows of its own:
// they are the application-wide holder's, and outlive the page.

#include "features/inventory/models/bulk_add_models.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace kelvora {

class BulkAddGrid;
class BulkAddNotifier;
class BulkCardList;
class BulkItemSheet;
class BulkMasterSearch;
class BusyMark;
class FloatingButton;
class MasterSearchCard;
class PageWindow;
class ProviderContainer;
class ResizableTableController;
class ResizableTableHeader;
struct BulkAddState;

class BulkAddScreen : public QWidget {
    Q_OBJECT
public:
    // `container`: any scope; the page reads the root's holder.
    explicit BulkAddScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~BulkAddScreen() override;

    static PageWindow* open(ProviderContainer& container, QWidget* opener);

    BulkAddNotifier& holder() const;
    BulkAddGrid* grid() const { return m_grid; }
    ResizableTableController* columns() const { return m_columns; }
    MasterSearchCard* searchCard() const { return m_search; }
    // Below 600 px: the rows as cards, each opening its editor sheet.
    bool isCompact() const { return m_compact; }
    BulkCardList* cards() const { return m_cards; }
    BulkItemSheet* sheet() const;
    void openSheet(int row);

    // The row search dialog of a row: "Search Medicine for Row #n" from the grid, "Search & Auto-fill
    // Medicine" from the compact layout's sheet.
    void openRowSearch(int row, bool fromSheet = false);
    // "+ Custom..." chosen in a row's GST cell.
    void openCustomGst(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const BulkAddState& state);
    void applyLayout();
    // Where the row stands in the list now; none once it is gone.
    std::optional<int> placeOf(const BulkAddItemPtr& item) const;
    void openCustomGstFor(BulkAddItemPtr item);
    void openRowSearchFor(BulkAddItemPtr item, bool fromSheet);

    ProviderContainer& m_root;
    ResizableTableController* m_columns;
    ResizableTableHeader* m_header = nullptr;
    BulkMasterSearch* m_feed = nullptr;
    MasterSearchCard* m_search = nullptr;
    BulkAddGrid* m_grid = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_counts = nullptr;
    QPushButton* m_saveAll = nullptr;
    BusyMark* m_saving = nullptr;
    QWidget* m_wideOnly[4] = {}; // "+ Add Row", "+ Add 5 Rows", the introduction, "Clear Saved"
    QWidget* m_table = nullptr;
    BulkCardList* m_cards = nullptr;
    FloatingButton* m_addFab = nullptr;
    QPointer<BulkItemSheet> m_sheet;
    bool m_compact = false;
    bool m_closing = false;
    std::optional<QString> m_lastMessage;
};

} // namespace kelvora
