/*
 * Builds the e-invoice page once in the constructor and then changes only two things: the status
 * banner and the arrangement of the hint tiles. reload reads the store's settings asynchronously
 * into the enabled and sandbox flags, and showBanner turns those flags into the banner. placeTiles
 * deals the tiles out again when a resize changes how many fit on a line. The counters and the
 * table of recent invoices are fixed content that reload does not touch.
 */
#include "features/gst_compliance/screens/einvoice_tab.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "features/gst_compliance/logic/gst_compliance_rules.h"
#include "features/gst_compliance/screens/gst_parts.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/gst_compliance/services/gst_compliance_service_provider.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

using gst::plainLabel;

namespace {

// Used both to size a tile and to reckon how many fit on a line, so the two can't drift apart.
constexpr int kTileWidth = 200;

// Serves the action tiles and the numbered steps alike; for a step, `title` holds the number shown
// in the circle.
struct Hint {
    const char* title;
    const char* text;
    const char* icon;
};

} // namespace

EInvoiceTab::EInvoiceTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("einvoiceTab"));
    // Set by scrollingColumn to the widget inside the scroll area, which is the parent of what is
    // built below.
    QWidget* page = nullptr;
    auto* column = gst::scrollingColumn(this, QStringLiteral("einvoicePage"), &page);

    // The busy mark and the banner take turns: showBanner shows the one and hides the other,
    // depending on m_loaded.
    m_bannerBusy = new BusyMark(page, 22);
    m_bannerBusy->setObjectName(QStringLiteral("einvoiceBannerBusy"));
    column->addWidget(m_bannerBusy, 0, Qt::AlignHCenter);
    m_banner = new gst::StatusBanner(QStringLiteral("einvoiceBanner"), page);
    m_banner->hide();
    column->addWidget(m_banner);

    // The counters: no server call feeds them, so they show 0.
    QVBoxLayout* body = nullptr;
    // The card hands back its heading row, where the title takes the spare width, so the refresh
    // button ends up at the right edge.
    QHBoxLayout* titleRow = nullptr;
    column->addWidget(gst::card(page, QStringLiteral("einvoiceOverview"), QStringLiteral("receipt"),
                                QStringLiteral("E-Invoice Overview"), &body, &titleRow));
    auto* refresh = new QPushButton(page);
    refresh->setObjectName(QStringLiteral("einvoiceRefresh"));
    refresh->setToolTip(QStringLiteral("Refresh stats"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::textGrey, 18));
    refresh->setFlat(true);
    refresh->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(refresh);
    connect(refresh, &QPushButton::clicked, this, &EInvoiceTab::reload);
    // Adds one row of counters of equal stretch. An item with an empty label leaves a gap of the
    // same stretch, so the two e-way bill counters are not spread over the full width but line up
    // with a row of four. The object name drops the spaces of the label: "Total Generated" becomes
    // "einvoiceCountTotalGenerated".
    const auto counters = [&](QVBoxLayout* into, std::vector<std::tuple<const char*, const char*, QColor>> items) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        for (const auto& [label, icon, colour] : items) {
            if (!*label) {
                row->addStretch(1);
                continue;
            }
            row->addWidget(gst::counter(page, QStringLiteral("einvoiceCount") + QString::fromLatin1(label).remove(QLatin1Char(' ')),
                                        QString::fromLatin1(icon), QStringLiteral("0"), QString::fromUtf8(label), colour),
                           1);
        }
        into->addLayout(row);
    };
    counters(body, {{"Total Generated", "receipt", AppColors::indigo500},
                    {"Cancelled", "close", AppColors::error},
                    {"Pending", "clock", AppColors::warning},
                    {"This Month", "calendar", AppColors::success}});
    // Each card call points `body` at the new card's column, so what is added next lands in that
    // card; the order of these blocks is the order on the page.
    column->addWidget(gst::card(page, QStringLiteral("ewaybillSummary"), QStringLiteral("shipping"),
                                QStringLiteral("E-Way Bill Summary"), &body));
    counters(body, {{"E-Way Bills Generated", "shipping", AppColors::success},
                    {"Pending E-Way Bill", "clock", AppColors::warning},
                    {"", "", {}},
                    {"", "", {}}});

    column->addWidget(gst::card(page, QStringLiteral("einvoiceQuickActions"), QStringLiteral("build"),
                                QStringLiteral("Quick Actions"), &body));
    m_tiles = new QGridLayout();
    m_tiles->setSpacing(10);
    const Hint hints[] = {{"Generate IRN", "Open an invoice and click Generate E-Invoice", "add"},
                          {"Cancel IRN", "Cancel within 24 hours of generation", "close"},
                          {"Bulk Generate", "Select multiple invoices from the Invoices list", "copy"},
                          {"Download PDF", "Generate E-Invoice PDF with QR code", "update"},
                          {"E-Way Bill by IRN", "Generate E-Way Bill for invoices with IRN", "shipping"}};
    for (const Hint& hint : hints) {
        auto* tile = new QFrame(page);
        tile->setObjectName(QStringLiteral("einvoiceTile"));
        tile->setFixedWidth(kTileWidth);
        tile->setStyleSheet(QStringLiteral("QFrame#einvoiceTile { background: " CSS_GREY_50 "; border: 1px solid %1; border-radius: 10px; }")
                                .arg(AppColors::border.name()));
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(12, 10, 12, 10);
        auto* head = new QHBoxLayout();
        auto* mark = new QLabel(tile);
        mark->setPixmap(shellIconPixmap(QString::fromLatin1(hint.icon), AppColors::primary, 18));
        head->addWidget(mark);
        head->addWidget(plainLabel(QString::fromLatin1(hint.title), tile,
                                   QStringLiteral("font-weight: 600; font-size: 13px; color: " CSS_TEXT ";")), 1);
        tileColumn->addLayout(head);
        auto* text = plainLabel(QString::fromLatin1(hint.text), tile, QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
        text->setWordWrap(true);
        tileColumn->addWidget(text);
        // Kept in display order, because placeTiles works out each tile's line and column from its
        // index here.
        m_tileWidgets.push_back(tile);
    }
    body->addLayout(m_tiles);
    // Has to come after the loop: placeTiles clamps the column count between 1 and the number of
    // tiles, which needs at least one tile.
    placeTiles();

    column->addWidget(gst::card(page, QStringLiteral("einvoiceRecent"), QStringLiteral("history"),
                                QStringLiteral("Recent E-Invoices"), &body));
    // With no rows given, the table shows its headings and the placeholder under them.
    body->addWidget(gst::fixedTable(page,
                                    {{"Invoice No", 1.5}, {"Date", 1}, {"IRN", 3}, {"Status", 1}, {"EWB No", 1}, {"Actions", 1.2}},
                                    {}, QStringLiteral("No e-invoices generated yet\nGenerate IRN from the Invoices screen to see them here")));

    column->addWidget(gst::card(page, QStringLiteral("einvoiceHowItWorks"), QStringLiteral("book"),
                                QStringLiteral("How E-Invoice Works"), &body));
    const Hint steps[] = {{"1", "Configure E-Invoice credentials in Settings → Store", "settings"},
                          {"2", "Create an invoice — IRN is auto-generated via GSP", "receipt"},
                          {"3", "IRN number and QR code appear on the invoice PDF", "invoices"},
                          {"4", "Generate E-Way Bill using the IRN for transport", "shipping"},
                          {"5", "Cancel IRN within 24 hours if needed", "clock"}};
    for (const Hint& step : steps) {
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        auto* number = plainLabel(QString::fromLatin1(step.title), page,
                                  QStringLiteral("background: " CSS_HIGHLIGHT "; color: " CSS_PRIMARY_DARK "; border-radius: 12px; font-weight: 700;"));
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        auto* mark = new QLabel(page);
        mark->setPixmap(shellIconPixmap(QString::fromLatin1(step.icon), AppColors::textGrey, 18));
        row->addWidget(number);
        row->addWidget(mark);
        // The step texts hold arrows and dashes that Latin-1 lacks, so they are read as UTF-8,
        // unlike the plain titles and icon names.
        row->addWidget(plainLabel(QString::fromUtf8(step.text), page, QStringLiteral("font-size: 13px; color: " CSS_TEXT_SECONDARY ";")), 1);
        body->addLayout(row);
    }
    column->addStretch(1);
    // The first read starts here, once the banner and the busy mark exist for showBanner to
    // switch.
    reload();
}

