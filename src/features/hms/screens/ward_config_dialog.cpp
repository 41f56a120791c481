/*
 * Draws the ward list from the notifier's state and turns clicks into coroutines that change it.
 * The constructor builds the fixed parts once; showWards writes the counts and swaps in a new list
 * of wardRow widgets after a state change, a resize or a fold. Row buttons carry copies of their
 * ward or bed, since a reload can replace both the row and its data while a question is open.
 * Additions go through HmsNotifier, deletions through HmsService followed by loadWards. Coroutines
 * make a StillShown guard before they first wait and test it before touching the dialog again.
 */
#include "features/hms/screens/ward_config_dialog.h"

#include "widgets/rebuild_later.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/typed_number.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/amount_text.h"
#include "features/hms/logic/bed_map_view.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using namespace hms;

// The texts serve both as the choices on screen and as the type passed to createWard, so rewording
// one changes what is sent. The first entry is the one preselected in the combo box.
const QStringList kWardTypes{QStringLiteral("General"), QStringLiteral("ICU"), QStringLiteral("VIP"),
                             QStringLiteral("Pediatric"), QStringLiteral("Maternity")};
// Used both as the fixed width of a bed tile and in the column count of showWards; the two must
// agree or the tiles no longer fit their row.
constexpr int kTileWidth = 160;

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The parent owns the label. The style is a bare list of declarations without a selector, so
// callers pass only properties such as colour and font.
QLabel* styled(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

// Counts over all wards: beds, and those available.
std::pair<int, int> totals(const std::vector<WardDto>& wards)
{
    const BedCounts c = countBeds(wards);
    return {c.total, c.available};
}

} // namespace

// A name shorter than three characters is used whole: "Cardiology ICU" gives "e.g. CAR-01", "3A"
// gives "e.g. 3A-01".
QString WardConfigDialog::bedNumberHint(const QString& wardName)
{
    return QStringLiteral("e.g. ") + wardName.left(3).toUpper() + QStringLiteral("-01");
}

// Both references are kept, not owned: the holder and the service must outlive the dialog, and the
// holder also a deletion still running when the dialog closes, because its reload follows.
WardConfigDialog::WardConfigDialog(HmsNotifier& hms, HmsService& service, QWidget* parent)
    : QDialog(parent), m_hms(hms), m_service(service)
{
    setObjectName(QStringLiteral("wardConfigDialog"));
    setWindowTitle(QStringLiteral("Ward & Bed Configuration"));
    setModal(true);
    setMinimumSize(minWidth, 380);
    setMaximumSize(maxWidth, 660);
    // The dialog is still hidden, so Qt holds the resize event back until it is shown. That
    // matters because resizeEvent calls showWards, which uses m_scroll and the labels created
    // further down.
    resize(maxWidth, 620);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 16);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("business"), AppColors::primary, 28));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styled(QStringLiteral("Ward & Bed Configuration"),
                             QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(AppColors::text.name()), this));
    // Left empty here, like the list heading and the footer: showWards writes the counts into all
    // three, so they have one source.
    m_subtitle = styled({}, QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textGrey.name()), this);
    m_subtitle->setObjectName(QStringLiteral("wardConfigSubtitle"));
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("wardConfigClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18));
    close->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a line edit
    // would then also click one of them. Return in the name field is meant for addWard alone, so
    // the buttons built here and in wardRow opt out.
    close->setAutoDefault(false);
    close->setFixedSize(32, 32);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Creation panel.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("wardConfigCreate"));
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border around the labels inside as well. The ward rows and bed tiles do the
    // same.
    panel->setStyleSheet(QStringLiteral("#wardConfigCreate { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(AppColors::greyBar.name(), AppColors::border.name()));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(14, 10, 14, 12);
    panelColumn->addWidget(styled(QStringLiteral("Create New Ward"),
                                  QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(AppColors::text.name()), panel));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("wardConfigName"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Ward 3A, Cardiology ICU"));
    m_name->setStyleSheet(hmsFieldStyle());
    m_type = new QComboBox(panel);
    m_type->setObjectName(QStringLiteral("wardConfigType"));
    m_type->addItems(kWardTypes);
    m_type->setMinimumHeight(36);
    m_type->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; background: white; }")
                              .arg(AppColors::border.name())
                          + kComboArrowRules);
    m_addWard = new SendButton(QStringLiteral("Add Ward"), QStringLiteral("wardConfigAdd"), panel);
    m_addWard->setIcon(shellIcon(QStringLiteral("add"), AppColors::white, 16));
    m_addWard->setAutoDefault(false);
    // Name and type share the spare width 3 to 2, while the button takes none of it and sits at
    // the bottom of the row.
    fields->addWidget(new LabelledField(QStringLiteral("Ward Name *"), m_name, panel), 3);
    fields->addWidget(new LabelledField(QStringLiteral("Ward Type *"), m_type, panel), 2);
    fields->addWidget(m_addWard, 0, Qt::AlignBottom);
    panelColumn->addLayout(fields);
    column->addWidget(panel);
    connect(m_addWard, &QPushButton::clicked, this, [this] { addWard(); });
    // Return and the button lead to the same coroutine; its m_adding check drops a second request
    // while the first is running. The returned task can be let go, as a QCoro task starts at once
    // and runs on without its handle.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { addWard(); });

    // The list.
    auto* heading = new QHBoxLayout;
    m_listHeading = styled({}, QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(AppColors::text.name()), this);
    m_listHeading->setObjectName(QStringLiteral("wardConfigHeading"));
    heading->addWidget(m_listHeading);
    heading->addStretch(1);
    heading->addWidget(styled(QStringLiteral("Click a ward to view and manage its beds"),
                              QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::hint.name()), this));
    column->addLayout(heading);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("wardConfigList"));
    // The list follows the width of the viewport, and with the horizontal bar off anything wider
    // would be cut off. This is why showWards works out how many tiles fit.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);

    // Footer.
    auto* footer = new QHBoxLayout;
    m_footer = styled({}, QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textGrey.name()), this);
    m_footer->setObjectName(QStringLiteral("wardConfigFooter"));
    footer->addWidget(m_footer, 1);
    auto* done = hmsPrimaryButton(QStringLiteral("Done"), QStringLiteral("wardConfigDone"), this);
    done->setAutoDefault(false);
    // Done and the close button differ only in the dialog's result code. Changes are sent as they
    // are made, so nothing is waiting to be saved or undone here.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    column->addLayout(footer);

    // The signal comes with changes of the holder's state, not only of the wards; showWards
    // compares the revision to avoid needless rebuilding. The call after it draws what the holder
    // already has.
    connect(&m_hms, &StateNotifierBase::changed, this, &WardConfigDialog::showWards);
    showWards();
}

