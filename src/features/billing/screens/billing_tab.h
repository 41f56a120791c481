#pragma once

// The billing tab's page: the desktop billing screen over the tab's scope, or a plain titled page when
// the scope offers no billing services (a shell without a session).

#include <QWidget>

namespace kelvora {

class BillingScreen;
class ProviderContainer;

class BillingTab : public QWidget {
    Q_OBJECT
public:
    BillingTab(ProviderContainer& scope, QWidget* parent = nullptr);

    // Null when the scope had no billing services.
    BillingScreen* screen() const { return m_screen; }

private:
    BillingScreen* m_screen = nullptr;
};

} // namespace kelvora
