#pragma once

// The GST slab editor of the store tab: one chip per configured rate, a field to add a custom rate,
// and a reset to the standard list. Every change is kept by the slab list at once.

#include <QFrame>
#include <QPointer>

class QLineEdit;
class QLabel;

namespace kelvora {

class GstRatesNotifier;
class FlowLayout;

class GstRatesSettingsSection : public QFrame {
    Q_OBJECT
public:
    GstRatesSettingsSection(GstRatesNotifier& rates, QWidget* parent);

    // Reads the custom-rate field and adds its rate, or shows why it cannot.
    void addRate();

private:
    void rebuildChips();

    QPointer<GstRatesNotifier> m_rates;
    QWidget* m_chips;
    FlowLayout* m_flow;
    QLineEdit* m_input;
    QLabel* m_error;
};

} // namespace kelvora