// The body of the destructor runs before the members and the QDialog base are torn down, so the
// guards are dealt with while the dialog is still whole. The coroutines rely on them to notice
// that it has gone.
WardConfigDialog::~WardConfigDialog() { endGuards(this); }

// Runs for every step of a drag, yet the list is rebuilt only when the number of tile columns
// changes; otherwise showWards stops after the labels.
void WardConfigDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    showWards();
}

// Folding changes neither the wards' revision nor the column count, so showWards would see nothing
// to do. Resetting the shown revision to -1 forces the rebuild. The set lives in the dialog and is
// keyed by ward id, so open rows stay open when a reload replaces the widgets.
void WardConfigDialog::setExpanded(const QString& wardId, bool expanded)
{
    if (expanded)
        m_expanded.insert(wardId);
    else
        m_expanded.remove(wardId);
    m_shownRevision = -1;
    showWards();
}

// Brings the dialog in line with the holder's state and may be called at any time once the
// constructor has made the widgets. Labels and button are refreshed on each call; the rows are
// rebuilt only if the revision or the column count differs from the last build, or if there has
// been none.
void WardConfigDialog::showWards()
{
    const HmsState& s = m_hms.state();
    // A tile takes 160 plus a gap of 10; the 40 covers the row margins of 12 on both sides and the
    // list's 6 on the right, with some to spare. A viewport of 436 gives 396 / 170 = 2 columns,
    // one of 716 gives 676 / 170 = 3. The lower bound of 1 also keeps wardRow from dividing by
    // zero.
    const int columns = std::max(1, (m_scroll->viewport()->width() - 40) / (kTileWidth + 10));
    const auto [beds, available] = totals(s.wards);
    const int wards = int(s.wards.size());
    m_subtitle->setText(QStringLiteral("Configure wards, categories, and bed allocations (%1 total beds, %2 available)").arg(beds).arg(available));
    m_listHeading->setText(QStringLiteral("Configured Wards (%1)").arg(wards));
    m_footer->setText(QStringLiteral("%1 Wards • %2 Total Beds (%3 Available)").arg(wards).arg(beds).arg(available));
    // Taken from m_adding so that a state change arriving while createWard is still running does
    // not release the button early.
    m_addWard->setBusy(m_adding);
    if (s.wardsRevision == m_shownRevision && columns == m_shownColumns && m_list)
        return;
    // Recorded before the rows are built; together with m_list these two values decide whether the
    // next call can stop early.
    m_shownRevision = s.wardsRevision;
    m_shownColumns = columns;

    // The position is read before the swap and set again after it, since the new list would
    // otherwise not know where the user was. The scroll bar limits the value to its range if the
    // list has become shorter.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("wardConfigRows"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 6, 0);
    rows->setSpacing(10);
    if (s.wards.empty()) {
        auto* empty = new QWidget(list);
        auto* emptyColumn = new QVBoxLayout(empty);
        auto* picture = new QLabel(empty);
        picture->setPixmap(shellIconPixmap(QStringLiteral("bed"), AppColors::hint, 44));
        picture->setAlignment(Qt::AlignCenter);
        auto* title = styled(QStringLiteral("No Wards Configured Yet"),
                             QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(AppColors::text.name()), empty);
        title->setObjectName(QStringLiteral("wardConfigEmptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        auto* text = styled(QStringLiteral("Use the form above to create your first ward (e.g. General, ICU, VIP)\nand begin adding beds."),
                            QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textGrey.name()), empty);
        text->setAlignment(Qt::AlignCenter);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(picture);
        emptyColumn->addWidget(title);
        emptyColumn->addWidget(text);
        emptyColumn->addStretch(1);
        rows->addWidget(empty);
    }
    // Adds nothing when there are no wards, leaving the placeholder above as the only entry. The
    // stretch after it keeps a few rows at the top instead of spreading them over the height.
    for (const WardDto& ward : s.wards)
        rows->addWidget(wardRow(ward, columns));
    rows->addStretch(1);
    m_list = list;
    // The old rows go later: the click that asked for this (a row's toggle) is still being handled.
    replaceLater(m_scroll, list);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Builds one ward's row from the given data and the fold state in m_expanded; the column count
// matters only for an open row. The row is never updated in place: a later change arrives as a new
// row from showWards.
QWidget* WardConfigDialog::wardRow(const WardDto& ward, int columns)
{
    const QColor colour = wardTypeColour(ward.type);
    const bool expanded = m_expanded.contains(ward.id);
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("wardRow"));
    row->setProperty("wardId", ward.id);
    row->setStyleSheet(QStringLiteral("#wardRow { background: white; border: 1px solid %1; border-radius: 10px; }").arg(AppColors::border.name()));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* tile = new QLabel(row);
    tile->setFixedSize(38, 38);
    tile->setAlignment(Qt::AlignCenter);
    // The type's colour serves twice: as a faint tint behind the icon (alpha 30 of 255) and at
    // full strength in the icon itself.
    tile->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,30); border-radius: 8px;").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    tile->setPixmap(shellIconPixmap(QStringLiteral("hospital"), colour, 20));
    top->addWidget(tile);

    // Beds in any other state count only towards the total, so the figures need not add up: 10
    // beds with 6 available, 3 occupied and 1 in cleaning read "10 Total Beds • 6 Vacant • 3
    // Occupied".
    int occupied = 0, vacant = 0;
    for (const BedDto& b : ward.beds) {
        const BedState state = bedState(b.status);
        occupied += state == BedState::Occupied;
        vacant += state == BedState::Available;
    }
    auto* toggle = new QPushButton(row);
    toggle->setObjectName(QStringLiteral("wardRowToggle"));
    toggle->setFlat(true);
    toggle->setAutoDefault(false);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toggle->setText(QStringLiteral("%1   [%2]\n%3 Total Beds • %4 Vacant • %5 Occupied")
                        .arg(ward.name, ward.type.toUpper())
                        .arg(ward.beds.size())
                        .arg(vacant)
                        .arg(occupied));
    toggle->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; color: %1; font-size: 13px; padding: 2px; }")
                              .arg(AppColors::text.name()));
    // The fold state is captured as it was at build time. That stays right because setExpanded
    // always rebuilds the rows, giving the next toggle the new value.
    connect(toggle, &QPushButton::clicked, this, [this, id = ward.id, expanded] { setExpanded(id, !expanded); });
    top->addWidget(toggle, 1);
    auto* addBed = hmsSecondaryButton(QStringLiteral("Add Bed"), QStringLiteral("wardRowAddBed"), row);
    addBed->setIcon(shellIcon(QStringLiteral("add"), AppColors::text, 14));
    addBed->setAutoDefault(false);
    // The ward is captured by value: the parameter refers into the holder's list, which a reload
    // may replace while the button is still there.
    connect(addBed, &QPushButton::clicked, this, [this, ward] { openAddBed(ward); });
    top->addWidget(addBed);
    auto* remove = new QPushButton(row);
    remove->setObjectName(QStringLiteral("wardRowDelete"));
    remove->setToolTip(QStringLiteral("Delete Ward"));
    remove->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error, 18));
    remove->setFlat(true);
    remove->setAutoDefault(false);
    remove->setFixedSize(32, 32);
    connect(remove, &QPushButton::clicked, this, [this, ward] { confirmDeleteWard(ward); });
    top->addWidget(remove);
    column->addLayout(top);

    // A folded row ends here, before any bed tile is created.
    if (!expanded)
        return row;
    if (ward.beds.empty()) {
        column->addWidget(styled(QStringLiteral("No beds in this ward yet. Click \"+ Add Bed\" above."),
                                 QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textGrey.name()), row));
        return row;
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    int i = 0;
    for (const BedDto& bed : ward.beds) {
        const BedState state = bedState(bed.status);
        // Only the first two states have a colour of their own here; every other one is shown in
        // the cleaning colour.
        const QColor statusColour = state == BedState::Available  ? bedStateColour(BedState::Available)
                                    : state == BedState::Occupied ? bedStateColour(BedState::Occupied)
                                                                  : bedStateColour(BedState::Cleaning);
        auto* bedTile = new QFrame(row);
        bedTile->setObjectName(QStringLiteral("bedTile"));
        bedTile->setProperty("bedId", bed.id);
        bedTile->setFixedWidth(kTileWidth);
        bedTile->setStyleSheet(QStringLiteral("#bedTile { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(AppColors::greyBar.name(), AppColors::border.name()));
        auto* tileColumn = new QVBoxLayout(bedTile);
        tileColumn->setContentsMargins(10, 6, 6, 8);
        tileColumn->setSpacing(2);
        auto* tileTop = new QHBoxLayout;
        tileTop->addWidget(styled(bed.bedNumber, QStringLiteral("font-weight: 700; color: %1;").arg(AppColors::text.name()), bedTile), 1);
        // An occupied bed gets no delete button. A bed in any other state does, cleaning included,
        // although such a bed still blocks the deletion of its whole ward in confirmDeleteWard.
        if (state != BedState::Occupied) {
            auto* del = new QPushButton(bedTile);
            del->setObjectName(QStringLiteral("bedTileDelete"));
            del->setToolTip(QStringLiteral("Delete Bed"));
            del->setIcon(shellIcon(QStringLiteral("close"), AppColors::error, 14));
            del->setFlat(true);
            del->setAutoDefault(false);
            del->setFixedSize(22, 22);
            connect(del, &QPushButton::clicked, this, [this, bed] { confirmDeleteBed(bed); });
            tileTop->addWidget(del);
        }
        tileColumn->addLayout(tileTop);
        tileColumn->addWidget(styled(formatRupeesWhole(bed.dailyRent) + QStringLiteral(" / day"),
                                     QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textGrey.name()), bedTile));
        // An occupied bed shows its patient's name in place of the status. Without a name, or in
        // another state, the status text appears as it was received.
        const QString said = state == BedState::Occupied && bed.patientName ? *bed.patientName : bed.status;
        auto* status = styled(QStringLiteral("● ") + said, QStringLiteral("color: %1; font-size: 12px;").arg(statusColour.name()), bedTile);
        status->setObjectName(QStringLiteral("bedTileStatus"));
        tileColumn->addWidget(status);
        // Fills the grid row by row: with 3 columns the fifth bed has i = 4 and lands in row 1,
        // column 1, both counted from 0.
        grid->addWidget(bedTile, i / columns, i % columns);
        ++i;
    }
    // The column after the last tile takes the spare width, so the fixed-width tiles stay together
    // on the left.
    grid->setColumnStretch(columns, 1);
    column->addLayout(grid);
    return row;
}

