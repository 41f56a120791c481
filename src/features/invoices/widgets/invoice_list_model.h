#pragma once

// The invoice list's rows as a list model: the loaded rows that pass the status filter, in their order,
// and one spinner row at the end while another page may come. The model reads the rows where the list's
// state holder keeps them and is reset whenever they change; what a card shows is read from a row when
// it is first painted.

#include "features/invoices/models/invoice_row.h"

#include <QAbstractListModel>

#include <memory>
#include <unordered_map>
#include <vector>

namespace kelvora {

class InvoiceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the row's id (its id, else its queue id)
        SpinnerRole,               // the spinner row at the end
        SelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Shows the rows (null: none) that pass `filter`; a spinner row follows them while `hasMore` and
    // any row passes.
    void show(std::shared_ptr<const std::vector<json>> rows, const QString& filter, bool hasMore);
    // The selection the checkboxes show (kept where it is); repaints every row.
    void setSelection(const InvoiceSelection* selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int visibleCount() const { return int(m_visible.size()); }
    bool isSpinner(int row) const { return row == int(m_visible.size()) && m_spinner; }
    const json& row(int row) const;
    const InvoiceRowView& view(int row) const;
    QStringList visibleIds() const;
    bool selectionMode() const { return m_selection && m_selection->active; }
    bool isSelected(int row) const;

private:
    std::shared_ptr<const std::vector<json>> m_rows;
    std::vector<int> m_visible;
    bool m_spinner = false;
    const InvoiceSelection* m_selection = nullptr;
    mutable std::unordered_map<int, InvoiceRowView> m_views; // by visible row, filled as rows are painted
};

} // namespace kelvora
