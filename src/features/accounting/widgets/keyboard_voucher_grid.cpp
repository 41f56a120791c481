/*
 * Edits a voucher as rows of side, account and amount, and shows whether debits and credits agree.
 * Amounts are read from the fields as whole paise, so sums and comparisons are exact. Changes of
 * an amount, a side or the number of rows end in refreshTotals(), which recolours the footer. Keys
 * from the grid's widgets arrive in takeKey(), which finds the row of the target widget and then
 * saves, toggles, deletes or moves on. linesToPost() turns the rows into lines, or names the first
 * problem.
 */
#include "features/accounting/widgets/keyboard_voucher_grid.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/typed_number.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/key_catcher.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {
namespace {

// The header uses the same widths as the rows, which keeps the titles above their columns.
constexpr int kSideWidth = 64;
constexpr int kAmountWidth = 150;
constexpr int kDeleteWidth = 36;

QString sideStyle(const QString& side)
{
    const QColor colour = side == QLatin1String("Dr") ? AppColors::primaryDark : AppColors::warning.darker(130);
    return QStringLiteral("QPushButton { font-weight: bold; color: %1; background: %2; border: 1px solid %3;"
                          " border-radius: 4px; padding: 4px; } QPushButton:focus { border: 2px solid %4; }")
        .arg(colour.name(), AppColors::greyBar.name(), AppColors::border.name(), AppColors::primary.name());
}

QLabel* headerLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::textGrey.name()));
    return label;
}

} // namespace

// Text that is no number, and an amount beyond maxAmount, both read as 0; beyondMaxAmount() tells
// the two apart. Rounding is needed because 0.29 * 100.0 is slightly under 29 in floating point
// and would be cut to 28 paise.
qint64 KeyboardVoucherGrid::readPaise(const QString& text)
{
    const std::optional<double> value = typedNumber(text);
    if (!value || std::abs(*value) > maxAmount)
        return 0;
    return std::llround(*value * 100.0);
}

bool KeyboardVoucherGrid::beyondMaxAmount(const QString& text)
{
    const std::optional<double> value = typedNumber(text);
    return value && std::abs(*value) > maxAmount;
}

qint64 VoucherGridRow::amountPaise() const
{
    // Read from the field each time; no second copy of the amount is kept that could fall behind
    // the text.
    return KeyboardVoucherGrid::readPaise(amountField->text());
}

KeyboardVoucherGrid::KeyboardVoucherGrid(ProviderContainer& container, std::vector<AccountDto> accounts,
                                         std::function<void()> onSave, QWidget* parent)
    : QWidget(parent), m_container(container), m_accounts(std::move(accounts)), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("voucherGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 8, 6);
    auto* sideTitle = headerLabel(QStringLiteral("Dr/Cr"), this);
    sideTitle->setFixedWidth(kSideWidth);
    header->addWidget(sideTitle);
    header->addWidget(headerLabel(QStringLiteral("Account"), this), 1);
    auto* amountTitle = headerLabel(QStringLiteral("Amount"), this);
    amountTitle->setFixedWidth(kAmountWidth);
    amountTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(amountTitle);
    header->addSpacing(kDeleteWidth);
    column->addLayout(header);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    column->addLayout(m_rowsLayout);

    m_footer = new QFrame(this);
    m_footer->setObjectName(QStringLiteral("voucherGridFooter"));
    auto* totals = new QHBoxLayout(m_footer);
    totals->setContentsMargins(12, 10, 12, 10);
    m_debits = new QLabel(m_footer);
    m_debits->setObjectName(QStringLiteral("voucherDebits"));
    m_credits = new QLabel(m_footer);
    m_credits->setObjectName(QStringLiteral("voucherCredits"));
    m_difference = new QLabel(m_footer);
    // The difference is set as HTML for its bold type, so its figure is escaped in
    // refreshTotals().
    m_difference->setTextFormat(Qt::RichText);
    m_difference->setObjectName(QStringLiteral("voucherDifference"));
    totals->addWidget(m_debits);
    totals->addStretch();
    totals->addWidget(m_credits);
    totals->addStretch();
    totals->addWidget(m_difference);
    column->addSpacing(8);
    column->addWidget(m_footer);
    column->addStretch(1); // the grid is as tall as its rows; the room below stays empty

    // The first two rows go through appendRow(), not addRow(), so building the grid does not pull
    // the focus to a picker. The rows' layout and the footer must exist by now.
    appendRow(QStringLiteral("Dr"));
    appendRow(QStringLiteral("Cr"));
    refreshTotals();

    catchKeys(this, [this](const QKeyEvent& key, QWidget* target, bool act) { return takeKey(key, target, act); });
}