// Creates a ward from the two fields. On failure the name stays in the field for another try; on
// success it is cleared while the chosen type is kept for the next ward.
QCoro::Task<void> WardConfigDialog::addWard()
{
    if (m_adding)
        co_return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        AppNotification::show(this, QStringLiteral("Please enter a ward name"), AppNotificationType::Warning);
        co_return;
    }
    // Name and type are copied before the wait, so the message afterwards names what was sent even
    // if the fields have been edited meanwhile.
    const QString type = m_type->currentText();
    const StillShown<WardConfigDialog> self(this);
    m_adding = true;
    m_addWard->setBusy(true);
    const Result<void> created = co_await m_hms.createWard(name, type);
    // The dialog may have been closed during the wait. Nothing of it, m_adding included, may be
    // touched before this check.
    if (!self)
        co_return;
    m_adding = false;
    m_addWard->setBusy(false);
    if (created.isFailure()) {
        AppNotification::show(this, QStringLiteral("Error adding ward: ") + shownError(created.failure().message),
                              AppNotificationType::Error, {.title = QStringLiteral("Creation Failed")});
        co_return;
    }
    m_name->clear();
    AppNotification::show(this, QStringLiteral("Ward ") + quoted(name) + QStringLiteral(" (") + type + QStringLiteral(") created successfully!"),
                          AppNotificationType::Success, {.title = QStringLiteral("Ward Created")});
}

