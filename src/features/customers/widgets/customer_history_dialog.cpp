/*
 * Shows one customer's invoices and prescriptions in a popup under a header with the name and
 * totals. The constructor builds the header and four body pages (busy, message, empty and tabs),
 * and render() picks one of them from the state of the history holder each time that state
 * changes. Loading starts from the first show event, not from the constructor, and m_loadStarted
 * keeps the state left by an earlier customer off the screen until then. Rows reach the painter as
 * item roles: row() and render() set them, and HistoryRowDelegate reads them.
 */
#include "features/customers/widgets/customer_history_dialog.h"

#include "core/date_text.h"
#include "core/name_initials.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/customers/providers/customer_provider.h"
#include "widgets/icons/party_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The contract between the rows and their painter. An invoice sets AmountRole and CornerRole, a
// prescription sets BadgeRole, and the other three are common to both.
enum Role { IconRole = Qt::UserRole + 1, TitleRole, SubtitleRole, AmountRole, CornerRole, BadgeRole };

// One row of a history list: an icon, a bold title over a grey line, and at the right either a figure
// over a grey line or a badge (green for "Dispensed").
class HistoryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int rowHeight = 60;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The same height for any index, which is what allows the list to use uniform item sizes.
        return {option.rect.width(), rowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view hands the same painter to one row after another, so the pen, brush, font and
        // render hint are put back at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(12, 0, -12, 0);
        p->setPen(AppColors::border);
        p->drawLine(r.bottomLeft(), r.bottomRight());
        // Centred by taking half of 36 from the middle: in a row from y 0 to 59 the centre is 29
        // and the box starts at 11.
        const QRect iconBox(r.left(), r.center().y() - 18, 36, 36);
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::primaryTint);
        p->drawRoundedRect(iconBox, 8, 8);
        p->drawPixmap(iconBox.center() - QPoint(10, 10), partyIcon(index.data(IconRole).toString(), AppColors::primary, 20));

        const int textLeft = iconBox.right() + 12;
        const QString badge = index.data(BadgeRole).toString();
        const int rightWidth = 150;
        // In an item 424 wide at x 0, `r` runs from 12 to 411, this column starts at 261, and the
        // left texts get 261 - 59 - 8 = 194 pixels.
        const QRect right(r.right() - rightWidth, r.top(), rightWidth, r.height());
        const QRect left(textLeft, r.top(), right.left() - textLeft - 8, r.height());
        p->setPen(AppColors::text);
        p->setFont(interFont(13, QFont::DemiBold));
        // Taken after the bold font is set, so the title is shortened by the font it is drawn in.
        const QFontMetrics bold(p->font());
        p->drawText(QRect(left.left(), left.top() + 10, left.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                    bold.elidedText(index.data(TitleRole).toString(), Qt::ElideRight, left.width()));
        p->setFont(interFont(11, QFont::Normal));
        p->setPen(AppColors::textGrey);
        p->drawText(QRect(left.left(), left.top() + 30, left.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(SubtitleRole).toString());
        // A badge replaces the figure and its grey line; a row that had both would show only the
        // badge.
        if (!badge.isEmpty()) {
            // Compared with the very text render() writes, so rewording it there alone would turn
            // the green badge grey.
            const bool dispensed = badge == QLatin1String("Dispensed");
            p->setFont(interFont(11, QFont::DemiBold));
            // Eight pixels on each side of the text: 60 pixels of text make a pill of 76. The
            // corner radius below is half the height of 22, which rounds the ends fully.
            const int w = QFontMetrics(p->font()).horizontalAdvance(badge) + 16;
            const QRect pill(right.right() - w, r.center().y() - 11, w, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(dispensed ? AppColors::emerald100 : AppColors::greyBar);
            p->drawRoundedRect(pill, 11, 11);
            p->setPen(dispensed ? AppColors::emerald800 : AppColors::textGrey);
            p->drawText(pill, Qt::AlignCenter, badge);
        } else {
            p->setFont(interFont(13, QFont::DemiBold));
            p->setPen(AppColors::text);
            p->drawText(QRect(right.left(), right.top() + 10, right.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
                        index.data(AmountRole).toString());
            p->setFont(interFont(11, QFont::Normal));
            p->setPen(AppColors::textGrey);
            p->drawText(QRect(right.left(), right.top() + 30, right.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                        index.data(CornerRole).toString());
        }
        p->restore();
    }
};

// A tab's list, or its "No ..." line when it has no rows.
QWidget* historyList(QStandardItemModel* model, const QString& none, const QString& name, QWidget* parent)
{
    // The page is the parent of the label and the list, so deleting it removes both.
    auto* page = new QWidget(parent);
    auto* stack = new QStackedLayout(page);
    auto* empty = new QLabel(none, page);
    // Derived from the list's name: "historyInvoices" gives "historyInvoicesEmpty".
    empty->setObjectName(name + QStringLiteral("Empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 13px;"));
    auto* list = new QListView(page);
    list->setObjectName(name);
    // The view does not take ownership of its model, so the caller gives the model a parent.
    list->setModel(model);
    // Parented to the list because setItemDelegate does not take ownership either.
    list->setItemDelegate(new HistoryRowDelegate(list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    stack->addWidget(empty);
    stack->addWidget(list);
    // Index 0 is the label and 1 the list, in the order they were added. The choice is made once,
    // so the model must hold its rows before this function is called.
    stack->setCurrentIndex(model->rowCount() > 0 ? 1 : 0);
    return page;
}

QStandardItem* row(const QString& icon, const QString& title, const QString& subtitle)
{
    // The title is stored both as the item's ordinary text and under TitleRole, and the delegate
    // paints the latter. Nothing owns the item until appendRow takes it.
    auto* item = new QStandardItem(title);
    item->setData(icon, IconRole);
    item->setData(title, TitleRole);
    item->setData(subtitle, SubtitleRole);
    item->setEditable(false);
    return item;
}

} // namespace

CustomerHistoryDialog::CustomerHistoryDialog(ProviderContainer& container, Customer customer, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_customer(std::move(customer)),
      m_holder(&container.read(customerHistoryProvider))
{
    setObjectName(QStringLiteral("customerHistoryDialog"));
    setWindowTitle(m_customer.name.value_or(QString()));
    setMaximumSize(maxWidth, maxHeight);
    // The selector names this dialog's object name, so the border stays off the child widgets;
    // renaming the object would lose the style.
    setStyleSheet(QStringLiteral("QDialog#customerHistoryDialog { background: " CSS_WHITE "; border: 1px solid " CSS_BORDER "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("historyHeader"));
    // The label rule reaches the labels inside the header; the phone and the invoice count set a
    // fainter white of their own.
    header->setStyleSheet(QStringLiteral("QFrame#historyHeader { background: " CSS_PRIMARY "; } QLabel { color: white; }"));
    auto* band = new QHBoxLayout(header);
    band->setContentsMargins(16, 14, 10, 14);
    band->setSpacing(12);
    auto* avatar = new QLabel(nameInitials(m_customer.name.value_or(QString()), QStringLiteral("?")), header);
    avatar->setObjectName(QStringLiteral("historyInitials"));
    // A square of 44 with a corner radius of 22 comes out as a circle, so the two numbers change
    // together.
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(interFont(16, QFont::Bold));
    avatar->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.22); border-radius: 22px;"));
    band->addWidget(avatar);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* name = new QLabel(m_customer.name.value_or(QString()), header);
    name->setObjectName(QStringLiteral("historyName"));
    name->setFont(interFont(16, QFont::Bold));
    auto* phone = new QLabel(m_customer.phoneNumber.value_or(QString()), header);
    phone->setObjectName(QStringLiteral("historyPhone"));
    phone->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    who->addWidget(name);
    who->addWidget(phone);
    band->addLayout(who, 1);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(2);
    // Left without text here, as is the count below; render() fills and shows them once a history
    // has arrived.
    m_total = new QLabel(header);
    m_total->setObjectName(QStringLiteral("historyTotal"));
    m_total->setFont(interFont(16, QFont::Bold));
    m_total->setAlignment(Qt::AlignRight);
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("historyCount"));
    m_count->setAlignment(Qt::AlignRight);
    m_count->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    totals->addWidget(m_total);
    totals->addWidget(m_count);
    band->addLayout(totals);
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("historyClose"));
    close->setIcon(QIcon(partyIcon(QStringLiteral("close"), AppColors::white, 18)));
    close->setFlat(true);
    close->setFixedSize(32, 32);
    close->setToolTip(QStringLiteral("Close"));
    close->setStyleSheet(QStringLiteral("border: none;"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    band->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* bodyHolder = new QWidget(this);
    // One page is visible at a time. render() selects by widget and not by index, so the order in
    // which the pages are added does not matter to it.
    m_body = new QStackedLayout(bodyHolder);
    m_busy = new QWidget(bodyHolder);
    auto* busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addWidget(new BusyMark(m_busy, 32), 0, Qt::AlignCenter);
    m_message = new QLabel(bodyHolder);
    m_message->setObjectName(QStringLiteral("historyMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_empty = new QWidget(bodyHolder);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto* emptyIcon = new QLabel(m_empty);
    emptyIcon->setPixmap(partyIcon(QStringLiteral("history"), AppColors::hint, 48));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel(QStringLiteral("No purchase history yet"), m_empty);
    emptyText->setObjectName(QStringLiteral("historyEmpty"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px;"));
    emptyLayout->addWidget(emptyIcon);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    m_tabs = new QTabWidget(bodyHolder);
    m_tabs->setObjectName(QStringLiteral("historyTabs"));
    m_tabs->setDocumentMode(true);
    m_body->addWidget(m_busy);
    m_body->addWidget(m_message);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_tabs);
    column->addWidget(bodyHolder, 1);
    resize(maxWidth, maxHeight);

    if (m_holder)
        connect(m_holder, &StateNotifierBase::changed, this, &CustomerHistoryDialog::render);
    // Shows the busy page whatever the holder contains, because the load has not started yet.
    render();
}

CustomerHistoryDialog* CustomerHistoryDialog::open(ProviderContainer& container, Customer customer, QWidget* parent)
{
    auto* dialog = new CustomerHistoryDialog(container, std::move(customer), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a parent window the dialog keeps the full size set by the constructor and the place
    // Qt gives it.
    if (QWidget* window = parent ? parent->window() : nullptr) {
        const QRect area = window->geometry();
        // Leaves at least 20 pixels of the window on each side: a window of 500 by 400 allows at
        // most 460 by 360.
        dialog->resize(std::min(maxWidth, area.width() - 40), std::min(maxHeight, area.height() - 40));
        // Done after the resize, since the dialog's own centre depends on its final size.
        dialog->move(area.center() - dialog->rect().center());
    }
    dialog->show();
    return dialog;
}

void CustomerHistoryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but its history is loaded only the first time.
    if (m_loadStarted)
        return;
    // Set ahead of loadHistory, so the changes the load reports are drawn from the holder's state
    // and not held at the busy page.
    m_loadStarted = true;
    // Once the dialog has been drawn: the holder forgets the customer shown before and loads this one.
    QTimer::singleShot(0, this, [this] {
        // The timer has the dialog as its context and does not fire once it is deleted; the holder
        // can go separately and is tested here.
        if (m_holder)
            m_holder->loadHistory(m_customer.id.value_or(QString()));
    });
}

// Draws the state from scratch and stops at the first case that fits: loading, an error, no
// history, an empty history, then the tabs. An error therefore hides a history held beside it.
void CustomerHistoryDialog::render()
{
    // Used as the state when the holder is gone. Declared first because `s` may refer to it.
    const CustomerHistoryState none;
    const CustomerHistoryState& s = m_holder ? m_holder->state() : none;
    // Until this dialog's load has started, the holder may still hold another customer's history.
    const bool loading = !m_loadStarted || s.isLoading;
    const bool loaded = !loading && s.history.has_value();
    m_total->setVisible(loaded);
    m_count->setVisible(loaded);
    if (loading) {
        m_body->setCurrentWidget(m_busy);
        return;
    }
    if (s.errorMessage) {
        m_message->setText(*s.errorMessage);
        // The label serves both the error and the "No data" line, so each sets its own colour or
        // would inherit the other's.
        m_message->setStyleSheet(QStringLiteral("color: " CSS_RED_600 "; font-size: 14px;"));
        m_body->setCurrentWidget(m_message);
        return;
    }
    // Also reached when the holder has gone after the load began, as the blank state has neither
    // an error nor a history.
    if (!s.history) {
        m_message->setText(QStringLiteral("No data"));
        m_message->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px;"));
        m_body->setCurrentWidget(m_message);
        return;
    }
    const CustomerHistoryResponse& h = *s.history;
    // Filled before the test for emptiness, so a customer without entries still gets figures in
    // the header.
    m_total->setText(formatRupees(h.totalSpent));
    m_count->setText(QStringLiteral("%1 invoices").arg(h.totalInvoices));
    // Needs both lists to be empty. If just one is, the tabs appear and that tab shows its own "No
    // ..." line.
    if (h.invoices.empty() && h.prescriptions.empty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // render() can run again, so the old tabs go first or they would pile up. The next page moves
    // to index 0 after each removal, and removeTab does not delete the page, hence deleteLater.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->deleteLater();
    }
    auto* invoices = new QStandardItemModel(m_tabs);
    for (const CustomerInvoiceSummary& invoice : h.invoices) {
        // Three items paid by "Cash" read "3 items • Cash". The payment text is filled in last, so
        // a percent mark inside it is not taken for a placeholder.
        QStandardItem* item = row(QStringLiteral("receipt"), invoice.invoiceNumber,
                                  QStringLiteral("%1 items • %2").arg(invoice.itemCount).arg(invoice.paymentMode));
        item->setData(formatRupees(invoice.totalAmount), AmountRole);
        item->setData(dateTime12h(invoice.createdAt), CornerRole);
        invoices->appendRow(item);
    }
    auto* prescriptions = new QStandardItemModel(m_tabs);
    for (const CustomerPrescriptionSummary& p : h.prescriptions) {
        // A prescription without a doctor's name is titled "Dr. Unknown".
        QStandardItem* item = row(QStringLiteral("medical"),
                                  QStringLiteral("Dr. ") + (p.doctorName.isEmpty() ? QStringLiteral("Unknown") : p.doctorName),
                                  dateTime12h(p.uploadedAt));
        // The words the delegate compares with when it colours the badge.
        item->setData(p.isDispensed ? QStringLiteral("Dispensed") : QStringLiteral("Pending"), BadgeRole);
        prescriptions->appendRow(item);
    }
    // Comes after the rows are appended, because historyList looks at the row count only once.
    m_tabs->addTab(historyList(invoices, QStringLiteral("No invoices"), QStringLiteral("historyInvoices"), m_tabs),
                   QStringLiteral("Invoices"));
    m_tabs->addTab(historyList(prescriptions, QStringLiteral("No prescriptions"), QStringLiteral("historyPrescriptions"),
                               m_tabs),
                   QStringLiteral("Prescriptions"));
    // A further render therefore brings the user back to the invoices.
    m_tabs->setCurrentIndex(0);
    m_body->setCurrentWidget(m_tabs);
}

} // namespace kelvora
