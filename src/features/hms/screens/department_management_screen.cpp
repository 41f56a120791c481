/*
 * Shows the departments as cards or as a table and turns the buttons on them into dialogs and
 * service requests. Data arrives through m_watch: showState copies the loaded list into
 * m_departments, showFigures counts it, and showList filters it into m_shown. m_shown holds
 * positions in m_departments, so the card painter, the card actions, the table rows and act() must
 * go through it to find a department. A save, a successful switch or a deactivation does not edit
 * the local list; it refetches departmentsProvider, and the new list comes back through the watch.
 */
#include "features/hms/screens/department_management_screen.h"

#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/department_rules.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/providers/hms_admin_lists.h"
#include "features/hms/screens/department_dialog.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_empty_view.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/master_list_frame.h"
#include "widgets/card_painting.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kGrey = AppColors::textGrey;
const QColor kAmber = AppColors::amber600;
const QColor kCyan = AppColors::secondary;

// Draws one card from the top down: a header 24 pixels high, a panel 46 pixels high for the head
// of department, and a date line at the bottom. The badge is laid from the left and the status
// from the right, and each returns the edge it reached, so the name gets what remains between
// them.
void paintDepartment(QPainter* p, const QRect& card, const HmsDepartmentDto& d)
{
    const QRect inner = MasterCardGrid::paintCard(p, card, d.isActive);
    const QRect header(inner.left(), inner.top(), inner.width(), 24);
    const int x = paintCardBadge(p, inner.left(), header, d.code.isEmpty() ? QStringLiteral("—") : d.code, AppColors::primary);
    const int statusLeft = MasterCardGrid::paintStatus(p, inner.right(), header, d.isActive);
    p->setFont(interFont(14, QFont::DemiBold));
    p->setPen(AppColors::text);
    // Leaves 8 pixels free on both sides of the name. With x at 100 and statusLeft at 300 the name
    // starts at 108 and is 184 wide, so it ends 8 pixels before the status.
    const QRect nameRect(x + 8, header.top(), statusLeft - x - 16, header.height());
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, p->fontMetrics().elidedText(d.name, Qt::ElideRight, nameRect.width()));

    // The head of department, or an amber panel without one.
    const bool head = hms::hasHod(d);
    const QRect panel(inner.left(), header.bottom() + 8, inner.width(), 46);
    QColor tint = head ? AppColors::greyBar : kAmber;
    // The panel is filled with a faint amber, 28 of 255, because the icon, the stroke and the
    // title on it are drawn in the full amber.
    if (!head)
        tint.setAlpha(28);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(panel, 8, 8);
    const QRect icon(panel.left() + 10, panel.center().y() - 10, 20, 20);
    p->drawPixmap(icon, shellIconPixmap(QStringLiteral("person"), head ? AppColors::primary : kAmber, 20));
    if (!head) {
        // A stroke from corner to corner crosses the person icon out. The pen has to be set again
        // here, since it was switched off for filling the panel.
        p->setPen(QPen(kAmber, 2));
        p->drawLine(icon.topLeft() + QPoint(1, 1), icon.bottomRight() - QPoint(1, 1));
    }
    // Two text lines inside the 46 pixels: 5 above, 18 for the first and 17 for the second, which
    // leaves 6 below. QRect::bottom() is the last row inside the rectangle, hence the + 1 to make
    // the second line start directly under the first.
    const QRect first(icon.right() + 10, panel.top() + 5, panel.right() - icon.right() - 20, 18);
    const QRect second(first.left(), first.bottom() + 1, first.width(), 17);
    p->setFont(interFont(13, QFont::DemiBold));
    p->setPen(head ? AppColors::text : kAmber);
    // Whether there is a head is decided by hasHod alone. The name and the specialty are optional
    // on their own, so an appointed head without them still gets a neutral text and not the amber
    // warning.
    const QString title = head ? d.headDoctorName.value_or(QStringLiteral("Assigned Doctor")) : QStringLiteral("No HOD Assigned");
    p->drawText(first, Qt::AlignVCenter | Qt::AlignLeft, p->fontMetrics().elidedText(title, Qt::ElideRight, first.width()));
    p->setFont(interFont(11, QFont::Normal));
    p->setPen(AppColors::textGrey);
    const QString line = head ? d.headDoctorSpecialty.value_or(QStringLiteral("Head of Department")) : QStringLiteral("Click edit to appoint a doctor");
    p->drawText(second, Qt::AlignVCenter | Qt::AlignLeft, p->fontMetrics().elidedText(line, Qt::ElideRight, second.width()));

    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(inner.left(), inner.bottom() - 30, inner.width() / 2, 30), Qt::AlignVCenter | Qt::AlignLeft,
                hms::dayLine(d.createdAt, QStringLiteral("Est. "), QStringLiteral("Standard Dept")));
}

} // namespace

