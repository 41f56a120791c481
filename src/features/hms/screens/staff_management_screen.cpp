/*
 * Shows the doctors as cards or table rows and carries out the actions on them. Two watches feed
 * it: showState stores the roster, showDepartments the departments, and showFigures and showList
 * draw from those copies. m_shown holds indexes into m_doctors, and the painter, the card buttons,
 * the table and act go through it, so showList must rebuild it whenever the roster is replaced. A
 * pressed button reaches act as a shown position and an action number and leads to toggle,
 * openDialog or confirmDeactivate. These do not edit m_doctors: they ask for the roster again, and
 * the change arrives through the watch.
 */
#include "features/hms/screens/staff_management_screen.h"

#include "core/container/provider_container.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/roster_rules.h"
#include "features/hms/providers/hms_admin_lists.h"
#include "features/hms/screens/staff_dialog.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_empty_view.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/master_list_frame.h"
#include "widgets/card_painting.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kGrey = AppColors::textGrey;
const QColor kAmber = AppColors::amber600;

// A missing name and an empty one both give the caller's fallback, which is longer on a card than
// in the table.
QString departmentText(const HmsDoctorDto& d, const QString& none)
{
    return d.departmentName && !d.departmentName->isEmpty() ? *d.departmentName : none;
}

// Draws one card from the top down, except the fee, which hangs from the bottom edge. Pen, brush
// and font carry over from one step to the next, so each text sets its own before it is measured
// or drawn.
void paintDoctor(QPainter* p, const QRect& card, const HmsDoctorDto& d)
{
    const QRect inner = MasterCardGrid::paintCard(p, card, d.isActive);
    // The initials in a circle, the name and the specialty beside it, the status at the right.
    const QRect badge(inner.left(), inner.top(), 44, 44);
    QColor tint = AppColors::primary;
    // Out of 255, so an inactive doctor's circle is half as strong.
    tint.setAlpha(d.isActive ? 36 : 18);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawEllipse(badge);
    p->setPen(d.isActive ? AppColors::primary : kGrey);
    p->setFont(interFont(15, QFont::Bold));
    p->drawText(badge, Qt::AlignCenter, hms::doctorInitials(d));
    const QRect statusLine(inner.left(), inner.top(), inner.width(), 22);
    // Painted before the name because its left edge limits the name's width. With inner.left() at
    // 16 the badge spans 16 to 59 and the text starts at 71; a status starting at 300 leaves the
    // name 300 - 71 - 8 = 221 pixels.
    const int statusLeft = MasterCardGrid::paintStatus(p, inner.right(), statusLine, d.isActive);
    const int textLeft = badge.right() + 12;
    p->setPen(AppColors::text);
    p->setFont(interFont(15, QFont::DemiBold));
    const QRect nameRect(textLeft, inner.top(), statusLeft - textLeft - 8, 22);
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, p->fontMetrics().elidedText(d.fullName, Qt::ElideRight, nameRect.width()));
    p->setPen(AppColors::textGrey);
    p->setFont(interFont(12, QFont::Normal));
    // Lies below the status line, so it may run to the right edge. It covers rows 23 to 42 from
    // the top and so ends within the 44-pixel badge.
    const QRect specialtyRect(textLeft, nameRect.bottom() + 2, inner.right() - textLeft, 20);
    p->drawText(specialtyRect, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(d.specialty, Qt::ElideRight, specialtyRect.width()));

    // The department (and the licence at its right) on a grey band.
    const QRect band(inner.left(), badge.bottom() + 12, inner.width(), 30);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::greyBar);
    p->drawRoundedRect(band, 8, 8);
    const QString licence = d.licenseNumber.value_or(QString());
    p->setFont(interFont(12, QFont::DemiBold));
    // Measured after setFont, as the width depends on the font, and taken off the department's
    // room. In a band 300 wide, a licence of 70 pixels reserves 82 and leaves the department 300 -
    // 10 - 10 - 82 = 198; without a licence it gets 280.
    const int licenceWidth = licence.isEmpty() ? 0 : p->fontMetrics().horizontalAdvance(licence) + 12;
    p->setPen(AppColors::textGrey);
    p->drawText(band.adjusted(0, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight, licence);
    p->setPen(AppColors::text);
    const QRect departmentRect = band.adjusted(10, 0, -10 - licenceWidth, 0);
    p->drawText(departmentRect, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(departmentText(d, QStringLiteral("General Department")), Qt::ElideRight, departmentRect.width()));

    p->setFont(interFont(13, QFont::DemiBold));
    p->setPen(AppColors::text);
    // Placed from the card's bottom, not from the band, and kept to the left half.
    p->drawText(QRect(inner.left(), inner.bottom() - 30, inner.width() / 2, 30), Qt::AlignVCenter | Qt::AlignLeft,
                QStringLiteral("OPD Fee: ") + formatRupeesWhole(d.standardConsultationFee));
}

} // namespace

