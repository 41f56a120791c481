#pragma once

// The card of one incoming challan line: its number, the name with the mark of a mapped medicine, batch,
// expiry, pack size and unit, the six amounts and the line's money. The card owns its line, so a card
// stays with its line when others are added or removed, and what is typed into it stays too.

#include "features/challans/logic/incoming_challan_line.h"
#include "features/challans/widgets/challan_form_parts.h"

#include <QFrame>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kelvora {

class IncomingLineCard : public QFrame {
    Q_OBJECT
public:
    IncomingLineCard(IncomingChallanLine line, QWidget* parent);

    const IncomingChallanLine& line() const { return m_line; }
    // Fills the line from a picked medicine and shows it.
    void populate(const MedicineListItemDto& medicine);
    void setNumber(int number);
    void setWide(bool wide);

    QLineEdit* field(const QString& name) const; // "name", "batch", "expiry", "packSize", "qty", "freeQty", "rate", "mrp", "discount", "gst"
    QComboBox* unitBox() const { return m_unit; }
    // "Taxable: ₹90.00 GST: ₹10.80 Total: ₹100.80"
    QString amountsText() const;

Q_SIGNALS:
    // An amount changed: the form's totals follow.
    void amountsChanged();
    void removeAsked(kelvora::IncomingLineCard* card);

private:
    void showLine();
    void showAmounts();

    IncomingChallanLine m_line;
    QLabel* m_number = nullptr;
    QAction* m_mapped = nullptr;
    QComboBox* m_unit = nullptr;
    std::vector<std::pair<QString, QLineEdit*>> m_fields;
    std::vector<QWidget*> m_describe; // batch, expiry, pack size, unit (captioned)
    std::vector<QWidget*> m_amounts;  // qty, free, rate, MRP, disc, GST (captioned)
    std::vector<QLabel*> m_money;     // taxable, GST, total
    std::unique_ptr<challan_form::FieldRows> m_rows;
};

} // namespace kelvora
