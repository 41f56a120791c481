#pragma once

// The sales side of the price dashboard: a medicine picked with the medicine search bar, then the sales
// invoices that hold it (the first 100), each opening the invoice's detail page.

#include "core/container/request_generation.h"
#include "core/json_readers.h"
#include "core/result.h"
#include "models/medicine_list_item_dto.h"
#include "features/purchase/widgets/medicine_search_bar.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

class MedicineSalesHistoryTab : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        MedicineSearchBar::Search search;
        std::function<QCoro::Task<Result<json>>(QString medicineId)> invoices; // a list, or {items: [...]}
        std::function<QWidget*(json invoice)> detail;                         // the page an invoice opens
    };
    static Deps liveDeps(ProviderContainer& scope);

    explicit MedicineSalesHistoryTab(ProviderContainer& scope, QWidget* parent = nullptr);
    MedicineSalesHistoryTab(Deps deps, QWidget* parent = nullptr);

    MedicineSearchBar* searchBar() const { return m_bar; }
    TextTableView* invoiceList() const { return m_list; }
    QLabel* messageLabel() const { return m_message; }
    const std::vector<json>& invoices() const { return m_invoices; }

    // What choosing a medicine in the bar does.
    QCoro::Task<void> fetchInvoices(MedicineListItemDto medicine);
    void openInvoice(int row);

private:
    Deps m_deps;
    MedicineSearchBar* m_bar = nullptr;
    LoadStateStack* m_body = nullptr;
    QLabel* m_message = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_list = nullptr;
    std::vector<json> m_invoices;
    RequestGeneration m_generation;
};

} // namespace kelvora
