/*
 * Shows the dashboard by following two holders, the statistics and the store settings. A new
 * statistics object makes showState build a whole new figures page and swap it into the scroll
 * area, while other changes touch only the time label, the progress bar or the choice between
 * loading, error and content. The store's name and picture sit inside that page, so showStore runs
 * both when the settings change and during each build. The header's labels are held in QPointers
 * because they live and die with the page.
 */
#include "features/dashboard/screens/dashboard_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/dashboard/screens/dashboard_sections.h"
#include "features/dashboard/widgets/dashboard_cards.h"
#include "features/inventory/providers/inventory_provider.h"
#include "features/settings/providers/settings_provider.h"
#include "providers/navigation_provider.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::dashboard {

namespace {

const QColor kAmber = AppColors::warning;
const QColor kOrange = AppColors::orange500;
const QColor kIndigo = AppColors::indigo500;
const QColor kBlue = AppColors::blue500;

// The store's picture: its logo in a circle, else the first letter of its name.
QPixmap storePicture(const QString& base64, const QString& name, int size)
{
    // Stays null when the text is empty or its bytes do not decode as an image, and the isNull
    // test below then falls through to the letter.
    QPixmap logo;
    if (!base64.isEmpty())
        logo.loadFromData(QByteArray::fromBase64(base64.toLatin1()));
    // Twice the pixels at a device pixel ratio of 2 keeps the picture sharp on dense screens,
    // while painting still uses logical units: size 48 gives a 96 by 96 buffer drawn on as 0 to
    // 48.
    QPixmap out(size * 2, size * 2);
    out.setDevicePixelRatio(2);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    if (!logo.isNull()) {
        // The clip must be set before drawing, since it is what cuts the square logo to the
        // circle. The logo is stretched to the square, whatever its proportions.
        p.setClipPath(circle);
        p.drawPixmap(QRect(0, 0, size, size), logo);
        return out;
    }
    p.fillPath(circle, AppColors::primary);
    p.setPen(Qt::white);
    // The letter's size follows the circle: 48 / 2 - 2 gives 22.
    p.setFont(interFont(size / 2 - 2, QFont::Bold));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, name.left(1).toUpper());
    return out;
}

} // namespace

QString greetingFor(const QTime& time)
{
    // Only the hour counts, so 02:00 is still morning, 16:59 is afternoon and 17:00 is evening.
    if (time.hour() < 12)
        return QStringLiteral("Good morning!");
    if (time.hour() < 17)
        return QStringLiteral("Good afternoon!");
    return QStringLiteral("Good evening!");
}

QColor paymentModeColour(const QString& mode)
{
    const QString m = mode.toLower();
    if (m == QLatin1String("cash"))
        return AppColors::success;
    if (m == QLatin1String("upi"))
        return AppColors::violet500;
    if (m == QLatin1String("card"))
        return AppColors::cyan500;
    return AppColors::textGrey;
}

DashboardScreen::DashboardScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("dashboardRefreshing"));
    // Equal minimum and maximum put the bar in its busy mode, which moves without showing a
    // percentage.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(2);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
                                  .arg(AppColors::highlight.name(), AppColors::primary.name()));
    m_progress->hide();
    column->addWidget(m_progress);

    m_body = new LoadStateStack(QStringLiteral("dashboard"), this);
    // Retry calls load(), whereas the header's refresh button calls refresh(). The button is part
    // of the figures page, so it is there only once statistics have arrived.
    m_body->setRetry([this] { m_scope.read(dashboardProvider).load(); });
    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea#dashboardScroll, QScrollArea#dashboardScroll > QWidget > QWidget { background: %1; }")
                                .arg(AppColors::pageBackground.name()));
    m_body->setContent(m_scroll);
    column->addWidget(m_body, 1);

    // Followed last, because showState uses m_body, m_scroll and m_progress without checking them
    // for null.
    HolderFollower::follow(m_scope, dashboardProvider, [this](const DashboardState& s) { showState(s); }, this);
    HolderFollower::follow(m_scope, storeSettingsProvider, [this](const StoreSettingsState&) { showStore(); }, this);
}

DashboardScreen::~DashboardScreen() = default;

