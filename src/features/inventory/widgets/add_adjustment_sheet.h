#pragma once

// "New Stock Adjustment": a medicine found by name on the server, a type (Purchase, Return, Damage,
// Correction), a quantity, an optional reference and a reason. The fields are checked only on submit,
// each message under its field; an accepted adjustment closes the sheet with a success toast, a refused
// one keeps everything typed and shows the server's message as an error toast. The sheet keeps the
// adjustment holder alive while it is shown.
//
// The sheet stands at the foot of the stock adjustments screen, under its list, with rounded top
// corners: the list above stays in view and in use (scrolling, the chips, a next page), and the rest of
// the window with it. Esc closes the sheet, as does its close mark; nothing asks first, as typing in
// it is quickly done again.

#include "core/container/request_generation.h"
#include "features/inventory/models/stock_adjustment.h"
#include "features/inventory/screens/stock_adjustment_screen.h"
#include "models/medicine.h"

#include <QCoro/QCoroTask>
#include <QFrame>

#include <chrono>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kelvora {

class BusyMark;
class HolderFollower;
class ProviderContainer;
class Timer;

class AddAdjustmentSheet : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay{300};
    static constexpr int reasonLimit = 500;
    // At most this wide, centred at the foot of its screen.
    static constexpr int widest = 760;

    // `screen` is the view the sheet stands in; the sheet goes with it.
    AddAdjustmentSheet(ProviderContainer& scope, QWidget* screen);

    // Focuses the first field still to fill: the medicine search, or the quantity once one is chosen.
    void focusFirstField();

    // Validates, then sends; what a press of "Submit Adjustment" does.
    QCoro::Task<void> submit();
    // Chooses a medicine as picking it from the hits does.
    void chooseMedicine(const Medicine& medicine);
    void chooseType(StockAdjustmentType type);

    std::optional<Medicine> chosenMedicine() const { return m_medicine; }
    StockAdjustmentType chosenType() const { return m_type; }
    QListWidget* hitList() const { return m_hits; }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onSearchChanged(const QString& text);
    QCoro::Task<void> search(QString text);
    void showHits(const QList<Medicine>& hits);
    bool validate();
    void showChoice();

    ProviderContainer& m_scope;
    StockAdjustmentViews m_views;
    HolderFollower* m_follower = nullptr;
    std::optional<Medicine> m_medicine;
    StockAdjustmentType m_type = StockAdjustmentType::manualCorrection;
    QList<Medicine> m_found;
    Timer* m_searchTimer = nullptr;
    RequestGeneration m_searches; // the hits shown are those of the text searched last
    QLineEdit* m_search = nullptr;
    QListWidget* m_hits = nullptr;
    QWidget* m_chip = nullptr;
    QLabel* m_chipName = nullptr;
    QLabel* m_medicineError = nullptr;
    QList<QPushButton*> m_typeButtons;
    QLineEdit* m_quantity = nullptr;
    QLabel* m_quantityError = nullptr;
    QLineEdit* m_reference = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    QLabel* m_reasonCount = nullptr;
    QLabel* m_reasonError = nullptr;
    QPushButton* m_submit = nullptr;
    BusyMark* m_submitting = nullptr;
};

} // namespace kelvora
