#pragma once

// The e-invoice tab: whether e-invoicing is off, on the test environment or live (from the store's
// settings, read each time the tab is shown), counters that no server call feeds yet, and hints on where
// the e-invoice actions live.

#include <QWidget>

class QGridLayout;

namespace kelvora {

class BusyMark;
class ProviderContainer;

namespace gst {
class StatusBanner;
}

class EInvoiceTab : public QWidget {
    Q_OBJECT
public:
    explicit EInvoiceTab(ProviderContainer& container, QWidget* parent = nullptr);

    gst::StatusBanner* banner() const { return m_banner; }
    bool settingsLoaded() const { return m_loaded; }

    // Reads the settings again; the banner keeps its state until they arrive.
    void reload();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBanner();
    void placeTiles();

    ProviderContainer& m_container;
    bool m_enabled = false;
    bool m_sandbox = false;
    bool m_loaded = false;
    gst::StatusBanner* m_banner = nullptr;
    BusyMark* m_bannerBusy = nullptr;
    QGridLayout* m_tiles = nullptr;
    std::vector<QWidget*> m_tileWidgets;
    int m_tileColumns = 0;
};

} // namespace kelvora
