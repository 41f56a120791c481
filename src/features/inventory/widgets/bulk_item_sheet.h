#pragma once

// The editor of one bulk grid row on a narrow window, laid over the page: for bulk add a sheet over the
// page's foot, 70 % of its height at first and dragged by its handle between 40 % and 95 %; for bulk edit
// a panel filling the page below its title bar. Every field writes into the row as it is typed and the
// holder publishes the rows again; there is no save here (the page's save does that). The units of sale
// are entered as ratios between neighbouring units ("one Box holds 10 Strip"). A row the grid shows
// read-only only shows here too.

#include "features/inventory/models/bulk_row_fields.h"

#include <QFrame>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class ProviderContainer;

class BulkItemSheet : public QFrame {
    Q_OBJECT
public:
    static constexpr double kOpenShare = 0.70;
    static constexpr double kMinShare = 0.40;
    static constexpr double kMaxShare = 0.95;
    static constexpr int kFullHeightTop = 56; // a full-height sheet leaves the page's title bar

    struct Look {
        QString title = QStringLiteral("Edit Item");
        bool search = true;      // "Search & Auto-fill from Database"
        bool fullHeight = false; // fills the page below kFullHeightTop, not dragged
        // The expiry by editSheetExpiry (the bulk-edit sheet): the typed digits alone say the date, and
        // a text that names none clears it.
        bool expiryFromDigits = false;
    };

    struct Hooks {
        std::function<void()> changed;
        std::function<std::vector<double>()> gstRates;
        std::function<void()> customGst; // "+ Custom..." chosen
        std::function<void()> search;    // the search button
        // Active (id, name) entries of the master lists.
        std::function<std::vector<std::pair<QString, QString>>()> categories;
        std::function<std::vector<std::pair<QString, QString>>()> manufacturers;
    };

    // Laid over `host`; deleted when closed.
    BulkItemSheet(BulkRowFields row, Look look, Hooks hooks, QWidget* host);

    // The row object edited (compared with the holder's rows).
    const void* rowObject() const { return m_row.keep.get(); }
    // The row changed elsewhere (a mapping, its completion, a save): fields follow it, the user's own
    // text staying while it reads as the stored value.
    void refresh();
    // The holder replaced the row by another object of the same record (a save): the sheet edits that.
    void setRow(BulkRowFields row);

    double heightShare() const { return m_share; }
    void setHeightShare(double share);
    QWidget* handle() const { return m_handle; }
    QLineEdit* field(const QString& label) const;
    QComboBox* dropdown(const QString& label) const;
    QLineEdit* unitQty(const QString& unit) const;
    QCheckBox* unitCheck(const QString& unit) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc closes the sheet (and not the page under it).
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* addField(const QString& label, bool number, QWidget* parent);
    QComboBox* addDropdown(const QString& label, QWidget* parent);
    void onText(const QString& label, std::function<void(const QString&)> write);
    void typeExpiry(const QString& text);
    void place();
    void changed();
    void fillGst();
    void fillPickLists();
    void refreshUnits();

    BulkRowFields m_row;
    Look m_look;
    Hooks m_hooks;
    QWidget* m_host;
    QWidget* m_handle = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_more = nullptr;
    double m_share = kOpenShare;
    int m_dragFrom = -1;
    double m_dragShare = 0;
    std::map<QString, QLineEdit*> m_fields;
    std::map<QString, QComboBox*> m_dropdowns;
    struct Chip {
        QWidget* box = nullptr;
        QCheckBox* check = nullptr;
        QWidget* inputs = nullptr;
        QLineEdit* qty = nullptr;
        QLineEdit* price = nullptr;
    };
    std::map<QString, Chip> m_chips;
};

// The hooks a sheet takes from the application: the slab list and the active entries of the master
// lists, with `changed` for the page's holder. The page adds what "+ Custom..." and the search do.
BulkItemSheet::Hooks bulkSheetHooks(ProviderContainer& root, std::function<void()> changed);

} // namespace kelvora
