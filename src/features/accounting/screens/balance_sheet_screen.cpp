/*
 * Shows the balance sheet of one day: a band with both totals and the verdict on whether they
 * agree, above sections for assets, liabilities and equity. Picking a day stores it in m_asOf and
 * asks for the sheet again; the request's own result is not used here, as the figures come back
 * through showState(). Asking for a ledger in a section opens the general ledger for that account.
 * An event filter on the page follows its width and sets the sections beside or below each other.
 */
#include "features/accounting/screens/statement_screens.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/screens/general_ledger_screen.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/statement_parts.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace kelvora {

// Until a day is picked m_asOf holds the moment the screen was built, time included; setAsOf()
// later replaces it with the start of the chosen day.
BalanceSheetScreen::BalanceSheetScreen(ProviderContainer& container, QWidget* parent)
    : StatementScreen(container, QStringLiteral("balanceSheet"), QStringLiteral("Balance Sheet"),
                      QStringLiteral("balanceSheetDate"), parent),
      m_asOf(Clock::now())
{
    auto* scroll = new QScrollArea(makeBody());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's width decides whether the sections stand side by side, which decides its height: a
    // scroll bar that came and went with that height would change the width again, without end (the
    // scroll area resizing the page inside its own resize). The bar's room is therefore always kept.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_page = new QWidget(scroll);
    auto* pageColumn = new QVBoxLayout(m_page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(16);
    auto* band = new QFrame(m_page);
    band->setObjectName(QStringLiteral("balanceBand"));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 12, 16, 12);
    m_assets = new QLabel(band);
    m_assets->setObjectName(QStringLiteral("totalAssets"));
    m_status = new QLabel(band);
    m_status->setObjectName(QStringLiteral("balanceStatus"));
    m_liabilities = new QLabel(band);
    m_liabilities->setObjectName(QStringLiteral("liabilitiesAndEquity"));
    bandRow->addWidget(m_assets);
    bandRow->addStretch();
    bandRow->addWidget(m_status);
    bandRow->addStretch();
    bandRow->addWidget(m_liabilities);
    pageColumn->addWidget(band);
    m_sections = new QBoxLayout(QBoxLayout::TopToBottom);
    m_sections->setSpacing(16);
    const QColor blue = AppColors::blue600;
    m_assetSection = new AccountSection(QStringLiteral("Assets"), blue, m_page);
    m_liabilitySection = new AccountSection(QStringLiteral("Liabilities"), blue, m_page);
    m_equitySection = new AccountSection(QStringLiteral("Equity"), blue, m_page);
    for (AccountSection* section : {m_assetSection, m_liabilitySection, m_equitySection}) {
        // The equal stretch gives the sections equal widths when they stand side by side, and the
        // top alignment keeps a short section level with a longer neighbour.
        m_sections->addWidget(section, 1, Qt::AlignTop);
        connect(section, &AccountSection::ledgerAsked, this,
                [this](const QString& id) { GeneralLedgerScreen::open(m_container, id, this); });
    }
    pageColumn->addLayout(m_sections);
    pageColumn->addStretch();
    scroll->setWidget(m_page);
    // Installed after m_sections is made, because the filter sets that layout's direction at each
    // resize of the page.
    m_page->installEventFilter(this);
    showStatement(scroll);

    dateButton()->setText(QStringLiteral("As of ") + displayDate(m_asOf.date()));
    connect(dateButton(), &QPushButton::clicked, this, &BalanceSheetScreen::selectDate);
}

int BalanceSheetScreen::pageWidth() const
{
    return m_page->width();
}

bool BalanceSheetScreen::sideBySide() const
{
    // Read back from the layout, so it follows the last resize the filter saw and needs no flag of
    // its own.
    return m_sections->direction() == QBoxLayout::LeftToRight;
}

bool BalanceSheetScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The page already has its new width when the resize event arrives. At 800 the sections are
    // still stacked; from 801 they stand side by side. The event is only watched: it goes on to
    // the page afterwards.
    if (watched == m_page && event->type() == QEvent::Resize)
        m_sections->setDirection(m_page->width() > 800 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    return QWidget::eventFilter(watched, event);
}

void BalanceSheetScreen::fetchData()
{
    m_container.read(accountingReportsProvider).getBalanceSheet(m_asOf); // not awaited: the state shows it
}

void BalanceSheetScreen::setAsOf(QDate day)
{
    // Stored before fetchData(), which reads m_asOf for its request.
    m_asOf = day.startOfDay();
    dateButton()->setText(QStringLiteral("As of ") + displayDate(day));
    fetchData();
}

void BalanceSheetScreen::selectDate()
{
    DatePickerDialog::launch(m_asOf.date(), {firstBookDay(), lastBookDay()},
                             [self = Guarded<BalanceSheetScreen>(this)](QDate day) {
                                 // The picker calls back later, when a day has been chosen; the
                                 // screen may be gone by then, so the callback holds a guard
                                 // instead of a bare pointer.
                                 if (self)
                                     self->setAsOf(day);
                             },
                             this);
}

void BalanceSheetScreen::showState(const AccountingState& state)
{
    body()->showFor(state.isLoading, state.error, state.balanceSheet.has_value());
    // Without a sheet the labels and sections keep what they last showed; showFor() has been told
    // that there is nothing to show and has the loading flag and the error to go by.
    if (!state.balanceSheet)
        return;
    const BalanceSheetDto& sheet = *state.balanceSheet;
    // The sum of liabilities and equity and the verdict come from the same check, so the figure in
    // the band is the one the verdict was reached with.
    const SheetCheck check = balanceSheetCheck(sheet);
    const QColor colour = check.balanced ? AppColors::success : AppColors::error;
    m_assets->setText(QStringLiteral("Total Assets: ") + formatRupeesWhole(sheet.totalAssets));
    m_status->setText(check.balanced ? QStringLiteral("✅ Balanced") : QStringLiteral("❌ Unbalanced"));
    m_liabilities->setText(QStringLiteral("Liabilities & Equity: ") + formatRupeesWhole(check.liabilitiesAndEquity));
    for (QLabel* label : {m_assets, m_liabilities})
        label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_status->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
    // The labels' parent is the band. The #balanceBand selector keeps border and background off
    // the labels inside it, and the alpha of 20 out of 255 makes the background a faint tint of
    // the border's colour.
    m_assets->parentWidget()->setStyleSheet(
        QStringLiteral("#balanceBand { border: 1px solid %1; border-radius: 8px; background: rgba(%2, %3, %4, 20); }")
            .arg(colour.name())
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue()));
    m_assetSection->setAccounts(sheet.assetAccounts);
    m_liabilitySection->setAccounts(sheet.liabilityAccounts);
    // Retained earnings are a figure of their own in the sheet and not one of the equity accounts,
    // so they are handed over as an extra line.
    m_equitySection->setAccounts(sheet.equityAccounts,
                                 AccountSection::Extra{QStringLiteral("Retained Earnings"), sheet.retainedEarnings});
}

} // namespace kelvora
