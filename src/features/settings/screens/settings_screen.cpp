/*
 * Puts a header with a tab bar above a stack of six pages and keeps the two in step by index. The
 * stack starts with empty widgets, and the real content of a tab replaces its empty one the first
 * time that tab is shown. A change in the tab bar shows the page and then writes the index to a
 * provider, from which the next settings screen takes its first tab. Bar, stack, content array and
 * index constants all rely on the same order.
 */
#include "features/settings/screens/settings_screen.h"

#include "features/master_data/screens/master_data_screen.h"

#include "core/app_info.h"
#include "core/container/provider_container.h"
#include "features/bulk_import/screens/bulk_import_screen.h"
#include "features/devices/screens/device_management_screen.h"
#include "features/settings/screens/profile_tab.h"
#include "features/settings/screens/staff_management_tab.h"
#include "features/settings/screens/store_settings_tab.h"
#include "widgets/settings_ui.h"
#include "providers/navigation_provider.h"
#include "providers/session_service_provider.h"
#include "widgets/placeholder_page.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelvora {

namespace {

struct TabSpec {
    const char* label;
    const char* icon;
};

// The position in this table is the tab index, so the rows must follow kProfile to kBulkImport:
// "Master Data" is row 3 like kMasterData, "Devices" row 4 like kDevices. A new tab also means
// changing the sixes and the upper bound 5 used below.
constexpr TabSpec kTabs[6] = {
    {"Profile", "person"},   {"Store", "storefront"}, {"Staff", "group"},
    {"Master Data", "category"}, {"Devices", "devices"}, {"Bulk Import", "file_upload"},
};

} // namespace

SettingsScreen::SettingsScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("settingsScreen"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet asks
    // for.
    setAttribute(Qt::WA_StyledBackground);
    // The selectors name the objects, so the background is not inherited by every child. The last
    // rule clears the scroll areas' viewports and the pages in them, which lets the stack's colour
    // show through.
    setStyleSheet(QStringLiteral("QWidget#settingsScreen, QStackedWidget#settingsPages { background: " CSS_PAGE_BACKGROUND "; }"
                                 "QStackedWidget#settingsPages QScrollArea, QStackedWidget#settingsPages"
                                 " QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Must run before the tab code below, because buildHeader() is what creates m_tabs.
    column->addWidget(buildHeader());
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("settingsPages"));
    // Empty widgets hold the six positions, so a page index equals its tab index from the start,
    // whichever tab is opened first.
    for (int i = 0; i < 6; ++i)
        m_pages->addWidget(new QWidget(m_pages));
    column->addWidget(m_pages, 1);

    // The tab shown first is the one last settled on in this run.
    auto& remembered = scope.read(settingsTabProvider);
    // Keeps a remembered index inside the table: 9 becomes 5 and -1 becomes 0.
    const int initial = std::clamp(remembered.state(), 0, 5);
    m_tabs->setCurrentIndex(initial);
    showTab(initial);
    // Connected only after the first tab is set, so adding the tabs and selecting the initial one
    // do not write to the provider. That is also why showTab(initial) is called by hand above.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        showTab(index);
        m_scope.read(settingsTabProvider).setState(index);
    });
}

// Returns the header for the caller to place and sets m_tabs on the way.
QWidget* SettingsScreen::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("settingsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#settingsHeader { background: " CSS_PRIMARY "; }"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(24, 18, 24, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(iconLabel(QStringLiteral("settings"), Qt::white, 28, header), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Settings"), header);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: 700;"));
    // Read once per build: the values stored at sign-in (none without a preferences store).
    QString pharmacy, email;
    // The subtitle is optional: if the session cannot be read, whatever was not yet assigned stays
    // empty and the line still ends with the version.
    try {
        const SessionService& session = m_scope.read(sessionServiceProvider);
        pharmacy = session.pharmacyName();
        email = session.email();
    } catch (const std::exception&) {
    }
    auto* line = new QLabel(pharmacy + QStringLiteral(" • ") + email + QStringLiteral(" • v") + appVersion(), header);
    line->setObjectName(QStringLiteral("settingsSubtitle"));
    line->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 210); font-size: 12px;"));
    texts->addWidget(title);
    texts->addWidget(line);
    titleRow->addLayout(texts, 1);
    column->addLayout(titleRow);

    m_tabs = new QTabBar(header);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    m_tabs->setIconSize(QSize(18, 18));
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar { background: transparent; }"
        "QTabBar::tab { color: rgba(255, 255, 255, 170); background: transparent; padding: 10px 16px 8px 16px;"
        " font-size: 13px; font-weight: 600; border: none; border-bottom: 3px solid transparent; }"
        "QTabBar::tab:selected { color: white; border-bottom: 3px solid white; }"));
    for (const auto& tab : kTabs)
        m_tabs->addTab(settingsIcon(QString::fromLatin1(tab.icon), Qt::white, 18), QString::fromLatin1(tab.label));
    column->addSpacing(8);
    column->addWidget(m_tabs);
    return header;
}

// Creates the content on the first call and returns the stored widget afterwards. It does not
// switch the visible tab itself; showTab() does that. An index outside 0 to 5 gives nullptr.
QWidget* SettingsScreen::tabContent(int index)
{
    if (index < 0 || index >= 6)
        return nullptr;
    if (!m_contents[index]) {
        QWidget* content = nullptr;
        try {
            switch (index) {
            case kProfile:
                content = new ProfileTab(m_scope, m_pages);
                break;
            case kStore:
                content = new StoreSettingsTab(m_scope, m_pages);
                break;
            case kStaff:
                content = new StaffManagementTab(m_scope, m_pages);
                break;
            case kDevices:
                content = new DeviceManagementScreen(m_scope, m_pages);
                break;
            case kMasterData:
                content = new MasterDataScreen(m_scope, m_pages);
                break;
            // Only kBulkImport gets here, since the range check above has already turned away
            // other values.
            default:
                content = new BulkImportScreen(m_scope, m_pages);
                break;
            }
        } catch (const std::exception&) {
            // A scope without the services a tab needs (a bare container) shows the tab's title only.
            content = new PlaceholderPage(QString::fromLatin1(kTabs[index].label), m_pages);
        }
        // Inserting first moves the empty widget to index + 1, and removing it brings the later
        // pages back to their places. For tab 2 the new page goes to 2, the old one to 3, and tab
        // 3 is at 3 again after the removal. removeWidget() does not delete, hence deleteLater().
        QWidget* old = m_pages->widget(index);
        m_pages->insertWidget(index, content);
        m_pages->removeWidget(old);
        old->deleteLater();
        m_contents[index] = content;
    }
    return m_contents[index];
}

void SettingsScreen::showTab(int index)
{
    m_pages->setCurrentWidget(tabContent(index));
}

} // namespace kelvora
