#pragma once

// Every payment the hospital has collected, in the server's order, under three totals: everything
// collected, cash, and every other mode together. Loaded when first shown and on the refresh button.

#include "features/hms/models/hms_billing_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace kelvora {

class HmsService;
class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

class PaymentHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentHistoryScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    explicit PaymentHistoryScreen(HmsService& service, QWidget* parent = nullptr);
    ~PaymentHistoryScreen() override;

    QCoro::Task<void> load();
    const std::vector<HmsPaymentDto>& payments() const { return m_payments; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPayments();

    HmsService& m_service;
    std::vector<HmsPaymentDto> m_payments;
    LoadStateStack* m_body = nullptr;
    QLabel* m_totals[3] = {};
    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
    bool m_firstShown = false;
};

} // namespace kelvora
