/*
 * Lays out the header with its tab bar and keeps one view below it. The tab bar's currentChanged
 * signal drives showTab, which discards the old view and makes the chosen one from the provider
 * container. A view's own state is therefore lost on a switch, while what the container's
 * providers hold is not kept here at all.
 */
#include "features/gst_compliance/screens/gst_compliance_screen.h"

#include "core/theme/app_colors.h"
#include "features/gst_compliance/screens/einvoice_tab.h"
#include "features/gst_compliance/screens/gst_parts.h"
#include "features/gst_compliance/screens/gstr1_tab.h"
#include "features/gst_compliance/screens/usage_tab.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelvora {

GstComplianceScreen::GstComplianceScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("gstComplianceScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#gstComplianceScreen { background: %1; }").arg(AppColors::pageBackground.name()));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("gstHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#gstHeader { background: white; border-bottom: 1px solid %1; }")
                              .arg(AppColors::border.name()));
    auto* headerRow = new QHBoxLayout(header);
    // No bottom margin, so the tabs reach the lower edge of the header.
    headerRow->setContentsMargins(20, 14, 20, 0);
    auto* mark = new QLabel(header);
    mark->setPixmap(shellIconPixmap(QStringLiteral("receipt"), AppColors::primary, 24));
    auto* title = gst::plainLabel(QStringLiteral("GST Compliance"), header,
                                  QStringLiteral("font-size: 20px; font-weight: 700; color: " CSS_TEXT "; border: none;"));
    auto* top = new QVBoxLayout();
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(mark);
    titleRow->addWidget(title, 1);
    top->addLayout(titleRow);
    m_tabs = new QTabBar(header);
    m_tabs->setObjectName(QStringLiteral("gstTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->addTab(QStringLiteral("GSTR-1"));
    m_tabs->addTab(QStringLiteral("E-Invoice"));
    m_tabs->addTab(QStringLiteral("API Usage"));
    // Unselected tabs carry a transparent border of the same 3px, so the text does not shift when
    // a tab is chosen.
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: transparent; color: " CSS_TEXT_GREY "; padding: 10px 18px; font-weight: 600;"
        " border: none; border-bottom: 3px solid transparent; }"
        "QTabBar::tab:selected { color: " CSS_PRIMARY "; border-bottom: 3px solid " CSS_PRIMARY "; }"));
    top->addWidget(m_tabs);
    headerRow->addLayout(top);
    m_column->addWidget(header);
    connect(m_tabs, &QTabBar::currentChanged, this, &GstComplianceScreen::showTab);
    // Adding the first tab already made it current, before the signal was connected, so the first
    // view has to be made by hand. Connecting earlier would make it twice.
    showTab(0);
}

void GstComplianceScreen::showTab(int index)
{
    if (m_view) {
        m_column->removeWidget(m_view);
        // Deletion waits for the event loop, so events still being handled for the old view can
        // finish. m_view is given the new view just below and does not keep pointing at the old
        // one.
        m_view->deleteLater();
    }
    switch (index) {
    case 1: m_view = new EInvoiceTab(m_container, this); break;
    case 2: m_view = new UsageTab(m_container, this); break;
    // Index 0 and any index without a case of its own show the GSTR-1 view.
    default: m_view = new Gstr1Tab(m_container, this); break;
    }
    m_column->addWidget(m_view, 1);
}

} // namespace kelvora
