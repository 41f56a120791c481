#pragma once

// "Inventory Filters": the one advanced filter of the inventory list, hiding the old empty batches
// (no stock or past expiry) made before a chosen date. Apply and Clear hand the choice to the list, which
// keeps it in this machine's preferences and loads again; closing the dialog otherwise changes nothing.

#include "core/guarded.h"

#include <QDateTime>
#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kelvora {

class InventoryNotifier;

class AdvancedFiltersDialog : public QDialog {
    Q_OBJECT
public:
    AdvancedFiltersDialog(InventoryNotifier& list, QWidget* parent = nullptr);

    // Opens a dialog over the list's current cut-off; it deletes itself when closed.
    static AdvancedFiltersDialog* open(InventoryNotifier& list, QWidget* parent);

    bool hideOld() const { return m_hide; }
    std::optional<QDateTime> beforeDate() const { return m_before; }
    // The switch, as a click on it: on without a date takes the present moment, off forgets the date.
    void setHideOld(bool on);
    void apply();
    void clear();

private:
    void pickDate();
    void showChoice();

    Guarded<InventoryNotifier> m_list; // a hard refresh may make the list anew
    bool m_hide = false;
    std::optional<QDateTime> m_before;
    QCheckBox* m_switch = nullptr;
    QWidget* m_dateRow = nullptr;
    QPushButton* m_date = nullptr;
};

} // namespace kelvora
