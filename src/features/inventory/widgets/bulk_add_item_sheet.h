#pragma once

// The editor of one bulk add row on a narrow window: a sheet laid over the foot of the page, 70 % of its
// height at first and dragged by its handle between 40 % and 95 %. Every field writes into the row as it
// is typed and the holder publishes the rows again; there is no save here (Save All does that). The
// units of sale are entered as ratios between neighbouring units ("one Box holds 10 Strip"). A saved
// row only shows.

#include "features/inventory/models/bulk_add_models.h"

#include <QFrame>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvora {

class BulkAddItemSheet : public QFrame {
    Q_OBJECT
public:
    static constexpr double kOpenShare = 0.70;
    static constexpr double kMinShare = 0.40;
    static constexpr double kMaxShare = 0.95;

    struct Hooks {
        std::function<void()> changed;
        std::function<std::vector<double>()> gstRates;
        std::function<void(int row)> customGst;   // "+ Custom..." chosen
        std::function<void(int row)> search;      // "Search & Auto-fill from Database"
        // Active (id, name) entries of the master lists.
        std::function<std::vector<std::pair<QString, QString>>()> categories;
        std::function<std::vector<std::pair<QString, QString>>()> manufacturers;
    };

    // Laid over `host`'s foot; deleted when closed.
    BulkAddItemSheet(BulkAddItemPtr row, int index, Hooks hooks, QWidget* host);

    const BulkAddItemPtr& row() const { return m_row; }
    // The row changed elsewhere (a mapping, its completion, a save): fields follow it, the user's own
    // text staying while it reads as the stored value.
    void refresh();

    double heightShare() const { return m_share; }
    void setHeightShare(double share);
    QWidget* handle() const { return m_handle; }
    QLineEdit* field(const QString& label) const;
    QComboBox* dropdown(const QString& label) const;
    QLineEdit* unitQty(const QString& unit) const;
    QCheckBox* unitCheck(const QString& unit) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addField(const QString& label, bool number, QWidget* parent);
    QComboBox* addDropdown(const QString& label, QWidget* parent);
    void place();
    void changed();
    void fillGst();
    void fillPickLists();
    void refreshUnits();

    BulkAddItemPtr m_row;
    int m_index;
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

} // namespace kelvora
