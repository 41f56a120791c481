#pragma once

// The lab dashboard's order queue: one model over the loaded orders, showing those of the chosen stage
// tab whose search text holds the typed text, and a delegate that paints each row (avatar, patient and
// MRN, status chip, doctor, test count, order time; the selected order marked with a teal bar). Each
// order's search text is made once per load, so a keystroke only filters.

#include "features/hms/models/hms_care_models.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

class LabQueueModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int orderRole = Qt::UserRole + 1; // const LabOrderDto* of the row

    explicit LabQueueModel(QObject* parent = nullptr);

    void setOrders(std::vector<LabOrderDto> orders);
    const std::vector<LabOrderDto>& orders() const { return m_orders; }
    // The stage tab (hms::LabTab) and the search text as typed.
    void setFilter(int tab, const QString& search);
    void setSelectedId(const QString& id);
    QString selectedId() const { return m_selectedId; }

    const LabOrderDto& orderAt(int row) const { return m_orders[size_t(m_shown[size_t(row)])]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refilter();

    std::vector<LabOrderDto> m_orders;
    std::vector<QString> m_haystacks;
    std::vector<int> m_shown;
    int m_tab = 0;
    QString m_needle;
    QString m_selectedId;
};

class LabQueueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int rowHeight = 72;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kelvora
