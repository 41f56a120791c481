/*
 * Lets the user pick an account by typing: a line edit filters a model of accounts, and a panel
 * floating over the window lists the matches. Focus entering the field opens the panel on the full
 * list, each edit narrows it, and leaving the field closes it and settles the text. m_chosen holds
 * the picked account; the text is only a view of it and may differ while the user types. The
 * panel's widgets refuse focus, so keys keep arriving at the field, where the event filter handles
 * them. The highlighted row is shared by pointer with the delegate that paints it.
 */
#include "features/accounting/widgets/account_autocomplete.h"

#include "core/theme/app_colors.h"
#include "features/accounting/widgets/create_account_dialog.h"
#include "widgets/icons/shell_icons.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {
namespace {

// Used both for painting rows and for sizing the panel in placePanel, so the two must agree.
constexpr int kRowHeight = 34;

// One match: "[code]" in the accent colour, the name, "(type)" in grey; the highlight as a light tint.
class AccountRowDelegate : public QStyledItemDelegate {
public:
    // Reading the highlight through a pointer spares the delegate a setter, but a change shows
    // only after a repaint, which setHighlight asks for. The pointed-to value must outlive the
    // delegate's painting.
    AccountRowDelegate(const int* highlight, QObject* parent) : QStyledItemDelegate(parent), m_highlight(highlight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds because openPanel gives the list this model directly; a proxy model in
        // between would break it.
        const auto* model = static_cast<const AccountMatchesModel*>(index.model());
        const AccountDto& account = model->matchAt(index.row());
        const QRect r = option.rect;
        if (index.row() == *m_highlight)
            p->fillRect(r, AppColors::highlight);
        QFont font = option.font;
        const QFontMetrics fm(font);
        const QString code = QLatin1Char('[') + account.code + QLatin1Char(']');
        const QString type = QLatin1Char('(') + account.accountType + QLatin1Char(')');
        const int codeWidth = fm.horizontalAdvance(code);
        const int typeWidth = fm.horizontalAdvance(type);
        QRect text = r.adjusted(12, 0, -12, 0);
        p->setFont(font);
        p->setPen(AppColors::primary);
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, code);
        p->setPen(AppColors::textGrey);
        p->drawText(text, Qt::AlignVCenter | Qt::AlignRight, type);
        // The name gets what the code and type leave. In a row 300 wide with a code of 50 and a
        // type of 60, the text area is 276 and the name has 276 - 58 - 68 = 150 before it is
        // elided.
        const QRect nameRect = text.adjusted(codeWidth + 8, 0, -(typeWidth + 8), 0);
        p->setPen(AppColors::text);
        p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(account.name, Qt::ElideRight, nameRect.width()));
    }

private:
    const int* m_highlight;
};

} // namespace

void AccountMatchesModel::setAccounts(std::vector<AccountDto> accounts)
{
    beginResetModel();
    m_accounts = std::move(accounts);
    // m_haystacks runs parallel to m_accounts, index for index. The lower-case text is built once
    // here, so a keystroke only searches: code 1010, name Cash and group g1 give "1010 cash g1".
    m_haystacks.clear();
    m_haystacks.reserve(m_accounts.size());
    for (const AccountDto& a : m_accounts)
        m_haystacks.push_back((a.code + QLatin1Char(' ') + a.name + QLatin1Char(' ') + a.accountGroupId).toLower());
    // The old matches are indexes into the replaced list. The model shows no rows until filter is
    // called.
    m_matches.clear();
    endResetModel();
}

void AccountMatchesModel::append(AccountDto account)
{
    // The new row goes after the current matches: with three shown, it is row 3.
    beginInsertRows({}, int(m_matches.size()), int(m_matches.size()));
    // The search text is built before the account is moved into the list, since the move may empty
    // its strings.
    m_haystacks.push_back(
        (account.code + QLatin1Char(' ') + account.name + QLatin1Char(' ') + account.accountGroupId).toLower());
    m_accounts.push_back(std::move(account));
    // The account is shown whether or not it fits the last filter; the next call of filter decides
    // again.
    m_matches.push_back(int(m_accounts.size()) - 1);
    endInsertRows();
}

// Matches keep the order of the accounts. The needle is not trimmed, and as the fields are joined
// by spaces it may span them: "1010 ca" finds code 1010 named Cash.
void AccountMatchesModel::filter(const QString& text)
{
    const QString needle = text.toLower();
    beginResetModel();
    m_matches.clear();
    for (int i = 0; i < int(m_accounts.size()); ++i)
        if (needle.isEmpty() || m_haystacks[i].contains(needle))
            m_matches.push_back(i);
    endResetModel();
}