// Builds the frame and the filters, then connects the signals, and starts the watches last,
// because their callbacks write to the figures, the department box and the lists.
StaffManagementScreen::StaffManagementScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("staffManagementScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new MasterListFrame(QStringLiteral("Doctor & Staff Directory"), QStringLiteral("Refresh Roster"), QStringLiteral("staff"), this);
    m_frame->grid()->setRatios(2.5, 1.7);
    column->addWidget(m_frame);

    // The order is fixed by showFigures, which writes total, active, inactive and departments to
    // indexes 0 to 3.
    const struct {
        const char* label;
        QColor accent;
        const char* icon;
    } figures[4] = {{"Total Registered", AppColors::primary, "people"},
                    {"Active Practicing", AppColors::success, "checkCircle"},
                    {"Inactive / On Leave", kAmber, "block"},
                    {"Departments", AppColors::secondary, "business"}};
    for (int i = 0; i < 4; ++i) {
        m_figures[i] = new KpiCard(QString::fromLatin1(figures[i].label), figures[i].accent, QString::fromLatin1(figures[i].icon),
                                   QStringLiteral("staffFigure%1").arg(i), m_frame->figures());
        m_frame->addFigure(m_figures[i]);
    }

    m_search = m_frame->makeSearch(QStringLiteral("Search by Doctor name, specialty, or department..."), QStringLiteral("staffSearch"));
    m_status = m_frame->makeStatusFilter(QStringLiteral("staffStatus"));
    m_department = new QComboBox(this);
    fitNamesToBox(m_department); // names from data
    m_department->setObjectName(QStringLiteral("staffDepartment"));
    // The data "All" means no department filter. It equals the starting value of
    // m_departmentFilter and is what showList compares with.
    m_department->addItem(QStringLiteral("All Departments"), QStringLiteral("All"));
    // The width follows a length of 20 characters and not the longest entry, so refilling the box
    // with long names does not stretch the toolbar.
    m_department->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_department->setMinimumContentsLength(20);
    m_frame->cardViewButton()->setText(QStringLiteral("Card Directory View"));
    m_frame->tableViewButton()->setText(QStringLiteral("Data Table View"));
    m_register = m_frame->makeAddButton(QStringLiteral("Register Doctor"), QStringLiteral("staffRegister"));
    m_frame->addToolbarRow(m_search, {m_status, m_department}, m_register);

    m_frame->emptyView()->setTitle(QStringLiteral("No physicians found matching criteria"));
    m_frame->emptyView()->setMessage(QStringLiteral("Try clearing the search query or department filter"));
    m_frame->setTableHeaders({QStringLiteral("Physician Name"), QStringLiteral("Department"), QStringLiteral("Clinical Specialty"),
                              QStringLiteral("License #"), QStringLiteral("OPD Fee"), QStringLiteral("Status"), QStringLiteral("Actions")},
                             {0, 1, 2});
    // Both callbacks look the doctor up in m_shown at the time of the call, so a new filter needs
    // only a repaint. They check the row because showList replaces m_shown before it tells the
    // frame the new count, and the grid may still ask for a row that is gone.
    m_frame->grid()->setPainter(
        [this](QPainter* p, const QRect& card, int row) {
            if (row < int(m_shown.size()))
                paintDoctor(p, card, m_doctors[size_t(m_shown[size_t(row)])]);
        },
        [this](int row) {
            // The position in this vector is the action number that act switches on: 0 toggles, 1
            // edits, 2 deactivates. The table's buttons keep the same order, so a change here has
            // to be made there and in act.
            std::vector<MasterCardGrid::Action> actions;
            if (row >= int(m_shown.size()))
                return actions;
            const HmsDoctorDto& d = m_doctors[size_t(m_shown[size_t(row)])];
            // The last value is false while this doctor's switch request runs.
            actions.push_back({QStringLiteral("checkCircle"), d.isActive ? AppColors::success : kGrey,
                               d.isActive ? QStringLiteral("Deactivate Doctor") : QStringLiteral("Activate Doctor"),
                               !m_frame->isSwitching(d.id)});
            actions.push_back({QStringLiteral("edit"), AppColors::primary, QStringLiteral("Edit Profile")});
            actions.push_back({QStringLiteral("delete"), AppColors::error, QStringLiteral("Deactivate")});
            return actions;
        });

    connect(m_search, &QLineEdit::textChanged, this, &StaffManagementScreen::showList);
    connect(m_status, &QComboBox::currentIndexChanged, this, &StaffManagementScreen::showList);
    // activated, not currentIndexChanged: showDepartments clears and refills this box, and the
    // index changes from that would overwrite the filter the user chose.
    connect(m_department, &QComboBox::activated, this, [this](int index) {
        m_departmentFilter = m_department->itemData(index).toString();
        showList();
    });
    // Clearing the search and the status runs showList by itself if they change. The department
    // filter has to be set by hand, since setCurrentIndex does not emit activated, and the closing
    // showList applies it.
    connect(m_frame->resetButton(), &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_status->setCurrentIndex(0);
        m_departmentFilter = QStringLiteral("All");
        m_department->setCurrentIndex(0);
        showList();
    });
    connect(m_register, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
    // Asks for both lists, whereas the retry below concerns the roster alone.
    connect(m_frame->refreshButton(), &QToolButton::clicked, this, [this] {
        refetchList(m_scope, staffProvider);
        refetchList(m_scope, departmentsProvider);
    });
    m_frame->body()->setRetry([this] { refetchList(m_scope, staffProvider); });
    connect(m_frame, &MasterListFrame::entryAction, this, &StaffManagementScreen::act);
    // The captions under the figures depend on the row's width.
    connect(m_frame->figures(), &FigureRow::wideChanged, this, [this](bool) { showFigures(); });
    // Table rows are built only while the table is in view, so a change of view has to build or
    // drop them.
    connect(m_frame, &MasterListFrame::viewChanged, this, [this](bool) { showList(); });
    // Redraws the toggle buttons, whose look depends on isSwitching.
    connect(m_frame, &MasterListFrame::switchingChanged, this, &StaffManagementScreen::showList);

    m_departmentsWatch = new AsyncListWatch<HmsDepartmentDto>(
        scope, departmentsProvider, [this](const AsyncListState<HmsDepartmentDto>& s) { showDepartments(s); }, this);
    m_watch = new AsyncListWatch<HmsDoctorDto>(scope, staffProvider, [this](const AsyncListState<HmsDoctorDto>& s) { showState(s); }, this);
}

