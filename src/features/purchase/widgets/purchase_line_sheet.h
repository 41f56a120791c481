#pragma once

// Every field of one purchase line, for the entry page below 600 pixels: a sheet across the foot of the
// window, 92 % of its height to begin with, dragged by its handle between 50 % and 95 % (dragged lower,
// it closes), closed by "Done" or Escape. Each keystroke or choice is written into the line at once and
// announced, so the card and the totals behind the sheet follow; a number that does not read stores the
// field's fallback while the field keeps what was typed. The line's money is summed up at the end of
// the sheet and follows every edit.

#include "features/purchase/providers/purchase_form_state.h"

#include <QDialog>

#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class UnitsOfSaleBuilder;

class PurchaseLineSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr double kOpenShare = 0.92;
    static constexpr double kMinShare = 0.50;
    static constexpr double kMaxShare = 0.95;

    struct Lists {
        std::vector<CategoryItem> categories;
        std::vector<ManufacturerItem> manufacturers;
        std::vector<double> gstRates;
    };

    // Edits `line` (number `index` from 0) in place; `changed` announces each change.
    PurchaseLineSheet(PurchaseFormItemPtr line, int index, Lists lists, std::function<void()> changed, QWidget* parent);

    // Opens the sheet across the foot of `window`'s window; deleted when closed.
    static PurchaseLineSheet* launch(PurchaseFormItemPtr line, int index, Lists lists, std::function<void()> changed,
                                     QWidget* window);

    // The text field labelled `label` ("Qty", "Expiry (MM/YY)", ...), the drop-down labelled `label`.
    QLineEdit* field(const QString& label) const;
    QComboBox* dropdown(const QString& label) const;
    QPushButton* slabChip(double rate) const;
    // The value shown in the summary row `label` ("Base Amount", "Discount", "GST", "Total Cost", "Margin").
    QLabel* summaryValue(const QString& label) const;
    QPushButton* doneButton() const { return m_done; }
    QWidget* handle() const { return m_handle; }

    // The share of the window's height the sheet takes; below kMinShare it closes.
    double heightShare() const { return m_share; }
    void setHeightShare(double share);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addField(const QString& label, const QString& text, bool numeric, std::function<void(const QString&)> write);
    QComboBox* addDropdown(const QString& label, const QStringList& options, const std::optional<QString>& current,
                           std::function<void(const QString&)> write);
    void showSummary();
    void showChips();
    void announce();

    PurchaseFormItemPtr m_line;
    Lists m_lists;
    std::function<void()> m_changed;
    double m_share = kOpenShare;
    double m_dragFromShare = kOpenShare;
    int m_dragFromY = 0;
    bool m_dragging = false;
    QWidget* m_handle = nullptr;
    QPushButton* m_done = nullptr;
    std::map<QString, QLineEdit*> m_fields;
    std::map<QString, QComboBox*> m_dropdowns;
    std::vector<std::pair<double, QPushButton*>> m_chips;
    std::map<QString, QLabel*> m_summary;
    QWidget* m_discountRow = nullptr;
    UnitsOfSaleBuilder* m_units = nullptr;
};

} // namespace kelvora
