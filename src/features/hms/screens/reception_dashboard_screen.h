#pragma once

// The front desk's home: today's registered patients with the state of their appointment of the day,
// the status sheet that sets it, and the ways to a new registration, a booking and the bed map. All its
// data is the hospital holder's.

#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QListView;
class QPushButton;

namespace kelvora {

class LoadStateStack;

class ProviderContainer;
class ReceptionListModel;
struct ReceptionRow;

class ReceptionDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideHeader = 750; // from this width the buttons stand beside the heading

    explicit ReceptionDashboardScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ReceptionDashboardScreen(HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~ReceptionDashboardScreen() override;

    ReceptionListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    // The buttons stand beside the heading (the wide header).
    bool headerIsWide() const;

    // The status sheet of a row, as tapping it opens it.
    void openStatusSheet(int row);
    QCoro::Task<void> setStatus(ReceptionRow row, QString status);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void showState();
    void reload(bool patients);

    HmsNotifier& m_hms;
    HmsService& m_service;
    QBoxLayout* m_header = nullptr;
    LoadStateStack* m_body = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    ReceptionListModel* m_model = nullptr;
};

} // namespace kelvora