void EInvoiceTab::reload()
{
    // The tab is passed as a parameter and not captured: a coroutine copies its parameters into
    // its own frame, while captures live in the lambda object, which is gone after this statement,
    // long before the reply arrives.
    [](EInvoiceTab* tab) -> QCoro::Task<void> {
        const Guarded<EInvoiceTab> self(tab);
        QCoro::Task<Result<ComplianceSettings>> call = tab->m_container.read(gstComplianceServiceProvider).getEinvoiceSettings();
        const Result<ComplianceSettings> reply = co_await settled(std::move(call));
        // The screen deletes this tab when another one is chosen, which can happen during the
        // wait.
        if (!self)
            co_return;
        if (reply.isSuccess()) {
            self->m_enabled = reply.data().enabled;
            // storedSandbox is used in place of `sandbox`, which defaults to true: a store without
            // the flag is shown as production, and only a stored true shows the sandbox banner.
            self->m_sandbox = reply.data().storedSandbox.value_or(false);
        }
        // A failure is not told: the banner keeps what it showed ("Off" at first).
        self->m_loaded = true;
        self->showBanner();
    }(this);
}

void EInvoiceTab::showBanner()
{
    m_bannerBusy->setVisible(!m_loaded);
    m_banner->setVisible(m_loaded);
    if (!m_loaded)
        return;
    // Disabled is tested first, so a store with e-invoicing off shows "Off" whatever its sandbox
    // flag says.
    if (!m_enabled)
        m_banner->setStatus(QStringLiteral("warning"), QStringLiteral("E-Invoice is disabled"),
                            QStringLiteral("Enable E-Invoice in Settings → Store to start generating IRNs for your invoices."),
                            QStringLiteral("Off"), AppColors::error);
    else if (m_sandbox)
        m_banner->setStatus(QStringLiteral("flask"), QStringLiteral("E-Invoice — Sandbox Mode"),
                            QStringLiteral("Using test environment. IRNs are simulated. Switch to production in "
                                           "Settings → Store when ready."),
                            QStringLiteral("Sandbox"), AppColors::warning);
    else
        m_banner->setStatus(QStringLiteral("checkCircle"), QStringLiteral("E-Invoice is active (Production)"),
                            QStringLiteral("IRNs are generated via NIC IRP. Go to Settings → Store → E-Invoice to "
                                           "manage credentials."),
                            QStringLiteral("Live"), AppColors::success);
}

void EInvoiceTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

// The room is the tab's width less the page margins (20 a side, from scrollingColumn) and the card
// margins (18 a side, from gst::card); change them together. A width of 900 leaves 824, and 824 /
// 210 gives 3 columns, so the fourth tile starts the second line. A very narrow tab still gets one
// column, and a wide one no more columns than tiles.
void EInvoiceTab::placeTiles()
{
    // Tiles of fixed width, as many to a line as the card holds.
    const int room = std::max(1, width() - 2 * 20 - 2 * 18);
    const int columns = std::clamp(room / (kTileWidth + m_tiles->horizontalSpacing()), 1, int(m_tileWidgets.size()));
    // Most resizes don't change the count and end here. m_tileColumns starts at 0, which the clamp
    // can't give, so the first call does place the tiles.
    if (columns == m_tileColumns)
        return;
    m_tileColumns = columns;
    // Taking a tile out of the layout does not delete it; the page still owns it and it goes back
    // in below.
    for (QWidget* tile : m_tileWidgets)
        m_tiles->removeWidget(tile);
    for (size_t i = 0; i < m_tileWidgets.size(); ++i)
        m_tiles->addWidget(m_tileWidgets[i], int(i) / columns, int(i) % columns, Qt::AlignLeft);
    m_tiles->setColumnStretch(columns, 1);
}

} // namespace kelvora