// open() returns at once, so the dialog lives on the heap and deletes itself on closing. This
// dialog is its parent: it goes when the parent goes, and its success message appears over the
// parent.
void WardConfigDialog::openAddBed(const WardDto& ward)
{
    auto* dialog = new AddBedDialog(ward, m_hms, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The bed is taken by value so that it lives in the coroutine's frame. The button whose lambda
// held the original can be deleted by a rebuild during any of the waits.
QCoro::Task<void> WardConfigDialog::confirmDeleteBed(BedDto bed)
{
    const StillShown<WardConfigDialog> self(this);
    const ConfirmText question = deleteQuestion(QStringLiteral("Delete Bed"), QStringLiteral("Delete bed ") + quoted(bed.bedNumber) + QLatin1Char('?'),
                         QStringLiteral("Delete"), QStringLiteral("deleteBedConfirm"));
    if (!co_await ConfirmDialog::ask(question, this) || !self)
        co_return;
    // Taken while the dialog is known to exist. The reload below must run even if the dialog
    // closes during the deletion, and reading m_hms then would go through a destroyed object.
    HmsNotifier& hms = m_hms;
    const Result<void> deleted = co_await m_service.deleteBed(bed.id);
    if (deleted.isFailure()) {
        if (self)
            AppNotification::show(this, shownError(deleted.failure().message), AppNotificationType::Error,
                                  {.title = QStringLiteral("Delete Bed Error")});
        co_return;
    }
    // Awaited before the message, so that the list has been reloaded by the time the bed is
    // reported as deleted.
    co_await hms.loadWards();
    if (self)
        AppNotification::show(this, QStringLiteral("Bed ") + quoted(bed.bedNumber) + QStringLiteral(" deleted."), AppNotificationType::Success,
                              {.title = QStringLiteral("Bed Deleted")});
}

// Takes its copy of the ward for the same reason as confirmDeleteBed, and follows the same steps
// after an extra check of the beds.
QCoro::Task<void> WardConfigDialog::confirmDeleteWard(WardDto ward)
{
    // A single bed that is not available, one in cleaning as much as an occupied one, ends the
    // attempt before anything is asked or sent. A ward without beds passes.
    for (const BedDto& b : ward.beds)
        if (bedState(b.status) != BedState::Available) {
            AppNotification::show(this, QStringLiteral("Ward has occupied or active beds. Discharge or transfer patients first."),
                                  AppNotificationType::Error, {.title = QStringLiteral("Cannot Delete Ward")});
            co_return;
        }
    const StillShown<WardConfigDialog> self(this);
    const ConfirmText question = deleteQuestion(QStringLiteral("Delete Ward"),
                         QStringLiteral("Are you sure you want to delete ") + quoted(ward.name)
                             + QStringLiteral("? All its vacant beds will also be removed."),
                         QStringLiteral("Delete"), QStringLiteral("deleteWardConfirm"));
    if (!co_await ConfirmDialog::ask(question, this) || !self)
        co_return;
    // As in confirmDeleteBed, a local reference lets the reload go ahead without the dialog.
    HmsNotifier& hms = m_hms;
    const Result<void> deleted = co_await m_service.deleteWard(ward.id);
    if (deleted.isFailure()) {
        if (self)
            AppNotification::show(this, QStringLiteral("Error deleting ward: ") + shownError(deleted.failure().message),
                                  AppNotificationType::Error, {.title = QStringLiteral("Delete Failed")});
        co_return;
    }
    co_await hms.loadWards();
    if (self)
        AppNotification::show(this, QStringLiteral("Ward ") + quoted(ward.name) + QStringLiteral(" has been deleted."),
                              AppNotificationType::Success, {.title = QStringLiteral("Ward Deleted")});
}

// --- add bed ---

AddBedDialog::AddBedDialog(WardDto ward, HmsNotifier& hms, QWidget* parent) : QDialog(parent), m_ward(std::move(ward)), m_hms(hms)
{
    setObjectName(QStringLiteral("addBedDialog"));
    setWindowTitle(QStringLiteral("Add Bed to ") + m_ward.name);
    setModal(true);
    setMinimumWidth(360);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 16);
    column->setSpacing(12);
    auto* title = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("bed"), AppColors::primary, 22));
    title->addWidget(icon);
    title->addWidget(styled(QStringLiteral("Add Bed to ") + m_ward.name,
                            QStringLiteral("color: %1; font-size: 16px; font-weight: 700;").arg(AppColors::text.name()), this), 1);
    column->addLayout(title);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("addBedNumber"));
    m_number->setPlaceholderText(WardConfigDialog::bedNumberHint(m_ward.name));
    m_number->setStyleSheet(hmsFieldStyle());
    m_rent = new QLineEdit(QStringLiteral("1000"), this);
    m_rent->setObjectName(QStringLiteral("addBedRent"));
    m_rent->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_rent->setStyleSheet(hmsFieldStyle());
    auto* rentRow = new QWidget(this);
    auto* rentLayout = new QHBoxLayout(rentRow);
    rentLayout->setContentsMargins(0, 0, 0, 0);
    rentLayout->addWidget(new QLabel(QStringLiteral("₹ "), rentRow));
    rentLayout->addWidget(m_rent, 1);
    column->addWidget(new LabelledField(QStringLiteral("Bed Number *"), m_number, this));
    column->addWidget(new LabelledField(QStringLiteral("Daily Rent (₹) *"), rentRow, this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("addBedCancel"), this);
    // Keeps Return in one of the fields from pressing Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_add = new SendButton(QStringLiteral("Add Bed"), QStringLiteral("addBedConfirm"), this);
    m_add->setMinimumWidth(110);
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
}