// Builds the frame, the figures and the toolbar, then connects the signals, and starts watching
// the list last. Signals that arrive before that find m_watch null, and showList returns at once.
DepartmentManagementScreen::DepartmentManagementScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("departmentManagementScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new MasterListFrame(QStringLiteral("Department Management"), QStringLiteral("Refresh Roster"), QStringLiteral("departments"), this);
    m_frame->grid()->setRatios(2.4, 1.7);
    column->addWidget(m_frame);

    // The position in this table is the position in m_figures, and showFigures fills the cards by
    // number. Moving a line here means moving the matching setValue call too.
    const struct {
        const char* label;
        QColor accent;
        const char* icon;
    } figures[4] = {{"Total Units", AppColors::primary, "business"},
                    {"Active Units", AppColors::success, "checkCircle"},
                    {"HOD Assigned", kCyan, "person"},
                    {"Inactive Units", kAmber, "block"}};
    for (int i = 0; i < 4; ++i) {
        m_figures[i] = new KpiCard(QString::fromLatin1(figures[i].label), figures[i].accent, QString::fromLatin1(figures[i].icon),
                                   QStringLiteral("departmentFigure%1").arg(i), m_frame->figures());
        m_frame->addFigure(m_figures[i]);
    }

    m_search = m_frame->makeSearch(QStringLiteral("Search department or HOD..."), QStringLiteral("departmentSearch"));
    m_frame->cardViewButton()->setText(QStringLiteral("Card Grid View"));
    m_frame->tableViewButton()->setText(QStringLiteral("Data Table View"));
    m_add = m_frame->makeAddButton(QStringLiteral("Add Department"), QStringLiteral("departmentAdd"));
    m_frame->addToolbarRow(m_search, {}, m_add);
    m_chips = new FilterChips(hms::departmentFilters(), QStringLiteral("All"), QStringLiteral("departmentFilter"), this);
    m_frame->toolbar()->addWidget(sidewaysScroll(m_chips, this));

    m_frame->emptyView()->setTitle(QStringLiteral("No departments match the criteria"));
    m_frame->emptyView()->setMessage(QStringLiteral("Try clearing the search query or status filter"));
    // Six headers for the six cells that showList puts into a row, in the same order.
    m_frame->setTableHeaders({QStringLiteral("Code"), QStringLiteral("Department Name"), QStringLiteral("Head of Department (HOD)"),
                              QStringLiteral("Specialty"), QStringLiteral("Status"), QStringLiteral("Actions")},
                             {1, 2, 3});
    // The grid holds no departments. It asks these two functions by row, and they look the row up
    // in m_shown at that moment. A row beyond the current list paints nothing and offers no
    // actions.
    m_frame->grid()->setPainter(
        [this](QPainter* p, const QRect& card, int row) {
            if (row < int(m_shown.size()))
                paintDepartment(p, card, m_departments[size_t(m_shown[size_t(row)])]);
        },
        [this](int row) {
            std::vector<MasterCardGrid::Action> actions;
            if (row >= int(m_shown.size()))
                return actions;
            const HmsDepartmentDto& d = m_departments[size_t(m_shown[size_t(row)])];
            // The order of these actions gives the numbers act() receives: 0 switches, 1 edits, 2
            // deactivates. The icon buttons of the table rows in showList follow the same order,
            // so the three places change together. The last field is false while a switch request
            // for this department is running.
            actions.push_back({QStringLiteral("checkCircle"), d.isActive ? AppColors::success : kGrey,
                               d.isActive ? QStringLiteral("Deactivate Department") : QStringLiteral("Activate Department"),
                               !m_frame->isSwitching(d.id)});
            actions.push_back({QStringLiteral("edit"), AppColors::primary, QStringLiteral("Edit Department")});
            actions.push_back({QStringLiteral("delete"), AppColors::error, QStringLiteral("Deactivate / Delete")});
            return actions;
        });

    // Typing filters the list already loaded; it sends no request.
    connect(m_search, &QLineEdit::textChanged, this, &DepartmentManagementScreen::showList);
    connect(m_chips, &FilterChips::chosen, this, [this](const QString& c) {
        m_chips->setCurrent(c);
        showList();
    });
    // Clearing the text reports a change only if there was text, and then showList still runs with
    // the old chip. The explicit call at the end applies both resets, also when just a chip was
    // chosen.
    connect(m_frame->resetButton(), &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_chips->setCurrent(QStringLiteral("All"));
        showList();
    });
    connect(m_add, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
    // The staff list is fetched again as well, because the department dialog offers its doctors as
    // heads. A retry after a failed load asks for the departments alone.
    connect(m_frame->refreshButton(), &QToolButton::clicked, this, [this] {
        refetchList(m_scope, departmentsProvider);
        refetchList(m_scope, staffProvider);
    });
    m_frame->body()->setRetry([this] { refetchList(m_scope, departmentsProvider); });
    connect(m_frame, &MasterListFrame::entryAction, this, &DepartmentManagementScreen::act);
    connect(m_frame->figures(), &FigureRow::wideChanged, this, [this](bool) { showFigures(); });
    connect(m_frame, &MasterListFrame::viewChanged, this, [this](bool) { showList(); });
    // Rebuilds the rows when a switch request starts or ends, so that the tick of that department
    // fades and comes back.
    connect(m_frame, &MasterListFrame::switchingChanged, this, &DepartmentManagementScreen::showList);

    // Made last because its callback writes to the frame, the figures, the search and the chips
    // created above.
    m_watch = new AsyncListWatch<HmsDepartmentDto>(
        scope, departmentsProvider, [this](const AsyncListState<HmsDepartmentDto>& s) { showState(s); }, this);
}

