/*
 * Shows the hospital's service tariffs as cards or as a table, with four figures above and filters
 * by text, status and category. The watch on serviceChargeProvider delivers a list to showState(),
 * which stores it in m_tariffs and refreshes figures and entries. showList() filters it into
 * m_shown, whose numbers are positions in m_tariffs; painting, card actions and act() go through
 * that mapping. A successful save or status switch refetches the list instead of editing
 * m_tariffs, so the new values come back by the same path.
 */
#include "features/hms/screens/service_charge_master_screen.h"

#include "core/container/provider_container.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/providers/hms_admin_lists.h"
#include "features/hms/screens/service_charge_dialog.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_empty_view.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "features/hms/widgets/master_list_frame.h"
#include "widgets/card_painting.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kIndigo = AppColors::indigo600;
const QColor kPurple = AppColors::violet600;
const QColor kGrey = AppColors::textGrey;

// Draws one card from top to bottom: a line with code, name and status, a grey panel with category
// and price, and a footer with the day it was added. A missing code or category is drawn as a
// dash.
void paintTariff(QPainter* p, const QRect& card, const ServiceChargeMasterDto& t)
{
    const QRect inner = MasterCardGrid::paintCard(p, card, t.isActive);
    const QRect headerLine(inner.left(), inner.top(), inner.width(), 24);
    int x = paintCardBadge(p, inner.left(), headerLine, t.serviceCode.isEmpty() ? QStringLiteral("—") : t.serviceCode, AppColors::primary);
    const int statusLeft = MasterCardGrid::paintStatus(p, inner.right(), headerLine, t.isActive);
    p->setFont(interFont(14, QFont::DemiBold));
    p->setPen(AppColors::text);
    // The name takes what the badge and the status leave, with a gap of 8 on both sides: with x at
    // 100 and statusLeft at 300 it starts at 108 and is 184 wide, ending at 292. Longer names are
    // elided to that width.
    const QRect nameRect(x + 8, headerLine.top(), statusLeft - x - 16, headerLine.height());
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, p->fontMetrics().elidedText(t.serviceName, Qt::ElideRight, nameRect.width()));

    // A third of the card's height but at least 34: a card 90 high gets 34, one 150 high gets 50.
    const QRect panel(inner.left(), headerLine.bottom() + 8, inner.width(), std::max(34, card.height() / 3));
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::greyBar);
    p->drawRoundedRect(panel, 8, 8);
    p->setFont(interFont(11, QFont::DemiBold));
    paintCardBadge(p, panel.left() + 10, panel, t.category.isEmpty() ? QStringLiteral("—") : t.category, kIndigo);
    p->setFont(interFont(18, QFont::Bold));
    p->setPen(AppColors::text);
    p->drawText(panel.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, formatRupees(t.basePrice));

    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    // The line keeps to the left half of the card's bottom 30 pixels.
    const QRect footer(inner.left(), inner.bottom() - 30, inner.width() / 2, 30);
    p->drawText(footer, Qt::AlignVCenter | Qt::AlignLeft, hms::dayLine(t.createdAt, QStringLiteral("Added "), QStringLiteral("Standard Tariff")));
}

} // namespace

