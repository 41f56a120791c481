#pragma once

// A purchase's lines as a list model, for the views that paint one row per line (the overview's items,
// the compact entry's cards). The display text is the line's name, or "Unnamed Medicine" without one.

#include "models/purchase.h"

#include <QAbstractListModel>

namespace kelvora {

class PurchaseLinesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void show(const PurchaseLines& lines);
    const PurchaseFormItem& line(int row) const { return *m_lines[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    PurchaseLines m_lines;
};

} // namespace kelvora
