#pragma once

// The page on which one medicine (one batch) is added or edited. It keeps no state of its own: its
// fields show and edit the MedicineFormNotifier of its id, and the holder is discarded when the page
// goes, so a page opened again reads the medicine and the lists afresh. Narrower than 600 px, fields that
// share a line stand one under the other.
//
// Opening it from anywhere (the inventory screen, purchase entry):
//
//     PageWindow* page = MedicineFormScreen::open(container, this);           // a new medicine
//     PageWindow* page = MedicineFormScreen::open(container, this, medicineId); // edit one
//     connect(page, &PageWindow::closed, this, [this] { reload(); });
//
// After a successful save the page shows its toast and closes itself; `saved` is emitted before.

#include <QWidget>

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kelvora {

class BusyMark;
class MasterSearchCard;
class MedicineFormNotifier;
class PageWindow;
class ProviderContainer;
class UnitsOfSalePanel;
enum class MedicineField;

class MedicineFormScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 600;

    // `medicineId` empty: a new medicine.
    MedicineFormScreen(ProviderContainer& container, QString medicineId, QWidget* parent = nullptr);
    ~MedicineFormScreen() override;

    // The screen in a page over the opener's window.
    static PageWindow* open(ProviderContainer& container, QWidget* opener, const QString& medicineId = {});

    MedicineFormNotifier& form() const { return m_form; }
    bool isCompact() const { return m_compact; }
    QLineEdit* fieldFor(MedicineField f) const;

Q_SIGNALS:
    void saved();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBasics(QWidget* parent);
    QWidget* buildPricing(QWidget* parent);
    QWidget* buildRack(QWidget* parent);
    QWidget* textField(MedicineField f, const QString& label, const QString& hint, bool required, bool number, QWidget* parent);
    QWidget* picker(const QString& kind, QComboBox*& combo, QWidget* parent);
    void stateChanged();
    void fillPickers();
    void fillGstPicker();
    void fillBaseUnits();
    void gstChosen(int index);
    void openCustomRate();
    void openAddDialog(const QString& kind);
    void pickExpiry();
    void setCompact(bool compact);
    void startSave();

    ProviderContainer& m_container;
    QString m_medicineId;
    MedicineFormNotifier& m_form;
    bool m_compact = false;
    QLabel* m_title = nullptr;
    QPushButton* m_save = nullptr;
    BusyMark* m_saving = nullptr;
    QWidget* m_loadBanner = nullptr;
    QLabel* m_loadMessage = nullptr;
    QScrollArea* m_scroll = nullptr;
    MasterSearchCard* m_search = nullptr;
    std::map<MedicineField, QLineEdit*> m_fields;
    QComboBox* m_category = nullptr;
    QComboBox* m_manufacturer = nullptr;
    QComboBox* m_supplier = nullptr;
    QComboBox* m_gst = nullptr;
    QComboBox* m_baseUnit = nullptr;
    QPushButton* m_expiry = nullptr;
    UnitsOfSalePanel* m_units = nullptr;
    QList<QWidget*> m_adaptiveLines;
};

} // namespace kelvora