ServiceChargeMasterScreen::ServiceChargeMasterScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("serviceChargeMasterScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new MasterListFrame(QStringLiteral("Service Tariff Master"), QStringLiteral("Refresh Tariffs"),
                                  QStringLiteral("tariffs"), this);
    column->addWidget(m_frame);

    struct Figure {
        const char* label;
        const char* narrow;
        QColor accent;
        const char* icon;
    };
    const Figure figures[4] = {{"Total Services", "Total Services", AppColors::primary, "receipt"},
                               {"Active Tariffs", "Active Tariffs", AppColors::success, "checkCircle"},
                               {"Categories", "Categories", AppColors::secondary, "category"},
                               {"Avg. Base Rate", "Avg. Tariff", kPurple, "payments"}};
    // The position in the array is also the index showFigures() writes to and the number in the
    // object name, so a reordered entry must be reordered there too.
    for (int i = 0; i < 4; ++i) {
        m_figures[i] = new KpiCard(QString::fromLatin1(figures[i].label), figures[i].accent, QString::fromLatin1(figures[i].icon),
                                   QStringLiteral("tariffFigure%1").arg(i), m_frame->figures());
        m_frame->addFigure(m_figures[i]);
    }

    m_search = m_frame->makeSearch(QStringLiteral("Search service name, code, or category..."), QStringLiteral("tariffSearch"));
    m_status = m_frame->makeStatusFilter(QStringLiteral("tariffStatus"));
    m_frame->cardViewButton()->setText(QStringLiteral("Card Grid View"));
    m_frame->tableViewButton()->setText(QStringLiteral("Data Table View"));
    auto* add = m_frame->makeAddButton(QStringLiteral("Add Tariff"), QStringLiteral("tariffAdd"));
    m_frame->addToolbarRow(m_search, {m_status}, add);
    m_chips = new FilterChips(hms::tariffCategories(), QStringLiteral("All"), QStringLiteral("tariffCategory"), this);
    m_frame->toolbar()->addWidget(sidewaysScroll(m_chips, this));

    m_frame->emptyView()->setTitle(QStringLiteral("No service tariffs found"));
    m_frame->emptyView()->setMessage(QStringLiteral("Try clearing the search query or category filter"));
    m_frame->setTableHeaders({QStringLiteral("Code"), QStringLiteral("Service Name"), QStringLiteral("Category"),
                              QStringLiteral("Base Price"), QStringLiteral("Status"), QStringLiteral("Actions")},
                             {1, 2});
    // Both callbacks get a position among the shown entries, not in the whole list. With m_shown
    // holding 0, 3 and 5, row 1 stands for m_tariffs[3]. Rows past the end are ignored, so a row
    // number from before the list shrank does no harm.
    m_frame->grid()->setPainter(
        [this](QPainter* p, const QRect& card, int row) {
            if (row < int(m_shown.size()))
                paintTariff(p, card, m_tariffs[size_t(m_shown[size_t(row)])]);
        },
        [this](int row) {
            std::vector<MasterCardGrid::Action> actions;
            if (row >= int(m_shown.size()))
                return actions;
            const ServiceChargeMasterDto& t = m_tariffs[size_t(m_shown[size_t(row)])];
            // The order of these three is the action number act() switches on: 0 toggles, 1 edits,
            // 2 deactivates. The last value of the first entry turns false while this tariff's
            // switch is running.
            actions.push_back({QStringLiteral("checkCircle"), t.isActive ? AppColors::success : kGrey,
                               t.isActive ? QStringLiteral("Deactivate Tariff") : QStringLiteral("Activate Tariff"),
                               !m_frame->isSwitching(t.id)});
            actions.push_back({QStringLiteral("edit"), AppColors::primary, QStringLiteral("Edit Tariff")});
            actions.push_back({QStringLiteral("delete"), AppColors::error, QStringLiteral("Deactivate / Delete")});
            return actions;
        });

    connect(m_search, &QLineEdit::textChanged, this, &ServiceChargeMasterScreen::showList);
    connect(m_status, &QComboBox::currentIndexChanged, this, &ServiceChargeMasterScreen::showList);
    connect(m_chips, &FilterChips::chosen, this, [this](const QString& c) {
        // Set before showList(), which reads the category back from the chips.
        m_chips->setCurrent(c);
        showList();
    });
    connect(m_frame->resetButton(), &QPushButton::clicked, this, [this] {
        // Clearing the text and moving the status back can run showList() through their own
        // signals while the old category is still set. The call at the end filters once more with
        // the three filters reset.
        m_search->clear();
        m_status->setCurrentIndex(0);
        m_chips->setCurrent(QStringLiteral("All"));
        showList();
    });
    connect(add, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
    connect(m_frame->refreshButton(), &QToolButton::clicked, this, [this] { refetchList(m_scope, serviceChargeProvider); });
    m_frame->body()->setRetry([this] { refetchList(m_scope, serviceChargeProvider); });
    connect(m_frame, &MasterListFrame::entryAction, this, &ServiceChargeMasterScreen::act);
    connect(m_frame->figures(), &FigureRow::wideChanged, this, [this](bool) { showFigures(); });
    // The table's rows are left empty while cards are on show, so a change of view has to run
    // showList() to fill them.
    connect(m_frame, &MasterListFrame::viewChanged, this, [this](bool) { showList(); });
    // A switch that starts or ends changes how its toggle button looks, in the cards and in the
    // table, so the entries are made again.
    connect(m_frame, &MasterListFrame::switchingChanged, this, &ServiceChargeMasterScreen::showList);

    // Made after the frame, figures and filters, because showState() uses them. Until the watch
    // exists showList() returns at its first test, so filter signals during construction have no
    // effect.
    m_watch = new AsyncListWatch<ServiceChargeMasterDto>(
        scope, serviceChargeProvider, [this](const AsyncListState<ServiceChargeMasterDto>& s) { showState(s); }, this);
}

