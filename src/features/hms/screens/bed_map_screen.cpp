/*
 * Shows the wards' beds as cards and turns presses on them into dialogs or a request. Ward data
 * flows one way: the holder signals a change, showState hands a new ward list to m_view,
 * reshowCards lays the card model out again, and redraw brings the counters, chips, search box and
 * visible page into line. The filter controls go through setFilters into m_view and then meet in
 * the same redraw, so m_view is the one place that knows what is filtered. The widgets have to be
 * built before the first showState, because redraw touches them.
 */
#include "features/hms/screens/bed_map_screen.h"

#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/screens/bed_dialogs.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/ward_config_dialog.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_empty_view.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using namespace hms;

// Indexes into m_kpis, in the order of the rows of the looks table in build(). A new counter needs
// the same place in both, and both arrays sized to match.
enum Kpi { kTotal, kAvailable, kOccupied, kCleaning, kWards };
// Page numbers in m_pages, so build() has to add the pages in this order.
enum Page { kCardsPage, kEmptyPage, kNoResultsPage };

// Compared with the status filter both when a counter is pressed and when redraw() picks the
// highlighted one, so both places must share one spelling.
const QString kAvailableText = QStringLiteral("Available");
const QString kOccupiedText = QStringLiteral("Occupied");
const QString kCleaningText = QStringLiteral("Cleaning");

// An empty view with a button under it.
QWidget* emptyWithButton(EmptyView* view, QPushButton* button, QWidget* parent)
{
    // The spare height is split one part above to two below, so 300 spare pixels put the view 100
    // down, a little above the middle.
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(view);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return page;
}

} // namespace

BedMapScreen::BedMapScreen(ProviderContainer& scope, QWidget* parent)
    : BedMapScreen(scope.read(hmsProvider), scope.read(hmsServiceProvider), parent)
{
}

BedMapScreen::BedMapScreen(HmsNotifier& hms, HmsService& service, QWidget* parent)
    : QWidget(parent), m_hms(hms), m_service(service)
{
    setObjectName(QStringLiteral("bedMapScreen"));
    build();
    // The signal reports later changes only, so showState() is also called once by hand: wards
    // that another screen has already loaded appear at once. m_shownRevision starts at -1 to make
    // that first list count as new.
    connect(&m_hms, &StateNotifierBase::changed, this, &BedMapScreen::showState);
    showState();
}

// Runs while the members still exist, so the guards markBedAvailable() holds across its waits end
// before m_marking and the widgets go.
BedMapScreen::~BedMapScreen() { endGuards(this); }