// Done here, before the members and the child widgets go, for Guarded handles such as the one that
// openDialog's handler tests.
StaffManagementScreen::~StaffManagementScreen() { endGuards(this); }

// Where showListState returns false, the roster last stored stays. Where it returns true, the
// state must hold a list.
void StaffManagementScreen::showState(const AsyncListState<HmsDoctorDto>& state)
{
    if (!m_frame->showListState(state, QStringLiteral("Failed to load doctor directory")))
        return;
    // From here until showList runs, m_shown still indexes the old roster. If it shrinks from 10
    // doctors to 8, an old entry 9 would point past the end, so showList has to follow within this
    // same call.
    m_doctors = *state.data;
    showFigures();
    showList();
}

void StaffManagementScreen::showDepartments(const AsyncListState<HmsDepartmentDto>& state)
{
    // While the list loads again, or after it failed, the screen goes on with the list last loaded.
    if (!state.data)
        return;
    m_departments = *state.data;
    m_department->clear();
    m_department->addItem(QStringLiteral("All Departments"), QStringLiteral("All"));
    // Inactive departments are listed too, unlike in the dialog, so their doctors can still be
    // filtered. An entry reads "CARD - Cardiology" and carries the id.
    for (const HmsDepartmentDto& d : m_departments)
        m_department->addItem(d.code + QStringLiteral(" - ") + d.name, d.id);
    // The filter keeps its value, even for a department the list no longer holds.
    int at = m_department->findData(m_departmentFilter);
    // "All" is found at index 0, so this happens only for a department id. With a filter "d7" that
    // the list lacks, an entry "d7" is added at the end; the id serves as its text because the
    // filter holds no name.
    if (at < 0) {
        m_department->addItem(m_departmentFilter, m_departmentFilter);
        at = m_department->count() - 1;
    }
    m_department->setCurrentIndex(at);
    // The figures count departments, so they change with this list. The shown doctors do not:
    // filterDoctors works from the roster and the unchanged filter value.
    showFigures();
}