ServiceChargeMasterScreen::~ServiceChargeMasterScreen() { endGuards(this); }

void ServiceChargeMasterScreen::showState(const AsyncListState<ServiceChargeMasterDto>& state)
{
    // When the frame reports that there is no list to show, m_tariffs and m_shown stay as they
    // were, still matching one another.
    if (!m_frame->showListState(state, QStringLiteral("Failed to load service charges")))
        return;
    // From here until showList() has run, m_shown holds positions in the old list, which may lie
    // beyond the new one. Keep the two steps in this one call, with no wait between them.
    m_tariffs = *state.data;
    showFigures();
    showList();
}

void ServiceChargeMasterScreen::showFigures()
{
    // Over the whole list as loaded, whatever the filters: once per list, and when the row turns.
    const hms::TariffFigures f = hms::tariffFigures(m_tariffs);
    const bool wide = m_frame->figures()->isWide();
    m_figures[0]->setValue(f.total);
    m_figures[1]->setValue(f.active);
    m_figures[2]->setValue(f.categories);
    m_figures[3]->setValue(formatRupees(f.average));
    m_figures[0]->setSubCaption(wide ? QStringLiteral("Registered billable items") : QString());
    m_figures[1]->setSubCaption(wide ? QString::number(f.active) + QStringLiteral(" currently billable") : QString());
    m_figures[2]->setSubCaption(wide ? QStringLiteral("Clinical & hotel services") : QString());
    m_figures[3]->setSubCaption(wide ? QStringLiteral("Across all active tariffs") : QString());
    m_figures[3]->setCaption(wide ? QStringLiteral("Avg. Base Rate") : QStringLiteral("Avg. Tariff"));
}

