/*
 * Builds a voucher from a header card and a grid of debit and credit lines, and posts it as a
 * journal entry. One class serves several screens: an empty fixedType gives a box to choose the
 * voucher type (m_type), a filled one gives payment mode fields instead (m_mode), and later code
 * tests which of the two is there. The accounts come from accountingProvider through showState(),
 * which hands them to the grid. Ctrl+A, the Save button and the grid's own callback all end in
 * save(), which checks the lines before the base class posts them.
 */
#include "features/accounting/screens/journal_entry_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "features/accounting/widgets/keyboard_voucher_grid.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/voucher_mode_fields.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/key_catcher.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

// The two empty values leave fixedType and savedPrefix blank, which selects the type box and the
// general success message.
JournalEntryScreen::JournalEntryScreen(ProviderContainer& container, QWidget* parent)
    : JournalEntryScreen(container,
                         {QStringLiteral("journalEntryScreen"), QStringLiteral("Journal Entry"), {}, {}}, parent)
{
}

// The base class is built first and reads the name and title from `kind`; only then is it moved
// into m_kind. The body must use m_kind, as the parameter has been emptied.
JournalEntryScreen::JournalEntryScreen(ProviderContainer& container, VoucherScreenKind kind, QWidget* parent)
    : VoucherScreen(container, kind.objectName, kind.title, parent), m_kind(std::move(kind)),
      m_voucherDate(Clock::now())
{

    // The order of the pages matters: the busy mark is page 0 and the form page 1, the numbers
    // used by showState() and formShown().
    m_body = new QStackedWidget(this);
    auto* busy = new QWidget(m_body);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new BusyMark(busy, 32), 0, Qt::AlignCenter);
    m_body->addWidget(busy);

    auto* form = new QWidget(m_body);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);

    QFrame* card = whiteCard(QStringLiteral("voucherHeader"), form);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardColumn->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    cardColumn->addLayout(header);
    if (m_kind.fixedType.isEmpty()) {
        m_type = new QComboBox(card);
        m_type->setObjectName(QStringLiteral("voucherType"));
        m_type->addItems({"Journal", "Payment", "Receipt", "Contra"});
    } else {
        m_mode = new VoucherModeFields(card);
    }
    m_date = dateButton(QStringLiteral("voucherDate"), card);
    m_narration = new QLineEdit(card);
    m_narration->setObjectName(QStringLiteral("narration"));
    if (m_type)
        header->addWidget(labelledField(QStringLiteral("Voucher Type"), m_type, card), 1);
    header->addWidget(labelledField(QStringLiteral("Date (Alt+D)"), m_date, card), 1);
    if (m_mode) {
        // The mode box is placed in the header row by itself; the other mode fields stay in
        // m_mode, which goes on a line of its own below.
        m_mode->modeBox()->show();
        header->addWidget(labelledField(QStringLiteral("Payment Mode"), m_mode->modeBox(), card), 1);
    }
    header->addWidget(labelledField(QStringLiteral("Narration"), m_narration, card), 2);
    if (m_mode)
        cardColumn->addWidget(m_mode);
    formColumn->addWidget(card);

    m_gridArea = new QScrollArea(form);
    m_gridArea->setObjectName(QStringLiteral("voucherGridArea"));
    m_gridArea->setWidgetResizable(true);
    m_gridArea->setFrameShape(QFrame::NoFrame);
    // Without this, Tab could stop on the scroll area itself between the header and the first row.
    m_gridArea->setFocusPolicy(Qt::NoFocus);
    formColumn->addWidget(m_gridArea, 1);

    // The buttons must be there before newGrid(), which ends its tab chain on m_clear and m_save.
    addButtons(formColumn, form, QStringLiteral("voucher"), QStringLiteral("Save Voucher (Ctrl+A)"));
    m_body->addWidget(form);
    column()->addWidget(m_body, 1);

    // Each call links one field to the next, so the calls have to run in the order of the chain:
    // date, mode, narration, cheque number, cheque date, bank name, reference. newGrid() carries
    // on from the reference.
    if (m_mode) {
        QWidget::setTabOrder(m_date, m_mode->modeBox());
        QWidget::setTabOrder(m_mode->modeBox(), m_narration);
        QWidget::setTabOrder(m_narration, m_mode->chequeNumberField());
        QWidget::setTabOrder(m_mode->chequeNumberField(), m_mode->chequeDateField());
        QWidget::setTabOrder(m_mode->chequeDateField(), m_mode->bankNameField());
        QWidget::setTabOrder(m_mode->bankNameField(), m_mode->referenceField());
    }
    showDate();
    newGrid();

    // `activated` fires when the user picks a type, not when clear() sets the index, so clearing
    // does not pull the focus to the date.
    if (m_type)
        connect(m_type, &QComboBox::activated, this, [this] { m_date->setFocus(Qt::OtherFocusReason); });
    connect(m_date, &QPushButton::clicked, this, &JournalEntryScreen::selectDate);
    connect(m_clear, &QPushButton::clicked, this, &JournalEntryScreen::clear);
    connect(m_save, &QPushButton::clicked, this, &JournalEntryScreen::save);
    catchKeys(this, [this](const QKeyEvent& key, QWidget* target, bool act) { return takeKey(key, target, act); });
    HolderFollower::follow(m_container, accountingProvider, [this](const AccountingState& s) { showState(s); }, this);
    // The journal screen starts on its type; the payment and receipt screens give no field the focus.
    loadChartWhenShown([this] { return static_cast<QWidget*>(m_type); });
}

bool JournalEntryScreen::formShown() const
{
    return m_body->currentIndex() == 1;
}