// Takes both lists, so it runs after either of them loads, and again when the row turns wide or
// narrow. A list that has not loaded yet counts as empty.
void StaffManagementScreen::showFigures()
{
    // Over the whole roster as loaded, whatever the filters.
    const hms::StaffFigures f = hms::staffFigures(m_doctors, m_departments);
    const bool wide = m_frame->figures()->isWide();
    m_figures[0]->setValue(f.total);
    m_figures[1]->setValue(f.active);
    m_figures[2]->setValue(f.inactive);
    m_figures[3]->setValue(f.departments);
    // A narrow row gets empty captions, which also removes those set while it was wide.
    m_figures[0]->setSubCaption(wide ? QStringLiteral("Total physicians on record") : QString());
    m_figures[1]->setSubCaption(wide ? QStringLiteral("Available for OPD queue") : QString());
    m_figures[2]->setSubCaption(wide ? QStringLiteral("Excluded from bookings") : QString());
    m_figures[3]->setSubCaption(wide ? QStringLiteral("Connected clinical units") : QString());
}

// Filters the roster into m_shown, then brings the table, the entry count and the grid up to date.
// Every filter, view and switching change comes through here, as does each roster loaded.
void StaffManagementScreen::showList()
{
    // Without a loaded roster there is nothing to filter, and showing zero entries would claim
    // that no doctor matched. m_watch is null until the constructor's last step.
    if (!m_watch || !m_watch->state().data)
        return;
    const QString status = m_status->currentData().toString();
    m_shown = hms::filterDoctors(m_doctors, m_search->text(), status, m_departmentFilter);
    std::vector<TableRow> rows;
    // In the card view the rows stay empty and the model is cleared below; the grid paints
    // straight from m_shown.
    if (!m_frame->isCardView()) {
        rows.reserve(m_shown.size());
        // One row for each entry of m_shown, in its order, so a row number is also the shown
        // position that act expects.
        for (const int i : m_shown) {
            const HmsDoctorDto& d = m_doctors[size_t(i)];
            // The toggle icon fades to 90 of 255 while the doctor's request runs, and isSwitching
            // is read only as the row is built.
            rows.push_back({TableCell::strong(d.fullName), TableCell::tag(departmentText(d, QStringLiteral("General")), AppColors::secondary),
                            TableCell::plain(d.specialty), TableCell::plain(d.licenseNumber.value_or(QStringLiteral("—"))),
                            TableCell::strong(formatRupeesWhole(d.standardConsultationFee)),
                            TableCell::tag(d.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"), d.isActive ? AppColors::success : kGrey),
                            TableCell::recordingIconButtons(
                                {{QStringLiteral("checkCircle"), QStringLiteral("Toggle Active Status"),
                                  AppColors::withAlpha(d.isActive ? AppColors::success : kGrey, m_frame->isSwitching(d.id) ? 90 : 255)},
                                 {QStringLiteral("edit"), QStringLiteral("Edit Doctor")},
                                 {QStringLiteral("delete"), QStringLiteral("Deactivate"), AppColors::error}})});
        }
    }
    m_frame->tableModel()->setRows(std::move(rows));
    // Tells an empty result caused by a filter from a roster with nobody in it. The search counts
    // as typed, so a single space is a filter.
    const bool filtered = !m_search->text().isEmpty() || status != QLatin1String("All") || m_departmentFilter != QLatin1String("All");
    m_frame->showEntries(int(m_shown.size()), filtered);
    // Needed even when the count stays the same: after a toggle the same cards are there, but one
    // has to change its colours.
    m_frame->grid()->viewport()->update();
}

// Maps a shown position to its doctor and the action number to a method. Positions out of range
// and unknown numbers do nothing.
void StaffManagementScreen::act(int shownIndex, int action)
{
    if (shownIndex < 0 || shownIndex >= int(m_shown.size()))
        return;
    // A copy, since a reload replaces m_doctors and would leave a reference dangling.
    const HmsDoctorDto doctor = m_doctors[size_t(m_shown[size_t(shownIndex)])];
    switch (action) {
    // The task is not awaited; it runs on by itself after act returns.
    case 0: toggle(doctor); break;
    case 1: openDialog(doctor); break;
    case 2: confirmDeactivate(doctor); break;
    default: break;
    }
}

// Without a doctor the form registers a new one, with one it edits. The dialog lives on the heap
// and deletes itself on closing, because open() returns at once; the outcome comes back through
// the saved signal.
void StaffManagementScreen::openDialog(std::optional<HmsDoctorDto> doctor)
{
    auto* dialog = new StaffDialog(m_scope, std::move(doctor), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The signal comes after a request has been waited for, so the handler tests this before it
    // touches the screen.
    const Guarded<StaffManagementScreen> self(this);
    connect(dialog, &StaffDialog::saved, this, [this, self](const QString& first, const QString& last, bool created) {
        if (!self)
            return;
        refetchList(m_scope, staffProvider);
        AppNotification::show(this, QStringLiteral("Dr. ") + first + QLatin1Char(' ') + last + QStringLiteral(" has been saved."),
                              AppNotificationType::Success,
                              {created ? QStringLiteral("Doctor Registered") : QStringLiteral("Doctor Profile Updated")});
    });
    dialog->open();
}

// Takes the doctor by value: a coroutine's reference parameter would dangle once act returned and
// its local copy was gone.
QCoro::Task<void> StaffManagementScreen::toggle(HmsDoctorDto doctor)
{
    const QString id = doctor.id;
    // The state at the press decides the direction: an active doctor is deactivated and the
    // message says "Inactive". A roster loaded in the meantime does not turn the request round.
    const bool active = doctor.isActive;
    // The id is the key under which isSwitching finds the running request.
    QCoro::Task<bool> run = m_frame->runSwitch(
        id,
        [this, id, active] {
            HmsService& service = m_scope.read(hmsServiceProvider);
            return active ? service.deactivateDoctor(id) : service.activateDoctor(id);
        },
        {QStringLiteral("Status Updated"),
         doctor.fullName + QStringLiteral(" is now ") + (active ? QStringLiteral("Inactive") : QStringLiteral("Active")) + QLatin1Char('.'),
         QStringLiteral("Status Toggle Failed")});
    const bool done = co_await std::move(run);
    // After a failure the roster is not asked for again, as nothing is known to have changed.
    if (done)
        refetchList(m_scope, staffProvider);
}

// Hands the frame the texts of the question and its outcomes, with one callback that sends the
// request and one that reloads the roster. Both run after this method has returned, so the id is
// captured by value and not through the doctor reference.
void StaffManagementScreen::confirmDeactivate(const HmsDoctorDto& doctor)
{
    const QString id = doctor.id;
    m_frame->askToDeactivate(
        {QStringLiteral("doctorDeactivate"), QStringLiteral("Deactivate Doctor Profile"),
         QStringLiteral("Are you sure you want to deactivate ") + doctor.fullName
             + QStringLiteral("? They will no longer be available for OPD queue booking or bed admission."),
         QStringLiteral("Deactivation Error"), QStringLiteral("Doctor Deactivated"), doctor.fullName + QStringLiteral(" has been moved to inactive status.")},
        [this, id] { return m_scope.read(hmsServiceProvider).deactivateDoctor(id); }, [this] { refetchList(m_scope, staffProvider); });
}

} // namespace kelvora