AddBedDialog::~AddBedDialog() { endGuards(this); }

// Checks the fields in order, number before rent, and reports only the first problem. The dialog
// stays open with its input on a failure and closes on success.
QCoro::Task<void> AddBedDialog::add()
{
    if (m_saving)
        co_return;
    const QString number = m_number->text().trimmed();
    if (number.isEmpty()) {
        AppNotification::show(this, QStringLiteral("Please enter a bed number"), AppNotificationType::Warning);
        co_return;
    }
    // A rent that is not a number (an emptied field included) is refused instead of being sent as 0;
    // any number goes as typed, the server decides.
    const std::optional<double> rent = typedNumber(m_rent->text());
    if (!rent) {
        AppNotification::show(this, QStringLiteral("Please enter a valid daily rent"), AppNotificationType::Warning);
        co_return;
    }
    const StillShown<AddBedDialog> self(this);
    m_saving = true;
    m_add->setBusy(true);
    const Result<void> added = co_await m_hms.addBed(m_ward.id, number, *rent);
    // Closing the dialog during the wait does not recall the request; it only means that no
    // message is shown here.
    if (!self)
        co_return;
    if (added.isFailure()) {
        // Released only on failure. After a success the dialog closes, so the button stays busy
        // and cannot send the same bed twice.
        m_saving = false;
        m_add->setBusy(false);
        AppNotification::show(this, shownError(added.failure().message), AppNotificationType::Error,
                              {.title = QStringLiteral("Failed to add bed")});
        co_return;
    }
    // Parent and ward name are fetched before accept(), which sets off the deletion of a dialog
    // opened by openAddBed. The message goes over the parent because this window is closing;
    // without a parent it falls back on the dialog itself.
    QWidget* over = parentWidget();
    const QString wardName = m_ward.name;
    accept();
    AppNotification::show(over ? over : this, QStringLiteral("Bed ") + quoted(number) + QStringLiteral(" added to ") + wardName,
                          AppNotificationType::Success, {.title = QStringLiteral("Bed Added")});
}

} // namespace kelvora