// Belongs to the Guarded handle taken in openDialog, which the saved callback tests before it uses
// the screen.
DepartmentManagementScreen::~DepartmentManagementScreen() { endGuards(this); }

// The frame first decides from the state what to display. If it answers false, the function stops
// and m_departments keeps its last contents. The dereference below relies on true meaning that
// data is present.
void DepartmentManagementScreen::showState(const AsyncListState<HmsDepartmentDto>& state)
{
    if (!m_frame->showListState(state, QStringLiteral("Failed to load departments")))
        return;
    // From here until showList has run, m_shown still holds positions in the old list. Nothing
    // that looks up rows may come between the two.
    m_departments = *state.data;
    showFigures();
    showList();
}

// Also runs when the figure row becomes wide or narrow, so it must cope with an empty list before
// the first load. In a narrow row the second lines are emptied and the last caption is shortened.
void DepartmentManagementScreen::showFigures()
{
    // Over the whole list as loaded, whatever the search and the chip.
    const hms::DepartmentFigures f = hms::departmentFigures(m_departments);
    const bool wide = m_frame->figures()->isWide();
    m_figures[0]->setValue(f.total);
    m_figures[1]->setValue(f.active);
    m_figures[2]->setValue(f.assigned);
    m_figures[3]->setValue(f.inactive);
    m_figures[0]->setSubCaption(wide ? QStringLiteral("Clinical & Support") : QString());
    m_figures[1]->setSubCaption(wide ? QString::number(f.active) + QStringLiteral(" operational") : QString());
    m_figures[2]->setSubCaption(wide ? QString::number(f.unassigned) + QStringLiteral(" unassigned") : QString());
    m_figures[3]->setSubCaption(wide ? QStringLiteral("Archived departments") : QString());
    m_figures[3]->setCaption(wide ? QStringLiteral("Inactive Units") : QStringLiteral("Inactive"));
}