KeyboardVoucherGrid::~KeyboardVoucherGrid() = default;

void KeyboardVoucherGrid::setAccounts(std::vector<AccountDto> accounts)
{
    // Kept as well as handed to the present pickers, since rows added later take their accounts
    // from here.
    m_accounts = std::move(accounts);
    for (const auto& row : m_rows)
        row->picker->setAccounts(m_accounts);
}

void KeyboardVoucherGrid::appendRow(const QString& side)
{
    auto row = std::make_unique<VoucherGridRow>();
    // Stays valid when the unique_ptr moves into m_rows, as only the pointer moves. The handlers
    // below capture it.
    VoucherGridRow* r = row.get();
    r->entryType = side;
    r->view = new QWidget(this);
    r->view->setObjectName(QStringLiteral("voucherRow"));
    r->view->setStyleSheet(QStringLiteral("#voucherRow { border-bottom: 1px solid %1; }").arg(AppColors::border.name()));
    auto* line = new QHBoxLayout(r->view);
    line->setContentsMargins(8, 4, 8, 4);
    r->side = new QPushButton(side, r->view);
    r->side->setObjectName(QStringLiteral("voucherSide"));
    r->side->setFixedWidth(kSideWidth);
    r->side->setFocusPolicy(Qt::StrongFocus);
    r->side->setStyleSheet(sideStyle(side));
    line->addWidget(r->side);
    r->picker = new AccountAutocomplete(m_container, m_accounts, std::nullopt, r->view);
    line->addWidget(r->picker, 1);
    r->amountField = new QLineEdit(r->view);
    r->amountField->setObjectName(QStringLiteral("voucherAmount"));
    r->amountField->setPlaceholderText(QStringLiteral("0.00"));
    r->amountField->setAlignment(Qt::AlignRight);
    r->amountField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    r->amountField->setFixedWidth(kAmountWidth);
    line->addWidget(r->amountField);
    r->remove = new QToolButton(r->view);
    r->remove->setObjectName(QStringLiteral("voucherDeleteRow"));
    r->remove->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error));
    r->remove->setToolTip(QStringLiteral("Delete Row (Alt+D)"));
    r->remove->setAutoRaise(true);
    r->remove->setFocusPolicy(Qt::NoFocus);
    r->remove->setFixedWidth(kDeleteWidth);
    line->addWidget(r->remove);

    // The index is looked up at the click and not captured, because deleting a row shifts those
    // after it.
    connect(r->side, &QPushButton::clicked, this, [this, r] { toggleSide(rowOf(r->view)); });
    connect(r->remove, &QToolButton::clicked, this, [this, r] { deleteRow(rowOf(r->view)); });
    connect(r->amountField, &QLineEdit::textChanged, this, &KeyboardVoucherGrid::refreshTotals);
    connect(r->picker, &AccountAutocomplete::selected, this, [r](const AccountDto& account) {
        // The account reaches the row only through this signal; the focus then goes on to the
        // amount.
        r->account = account;
        r->amountField->setFocus(Qt::OtherFocusReason);
    });
    // Tab goes along the rows in order: a new row follows the last one.
    if (!m_rows.empty())
        QWidget::setTabOrder(m_rows.back()->amountField, r->side);
    QWidget::setTabOrder(r->side, r->picker->field());
    QWidget::setTabOrder(r->picker->field(), r->amountField);
    m_rowsLayout->addWidget(r->view);
    // Added last, so that m_rows.back() above is still the row before this one when the tab order
    // is linked.
    m_rows.push_back(std::move(row));
}