// Without statistics the whole body shows loading or the error. With them the figures stay up and
// errorMessage is not read at all, which is how a failed refresh leaves the page in place.
void DashboardScreen::showState(const DashboardState& state)
{
    if (!state.stats) {
        // Forgetting the shown object makes the next statistics build a page again, even if the
        // same object comes back.
        m_shown.reset();
        m_progress->hide();
        // The error needs both a message and no load under way. A state with neither a load nor a
        // message also shows as loading.
        if (state.isLoading || !state.errorMessage)
            m_body->showLoading();
        else
            m_body->showError(*state.errorMessage);
        return;
    }
    // Compares the shared pointers, not the figures: a new object rebuilds the page even when its
    // numbers are equal, and a state that only flips isLoading keeps the page.
    if (state.stats != m_shown) {
        // Must come before buildFigures, which hands m_shown to the sales chart.
        m_shown = state.stats;
        // Read before the swap, because setWidget deletes the old page. The value is put back
        // afterwards so that a refresh does not send the reader to the top, and the scroll bar
        // clamps it to its range.
        const int scrolled = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
        m_scroll->setWidget(buildFigures(*state.stats));
        m_scroll->verticalScrollBar()->setValue(scrolled);
    }
    // Runs for each state with statistics, not just after a rebuild, since the refresh time can
    // change while the page stays the same. The label is hidden until there is a time to show.
    if (m_updated) {
        m_updated->setVisible(state.lastRefreshed.has_value());
        if (state.lastRefreshed)
            m_updated->setText(QStringLiteral("Updated: ") + state.lastRefreshed->toString(QStringLiteral("HH:mm")));
    }
    m_progress->setVisible(state.isLoading);
    m_body->showContent();
}

void DashboardScreen::showStore()
{
    // The settings can change before a figures page exists. Nothing is lost by returning, as
    // buildFigures calls this method once the labels are there.
    if (!m_storeName)
        return;
    const StoreSettingsState& settings = m_scope.read(storeSettingsProvider).state();
    QString name = settings.settings ? settings.settings->name.trimmed() : QString();
    // Covers settings not yet loaded as well as a blank name. Without a logo the picture then
    // shows "P", from "Pharmacy".
    if (name.isEmpty())
        name = QStringLiteral("Pharmacy");
    m_storeName->setText(name);
    const QString logo = settings.settings ? settings.settings->storeLogo.value_or(QString()) : QString();
    // 48 matches the fixed size buildHeader gives the avatar label, so the picture is neither
    // cropped nor padded.
    m_avatar->setPixmap(storePicture(logo, name, 48));
}

// Creates the labels that showStore and showState fill in later, and replaces the QPointers to the
// previous page's labels. The header has no parent until buildFigures adds it to the page's
// layout.
QWidget* DashboardScreen::buildHeader()
{
    auto* header = new QWidget();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_avatar = new QLabel(header);
    m_avatar->setObjectName(QStringLiteral("storeAvatar"));
    m_avatar->setFixedSize(48, 48);
    row->addWidget(m_avatar);

    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    m_storeName = new QLabel(header);
    m_storeName->setObjectName(QStringLiteral("storeName"));
    AppTypography::h2().applyTo(m_storeName);
    // Worked out once per page, so a screen left open past noon keeps "Good morning!" until new
    // statistics rebuild it.
    auto* greeting = new QLabel(greetingFor(Clock::now().time()), header);
    greeting->setObjectName(QStringLiteral("greeting"));
    AppTypography::caption().withSize(14).applyTo(greeting);
    names->addWidget(m_storeName);
    names->addWidget(greeting);
    row->addLayout(names, 1);

    m_updated = new QLabel(header);
    m_updated->setObjectName(QStringLiteral("lastUpdated"));
    AppTypography::caption().applyTo(m_updated);
    row->addWidget(m_updated);
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("dashboardRefresh"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::primary, 20));
    refresh->setIconSize(QSize(20, 20));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, [this] { m_scope.read(dashboardProvider).refresh(); });
    row->addWidget(refresh);
    return header;
}

