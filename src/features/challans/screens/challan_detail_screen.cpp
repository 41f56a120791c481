/*
 * Shows one challan held by its notifier and offers edit, print, cancel and delete on it. The
 * constructor builds the toolbar and an empty scrolling column once; from then on showState, run
 * at the start and on every change the notifier signals, picks the loading, error or content view
 * and has fill rebuild the sections from the current state. Print, cancel and delete run as
 * coroutines that outlive the slot which started them, so each holds a guard on the screen and
 * tests it after a wait before using the screen again.
 */
#include "features/challans/screens/challan_detail_screen.h"

#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/widgets/challan_printing.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace kelvora {

namespace {

// Amber marks the Cancel button's icon, so that it stands apart from Delete, which takes the error
// red.
const QColor kAmber = AppColors::amber600;
const QColor kGreen = AppColors::green600;
// The pale pair lies behind the status pill's text: green for an active challan, red for one in
// any other status.
const QColor kPaleGreen = AppColors::green100;
const QColor kPaleRed = AppColors::red50;

// Wrapping and selection by mouse are on for all labels made here, so long values break instead of
// widening the page and can be copied. A caller that needs one unbroken line turns wrapping off
// again, as the status pill does.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// An absent value becomes an empty string, so a caller can join it into a longer text without
// testing it first.
QString present(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// A titled white card of label/value rows.
QFrame* sectionCard(const QString& title, const QString& name, const std::vector<std::pair<QString, QString>>& rows,
                    QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    setBackgroundColour(card, AppColors::white);
    auto* grid = new QGridLayout(card);
    auto* heading = label(title, card);
    setTextColour(heading, AppColors::primary);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // The heading takes row 0 across both columns, which is why the rows below count from 1.
    grid->addWidget(heading, 0, 0, 1, 2);
    int row = 1;
    for (const auto& [key, value] : rows) {
        auto* k = label(key, card);
        // A fixed key column keeps the values of separate cards in line with each other, whatever
        // the length of their keys.
        k->setFixedWidth(120);
        setTextColour(k, AppColors::textGrey);
        grid->addWidget(k, row, 0);
        // The value's object name joins the card's name and the key, so the GSTIN row of
        // recipientCard is found as "recipientCard_GSTIN". Changing a key's text changes that name
        // too.
        grid->addWidget(label(value, card, name + QLatin1Char('_') + key), row, 1);
        ++row;
    }
    // The value column takes all the spare width; the key column keeps its own.
    grid->setColumnStretch(1, 1);
    return card;
}

// Rounds halves away from zero and prints no decimals, so 2.5 shows as "3" and 10.4 as "10". It
// works on the double throughout, so a large quantity does not overflow an integer. For display
// only: the stored quantity keeps its fraction.
QString wholeNumber(double x)
{
    return QString::number(std::round(x), 'f', 0);
}

} // namespace

// The initialisers depend on the order of the members in the class: m_id is filled before
// m_detail, which looks up the notifier by it. The challanId parameter has been moved from by then
// and must not be used for that lookup.
ChallanDetailScreen::ChallanDetailScreen(ProviderContainer& scope, QString challanId, QWidget* parent, EditOpener edit)
    : QWidget(parent)
    , m_scope(scope)
    , m_id(std::move(challanId))
    , m_detail(scope.read(challanDetailProvider(m_id)))
    , m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("challanDetailScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    // The back arrow closes the page, as Esc does.
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("challanDetailBack"));
    back->setIcon(shellIcon(QStringLiteral("back"), AppColors::text, 20));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setAutoRaise(true);
    // Opened through open(), the screen sits inside a PageWindow, and that window is what has to
    // close. Hosted in any other way, it closes only itself.
    connect(back, &QToolButton::clicked, this, [this] {
        if (auto* page = qobject_cast<PageWindow*>(window()))
            page->close();
        else
            close();
    });
    bar->addWidget(back);
    auto* title = label(QStringLiteral("Challan Detail"), this);
    QFont titleFont = scaledFont(title->font(), 1.2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    bar->addWidget(title, 1);
    // Adds each button to the bar as it is made, so the order of the calls below is the order on
    // screen, to the right of the stretching title. The text serves as both the tooltip and the
    // accessible name, as the buttons show only icons.
    auto button = [&](const QString& text, const QString& name, const QString& icon, const QColor& colour) {
        auto* b = new QToolButton(this);
        b->setIcon(shellIcon(icon, colour, 20));
        b->setToolTip(text);
        b->setAccessibleName(text);
        b->setObjectName(name);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    m_editButton = button(QStringLiteral("Edit"), QStringLiteral("challanEdit"), QStringLiteral("edit"), AppColors::text);
    m_printButton = button(QStringLiteral("Print"), QStringLiteral("challanPrint"), QStringLiteral("print"), AppColors::primary);
    m_cancelButton = button(QStringLiteral("Cancel"), QStringLiteral("challanCancel"), QStringLiteral("block"), kAmber);
    m_deleteButton = button(QStringLiteral("Delete"), QStringLiteral("challanDelete"), QStringLiteral("delete"), AppColors::error);
    column->addLayout(bar);

    // The stack holds the loading, error and content views; the scroll area given to it below is
    // the content. Only the column inside, m_sections, is refilled later, so the scroll area
    // itself lasts as long as the screen.
    m_body = new LoadStateStack(QStringLiteral("challanDetail"), this);
    m_body->setObjectName(QStringLiteral("challanDetailBody"));
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(16, 8, 16, 16);
    m_sections->setSpacing(12);
    scroll->setWidget(content);
    m_body->setContent(scroll);
    column->addWidget(m_body, 1);

    connect(m_editButton, &QToolButton::clicked, this, [this] {
        // The challan is tested again at the click, since the opener receives a reference to it.
        // The callback reloads the detail once the form has gone, whether or not anything was
        // saved, because it is told nothing about the outcome.
        if (m_edit && m_detail.state().challan)
            m_edit(*m_detail.state().challan, this, [guard = Guarded<ChallanDetailScreen>(this)] {
                // The form may report back after this screen has been destroyed; then there is
                // nothing to reload.
                if (guard)
                    guard->m_detail.loadChallan();
            });
    });
    connect(m_printButton, &QToolButton::clicked, this, &ChallanDetailScreen::print);
    connect(m_cancelButton, &QToolButton::clicked, this, &ChallanDetailScreen::askCancel);
    connect(m_deleteButton, &QToolButton::clicked, this, &ChallanDetailScreen::askDelete);
    // The connection reports only later changes, so showState is also called once by hand to show
    // what the notifier already holds. Both come last because showState uses the buttons and the
    // stack built above.
    connect(&m_detail, &StateNotifierBase::changed, this, &ChallanDetailScreen::showState);
    showState();
}

// Makes the screen without a parent and hands it to a PageWindow. The closed callback may be
// empty, which is tested when it is due to run.
void ChallanDetailScreen::open(ProviderContainer& scope, const QString& challanId, QWidget* opener,
                               std::function<void()> closed, EditOpener edit)
{
    auto* screen = new ChallanDetailScreen(scope, challanId, nullptr, std::move(edit));
    PageWindow* page = PageWindow::open(screen, QStringLiteral("Challan Detail"), opener);
    // The opener is the connection's context object, so if it is destroyed before the page, the
    // callback is dropped and cannot reach into a dead opener.
    QObject::connect(page, &PageWindow::closed, opener, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
}

// Brings the toolbar and the body in line with the notifier's state and m_busy. It may be called
// at any time after construction, and print calls it only to update the buttons.
void ChallanDetailScreen::showState()
{
    const ChallanDetailState& s = m_detail.state();
    // The actions need a loaded, active challan with no load running and no error. While a reload
    // runs they disappear, even if the previous challan is still in the state.
    const bool actions = !s.isLoading && !s.errorMessage && s.challan && s.challan->isActive();
    // Edit has one more condition than the others: an opener must have been given to the
    // constructor.
    m_editButton->setVisible(actions && bool(m_edit));
    for (QToolButton* b : {m_printButton, m_cancelButton, m_deleteButton})
        b->setVisible(actions);
    // Being busy disables the buttons without hiding them, so the toolbar does not jump while a
    // print runs.
    for (QToolButton* b : {m_editButton, m_printButton, m_cancelButton, m_deleteButton})
        b->setEnabled(!m_busy);
    // The order of the tests decides what wins: loading hides an old error, and an error hides a
    // challan still held. The last branch alone calls fill, which dereferences the challan without
    // a test.
    if (s.isLoading) {
        m_body->showLoading();
    } else if (s.errorMessage) {
        m_body->showError(*s.errorMessage);
    } else if (!s.challan) {
        m_body->showError(QStringLiteral("Challan not found"));
    } else {
        fill();
        m_body->showContent();
    }
}

// Empties the column and builds all sections anew from the challan. The state must hold a challan
// when this is called; showState sees to that.
void ChallanDetailScreen::fill()
{
    // takeAt(0) hands over the first item until the layout is empty and it returns null. The
    // layout gives up ownership of the item, hence the delete below; the widget belongs to its
    // parent and is released separately. The stretch at the end is an item without a widget.
    while (QLayoutItem* item = m_sections->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // The new sections are made as children of the scrolled widget, which the layout reports as
    // its parent.
    QWidget* content = m_sections->parentWidget();
    const ChallanDetail& c = *m_detail.state().challan;

    // Number, date and the status pill.
    auto* header = new QWidget(content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* numberColumn = new QVBoxLayout;
    auto* number = label(c.challanNumber, header, QStringLiteral("challanNumber"));
    QFont bold = scaledFont(number->font(), 1.2);
    bold.setBold(true);
    number->setFont(bold);
    setTextColour(number, AppColors::primary);
    numberColumn->addWidget(number);
    // The date is converted to local time first, so the user sees the clock time of this machine.
    numberColumn->addWidget(label(QStringLiteral("Date: ") + dateTime12h(c.challanDate.toLocalTime()), header, QStringLiteral("challanDate")));
    headerRow->addLayout(numberColumn, 1);
    auto* pill = label(c.status, header, QStringLiteral("challanStatus"));
    // Kept on one line, so the pill is as wide as its status text and does not break it.
    pill->setWordWrap(false);
    pill->setContentsMargins(10, 4, 10, 4);
    setTextColour(pill, c.isActive() ? kGreen : AppColors::error);
    setBackgroundColour(pill, c.isActive() ? kPaleGreen : kPaleRed);
    headerRow->addWidget(pill, 0, Qt::AlignTop);
    m_sections->addWidget(header);

    std::vector<std::pair<QString, QString>> recipient{{QStringLiteral("Name"), c.recipientName}};
    // Leaves out a row whose value is absent or empty, so the cards show no keys without values.
    // Name and Reason are put in directly and therefore appear even when empty.
    const auto addIf = [](std::vector<std::pair<QString, QString>>& rows, const QString& key, const std::optional<QString>& value) {
        if (value && !value->isEmpty())
            rows.emplace_back(key, *value);
    };
    addIf(recipient, QStringLiteral("GSTIN"), c.recipientGstin);
    addIf(recipient, QStringLiteral("Address"), c.recipientAddress);
    // State and its code share one row: "Kerala" with code "32" reads "Kerala (32)". The row
    // depends on the state alone, so a code without a state is not shown.
    if (c.recipientState && !c.recipientState->isEmpty())
        recipient.emplace_back(QStringLiteral("State"), *c.recipientState + QStringLiteral(" (") + present(c.recipientStateCode) + QLatin1Char(')'));
    addIf(recipient, QStringLiteral("Phone"), c.recipientPhone);
    m_sections->addWidget(sectionCard(QStringLiteral("Recipient Details"), QStringLiteral("recipientCard"), recipient, content));

    std::vector<std::pair<QString, QString>> transport{{QStringLiteral("Reason"), c.reasonForTransport}};
    addIf(transport, QStringLiteral("Mode"), c.transportMode);
    addIf(transport, QStringLiteral("Vehicle No."), c.vehicleNumber);
    addIf(transport, QStringLiteral("Transporter"), c.transporterName);
    addIf(transport, QStringLiteral("Transporter ID"), c.transporterId);
    m_sections->addWidget(sectionCard(QStringLiteral("Transport Details"), QStringLiteral("transportCard"), transport, content));

    m_sections->addWidget(label(QStringLiteral("Items (%1)").arg(c.items.size()), content, QStringLiteral("itemsHeading")));
    auto* model = new TextTableModel({QStringLiteral("Medicine"), QStringLiteral("HSN"), QStringLiteral("Batch"),
                                      QStringLiteral("Expiry"), QStringLiteral("Qty"), QStringLiteral("Free"),
                                      QStringLiteral("Unit"), QStringLiteral("Rate"), QStringLiteral("GST%"),
                                      QStringLiteral("CGST"), QStringLiteral("SGST"), QStringLiteral("Total")},
                                     content);
    std::vector<TableRow> rows;
    // Only an absent value becomes a dash; one that is present but empty leaves its cell blank.
    const auto orDash = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); };
    // The cells of each row must follow the order of the twelve column titles above, since nothing
    // but position ties them together. Quantities are rounded to whole numbers and GST% has one
    // decimal, so 12 shows as "12.0".
    for (const ChallanItem& item : c.items)
        rows.push_back({TableCell::strong(item.medicineName), TableCell::plain(orDash(item.hsnCode)),
                        TableCell::plain(orDash(item.batchNumber)), TableCell::plain(orDash(item.expiryDate)),
                        TableCell::plain(wholeNumber(item.quantity)), TableCell::plain(wholeNumber(item.freeQuantity)),
                        TableCell::plain(item.unit), TableCell::plain(formatMoney2(item.unitPrice)),
                        TableCell::plain(QString::number(item.gstPercent, 'f', 1)), TableCell::plain(formatMoney2(item.cgstAmount)),
                        TableCell::plain(formatMoney2(item.sgstAmount)), TableCell::strong(formatMoney2(item.totalPrice))});
    model->setRows(std::move(rows));
    m_lines = model;
    auto* table = new TextTableView(content);
    table->setObjectName(QStringLiteral("challanLines"));
    table->setModel(model);
    // Room for about a heading and the lines, up to a limit: 3 lines ask for 40 + 96 = 136 pixels,
    // while 10 would ask for 360 and any more stay at 360, so a long challan does not push the
    // totals far down.
    table->setMinimumHeight(std::min(360, 40 + 32 * int(c.items.size())));
    m_sections->addWidget(table);

    auto* totals = new QFrame(content);
    totals->setObjectName(QStringLiteral("challanTotals"));
    setBackgroundColour(totals, AppColors::primaryTint);
    auto* totalsRow = new QHBoxLayout(totals);
    // The figures are the challan's own stored totals; nothing is summed from the lines here.
    // Equal stretch gives the three boxes the same share of the width.
    const auto total = [&](const QString& name, double value, bool highlighted) {
        auto* box = new QVBoxLayout;
        box->addWidget(label(name, totals));
        auto* v = label(QStringLiteral("₹") + formatMoney2(value), totals, QStringLiteral("total_") + name);
        if (highlighted) {
            QFont f = scaledFont(v->font(), 1.2);
            f.setBold(true);
            v->setFont(f);
            setTextColour(v, AppColors::primary);
        }
        box->addWidget(v);
        totalsRow->addLayout(box, 1);
    };
    total(QStringLiteral("Sub Total"), c.subTotal, false);
    total(QStringLiteral("GST"), c.gstAmount, false);
    total(QStringLiteral("Grand Total"), c.totalValue, true);
    m_sections->addWidget(totals);

    if (c.notes && !c.notes->isEmpty())
        m_sections->addWidget(sectionCard(QStringLiteral("Notes"), QStringLiteral("notesCard"), {{QStringLiteral("Notes"), *c.notes}}, content));
    // Keeps the sections at the top when they are shorter than the view. The next fill takes this
    // stretch away with the rest.
    m_sections->addStretch(1);
}

// Prints the challan shown, one print at a time: the test of m_busy turns away a second call while
// the first still waits.
void ChallanDetailScreen::print()
{
    if (m_busy || !m_detail.state().challan)
        return;
    m_busy = true;
    showState();
    // The lambda captures nothing and takes the screen and the challan as parameters, because
    // parameters are kept in the coroutine's frame while captures would die with the temporary
    // lambda at the first wait. The challan is a copy, so a reload during printing cannot change
    // what is printed.
    [](ChallanDetailScreen* self, ChallanDetail challan) -> QCoro::Task<void> {
        const Guarded<ChallanDetailScreen> guard(self);
        co_await printChallan(self->m_scope, std::move(challan), self);
        // The page may have been closed while printing ran; m_busy must then not be touched, as it
        // went with the screen.
        if (!guard)
            co_return;
        self->m_busy = false;
        self->showState();
    }(this, *m_detail.state().challan);
}

// Asks first, then cancels through the notifier. The page stays open, and success is shown only by
// the state the notifier signals.
void ChallanDetailScreen::askCancel()
{
    [](ChallanDetailScreen* self) -> QCoro::Task<void> {
        const Guarded<ChallanDetailScreen> guard(self);
        // The colour macros have to be string literals, as they are joined with their neighbours
        // inside QStringLiteral at compile time. The same holds for the delete dialog.
        const ConfirmText text{QStringLiteral("Cancel Challan"), QStringLiteral("Are you sure you want to cancel this challan?"),
                               QStringLiteral("Cancel Challan"), QStringLiteral("No"),
                               QStringLiteral("background: " CSS_AMBER_600 "; color: white;"), QStringLiteral("cancelChallanDialog")};
        const bool yes = co_await ConfirmDialog::ask(text, self);
        // Both a refusal and a screen that went away behind the dialog end here, before anything
        // is changed.
        if (!guard || !yes)
            co_return;
        const Result<bool> done = co_await self->m_detail.cancelChallan();
        // The guard is tested again because the cancelling is a second wait. The failure is read
        // only after isFailure has confirmed there is one.
        if (guard && done.isFailure())
            AppNotification::show(self, done.failure().message, AppNotificationType::Error);
    }(this);
}

// Works like askCancel up to the answer of the notifier, but a success closes the page, since the
// challan it shows no longer exists.
void ChallanDetailScreen::askDelete()
{
    [](ChallanDetailScreen* self) -> QCoro::Task<void> {
        const Guarded<ChallanDetailScreen> guard(self);
        const ConfirmText text{QStringLiteral("Delete Challan"), QStringLiteral("This action cannot be undone. Delete this challan?"),
                               QStringLiteral("Delete"), QStringLiteral("No"),
                               QStringLiteral("background: " CSS_ERROR "; color: white;"), QStringLiteral("deleteChallanDialog")};
        const bool yes = co_await ConfirmDialog::ask(text, self);
        if (!guard || !yes)
            co_return;
        const Result<bool> done = co_await self->m_detail.deleteChallan();
        if (!guard)
            co_return;
        // After a failed delete the page stays open with its challan, so the user can try again.
        if (done.isFailure()) {
            AppNotification::show(self, done.failure().message, AppNotificationType::Error);
            co_return;
        }
        // Closing the page is also what leads to the callback given to open(), by which the opener
        // learns that the detail has gone.
        if (auto* page = qobject_cast<PageWindow*>(self->window()))
            page->close();
    }(this);
}

} // namespace kelvora