// Filters the stored list into m_shown, then brings the table, the frame's entry count and the
// grid in line with it. It does no request of its own, so the filter signals can call it on each
// keystroke.
void ServiceChargeMasterScreen::showList()
{
    // Before a first list has arrived there is nothing to filter, and going on would report zero
    // entries for a list that is not loaded.
    if (!m_watch || !m_watch->state().data)
        return;
    const QString status = m_status->currentData().toString();
    // Positions are kept instead of copies: if the tariffs at 0 and 3 match, m_shown is 0 and 3.
    m_shown = hms::filterTariffs(m_tariffs, m_search->text(), m_chips->current(), status);
    // The table's rows are made only while the table is the view on show (the grid paints from m_shown).
    std::vector<TableRow> rows;
    if (!m_frame->isCardView()) {
        rows.reserve(m_shown.size());
        for (const int i : m_shown) {
            const ServiceChargeMasterDto& t = m_tariffs[size_t(i)];
            TableCell price = TableCell::coloured(formatRupees(t.basePrice), AppColors::primary);
            price.bold = true;
            // The cells follow the order of the headers set in the constructor, and the three
            // buttons the order of the card's actions, since both views end in act().
            rows.push_back({TableCell::tag(t.serviceCode, AppColors::primary), TableCell::strong(t.serviceName),
                            TableCell::tag(t.category, kIndigo), price,
                            TableCell::tag(t.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"), t.isActive ? AppColors::success : kGrey),
                            TableCell::recordingIconButtons(
                                {{QStringLiteral("checkCircle"), QStringLiteral("Toggle Active Status"),
                                  AppColors::withAlpha(t.isActive ? AppColors::success : kGrey, m_frame->isSwitching(t.id) ? 90 : 255)},
                                 {QStringLiteral("edit"), QStringLiteral("Edit Tariff")},
                                 {QStringLiteral("delete"), QStringLiteral("Deactivate"), AppColors::error}})});
        }
    }
    // With the cards on show this hands over an empty set, which clears rows left from an earlier
    // filter.
    m_frame->tableModel()->setRows(std::move(rows));
    // The search text is tested as typed, so a single space already counts as a filter.
    const bool filtered = !m_search->text().isEmpty() || status != QLatin1String("All") || m_chips->current() != QLatin1String("All");
    m_frame->showEntries(int(m_shown.size()), filtered);
    // The grid paints in its viewport, so the repaint is asked of the viewport; an update of the
    // grid widget itself would not redraw the cards.
    m_frame->grid()->viewport()->update();
}

void ServiceChargeMasterScreen::act(int shownIndex, int action)
{
    // The index may come from a view drawn before the list changed, so it is checked against the
    // present m_shown.
    if (shownIndex < 0 || shownIndex >= int(m_shown.size()))
        return;
    // A copy, because the work it starts can lead to a refetch that replaces m_tariffs, and a
    // reference into it would then dangle.
    const ServiceChargeMasterDto tariff = m_tariffs[size_t(m_shown[size_t(shownIndex)])];
    switch (action) {
    case 0: toggle(tariff); break;
    case 1: openDialog(tariff); break;
    case 2: confirmDeactivate(tariff); break;
    default: break;
    }
}

// Without a tariff the dialog opens as a new form, with one it edits that tariff.
void ServiceChargeMasterScreen::openDialog(std::optional<ServiceChargeMasterDto> tariff)
{
    auto* dialog = new ServiceChargeDialog(m_scope, std::move(tariff), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const Guarded<ServiceChargeMasterScreen> self(this);
    // open() below returns at once, so the outcome arrives through this signal. The refetch brings
    // the saved tariff into the list and the figures.
    connect(dialog, &ServiceChargeDialog::saved, this, [this, self](const QString& name, bool created) {
        if (!self)
            return;
        refetchList(m_scope, serviceChargeProvider);
        AppNotification::show(this, name + QStringLiteral(" tariff has been saved."), AppNotificationType::Success,
                              {created ? QStringLiteral("Tariff Created") : QStringLiteral("Tariff Updated")});
    });
    dialog->open();
}

// The tariff is taken by value so that it lives in the coroutine across the wait; a reference
// could outlast the caller's copy.
QCoro::Task<void> ServiceChargeMasterScreen::toggle(ServiceChargeMasterDto tariff)
{
    const QString id = tariff.id;
    QCoro::Task<bool> run = m_frame->runSwitch(
        id, [this, id] { return m_scope.read(hmsServiceProvider).toggleServiceChargeStatus(id); },
        {QStringLiteral("Tariff Status Updated"),
         tariff.serviceName + QStringLiteral(" is now ") + (tariff.isActive ? QStringLiteral("Inactive") : QStringLiteral("Active")) + QLatin1Char('.'),
         QStringLiteral("Status Toggle Failed")});
    const bool done = co_await std::move(run);
    // After a failure the list is left as it is, since the status did not change.
    if (done)
        refetchList(m_scope, serviceChargeProvider);
}

void ServiceChargeMasterScreen::confirmDeactivate(const ServiceChargeMasterDto& tariff)
{
    // The request runs after the user has answered, when the caller's tariff is gone, so the id is
    // copied for the lambda.
    const QString id = tariff.id;
    // arg() with two texts fills both places in one pass. Two chained calls would also replace a
    // "%2" that happened to stand in the service name.
    m_frame->askToDeactivate(
        {QStringLiteral("tariffDeactivate"), QStringLiteral("Deactivate Tariff"),
         QStringLiteral("Are you sure you want to deactivate \"%1\" (%2)? It will be marked inactive and no longer billed for new encounters.")
             .arg(tariff.serviceName, tariff.serviceCode),
         QStringLiteral("Deactivation Error"), QStringLiteral("Tariff Deactivated"), tariff.serviceName + QStringLiteral(" has been deactivated.")},
        [this, id] { return m_scope.read(hmsServiceProvider).deleteServiceCharge(id); }, [this] { refetchList(m_scope, serviceChargeProvider); });
}

} // namespace kelvora
