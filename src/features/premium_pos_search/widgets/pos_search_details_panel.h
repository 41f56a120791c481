#pragma once

// The right part of the medicine search's result panel: the figures of the selected batch (prices,
// margin, stock, pack, rack, maker), the master-list item, or a hint while nothing is selected.

#include "models/medicine_row.h"

#include <QStackedWidget>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace kelvora {

class ElidedLabel;

class PosSearchDetailsPanel : public QStackedWidget {
    Q_OBJECT
public:
    explicit PosSearchDetailsPanel(QWidget* parent = nullptr);

    // A batch row, a master item (isMasterData true), or nothing.
    void showDetails(const std::optional<MedicineRow>& details);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHint();
    QWidget* buildBatch();
    QWidget* buildMaster();
    void showBatch(const MedicineRow& batch);
    void showMaster(const MedicineRow& item);
    // Lays the chips and the price columns out to the width (again when the texts changed).
    void layPrices(bool textsChanged = false);

    QLabel* m_name = nullptr;
    QLabel* m_batch = nullptr;
    QWidget* m_batchPage = nullptr;
    QScrollArea* m_batchScroll = nullptr;
    QGridLayout* m_chips = nullptr;
    QWidget* m_batchChip = nullptr;
    QWidget* m_expiryChip = nullptr;
    bool m_chipsStacked = false;
    QString m_shownBatch; // the batch on show (its id and number)
    QLabel* m_expiry = nullptr;
    QGridLayout* m_prices = nullptr;
    std::vector<QWidget*> m_priceColumns;
    int m_priceColumnsPerRow = 0;
    QLabel* m_mrp = nullptr;
    QLabel* m_sp = nullptr;
    QLabel* m_ptr = nullptr;
    QLabel* m_gst = nullptr;
    QLabel* m_margin = nullptr;
    QWidget* m_stockBox = nullptr;
    QLabel* m_stock = nullptr;
    QLabel* m_pack = nullptr;
    QLabel* m_rack = nullptr;
    ElidedLabel* m_manufacturer = nullptr;

    QLabel* m_masterName = nullptr;
    QLabel* m_masterManufacturer = nullptr;
    QLabel* m_masterMrp = nullptr;
};

} // namespace kelvora