// Matches the row's view or anything inside it, such as the field within the picker; -1 for a
// widget outside the rows, like the footer.
int KeyboardVoucherGrid::rowOf(const QWidget* widget) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (widget == m_rows[i]->view || m_rows[i]->view->isAncestorOf(widget))
            return i;
    return -1;
}

void KeyboardVoucherGrid::addRow()
{
    // The new row takes the opposite side of the last one: after Dr, Cr comes a Dr.
    const QString last = m_rows.empty() ? QStringLiteral("Cr") : m_rows.back()->entryType;
    appendRow(last == QLatin1String("Dr") ? QStringLiteral("Cr") : QStringLiteral("Dr"));
    refreshTotals();
    // The last row is looked up when the timer fires, so rows added or deleted meanwhile do not
    // mislead it. A grid hidden by then leaves the focus alone.
    Clock::singleShot(std::chrono::milliseconds(focusDelayMs), this, [this] {
        if (isVisible())
            focusPicker(rowCount() - 1);
    });
}

void KeyboardVoucherGrid::deleteRow(int index)
{
    // At least two rows remain, and the -1 of rowOf() is turned away here too.
    if (rowCount() <= 2 || index < 0 || index >= rowCount())
        return;
    // Out of m_rows, so the totals no longer count it, but alive until this method ends: a handler
    // that runs while the view hides still finds its row.
    std::unique_ptr<VoucherGridRow> row = std::move(m_rows[index]);
    m_rows.erase(m_rows.begin() + index);
    row->view->hide();
    // Deleted later because the call may come from the row's own delete button, whose click is
    // still being handled.
    row->view->deleteLater();
    refreshTotals();
}

void KeyboardVoucherGrid::toggleSide(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    VoucherGridRow& row = *m_rows[index];
    // The stored side, the button's text and its colours must change together; the totals go by
    // entryType alone.
    row.entryType = row.entryType == QLatin1String("Dr") ? QStringLiteral("Cr") : QStringLiteral("Dr");
    row.side->setText(row.entryType);
    row.side->setStyleSheet(sideStyle(row.entryType));
    refreshTotals();
}

void KeyboardVoucherGrid::focusPicker(int index)
{
    if (index >= 0 && index < rowCount())
        m_rows[index]->picker->field()->setFocus(Qt::OtherFocusReason);
}

void KeyboardVoucherGrid::enterInAmount(int index)
{
    // Enter in the last row's amount makes a new row; in the others it goes to the next row's
    // account.
    if (index == rowCount() - 1)
        addRow();
    else
        focusPicker(index + 1);
}