void BedMapScreen::build()
{
    const auto [column, header] = hmsPageFrame(this);

    // Header.
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("bedMapBack"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setIcon(shellIcon(QStringLiteral("back"), AppColors::text, 20));
    m_back->setFixedSize(36, 36);
    m_back->setFlat(true);
    m_back->hide();
    // Closes the whole top-level window the screen sits in, not just this widget, which is why the
    // button stays hidden until setShowsBack(true).
    connect(m_back, &QPushButton::clicked, this, [this] { window()->close(); });
    header->addWidget(m_back, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Bed & Ward Management"), this);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 700;").arg(AppColors::text.name()));
    title->setWordWrap(true); // on two lines beside the buttons in a small window
    // The compiler joins CSS_SUCCESS to the text around it, so it has to be a string literal; a
    // QColor would not do here.
    auto* badge = new QLabel(QStringLiteral("<span style='color:" CSS_SUCCESS "'>●</span> Live Inpatient Matrix"), this);
    badge->setTextFormat(Qt::RichText);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 10px; font-size: 11px; font-weight: 600;")
                             .arg(AppColors::primaryTint.name(), AppColors::primaryDark.name()));
    titleRow->addWidget(title);
    titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    auto* subtitle = new QLabel(
        QStringLiteral("Live bed occupancy tracking, admissions, intra-hospital transfers, and sanitization turnaround"), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::textGrey.name()));
    titles->addLayout(titleRow);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* refresh = hmsSecondaryButton(QStringLiteral("Refresh"), QStringLiteral("bedMapRefresh"), this);
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::text, 16));
    // The load is started and not waited for. Its result arrives through the holder's changed
    // signal, so the toast speaks of a refresh under way, not of a finished one.
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_hms.loadWards();
        AppNotification::show(this, QStringLiteral("Refreshing bed matrix..."), AppNotificationType::Info);
    });
    auto* configure = hmsPrimaryButton(QStringLiteral("Configure Wards & Beds"), QStringLiteral("bedMapConfigure"), this);
    connect(configure, &QPushButton::clicked, this, &BedMapScreen::openWardConfiguration);
    header->addWidget(refresh, 0, Qt::AlignTop);
    header->addWidget(configure, 0, Qt::AlignTop);

    // Counters.
    auto* kpis = new QHBoxLayout;
    kpis->setSpacing(12);
    // Rows stand in the order of Kpi, because the loop's index becomes the place in m_kpis. The
    // texts go through fromLatin1, so they must stay within Latin-1.
    const struct {
        const char* caption;
        QColor colour;
        const char* icon;
        const char* name;
    } looks[5] = {{"Total Beds", AppColors::text, "bed", "bedKpiTotal"},
                  {"Available", AppColors::success, "bed", "bedKpiAvailable"},
                  {"Occupied", AppColors::error, "bed", "bedKpiOccupied"},
                  {"Cleaning", AppColors::amber600, "bed", "bedKpiCleaning"},
                  {"Wards", AppColors::primary, "hospital", "bedKpiWards"}};
    for (int i = 0; i < 5; ++i) {
        m_kpis[i] = new KpiCard(QString::fromLatin1(looks[i].caption), looks[i].colour, QString::fromLatin1(looks[i].icon),
                                QString::fromLatin1(looks[i].name), this);
        kpis->addWidget(m_kpis[i], 1);
    }
    // The ward counter filters nothing and has no press handler, so it loses the pointing cursor
    // and its place in the tab order.
    m_kpis[kWards]->setCursor(Qt::ArrowCursor);
    m_kpis[kWards]->setFocusPolicy(Qt::NoFocus);
    // Drops the status filter alone; the search text and ward type stay. The handlers here copy
    // the current filters, change one field and hand the copy to setFilters(), so the other
    // choices survive.
    connect(m_kpis[kTotal], &KpiCard::pressed, this, [this] {
        BedFilters f = m_view.filters();
        f.status = BedFilters::all;
        setFilters(f);
    });
    connect(m_kpis[kAvailable], &KpiCard::pressed, this, [this] { toggleStatus(kAvailableText); });
    connect(m_kpis[kOccupied], &KpiCard::pressed, this, [this] { toggleStatus(kOccupiedText); });
    connect(m_kpis[kCleaning], &KpiCard::pressed, this, [this] { toggleStatus(kCleaningText); });
    column->addLayout(kpis);

    // Filters.
    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("bedMapSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search bed #, patient name, doctor, or ward..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(260);
    m_search->setStyleSheet(hmsFieldStyle());
    // textChanged also fires when code sets the text, so code that writes to this box blocks its
    // signals first.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        BedFilters f = m_view.filters();
        f.search = text;
        setFilters(f);
    });
    filters->addWidget(m_search, 2);
    // The six ward types take a second line in a narrow window rather than scroll out of sight.
    m_types = new FilterChips(wardTypes(), BedFilters::all, QStringLiteral("bedMapType"), this, FilterChips::Lines::wrap);
    connect(m_types, &FilterChips::chosen, this, [this](const QString& type) {
        BedFilters f = m_view.filters();
        f.wardType = type;
        setFilters(f);
    });
    filters->addWidget(m_types, 3);
    m_groupedButton = viewSwitchButton(QStringLiteral("dashboard"), QStringLiteral("Grouped by Ward"), QStringLiteral("bedMapGrouped"), this);
    m_flatButton = viewSwitchButton(QStringLiteral("layers"), QStringLiteral("Flat Bed Matrix"), QStringLiteral("bedMapFlat"), this);
    connect(m_groupedButton, &QToolButton::clicked, this, [this] { setGrouped(true); });
    connect(m_flatButton, &QToolButton::clicked, this, [this] { setGrouped(false); });
    filters->addWidget(m_groupedButton);
    filters->addWidget(m_flatButton);
    column->addLayout(filters);

    // Body.
    m_body = new LoadStateStack(QStringLiteral("bedMap"), this);
    m_pages = new QStackedWidget(m_body);
    m_pages->setObjectName(QStringLiteral("bedMapPages"));
    m_cards = new BedCardView(m_pages);
    connect(m_cards, &BedCardView::actionChosen, this, &BedMapScreen::act);
    // The first page added gets index 0, which is kCardsPage; the two empty pages follow in the
    // order of Page.
    m_pages->addWidget(m_cards);
    auto* addWard = hmsPrimaryButton(QStringLiteral("Add Ward & Beds Now"), QStringLiteral("bedMapAddWard"), this);
    connect(addWard, &QPushButton::clicked, this, &BedMapScreen::openWardConfiguration);
    m_pages->addWidget(emptyWithButton(new EmptyView(QStringLiteral("bed"), QStringLiteral("No Hospital Wards Configured"),
                                                     QStringLiteral("Create your hospital wards and allocate beds to begin admitting patients."),
                                                     QStringLiteral("bedMapNoWards")),
                                       addWard, m_pages));
    auto* reset = hmsSecondaryButton(QStringLiteral("Reset All Filters"), QStringLiteral("bedMapReset"), this);
    connect(reset, &QPushButton::clicked, this, [this] {
        // Without the blocker, clear() would run setFilters() once with the old status and ward
        // type before the full reset below does it again.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
        setFilters({});
    });
    m_pages->addWidget(emptyWithButton(
        new EmptyView(QStringLiteral("search"), QStringLiteral("No matching beds found"),
                      QStringLiteral("Try clearing your search query or selecting \"All\" statuses/ward categories."),
                      QStringLiteral("bedMapNoResults")),
        reset, m_pages));
    m_body->setContent(m_pages);
    column->addWidget(m_body, 1);
    // Comes last because it needs both switch buttons and the cards. It also gives the card model
    // its view for the first time.
    setGrouped(true);
}