// Each card turns to the success colour when there is nothing to act on: a low stock count of 0 is
// shown in it, a count of 3 in amber. The credit card goes by the amount due, not by the number of
// invoices printed under it.
QWidget* DashboardScreen::buildAlerts(const DashboardStats& s)
{
    auto* alerts = new QWidget();
    auto* row = new QHBoxLayout(alerts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* low = new AlertCard(QStringLiteral("warning"), QStringLiteral("Low Stock"), QString::number(s.lowStockCount),
                              QString(), s.lowStockCount <= 0 ? AppColors::success : kAmber, alerts);
    low->setObjectName(QStringLiteral("lowStockAlert"));
    connect(low, &AlertCard::clicked, this, [this] { openFiltered(QStringLiteral("LowStock")); });
    auto* expiring = new AlertCard(QStringLiteral("clock"), QStringLiteral("Expiring Soon"),
                                   QString::number(s.expiringSoonCount), QString(),
                                   s.expiringSoonCount <= 0 ? AppColors::success : kOrange, alerts);
    expiring->setObjectName(QStringLiteral("expiringSoonAlert"));
    connect(expiring, &AlertCard::clicked, this, [this] { openFiltered(QStringLiteral("ExpiringSoon")); });
    auto* credit = new AlertCard(QStringLiteral("payments"), QStringLiteral("Credit Due"), formatRupeesWhole(s.totalCreditDue),
                                 QString::number(s.creditInvoiceCount) + QStringLiteral(" invoices"),
                                 s.totalCreditDue > 0 ? AppColors::error : AppColors::success, alerts);
    credit->setObjectName(QStringLiteral("creditDueAlert"));
    connect(credit, &AlertCard::clicked, this, &DashboardScreen::openUnpaidInvoices);
    for (auto* card : {low, expiring, credit})
        row->addWidget(card, 1);
    return alerts;
}

// The filter text is passed on to the inventory holder as it is, so it must be a value that holder
// knows.
void DashboardScreen::openFiltered(const QString& inventoryFilter)
{
    // The filter first, so the list opens already filtered.
    m_scope.read(inventoryProvider).setFilter(inventoryFilter);
    m_scope.read(navigationIndexProvider).setState(NavigationIndex::inventory);
}

void DashboardScreen::openUnpaidInvoices()
{
    // Set before the switch for the same reason as in openFiltered: the invoice list should open
    // already filtered.
    m_scope.read(invoiceFilterProvider).setState(QStringLiteral("Unpaid"));
    m_scope.read(navigationIndexProvider).setState(NavigationIndex::invoices);
}

// Expects s to be the object m_shown points to, as showState arranges, because the chart is given
// m_shown while the other cards read s. The cards copy the values they show into their labels, so
// only the chart needs shared ownership.
QWidget* DashboardScreen::buildFigures(const DashboardStats& s)
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("dashboardFigures"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(20);
    column->addWidget(buildHeader());
    // Has to follow buildHeader, which has just made the name and avatar labels empty. Waiting for
    // the next settings change would leave them blank.
    showStore();

    auto* kpis = new QHBoxLayout();
    kpis->setSpacing(16);
    kpis->addWidget(new KpiCard(QStringLiteral("payments"), QStringLiteral("Today Revenue"), formatRupeesWhole(s.todayRevenue),
                                AppColors::primary, page), 1);
    kpis->addWidget(new KpiCard(QStringLiteral("receipt"), QStringLiteral("Today Orders"), QString::number(s.todayInvoiceCount),
                                kIndigo, page), 1);
    kpis->addWidget(new KpiCard(QStringLiteral("basket"), QStringLiteral("Avg Order"),
                                formatRupeesWhole(s.todayAverageOrderValue), kAmber, page), 1);
    kpis->addWidget(new KpiCard(QStringLiteral("calendar"), QStringLiteral("Month Revenue"),
                                formatRupeesWhole(s.monthRevenue), kBlue, page), 1);
    column->addLayout(kpis);
    column->addWidget(buildAlerts(s));

    column->addWidget(salesTrendCard(m_shown, page));
    auto* middle = new QHBoxLayout();
    middle->setSpacing(16);
    // Equal stretch factors split the row evenly between the two cards, and the bottom row does
    // the same.
    middle->addWidget(stockHealthCard(s, page), 1);
    middle->addWidget(topMedicinesCard(s, page), 1);
    column->addLayout(middle);
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(16);
    bottom->addWidget(customersCard(s, page), 1);
    bottom->addWidget(recentInvoicesCard(s, page), 1);
    column->addLayout(bottom);
    if (!s.isEmailVerified)
        column->addWidget(emailBanner(page));
    // Takes up spare height in a tall window, so the cards stay at the top instead of spreading
    // out.
    column->addStretch(1);
    return page;
}

} // namespace kelvora::dashboard