// Returns whether the grid takes the key. With `act` false it only answers and changes nothing.
bool KeyboardVoucherGrid::takeKey(const QKeyEvent& key, QWidget* target, bool act)
{
    // The keypad flag is left out so that Ctrl with the keypad's Enter counts too. Other modifiers
    // must be absent: Ctrl+Shift+A is not a save.
    const bool ctrl = (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    const int index = rowOf(target);
    // Tested before the row, so saving works wherever the focus is in the grid. Ctrl+A therefore
    // saves instead of selecting a field's text.
    if (ctrl && (key.key() == Qt::Key_A || enter)) {
        if (!act)
            return true;
        // The save callback may destroy the grid or change its rows, hence the guard and the fresh
        // index check before the rows are used again.
        const Guarded<KeyboardVoucherGrid> self(this);
        if (m_onSave)
            m_onSave();
        // Ctrl+Enter in an amount field is also that field's Enter: the save, then the next row.
        if (self && enter && index >= 0 && index < rowCount() && target == m_rows[index]->amountField)
            enterInAmount(index);
        return true;
    }
    if (index < 0)
        return false;
    const VoucherGridRow& row = *m_rows[index];
    if (target == row.side && (key.key() == Qt::Key_Space || key.key() == Qt::Key_D || key.key() == Qt::Key_C)) {
        // Claiming the override makes Qt deliver the key as a normal press instead of a shortcut.
        // The toggle waits for that press, or it would happen twice.
        if (key.type() == QEvent::ShortcutOverride)
            return true;
        if (act)
            toggleSide(index);
        return true;
    }
    if (isChord(key, Qt::AltModifier, Qt::Key_D)) {
        // With only two rows left nothing is deleted, but the key still counts as taken.
        if (act)
            deleteRow(index);
        return true;
    }
    if (target == row.amountField && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
        // Unlike the side keys, Enter is not claimed here, so a shortcut set on it can still have
        // it.
        if (key.type() == QEvent::ShortcutOverride)
            return false;
        if (act)
            enterInAmount(index);
        return true;
    }
    return false;
}

qint64 KeyboardVoucherGrid::totalDebitPaise() const
{
    qint64 sum = 0;
    for (const auto& row : m_rows)
        if (row->entryType == QLatin1String("Dr"))
            sum += row->amountPaise();
    return sum;
}

qint64 KeyboardVoucherGrid::totalCreditPaise() const
{
    qint64 sum = 0;
    // Whatever is not "Dr" is a credit, so each row counts in exactly one of the two totals.
    for (const auto& row : m_rows)
        if (row->entryType != QLatin1String("Dr"))
            sum += row->amountPaise();
    return sum;
}

double KeyboardVoucherGrid::difference() const
{
    // Subtracted in paise and divided last, so equal sides give exactly 0. Debits of 10000 and
    // credits of 9950 paise give 0.5.
    return double(std::llabs(totalDebitPaise() - totalCreditPaise())) / 100.0;
}

bool KeyboardVoucherGrid::isBalanced() const
{
    const qint64 debits = totalDebitPaise();
    // An empty grid has 0 on both sides and must not pass as balanced, hence the test for a debit
    // above zero.
    return debits > 0 && debits == totalCreditPaise();
}

KeyboardVoucherGrid::Lines KeyboardVoucherGrid::linesToPost() const
{
    Lines out;
    // Checked first because an amount too large reads as 0, and its row would be left out below
    // without a word.
    out.problem = amountsProblem();
    if (!out.problem.isEmpty())
        return out;
    for (int i = 0; i < rowCount(); ++i) {
        const VoucherGridRow& row = *m_rows[i];
        const qint64 paise = row.amountPaise();
        if (paise < 0) {
            out.problem = QStringLiteral("Row %1 has a negative amount").arg(i + 1);
            // Lines gathered from earlier rows are dropped, so a result with a problem never
            // carries lines.
            out.lines.clear();
            return out;
        }
        if (paise > 0 && !row.account) {
            out.problem = QStringLiteral("Row %1 has an amount but no account").arg(i + 1);
            out.lines.clear();
            return out;
        }
        // Rows without an amount are skipped, even with an account chosen: Dr 500, a blank row and
        // Cr 500 give two lines. Whether the sides agree is not tested here; isBalanced() tells
        // that.
        if (paise > 0)
            out.lines.push_back({row.account->id, row.entryType, double(paise) / 100.0});
    }
    return out;
}

// Names the first such row, counted from 1 as the user sees it; an empty text means there is none.
QString KeyboardVoucherGrid::amountsProblem() const
{
    for (int i = 0; i < rowCount(); ++i)
        if (beyondMaxAmount(m_rows[i]->amountField->text()))
            return QStringLiteral("Row %1 has an amount too large").arg(i + 1);
    return {};
}

void KeyboardVoucherGrid::refreshTotals()
{
    const bool balanced = isBalanced();
    const QColor colour = balanced ? AppColors::success : AppColors::error;
    QColor tint = colour;
    // About 10 % opacity. The channels are written out one by one below because QColor::name()
    // leaves the alpha out.
    tint.setAlpha(26);
    m_footer->setStyleSheet(QStringLiteral("#voucherGridFooter { background: rgba(%1,%2,%3,%4); border: 1px solid %5;"
                                           " border-radius: 6px; } QLabel { color: %5; }")
                                .arg(tint.red())
                                .arg(tint.green())
                                .arg(tint.blue())
                                .arg(tint.alpha())
                                .arg(colour.name()));
    m_debits->setText(QStringLiteral("Debits: ") + formatRupeesWhole(totalDebits()));
    m_credits->setText(QStringLiteral("Credits: ") + formatRupeesWhole(totalCredits()));
    m_difference->setText(QStringLiteral("<b>Difference: %1</b>").arg(formatRupeesWhole(difference()).toHtmlEscaped()));
}

} // namespace kelvora