// Finds the one account a typed text stands for, ignoring case and outer blanks. The plus signs
// turn the three lambdas into function pointers of one type, which the braced list needs.
std::optional<AccountDto> AccountMatchesModel::named(const QString& text) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    const auto same = [&](const QString& s) { return s.compare(wanted, Qt::CaseInsensitive) == 0; };
    // The whole text shown for an account first, then its code, then its name; a name two accounts
    // share names neither.
    for (const auto& key : {+[](const AccountDto& a) { return a.displayText(); },
                            +[](const AccountDto& a) { return a.code; }, +[](const AccountDto& a) { return a.name; }}) {
        std::optional<AccountDto> found;
        int count = 0;
        // The walk does not stop at the first hit, because a second one must be seen to make the
        // text ambiguous.
        for (const AccountDto& a : m_accounts)
            if (same(key(a))) {
                found = a;
                ++count;
            }
        if (count == 1)
            return found;
        // A tie ends the search: a code shared by two accounts is not settled by trying names.
        if (count > 1)
            return std::nullopt;
    }
    return std::nullopt;
}

int AccountMatchesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_matches.size());
}

QVariant AccountMatchesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return matchAt(index.row()).displayText();
}

AccountAutocomplete::AccountAutocomplete(ProviderContainer& container, std::vector<AccountDto> accounts,
                                         std::optional<AccountDto> initial, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("accountAutocomplete"));
    m_model.setAccounts(std::move(accounts));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("accountField"));
    m_field->setPlaceholderText(QStringLiteral("Select Account"));
    if (initial)
        m_field->setText(initial->displayText());
    // The initial account is taken over without emitting selected, since nothing was picked.
    m_chosen = initial;
    row->addWidget(m_field, 1);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("createAccountButton"));
    m_add->setIcon(shellIcon(QStringLiteral("addCircle"), AppColors::primary));
    m_add->setToolTip(QStringLiteral("Create Account (Alt+A)"));
    m_add->setAutoRaise(true);
    // Clicking the button must not take the focus from the field, which would settle a half-typed
    // text.
    m_add->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_add);
    setFocusProxy(m_field);
    m_field->installEventFilter(this);
    // textEdited fires only for the user's edits, so the setText calls in choose and settleText do
    // not filter the list.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { filter(text); });
    connect(m_add, &QToolButton::clicked, this, &AccountAutocomplete::showCreateAccountDialog);
}

AccountAutocomplete::~AccountAutocomplete()
{
    // The panel is a child of the window, not of this widget, and would otherwise stay behind. The
    // model and highlight its list reads are still alive at this point.
    delete m_panel;
}

void AccountAutocomplete::setAccounts(std::vector<AccountDto> accounts)
{
    m_model.setAccounts(std::move(accounts));
    // A user who is typing keeps the filter; otherwise the full list is prepared. The chosen
    // account is left as it is.
    filter(m_field->hasFocus() ? m_field->text() : QString());
}

void AccountAutocomplete::filter(const QString& text)
{
    m_model.filter(text);
    // The first match is highlighted so that Enter takes it; -1 stands for no match. The model
    // must be filtered first, since scrolling uses the new rows.
    setHighlight(m_model.matchCount() > 0 ? 0 : -1);
    if (m_panel) {
        m_list->setVisible(m_model.matchCount() > 0);
        m_noMatch->setVisible(m_model.matchCount() == 0);
        placePanel();
    }
}