void JournalEntryScreen::showState(const AccountingState& state)
{
    // The busy page appears only while there are no accounts at all. A reload with a chart already
    // held keeps the form in view, and save() usable.
    m_body->setCurrentIndex(state.isLoading && state.chartOfAccounts.empty() ? 0 : 1);
    // The state also changes for other reasons, such as isLoading; comparing first avoids handing
    // the grid the same accounts again.
    if (state.chartOfAccounts != m_accounts) {
        m_accounts = state.chartOfAccounts;
        if (m_grid)
            m_grid->setAccounts(m_accounts);
    }
}

void JournalEntryScreen::newGrid()
{
    auto* grid = new KeyboardVoucherGrid(m_container, m_accounts, [this] { save(); });
    // The scroll area takes ownership of the grid and deletes one it held before, so m_grid is
    // pointed at the new one right after.
    m_gridArea->setWidget(grid);
    m_grid = grid;
    // Tab runs from the header's last field through the rows to Clear and Save.
    QWidget::setTabOrder(m_mode ? static_cast<QWidget*>(m_mode->referenceField()) : m_narration, grid->row(0).side);
    // Links the end of each row to the start of the next. With two rows, the amount of row 0 leads
    // to the side of row 1, and the amount of row 1 to Clear. The grid must start with at least
    // one row, since row 0 and the last row are taken unasked.
    for (int i = 0; i + 1 < grid->rowCount(); ++i)
        QWidget::setTabOrder(grid->row(i).amountField, grid->row(i + 1).side);
    QWidget::setTabOrder(grid->row(grid->rowCount() - 1).amountField, m_clear);
    QWidget::setTabOrder(m_clear, m_save);
}

void JournalEntryScreen::showDate()
{
    m_date->setText(displayDate(m_voucherDate.date()));
}

void JournalEntryScreen::selectDate()
{
    pickDay(m_voucherDate.date(), [this](QDate day) {
        // A picked day is kept as its start, 00:00, while an untouched date carries the time at
        // which the screen was made or last cleared.
        m_voucherDate = day.startOfDay();
        showDate();
        if (m_type) // the payment and receipt screens leave the focus where it is
            m_narration->setFocus(Qt::OtherFocusReason);
    });
}

// Returns true when the screen claims the key, and carries the command out only if `act` is set,
// so a key can be claimed without running it. Ctrl+A and Alt+D are left alone inside the grid,
// which has its own way to save through the callback given in newGrid().
bool JournalEntryScreen::takeKey(const QKeyEvent& key, QWidget* target, bool act)
{
    const bool inGrid = m_grid && (target == m_grid || m_grid->isAncestorOf(target));
    if (isChord(key, Qt::ControlModifier, Qt::Key_A) && !inGrid) {
        if (act)
            save();
        return true;
    }
    if (isChord(key, Qt::AltModifier, Qt::Key_D) && !inGrid) {
        if (act)
            selectDate();
        return true;
    }
    // Alt+A belongs to the account pickers; elsewhere in the screen it does nothing.
    if (isChord(key, Qt::AltModifier, Qt::Key_A)) {
        // Walks up from the widget that got the key to this screen; an account picker on the way
        // means the key is left to it.
        for (QWidget* w = target; w && w != this; w = w->parentWidget())
            if (qobject_cast<AccountAutocomplete*>(w))
                return false;
        return key.type() == QEvent::KeyPress;
    }
    return false;
}

// Resets the header only: type back to "Journal", mode fields, date and narration. The lines in
// the grid are not touched.
void JournalEntryScreen::clear()
{
    if (m_type)
        m_type->setCurrentIndex(0);
    if (m_mode)
        m_mode->clear();
    m_voucherDate = Clock::now();
    showDate();
    m_narration->clear();
}

void JournalEntryScreen::save()
{
    // A shortcut can arrive while the busy page covers the form or while a voucher is on its way;
    // neither may start a post.
    if (!formShown() || isPosting() || !m_grid)
        return;
    // A row too large to count would otherwise read as 0 in the balance below.
    if (const QString problem = m_grid->amountsProblem(); !problem.isEmpty()) {
        reportOutcome(this, false, problem);
        return;
    }
    if (!m_grid->isBalanced()) {
        reportOutcome(this, false, QStringLiteral("Voucher is not balanced. Difference: ") + formatReal(m_grid->difference()));
        return;
    }
    const KeyboardVoucherGrid::Lines lines = m_grid->linesToPost();
    if (!lines.problem.isEmpty()) {
        reportOutcome(this, false, lines.problem);
        return;
    }
    // A balance does not prove there is anything to post, as 0 against 0 has no difference either,
    // so an empty voucher is stopped here.
    if (lines.lines.empty()) {
        reportOutcome(this, false, QStringLiteral("Voucher has no lines"));
        return;
    }
    // The mode's suffix is joined to the narration as it comes, with no space put between them
    // here.
    CreateJournalEntryRequest request{m_type ? m_type->currentText() : m_kind.fixedType, m_voucherDate,
                                      m_narration->text() + (m_mode ? m_mode->suffix() : QString()), lines.lines};
    // The request is moved into the first lambda, so it does not depend on save()'s locals once
    // the post is under way.
    post<JournalEntryDto>(
        [request = std::move(request)](AccountingService& service) { return service.createJournalEntry(request); },
        [prefix = m_kind.savedPrefix](const JournalEntryDto& entry) -> QString {
            // With a prefix the message ends in the voucher number from the reply: a prefix
            // "Saved: " and number "12" would give "Saved: 12".
            return prefix.isEmpty() ? QStringLiteral("Voucher saved successfully") : prefix + entry.voucherNumber;
        });
}

// Does the same as the Clear button, so the header is ready for the next voucher.
void JournalEntryScreen::saved()
{
    clear(); // the grid keeps the lines just posted
}

} // namespace kelvora