void BedMapScreen::setShowsBack(bool shows) { m_back->setVisible(shows); }

// A widget gets a show event each time it is shown again, but the wards are asked for on the first
// one only. Later reloads come from the Refresh button, from markBedAvailable() or from other
// users of the holder.
void BedMapScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    m_hms.loadWards();
}

// The holder signals other changes too, such as the start of a load, so the revision decides
// whether the ward list is taken over. redraw() runs either way, since the loading page depends on
// isLoading and not on the list.
void BedMapScreen::showState()
{
    const HmsState& s = m_hms.state();
    if (s.wardsRevision != m_shownRevision) {
        m_shownRevision = s.wardsRevision;
        // Read before setWards(): the model's rows refer to beds in the old list, and the id is
        // what still identifies the bed in the new one.
        const QString keep = currentBedId();
        m_view.setWards(s.wards);
        reshowCards(keep);
    }
    redraw();
}

// The id of the bed under the keyboard, or an empty string when there is none: no current index, a
// row past the end, a ward header, or a model that has not been given its view yet.
QString BedMapScreen::currentBedId() const
{
    const BedMapModel* model = m_cards->bedModel();
    const QModelIndex current = m_cards->currentIndex();
    if (!current.isValid() || current.row() >= model->rowCount() || model->item(current.row()).header || !model->view())
        return {};
    return model->view()->bed(model->item(current.row()).bed).id;
}

void BedMapScreen::reshowCards(const QString& keep)
{
    // The keyboard's place stays on its bed across reloads and filters, while the bed is shown.
    BedMapModel* model = m_cards->bedModel();
    // The model is given a pointer to m_view, not the beds themselves, so it must be shown again
    // whenever m_view's wards or filters change.
    model->show(&m_view, m_grouped);
    // A bed that the filters now hide has a negative row, and the current index is then left as
    // the model's new layout made it.
    if (const int row = keep.isEmpty() ? -1 : model->rowOf(keep); row >= 0)
        m_cards->setCurrentIndex(model->index(row));
}

// The cards are laid out again only if passes() moved during the call, which spares a rebuild when
// the filters come back unchanged. The current bed is noted beforehand, while its row still fits
// the model.
void BedMapScreen::setFilters(const BedFilters& filters)
{
    const int before = m_view.passes();
    const QString keep = currentBedId();
    m_view.setFilters(filters);
    if (m_view.passes() != before)
        reshowCards(keep);
    redraw();
}

// A second press on the same counter lifts the filter: with Occupied set, pressing Available
// switches to Available, and pressing it again goes back to all.
void BedMapScreen::toggleStatus(const QString& status)
{
    BedFilters f = m_view.filters();
    f.status = f.status == status ? BedFilters::all : status;
    setFilters(f);
}

// m_grouped is set first because reshowCards() reads it. Both buttons are set on each call, so
// exactly one stays checked, even after a click on the one already on.
void BedMapScreen::setGrouped(bool grouped)
{
    m_grouped = grouped;
    m_groupedButton->setChecked(grouped);
    m_flatButton->setChecked(!grouped);
    reshowCards(currentBedId());
    m_cards->refresh();
}