void AccountAutocomplete::openPanel()
{
    if (m_panel || !window())
        return;
    // As a child of the window the panel can reach beyond this widget, whose bounds would clip it.
    m_panel = new QFrame(window());
    m_panel->setObjectName(QStringLiteral("accountPanel"));
    m_panel->setFocusPolicy(Qt::NoFocus);
    // Raised by a darker lower edge: a blurred shadow effect would be drawn again with every keystroke.
    m_panel->setStyleSheet(QStringLiteral("#accountPanel { background: white; border: 1px solid %1;"
                                          " border-bottom: 3px solid %2; border-radius: 6px; }")
                               .arg(AppColors::border.name(), AppColors::hint.name()));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(1, 1, 1, 1);
    m_list = new QListView(m_panel);
    m_list->setObjectName(QStringLiteral("accountMatches"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    // A reset lays out the rows on screen first and the rest in later turns of the event loop, so a
    // keystroke over thousands of accounts does not wait for rows nobody sees.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(50);
    m_list->setModel(&m_model);
    m_list->setItemDelegate(new AccountRowDelegate(&m_highlight, m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The list takes no focus, so the press does not make the field lose it and close the panel
    // before the click arrives.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            choose(m_model.matchAt(index.row()));
    });
    column->addWidget(m_list);
    m_noMatch = new QLabel(QStringLiteral("No matching account. Press Alt+A to create one."), m_panel);
    m_noMatch->setObjectName(QStringLiteral("accountNoMatch"));
    m_noMatch->setContentsMargins(12, 8, 12, 8);
    m_noMatch->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
    column->addWidget(m_noMatch);
    m_list->setVisible(m_model.matchCount() > 0);
    m_noMatch->setVisible(m_model.matchCount() == 0);
    // Placed once the visible part is decided and before show, so the panel does not appear first
    // at another spot or size.
    placePanel();
    m_panel->show();
    m_panel->raise();
}

void AccountAutocomplete::closePanel()
{
    if (m_panel) {
        m_panel->hide();
        // Deletion waits for the event loop because choose can call this from the list's own
        // clicked signal. The pointers are cleared at once, so openPanel can build a new panel
        // meanwhile.
        m_panel->deleteLater();
        m_panel = nullptr;
        m_list = nullptr;
        m_noMatch = nullptr;
    }
}

void AccountAutocomplete::placePanel()
{
    if (!m_panel)
        return;
    QWidget* top = window();
    const QPoint below = m_field->mapTo(top, QPoint(0, m_field->height() + panelGap));
    const int rows = m_model.matchCount();
    // The extra 2 covers the column's margins of 1 above and below: three matches want 3 * 34 + 2
    // = 104.
    const int wanted = rows > 0 ? rows * kRowHeight + 2 : m_noMatch->sizeHint().height() + 2;
    // The panel stays inside the window but keeps at least two rows. In a window 600 high with the
    // panel starting at 500, room is 92; starting at 560, it is 68 rather than 32.
    const int room = std::max(kRowHeight * 2, top->height() - below.y() - 8);
    m_panel->setGeometry(below.x(), below.y(), m_field->width(), std::min({wanted, panelMaxHeight, room}));
}

void AccountAutocomplete::setHighlight(int row)
{
    m_highlight = row;
    if (m_list) {
        if (row >= 0)
            m_list->scrollTo(m_model.index(row));
        // The model sends no signal for a moved highlight, so the repaint is asked for here.
        m_list->viewport()->update();
    }
}

void AccountAutocomplete::choose(const AccountDto& account)
{
    const AccountDto chosen = account; // the model may change under the reference
    // Set, with the text, before clearFocus: losing the focus runs settleText, which then finds
    // text and account in agreement and does not emit selected a second time.
    m_chosen = chosen;
    m_field->setText(chosen.displayText());
    closePanel();
    m_field->clearFocus();
    Q_EMIT selected(chosen);
}

void AccountAutocomplete::settleText()
{
    const QString shown = m_field->text();
    if (m_chosen && shown == m_chosen->displayText())
        return;
    if (!m_chosen && shown.isEmpty())
        return;
    // Typing the code of the account already held does not emit selected; it falls through, and
    // the field shows the full text again. An emptied field also gets its account back, so
    // clearing the text does not clear the choice.
    if (const std::optional<AccountDto> named = m_model.named(shown)) {
        if (!m_chosen || named->id != m_chosen->id) {
            m_chosen = *named;
            m_field->setText(named->displayText());
            Q_EMIT selected(*named);
            return;
        }
    }
    // No account by that text: the field shows again the account the line keeps.
    m_field->setText(m_chosen ? m_chosen->displayText() : QString());
}

void AccountAutocomplete::showCreateAccountDialog()
{
    closePanel();
    auto* dialog = new CreateAccountDialog(m_container, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With this as the context, the connection ends with the widget, while the dialog belongs to
    // the window and may live longer.
    connect(dialog, &CreateAccountDialog::created, this, [this](const AccountDto& account) {
        // Appended first, so the model knows the account when its text is settled later.
        m_model.append(account);
        choose(account);
    });
    dialog->open();
}

// Returns true for a key that must not reach the line edit.
bool AccountAutocomplete::handleKey(QKeyEvent* key)
{
    const int count = m_model.matchCount();
    switch (key->key()) {
    case Qt::Key_Down:
        // Down wraps: with three matches, row 2 goes to 0. The count test also keeps the remainder
        // from dividing by zero.
        if (!m_panel || count == 0)
            openPanel();
        else
            setHighlight((m_highlight + 1) % count);
        return true;
    case Qt::Key_Up:
        // Up wraps from the first row, or from no highlight, to the last.
        if (m_panel && count > 0)
            setHighlight(m_highlight <= 0 ? count - 1 : m_highlight - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed even when nothing is picked, so it does not travel on to the form
        // around the field.
        if (m_panel && m_highlight >= 0 && m_highlight < count)
            choose(m_model.matchAt(m_highlight));
        return true;
    // Clearing the focus also settles the text, so Escape may still pick an account that was typed
    // out in full.
    case Qt::Key_Escape:
        closePanel();
        m_field->clearFocus();
        return true;
    default:
        return false;
    }
}

bool AccountAutocomplete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The field usually holds the full text of its account, which as a filter would hide
            // the others, so the panel opens on the whole list. Filtering comes first because
            // openPanel lays itself out by the matches.
            filter(QString());
            openPanel();
            break;
        case QEvent::FocusOut: {
            closePanel();
            // Another window taking the focus for a while (a menu, a switch of windows) leaves the text
            // being typed as it is; moving on within the window settles it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                settleText();
            break;
        }
        case QEvent::Resize:
        case QEvent::Move:
            // The panel is placed in window coordinates and does not follow the field by itself.
            placePanel();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_A && key->modifiers() == Qt::AltModifier) {
                showCreateAccountDialog();
                return true;
            }
            // Other Ctrl and Alt combinations go on to the line edit, so copy and paste keep
            // working.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            return handleKey(key);
        }
        default:
            break;
        }
    }
    // Focus, move and resize events are only observed; the field must still receive them.
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvora
