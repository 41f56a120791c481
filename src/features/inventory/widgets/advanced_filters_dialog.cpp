/*
 * Holds a draft of the list's cut-off and shows it as a switch and a date button. The constructor
 * copies the draft from the list's state, and after that the switch and the date picker change the
 * draft alone, each ending in showChoice, which writes it back into the widgets. The list hears of
 * it only when Apply or Clear is pressed, and both then close the dialog. The list is held through
 * a guard, as it may be gone by then.
 */
#include "features/inventory/widgets/advanced_filters_dialog.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/inventory/providers/inventory_provider.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

// The switch has no stored state of its own in the list: a cut-off that is present means on, an
// absent one means off.
AdvancedFiltersDialog::AdvancedFiltersDialog(InventoryNotifier& list, QWidget* parent)
    : QDialog(parent), m_list(&list), m_hide(list.state().hideJunkBefore.has_value()),
      m_before(list.state().hideJunkBefore)
{
    setObjectName(QStringLiteral("inventoryFiltersDialog"));
    setWindowTitle(QStringLiteral("Inventory Filters"));
    setModal(true);
    setMinimumWidth(380);
    // The object name in the selector keeps the white background to this dialog, since a style
    // sheet also reaches child widgets.
    setStyleSheet(QStringLiteral("QDialog#inventoryFiltersDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Inventory Filters"), this);
    title->setFont(interFont(18, QFont::Bold));
    column->addWidget(title);
    auto* explanation = new QLabel(QStringLiteral("Hide expired and zero-stock items created before a specific date."), this);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    column->addWidget(explanation);

    auto* switchRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(QStringLiteral("Hide Old Junk"), this);
    name->setFont(interFont(14, QFont::DemiBold));
    auto* subtitle = new QLabel(QStringLiteral("Hide 0 stock & expired items"), this);
    subtitle->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    texts->addWidget(name);
    texts->addWidget(subtitle);
    switchRow->addLayout(texts, 1);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("hideOldJunk"));
    m_switch->setCursor(Qt::PointingHandCursor);
    switchRow->addWidget(m_switch);
    column->addLayout(switchRow);

    // The label and button share one widget so that showChoice can hide them together.
    m_dateRow = new QWidget(this);
    auto* dateRow = new QHBoxLayout(m_dateRow);
    dateRow->setContentsMargins(0, 0, 0, 0);
    auto* dateName = new QLabel(QStringLiteral("Before Date"), m_dateRow);
    dateName->setFont(interFont(14, QFont::DemiBold));
    m_date = new QPushButton(m_dateRow);
    m_date->setObjectName(QStringLiteral("hideBeforeDate"));
    m_date->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::primary, 16));
    // Right-to-left layout puts the calendar icon after the date text instead of before it.
    m_date->setLayoutDirection(Qt::RightToLeft);
    m_date->setCursor(Qt::PointingHandCursor);
    m_date->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid " CSS_BORDER "; border-radius: 8px; padding: 6px 10px;"
                                         " background: white; color: " CSS_TEXT "; }"));
    dateRow->addWidget(dateName, 1);
    dateRow->addWidget(m_date);
    column->addWidget(m_dateRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("inventoryFiltersClear"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("inventoryFiltersApply"));
    apply->setDefault(true);
    apply->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px;"
                                        " padding: 8px 18px; font-weight: 600; }")
                         + AppTheme::disabledButtonRules());
    buttons->addWidget(clear);
    buttons->addWidget(apply);
    column->addLayout(buttons);

    // Listens to clicked, not toggled: showChoice calls setChecked, which emits toggled but never
    // clicked, so refreshing the switch cannot run setHideOld again.
    connect(m_switch, &QCheckBox::clicked, this, &AdvancedFiltersDialog::setHideOld);
    connect(m_date, &QPushButton::clicked, this, &AdvancedFiltersDialog::pickDate);
    connect(clear, &QPushButton::clicked, this, &AdvancedFiltersDialog::clear);
    connect(apply, &QPushButton::clicked, this, &AdvancedFiltersDialog::apply);
    // Must come after the switch, date row and date button exist, as it writes to all three.
    showChoice();
}

AdvancedFiltersDialog* AdvancedFiltersDialog::open(InventoryNotifier& list, QWidget* parent)
{
    auto* dialog = new AdvancedFiltersDialog(list, parent);
    // Apply and Clear delete the dialog too, since accept honours this attribute. A caller must
    // not keep the returned pointer past closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

// Switching off drops the date, so off and on again gives the present moment, not the date picked
// earlier. Switching on with a date already held keeps it.
void AdvancedFiltersDialog::setHideOld(bool on)
{
    m_hide = on;
    if (!on)
        m_before.reset();
    else if (!m_before)
        m_before = Clock::now();
    showChoice();
}

void AdvancedFiltersDialog::showChoice()
{
    m_switch->setChecked(m_hide);
    m_dateRow->setVisible(m_hide);
    // The C locale keeps the text the same whatever the user's locale is, for example 2024-03-05.
    m_date->setText(m_before ? QLocale::c().toString(m_before->date(), QStringLiteral("yyyy-MM-dd"))
                             : QStringLiteral("Select Date"));
    adjustSize();
}

void AdvancedFiltersDialog::pickDate()
{
    const QDate start = m_before ? m_before->date() : Clock::today();
    // The callback tests this guard before it touches a member, because a day may be picked after
    // the dialog has been deleted.
    const Guarded<AdvancedFiltersDialog> self(this);
    DatePickerDialog::launch(start, {QDate(2000, 1, 1), QDate(2101, 1, 1)}, [this, self](QDate day) {
        if (!self)
            return;
        // A picked day counts from its midnight, local time, while the switch alone stores the
        // current time of day; the button shows the same text for both.
        m_before = QDateTime(day, QTime(0, 0));
        showChoice();
    }, this);
}

void AdvancedFiltersDialog::apply()
{
    // The first argument is the switch turned round: on with 2024-03-05 sends false and that date,
    // off sends true and no date. If the list is gone, the dialog just closes.
    if (m_list)
        m_list->setAdvancedFilters(!m_hide, m_hide ? m_before : std::nullopt);
    accept();
}

void AdvancedFiltersDialog::clear()
{
    if (m_list)
        m_list->clearAdvancedFilters();
    accept();
}

} // namespace kelvora
