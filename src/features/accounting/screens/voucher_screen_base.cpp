/*
 * Supplies the parts a voucher form is put together from: the title, a centred card, the Clear and
 * Save buttons, a date button and the day picker. Derived screens call these while building their
 * form and set m_firstShown, which showEvent needs for the opening step of loading the accounts
 * and placing the focus. m_posting records that a post is running, and setPosting keeps the Save
 * button in step with it.
 */
#include "features/accounting/screens/voucher_screen_base.h"

#include "core/theme/app_colors.h"
#include "features/accounting/providers/accounting_provider.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

VoucherScreen::VoucherScreen(ProviderContainer& container, const QString& objectName, const QString& title,
                             QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(objectName);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 16, 24, 16);
    m_column->setSpacing(12);
    m_title = screenTitle(title, this);
    m_column->addWidget(m_title);
}

// Gives the page its layout, so the page must not have one yet. The caller adds its fields to the
// returned form.
VoucherScreen::FormCard VoucherScreen::centredFormCard(QWidget* page, const QString& cardName, int maxWidth)
{
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    QFrame* card = whiteCard(cardName, page);
    card->setMaximumWidth(maxWidth);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(20, 16, 20, 16);
    form->setSpacing(12);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The card takes nearly all the width until it reaches its maximum, and the side stretches
    // share the rest. Spacing aside, a page of 1020 px offers it 1000; with a maximum of 600 it
    // stays at 600 and 210 is left on each side.
    centred->addWidget(card, 100);
    centred->addStretch(1);
    pageColumn->addLayout(centred);
    pageColumn->addStretch();
    return {card, form};
}

// Creates m_clear and m_save, so it has to run before setPosting, which uses m_save unchecked.
void VoucherScreen::addButtons(QBoxLayout* form, QWidget* parent, const QString& prefix, const QString& saveLabel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_clear = new QPushButton(QStringLiteral("Clear"), parent);
    m_clear->setObjectName(prefix + QStringLiteral("Clear"));
    m_save = makeSaveButton(saveLabel, prefix + QStringLiteral("Save"), parent);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);
    form->addLayout(buttons);
}

QPushButton* VoucherScreen::dateButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::textGrey));
    // Its own text colour: the application's buttons write white, which on this white field hid the date.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border: 1px solid %1;"
                                         " border-radius: 4px; background: white; color: %3; }"
                                         " QPushButton:focus { border: 2px solid %2; }")
                              .arg(AppColors::border.name(), AppColors::primary.name(), AppColors::text.name()));
    return button;
}

// The callback may come after the screen is gone, so the guard is tested before picked runs;
// picked can therefore use the screen.
void VoucherScreen::pickDay(QDate day, std::function<void(QDate)> picked)
{
    DatePickerDialog::launch(day, {firstDay(), lastDay()},
                             [self = Guarded<VoucherScreen>(this), picked = std::move(picked)](QDate chosen) {
                                 if (self)
                                     picked(chosen);
                             },
                             this);
}

void VoucherScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without m_firstShown the flag stays unset, so a later show can still do the opening step.
    if (m_opened || !m_firstShown)
        return;
    m_opened = true;
    // Runs from the event loop after the show event, and not at all if the screen is destroyed
    // first. m_firstShown is called only then and may return null, which leaves the focus alone.
    QTimer::singleShot(0, this, [this] {
        m_container.read(accountingProvider).fetchChartOfAccounts(); // not awaited
        if (QWidget* first = m_firstShown())
            first->setFocus(Qt::OtherFocusReason);
    });
}

// The disabled button only stops clicks; a save started from the keyboard has to be held back by
// m_posting.
void VoucherScreen::setPosting(bool posting)
{
    m_posting = posting;
    m_save->setEnabled(!posting);
}

} // namespace kelvora