void DepartmentManagementScreen::showList()
{
    // Without loaded data nothing is filtered. Typing in the search during the first load
    // therefore does not present an empty list as a result.
    if (!m_watch || !m_watch->state().data)
        return;
    // Positions, not copies. If the first and the third of three departments match, m_shown is {0,
    // 2}, and row 1 on the screen is department 2.
    m_shown = hms::filterDepartments(m_departments, m_search->text(), m_chips->current());
    std::vector<TableRow> rows;
    // Table rows are built just for the table view. In card view the model receives an empty list;
    // changing the view runs showList again and fills it.
    if (!m_frame->isCardView()) {
        rows.reserve(m_shown.size());
        for (const int i : m_shown) {
            const HmsDepartmentDto& d = m_departments[size_t(i)];
            const bool head = hms::hasHod(d);
            rows.push_back({TableCell::tag(d.code, AppColors::primary), TableCell::strong(d.name),
                            head ? TableCell::plain(d.headDoctorName.value_or(QStringLiteral("Assigned Doctor")))
                                 : TableCell::tag(QStringLiteral("Unassigned"), kAmber),
                            TableCell::plain(d.headDoctorSpecialty.value_or(QStringLiteral("—"))),
                            TableCell::tag(d.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"), d.isActive ? AppColors::success : kGrey),
                            TableCell::recordingIconButtons(
                                {{QStringLiteral("checkCircle"), QStringLiteral("Toggle Active Status"),
                                  AppColors::withAlpha(d.isActive ? AppColors::success : kGrey, m_frame->isSwitching(d.id) ? 90 : 255)},
                                 {QStringLiteral("edit"), QStringLiteral("Edit Department")},
                                 {QStringLiteral("delete"), QStringLiteral("Deactivate"), AppColors::error}})});
        }
    }
    m_frame->tableModel()->setRows(std::move(rows));
    // Tells the frame whether an empty result comes from a filter. The search text is not trimmed
    // here, so a single space counts as one. "All" has to be the same word that the chips start
    // with and that the reset button sets.
    const bool filtered = !m_search->text().isEmpty() || m_chips->current() != QLatin1String("All");
    m_frame->showEntries(int(m_shown.size()), filtered);
    // The grid paints from m_shown through its callback and has no model that would report the
    // change, so it is asked to repaint.
    m_frame->grid()->viewport()->update();
}

// Receives the action from a card or a table row. The index is a row on the screen, not a position
// in m_departments, and is checked because the list may have become shorter.
void DepartmentManagementScreen::act(int shownIndex, int action)
{
    if (shownIndex < 0 || shownIndex >= int(m_shown.size()))
        return;
    // A copy, since a refetch can replace m_departments while the action is still going on.
    const HmsDepartmentDto department = m_departments[size_t(m_shown[size_t(shownIndex)])];
    switch (action) {
    // The returned task is not awaited. The coroutine goes on by itself after the first wait,
    // which is why toggle takes its department by value.
    case 0: toggle(department); break;
    case 1: openDialog(department); break;
    case 2: confirmDelete(department); break;
    default: break;
    }
}

// Without a department the dialog creates one, with a department it edits that one. open() returns
// at once, so the dialog lives on the heap and deletes itself on closing; the rest happens in the
// saved callback.
void DepartmentManagementScreen::openDialog(std::optional<HmsDepartmentDto> department)
{
    auto* dialog = new DepartmentDialog(m_scope, std::move(department), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const Guarded<DepartmentManagementScreen> self(this);
    connect(dialog, &DepartmentDialog::saved, this, [this, self](const QString& name, bool created) {
        if (!self)
            return;
        refetchList(m_scope, departmentsProvider);
        AppNotification::show(this, name + QStringLiteral(" has been saved successfully."), AppNotificationType::Success,
                              {created ? QStringLiteral("Department Created") : QStringLiteral("Department Updated")});
    });
    dialog->open();
}

// Sends the request through the frame, which keeps track of the running switches by id. The list
// is not altered here: a successful run refetches it, and the card changes with the new data.
QCoro::Task<void> DepartmentManagementScreen::toggle(HmsDepartmentDto department)
{
    const QString id = department.id;
    QCoro::Task<bool> run = m_frame->runSwitch(
        id, [this, id] { return m_scope.read(hmsServiceProvider).toggleDepartmentStatus(id); },
        {QStringLiteral("Status Updated"),
         department.name + QStringLiteral(" is now ") + (department.isActive ? QStringLiteral("Inactive") : QStringLiteral("Active")) + QLatin1Char('.'),
         QStringLiteral("Status Toggle Failed")});
    const bool done = co_await std::move(run);
    if (done)
        refetchList(m_scope, departmentsProvider);
}

// Passes the texts, the request and the follow-up to the frame, which asks first. The functions
// capture a copy of the id because the reference may no longer be valid when the question is
// answered.
void DepartmentManagementScreen::confirmDelete(const HmsDepartmentDto& department)
{
    const QString id = department.id;
    // Both values go into one arg() call, which replaces them in a single pass. A department name
    // that itself contains "%2" is therefore not filled with the code.
    m_frame->askToDeactivate(
        {QStringLiteral("departmentDeactivate"), QStringLiteral("Deactivate Department"),
         QStringLiteral("Are you sure you want to deactivate \"%1\" (%2)? It will be marked as inactive and no longer appear in standard assignment menus.")
             .arg(department.name, department.code),
         QStringLiteral("Deactivation Error"), QStringLiteral("Department Deactivated"), department.name + QStringLiteral(" has been moved to inactive status.")},
        [this, id] { return m_scope.read(hmsServiceProvider).deleteDepartment(id); }, [this] { refetchList(m_scope, departmentsProvider); });
}

} // namespace kelvora
