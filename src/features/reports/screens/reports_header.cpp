/*
 * Builds the coloured bar at the top of the reports screen: titles, quick period chips, a button
 * with the current period and a refresh button. Presses go out through the actions handed to the
 * constructor, and the header changes no period itself. The state comes back through show(), which
 * sets the busy mark, compares the period with today's presets and writes the period's text. The
 * same widgets are created for both layouts; only their arrangement, some sizes and the refresh
 * tooltip depend on `narrow`, which is fixed at construction.
 */
#include "features/reports/screens/reports_header.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/reports/screens/reports_figures.h"
#include "widgets/icons/shell_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::reports {

namespace {

// Both chip styles share their corners and padding, so they differ in colours alone.
const QString kChosenChip = QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 14px; padding: 5px 12px; }")
                                .arg(AppColors::primary.name());
const QString kChip = QStringLiteral("QPushButton { background: rgba(255,255,255,0.15); color: rgba(255,255,255,0.85);"
                                     " border: none; border-radius: 14px; padding: 5px 12px; }");

} // namespace

ReportsHeader::ReportsHeader(bool narrow, Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("reportsHeader"));
    // A QWidget subclass may otherwise leave its style sheet background unpainted.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#reportsHeader { background: %1; } QLabel { color: white; background: transparent; }")
                      .arg(AppColors::primary.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(10);

    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("analytics"), Qt::white, narrow ? 24 : 30));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Reports & Analytics"), this);
    title->setFont(interFont(narrow ? 17 : 21, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("Business insights & performance"), this);
    subtitle->setFont(interFont(narrow ? 11 : 13, QFont::Normal));
    // The titles give way to the controls when the row is tight.
    for (QLabel* label : {title, subtitle})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    titles->addWidget(subtitle);

    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("reportsRefresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedSize(32, 32);
    m_refresh->setIconSize(QSize(20, 20));
    if (!narrow)
        m_refresh->setToolTip(QStringLiteral("Refresh"));
    // Kept as a member because show() takes the icon off the button during a load and has to put
    // it back.
    m_refreshIcon = shellIcon(QStringLiteral("refresh"), Qt::white, 20);
    m_spin = new BusyMark(m_refresh, 20, Qt::white);
    // Centred in the 32 px button: (32 - 20) / 2 = 6 on each side.
    m_spin->setGeometry(6, 6, 20, 20);
    m_spin->hide();
    // The actions are called without a check, so the caller has to supply all three.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_actions.refresh(); });

    auto* chips = new QHBoxLayout();
    chips->setSpacing(6);
    for (const QuickPreset& preset : quickPresets(Clock::today())) {
        auto* chip = new QPushButton(preset.label, this);
        chip->setObjectName(QStringLiteral("preset_") + preset.label);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFont(interFont(12, QFont::Medium));
        chip->setStyleSheet(kChip);
        // The handler keeps the position rather than the preset, which works because
        // quickPresets() returns the same labels in the same order for any day.
        const int index = int(m_chips.size());
        // The periods are those of the day of the press.
        connect(chip, &QPushButton::clicked, this, [this, index] {
            const QuickPreset p = quickPresets(Clock::today()).at(size_t(index));
            m_actions.choosePeriod(p.start, p.end);
        });
        m_chips.push_back(chip);
        chips->addWidget(chip);
    }

    // Has no text until the first show().
    m_range = new QPushButton(this);
    m_range->setObjectName(QStringLiteral("reportsRange"));
    m_range->setCursor(Qt::PointingHandCursor);
    m_range->setIcon(shellIcon(QStringLiteral("calendar"), Qt::white, 16));
    m_range->setFont(interFont(13, QFont::DemiBold));
    m_range->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,0.18); color: white; border: 1px solid rgba(255,255,255,0.35);"
                                          " border-radius: 8px; padding: 6px 12px; }"));
    connect(m_range, &QPushButton::clicked, this, [this] { m_actions.pickPeriod(); });

    // A narrow window stacks three rows: titles with the refresh button, the chips in a strip,
    // then the period button. A wide one puts everything in a single row, where the titles take
    // the spare width.
    if (narrow) {
        auto* top = new QHBoxLayout();
        top->addWidget(icon);
        top->addLayout(titles, 1);
        top->addWidget(m_refresh);
        column->addLayout(top);
        auto* strip = new QScrollArea(this);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The selectors cover the scroll area and the chip holder inside its viewport, so that the
        // header's colour shows through.
        strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        // Needs no parent here, as setWidget() below hands it to the scroll area.
        auto* chipHolder = new QWidget();
        chips->setContentsMargins(0, 0, 0, 0);
        // The chips were created as children of the header; setting the layout moves them into the
        // holder. This has to come before setWidget(), since a layout added later would leave the
        // holder unsized.
        chipHolder->setLayout(chips);
        strip->setWidget(chipHolder);
        // Measured once the chips are in the holder, with 2 px to spare.
        strip->setFixedHeight(chipHolder->sizeHint().height() + 2);
        column->addWidget(strip);
        column->addWidget(m_range);
    } else {
        auto* top = new QHBoxLayout();
        top->setSpacing(12);
        top->addWidget(icon);
        top->addLayout(titles, 1);
        top->addLayout(chips);
        top->addWidget(m_range);
        top->addWidget(m_refresh);
        column->addLayout(top);
    }
}

void ReportsHeader::show(const ReportsState& state)
{
    // During a load the button is off and its icon is replaced by an empty one, so the busy mark
    // does not turn on top of it.
    m_refresh->setEnabled(!state.isLoading);
    m_spin->setVisible(state.isLoading);
    m_refresh->setIcon(state.isLoading ? QIcon() : m_refreshIcon);
    // Worked out anew for each state, so a header left open past midnight compares with the new
    // day's periods. Entry i belongs to chip i, as the chips were created in this order.
    const std::vector<QuickPreset> presets = quickPresets(Clock::today());
    for (size_t i = 0; i < m_chips.size(); ++i) {
        QPushButton* chip = m_chips[i];
        // Both ends must match exactly: a period that carries a time of day, as the notifier's
        // first one usually does, matches no preset. Several can match at once: on the first of a
        // month "Today" and "This Month" are the same period.
        const bool chosen = state.fromDate == presets[i].start && state.toDate == presets[i].end;
        if (chip->isChecked() == chosen && !chip->property("styled").isNull())
            continue;
        chip->setProperty("styled", true);
        chip->setChecked(chosen);
        chip->setFont(interFont(12, chosen ? QFont::DemiBold : QFont::Medium));
        chip->setStyleSheet(chosen ? kChosenChip : kChip);
    }
    m_range->setText(periodText(state.fromDate, state.toDate) + QStringLiteral("  ▾"));
}

} // namespace kelvora::reports
