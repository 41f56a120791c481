#pragma once

// "Purchase Details": the particulars of the purchase being entered (document type with the conversion
// note of an edit, the supplier picked by typing, the supplier's bill number, purchase and due dates,
// payment mode and amount paid, notes). Shows the form holder's state and calls its operations.

#include "features/purchase/providers/purchase_form_state.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QCompleter;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;

namespace kelvora {

class BusyMark;
class PurchaseFormNotifier;

class PurchaseHeaderCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSupplierListWidth = 350;
    static constexpr int kSupplierListHeight = 250;

    // `isEdit`: a stored purchase is being edited (the conversion note may show).
    PurchaseHeaderCard(PurchaseFormNotifier& form, bool isEdit, QWidget* parent = nullptr);

    void show(const PurchaseFormState& state);
    // Below 600 pixels type, supplier and reference are stacked, the dates and then mode and amount paired.
    void setCompact(bool compact);
    // A reference set elsewhere (loading, a read bill) replaces what the field shows.
    void setReferenceText(const QString& text);
    QString referenceText() const;

    QLineEdit* supplierField() const { return m_supplier; }
    QCompleter* supplierCompleter() const { return m_completer; }
    QLineEdit* amountField() const { return m_amount; }

Q_SIGNALS:
    void addSupplierRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseSupplier(const QString& id);
    void fitSupplierText();
    void pickDate(bool due);

    void layOutFields();

    PurchaseFormNotifier& m_form;
    bool m_compact = false;
    QHBoxLayout* m_first = nullptr;
    QHBoxLayout* m_second = nullptr;
    QGridLayout* m_compactGrid = nullptr;
    std::vector<QWidget*> m_boxes;
    bool m_isEdit;
    QComboBox* m_type = nullptr;
    QLabel* m_conversionNote = nullptr;
    QLineEdit* m_supplier = nullptr;
    QToolButton* m_clearSupplier = nullptr;
    BusyMark* m_supplierBusy = nullptr; // spins while the list loads
    QStandardItemModel* m_supplierModel = nullptr;
    QCompleter* m_completer = nullptr;
    QLineEdit* m_reference = nullptr;
    QPushButton* m_purchaseDate = nullptr;
    QPushButton* m_dueDate = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_notes = nullptr;
    std::vector<Supplier> m_suppliers;
    std::optional<Supplier> m_chosen;
    double m_cashAmount = 0; // what a cash purchase pays: the total of the lines sent
};

} // namespace kelvora