// Writes m_view's counts and filters out to the widgets and never changes m_view, so it can run
// after any change, in any state.
void BedMapScreen::redraw()
{
    const BedCounts& c = m_view.counts();
    const BedFilters& f = m_view.filters();
    m_kpis[kTotal]->setValue(c.total);
    m_kpis[kAvailable]->setValue(c.available);
    m_kpis[kAvailable]->setSubCaption(QString::number(c.available) + QStringLiteral(" Vacant"));
    m_kpis[kOccupied]->setValue(c.occupied);
    m_kpis[kOccupied]->setSubCaption(wholeOccupancyText(c.occupancyPercent()) + QStringLiteral(" Occupancy"));
    m_kpis[kCleaning]->setValue(c.cleaning);
    m_kpis[kCleaning]->setSubCaption(QString::number(c.cleaning) + QStringLiteral(" Turnaround"));
    m_kpis[kWards]->setValue(int(m_view.wards().size()));
    // One less than the list behind the chips, because that list also holds the entry for all
    // types.
    m_kpis[kWards]->setSubCaption(QString::number(wardTypes().size() - 1) + QStringLiteral(" Types"));
    m_kpis[kTotal]->setSelected(f.status == BedFilters::all);
    m_kpis[kAvailable]->setSelected(f.status == kAvailableText);
    m_kpis[kOccupied]->setSelected(f.status == kOccupiedText);
    m_kpis[kCleaning]->setSelected(f.status == kCleaningText);
    m_types->setCurrent(f.wardType);
    // setText() moves the cursor to the end and drops the undo history, so the box is left alone
    // while the user's own typing is the source. The blocker keeps the write from coming back as a
    // new filter.
    if (m_search->text() != f.search) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(f.search);
    }
    m_cards->cardDelegate()->setBusy(m_marking);

    const bool noWards = m_view.wards().empty();
    // The loading page stands in only when there is nothing to show; a reload with wards on screen
    // leaves the cards in place.
    if (noWards && m_hms.state().isLoading) {
        m_body->showLoading();
        return;
    }
    m_body->showContent();
    // No wards at all leads to the set-up page. Wards whose beds are all filtered out, say by a
    // search for "zzz", lead to the page with the reset button.
    m_pages->setCurrentIndex(noWards ? kEmptyPage : m_view.flat().empty() ? kNoResultsPage : kCardsPage);
    // The cards are repainted even if the model did not change, because the set of waiting beds
    // may have.
    m_cards->viewport()->update();
}

void BedMapScreen::act(BedRef ref, BedAction action)
{
    // The ref points into the list m_view holds at this moment, so it is resolved right away, and
    // the bed is copied because a reload can replace that list.
    const BedDto bed = m_view.bed(ref);
    const WardDto& ward = m_view.ward(ref.ward);
    QDialog* dialog = nullptr;
    switch (action) {
    case BedAction::Admit: dialog = new AdmitPatientDialog(bed, ward, m_hms, m_service, this); break;
    case BedAction::Transfer: dialog = new TransferPatientDialog(bed, ward, m_hms, m_service, this); break;
    case BedAction::Discharge: dialog = new DischargePatientDialog(bed, ward, m_hms, m_service, this); break;
    // Returns instead of breaking: there is no dialog here, and the lines after the switch need
    // one.
    case BedAction::MarkReady: markBedAvailable(bed); return;
    }
    // open() returns at once and nothing keeps the pointer, so the dialog has to delete itself
    // when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The bed is taken by value so that the coroutine keeps its own copy through both waits, whatever
// happens to the ward list meanwhile.
QCoro::Task<void> BedMapScreen::markBedAvailable(BedDto bed)
{
    // One request per bed at a time: the card's button waits for the answer.
    if (m_marking.contains(bed.id))
        co_return;
    // Two questions after each wait: alive allows touching the members, self allows showing a
    // toast. A screen that exists but is no longer shown still gets its mark removed, without a
    // message.
    const StillShown<BedMapScreen> self(this);
    const Guarded<BedMapScreen> alive(this);
    HmsNotifier& hms = m_hms; // the holder outlives the screen: the wards are reloaded even when it has gone
    // Marked and redrawn before the request starts, so the button waits from the first moment and
    // a second press ends at the check above.
    m_marking.insert(bed.id);
    redraw();
    const Result<void> done = co_await m_service.updateBedStatus(bed.id, bed.bedNumber, bed.dailyRent);
    if (done.isFailure()) {
        if (alive) {
            m_marking.remove(bed.id);
            redraw();
        }
        if (self)
            AppNotification::show(this, shownError(done.failure().message), AppNotificationType::Error,
                                  {.title = QStringLiteral("Status Update Failed")});
        co_return;
    }
    // The mark stays until the reload is over; taken off sooner, the card would offer the button
    // again with the bed's old status.
    co_await hms.loadWards();
    if (!alive)
        co_return;
    m_marking.remove(bed.id);
    redraw();
    if (self)
        AppNotification::show(this,
                              QStringLiteral("Bed ") + bed.bedNumber + QStringLiteral(" is now sanitized and Available for admissions."),
                              AppNotificationType::Success, {.title = QStringLiteral("Bed Ready")});
}

// Reached from the header and from the page for a hospital without wards. New wards come back
// through the holder's changed signal, so nothing is read from the dialog here.
void BedMapScreen::openWardConfiguration()
{
    auto* dialog = new WardConfigDialog(m_hms, m_service, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kelvora
