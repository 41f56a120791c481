/*
 * Shows the orders as a list beside the details of one order and keeps both in step with the
 * server. fetchOrders fills m_orders, which renderList draws; a picked row goes through
 * fetchOrderDetails into m_shown, which renderShown draws. updateStatus sends a new status and,
 * once it is accepted, changes both held copies without reading them again. The render methods
 * only read the members, so state is set first and rendered after. Every coroutine tests its
 * Guarded handle after waiting for a reply and before it uses a member, because the screen may be
 * destroyed meanwhile.
 */
#include "features/catalog/screens/admin_orders_screen.h"

#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/plain_parts.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Ids are compared and put into request paths in the text form given here, so both sides of a
// comparison must come through this function.
QString textOr(const json& order, const char* key, const QString& fallback)
{
    const json* v = jsonGiven(order, key);
    return v ? jsonText(*v) : fallback;
}

// An order without a readable "createdAt" gives an empty text. The moment is moved to the
// machine's own time zone before it is formatted: 10:30 UTC reads 04:00 PM with "hh:mm AP" on a
// machine at UTC+5:30.
QString localTime(const json& order, const QString& pattern)
{
    const std::optional<QDateTime> at = readDateTime(order, "createdAt");
    return at ? at->toLocalTime().toString(pattern) : QString();
}

QString rupees(const json& object, const char* key)
{
    return formatRupees(readDouble(object, key));
}

// The middle column takes the room left; the outer ones are as wide as given.
void threeColumns(TextTableView* view, int first, int last)
{
    // The view must have its model by now, because the header has no sections to address without
    // one. Fixed is set for all sections first and then lifted for section 1; the other way round
    // it would undo the stretch.
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(0, first);
    header->resizeSection(2, last);
    view->verticalHeader()->setDefaultSectionSize(54);
}

QPushButton* actionButton(const QString& text, const QString& name, const QString& style, QWidget* parent)
{
    auto* button = new QPushButton(literalText(text), parent);
    button->setObjectName(name);
    button->setStyleSheet(style);
    return button;
}

} // namespace

OrderStatusLook orderStatusLook(const json& status)
{
    if (status.is_number_integer()) {
        switch (status.get<qint64>()) {
        case 0: return {QStringLiteral("Pending"), AppColors::orange500};
        case 1: return {QStringLiteral("Confirmed"), AppColors::blue600};
        case 2: return {QStringLiteral("Completed"), AppColors::green600};
        case 3: return {QStringLiteral("Cancelled"), AppColors::red600};
        default: break;
        }
    }
    return {QStringLiteral("Unknown"), AppColors::textGrey};
}

// The widget pointers have no initial value in the class, so all of them are assigned here before
// the first render call at the end. The order in which pages are added to the two stacks matters
// as well, since the render methods choose a page by its number.
AdminOrdersScreen::AdminOrdersScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_api(container)
{
    setObjectName(QStringLiteral("adminOrdersScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);

    // The list takes 380 px where there is room, down to 300 in the smallest window.
    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("ordersSidebar"));
    left->setMinimumWidth(300);
    left->setMaximumWidth(380);
    // Labels are frames too, so the rule names this one frame; a bare QFrame rule would draw the
    // border round the labels inside it.
    left->setStyleSheet(QStringLiteral("QFrame#ordersSidebar { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 12, 0, 0);
    auto* head = new QHBoxLayout();
    head->setContentsMargins(16, 0, 12, 8);
    auto* heading = plainLabel(QStringLiteral("WhatsApp Orders"), QStringLiteral("ordersTitle"), left);
    heading->setFont(interFont(16, QFont::Bold));
    head->addWidget(heading, 1);
    // An icon button: the application's style paints every push button as a filled teal one, which hid
    // the grey icon.
    auto* refresh = new QToolButton(left);
    refresh->setObjectName(QStringLiteral("ordersRefresh"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::textGrey, 18));
    refresh->setIconSize(QSize(18, 18));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAutoRaise(true);
    // The returned task is dropped: a QCoro task starts at once and runs on without an owner.
    connect(refresh, &QToolButton::clicked, this, [this] { fetchOrders(); });
    head->addWidget(refresh);
    leftColumn->addLayout(head);
    // Pages by number, as renderList uses them: 0 busy, 1 no orders, 2 the table.
    m_listStack = new QStackedWidget(left);
    m_listStack->addWidget(centredColumn(m_listStack, {new BusyMark(nullptr, 24)}));
    auto* inbox = new QLabel;
    inbox->setPixmap(shellIconPixmap(QStringLiteral("inbox"), AppColors::hint, 48));
    auto* none = plainLabel(QStringLiteral("No orders yet"), QStringLiteral("ordersEmpty"), nullptr);
    none->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_listStack->addWidget(centredColumn(m_listStack, {inbox, none}));
    m_listModel = new TextTableModel({QStringLiteral("Customer"), QStringLiteral("Total"), QStringLiteral("Status")}, this);
    m_listView = new TextTableView(m_listStack);
    m_listView->setObjectName(QStringLiteral("ordersList"));
    m_listView->setModel(m_listModel);
    // The customer gives way to the total and the status, shown whole.
    m_listView->fitColumns({0});
    m_listView->verticalHeader()->setDefaultSectionSize(56);
    // The row number is used directly as an index into m_orders, which holds because renderList
    // makes one row per order in the same order. A double click can run this more than once; the
    // ticket in fetchOrderDetails then lets only the last load through.
    const auto open = [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < int(m_orders.size()))
            fetchOrderDetails(textOr(m_orders[size_t(index.row())], "id", {}));
    };
    connect(m_listView, &QTableView::clicked, this, open);
    connect(m_listView, &QTableView::activated, this, open);
    m_listStack->addWidget(m_listView);
    leftColumn->addWidget(m_listStack, 1);
    // The two sides share the width 2 to 3, as far as their limits allow. A screen of 1000 px
    // leaves 952 after margins and spacing; two fifths of that is 381, so the cap of 380 holds and
    // the details take the rest. At 800 px the share is about 300, the least width.
    row->addWidget(left, 2);

    // Pages by number, as renderShown uses them: 0 the hint, 1 busy, 2 the details.
    m_shownStack = new QStackedWidget(this);
    m_shownStack->setObjectName(QStringLiteral("orderDetail"));
    auto* pick = plainLabel(QStringLiteral("Select an order to view details"), QStringLiteral("orderSelectHint"), nullptr);
    pick->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_shownStack->addWidget(centredColumn(m_shownStack, {pick}));
    m_shownStack->addWidget(centredColumn(m_shownStack, {new BusyMark(nullptr, 24)}));
    auto* detail = new QWidget(m_shownStack);
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    auto* header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_detailHeader = header;
    auto* titles = new QVBoxLayout();
    auto* caption = plainLabel(QStringLiteral("Order Details"), {}, detail);
    caption->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    titles->addWidget(caption);
    m_name = plainLabel(QString(), QStringLiteral("orderCustomer"), detail);
    m_name->setFont(interFont(22, QFont::Bold));
    titles->addWidget(m_name);
    m_contact = plainLabel(QString(), QStringLiteral("orderContact"), detail);
    m_contact->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    titles->addWidget(m_contact);
    header->addLayout(titles, 1);
    auto* side = new QVBoxLayout();
    m_chip = plainLabel(QString(), QStringLiteral("orderStatus"), detail);
    side->addWidget(m_chip, 0, Qt::AlignRight);
    auto* buttons = new QHBoxLayout();
    m_cancel = actionButton(QStringLiteral("Cancel"), QStringLiteral("orderCancel"),
                            QStringLiteral("QPushButton { color: " CSS_RED_600 "; border: 1px solid " CSS_RED_600 "; border-radius: 8px; padding: 7px 14px; background: white; }"), detail);
    m_confirm = actionButton(QStringLiteral("Confirm Order"), QStringLiteral("orderConfirm"),
                             QStringLiteral("QPushButton { background: " CSS_BLUE_600 "; color: white; border-radius: 8px; padding: 7px 14px; font-weight: 600; }"), detail);
    m_complete = actionButton(QStringLiteral("Mark as Completed"), QStringLiteral("orderComplete"),
                              QStringLiteral("QPushButton { background: " CSS_GREEN_600 "; color: white; border-radius: 8px; padding: 7px 14px; font-weight: 600; }"), detail);
    m_complete->setIcon(shellIcon(QStringLiteral("check"), AppColors::white, 16));
    // The id is read at the click, not when the buttons are built, since the same three buttons
    // serve every order shown later.
    const auto setStatus = [this](int status) {
        if (m_shown)
            updateStatus(textOr(*m_shown, "id", {}), status);
    };
    // The numbers are the codes that orderStatusLook names: 3 Cancelled, 1 Confirmed, 2 Completed.
    connect(m_cancel, &QPushButton::clicked, this, [setStatus] { setStatus(3); });
    connect(m_confirm, &QPushButton::clicked, this, [setStatus] { setStatus(1); });
    connect(m_complete, &QPushButton::clicked, this, [setStatus] { setStatus(2); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_complete);
    side->addLayout(buttons);
    header->addLayout(side);
    detailColumn->addLayout(header);

    auto* card = new QFrame(detail);
    card->setObjectName(QStringLiteral("orderItemsCard"));
    card->setStyleSheet(QStringLiteral("QFrame#orderItemsCard { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    auto* itemsHeading = plainLabel(QStringLiteral("Order Items"), QStringLiteral("orderItemsTitle"), card);
    itemsHeading->setFont(interFont(15, QFont::DemiBold));
    cardColumn->addWidget(itemsHeading);
    m_itemsModel = new TextTableModel({QStringLiteral("Qty"), QStringLiteral("Medicine"), QStringLiteral("Total")}, this);
    auto* items = new TextTableView(card);
    items->setObjectName(QStringLiteral("orderItems"));
    items->setModel(m_itemsModel);
    threeColumns(items, 60, 120);
    cardColumn->addWidget(items, 1);
    auto* foot = new QHBoxLayout();
    auto* totalLabel = plainLabel(QStringLiteral("Total Amount"), {}, card);
    totalLabel->setFont(interFont(15, QFont::DemiBold));
    foot->addWidget(totalLabel, 1);
    m_total = plainLabel(QString(), QStringLiteral("orderTotal"), card);
    m_total->setFont(interFont(20, QFont::Bold));
    m_total->setStyleSheet(QStringLiteral("color: " CSS_GREEN_600 ";"));
    foot->addWidget(m_total);
    cardColumn->addLayout(foot);
    detailColumn->addWidget(card, 1);
    m_shownStack->addWidget(detail);
    row->addWidget(m_shownStack, 3);

    // With the initial member values these two calls show the busy page at the left and the hint
    // at the right. fetchOrders then runs up to its first wait inside the constructor, so it has
    // to come after everything it renders into.
    renderList();
    renderShown();
    fetchOrders();
}

// Coroutines may still be waiting for a reply at this point; ending their guards makes them stop
// at their check instead of using members that are gone.
AdminOrdersScreen::~AdminOrdersScreen()
{
    endGuards(this);
}

void AdminOrdersScreen::resizeEvent(QResizeEvent* event)
{
    // Below this width the name, the status and the three actions do not fit one row beside the list.
    constexpr int sideBySide = 920;
    // At 919 px the header is stacked, at 920 it is one row. The layouts are touched only when the
    // direction really changes, not at every step of a window drag.
    const auto direction = width() >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_detailHeader->direction() != direction) {
        m_detailHeader->setDirection(direction);
        // The details page may be hidden behind the hint: its least size is measured anew all the same.
        m_detailHeader->parentWidget()->layout()->invalidate();
        m_shownStack->updateGeometry();
    }
    QWidget::resizeEvent(event);
}

// Rebuilds the whole table from m_orders and marks the order held in m_shown, so it has to be
// called after a change of either.
void AdminOrdersScreen::renderList()
{
    std::vector<TableRow> rows;
    const QString shownId = m_shown ? textOr(*m_shown, "id", {}) : QString();
    int current = -1;
    for (const json& order : m_orders) {
        // The test for an empty id matters: with nothing shown shownId is empty, and an order
        // without an id would also read as empty and be marked as the shown one.
        const bool isShown = !shownId.isEmpty() && textOr(order, "id", {}) == shownId;
        if (isShown)
            current = int(rows.size());
        TableCell name = isShown ? TableCell::coloured(textOr(order, "customerName", QStringLiteral("Unknown")), AppColors::primary)
                                 : TableCell::plain(textOr(order, "customerName", QStringLiteral("Unknown")));
        name.bold = true;
        name.detail = textOr(order, "customerPhone", {});
        TableCell total = TableCell::strong(rupees(order, "totalAmount"));
        total.alignRight = true;
        total.detail = localTime(order, QStringLiteral("MMM dd, hh:mm AP"));
        const OrderStatusLook look = orderStatusLook(order.value("status", json()));
        rows.push_back({name, total, TableCell::tag(look.text, look.colour)});
    }
    // The row is selected after the new rows are in, since its number refers to them. selectRow
    // sends neither clicked nor activated, so this does not start another load of the details.
    m_listModel->setRows(std::move(rows));
    if (current >= 0)
        m_listView->selectRow(current);
    // Busy goes before the other two, so a reload hides the rows still held from the load before
    // until it has ended.
    m_listStack->setCurrentIndex(m_listBusy ? 0 : m_orders.empty() ? 1 : 2);
}

// Draws m_shown. Busy is tested first: while another order loads, m_shown still holds the earlier
// one, which comes back into view if that load fails.
void AdminOrdersScreen::renderShown()
{
    if (m_shownBusy) {
        m_shownStack->setCurrentIndex(1);
        return;
    }
    if (!m_shown) {
        m_shownStack->setCurrentIndex(0);
        return;
    }
    const json& order = *m_shown;
    m_name->setText(textOr(order, "customerName", QStringLiteral("Unknown")));
    m_contact->setText(textOr(order, "customerPhone", {}) + QStringLiteral("   ·   ") +
                       localTime(order, QStringLiteral("dd MMM yyyy, hh:mm AP")));
    const json status = order.value("status", json());
    const OrderStatusLook look = orderStatusLook(status);
    m_chip->setText(look.text.toUpper());
    // Both places of %1 take the status colour. The fill is the same colour with an alpha of 30,
    // written as #AARRGGBB: #112233 becomes #1e112233.
    m_chip->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; background: %2; border-radius: 10px; padding: 3px 10px; font-weight: 700;")
                              .arg(look.colour.name(), QColor(look.colour.red(), look.colour.green(), look.colour.blue(), 30).name(QColor::HexArgb)));
    // A status that is not an integer becomes -1, which matches no button. So 0 offers Cancel and
    // Confirm Order, 1 offers Mark as Completed, and any other value offers nothing.
    const qint64 value = status.is_number_integer() ? status.get<qint64>() : -1;
    m_cancel->setVisible(value == 0);
    m_confirm->setVisible(value == 0);
    m_complete->setVisible(value == 1);
    // The rows are set even when the order has no "items" list; otherwise the lines of the order
    // shown before would stay in the table.
    std::vector<TableRow> rows;
    if (const json* items = readOptList(order, "items"))
        for (const json& line : *items) {
            TableCell quantity = TableCell::coloured(textOr(line, "quantity", QStringLiteral("0")) + QStringLiteral("x"), AppColors::primaryDark);
            quantity.bold = true;
            TableCell name = TableCell::strong(textOr(line, "medicineName", {}));
            name.detail = rupees(line, "unitPrice") + QStringLiteral(" each");
            TableCell total = TableCell::strong(rupees(line, "totalPrice"));
            total.alignRight = true;
            rows.push_back({quantity, name, total});
        }
    m_itemsModel->setRows(std::move(rows));
    m_total->setText(rupees(order, "totalAmount"));
    m_shownStack->setCurrentIndex(2);
}

// Reads the list again. A failed load leaves m_orders as it was, so the rows read earlier return
// to view with the message.
QCoro::Task<void> AdminOrdersScreen::fetchOrders()
{
    const Guarded<AdminOrdersScreen> self(this);
    m_listBusy = true;
    renderList();
    // The failure is kept as text and reported further down, after the guard: the handler may run
    // when the screen is already gone and so must not touch it.
    QString failure;
    json reply;
    try {
        reply = co_await m_api.get("/api/v1/orders");
        // Without this test an object in place of the list would be walked value by value as if
        // each were an order. The exception joins the path of a failed request.
        if (!reply.is_array())
            throw std::runtime_error("the reply is not a list");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_listBusy = false;
    if (!failure.isEmpty()) {
        renderList();
        AppNotification::snackBar(this, QStringLiteral("Failed to load orders: ") + failure, {.background = SnackColors::red});
        co_return;
    }
    m_orders = std::move(reply);
    renderList();
    // The first order is opened only when none is shown, so a refresh does not take the user away
    // from the order being read.
    if (!m_orders.empty() && !m_shown) {
        const QString first = textOr(m_orders[0], "id", QString());
        co_await fetchOrderDetails(first);
    }
}

// The id is taken by value because the coroutine goes on after the caller's string may have ended.
QCoro::Task<void> AdminOrdersScreen::fetchOrderDetails(QString orderId)
{
    const Guarded<AdminOrdersScreen> self(this);
    // If order A is picked and then B, the reply for A finds its ticket outdated and leaves at
    // once. It does not clear m_shownBusy, because the load of B is still running and clears it
    // itself.
    const quint64 ticket = m_detailLoads.next();
    m_shownBusy = true;
    renderShown();
    bool failed = false;
    json reply;
    try {
        reply = co_await m_api.get(ApiPath("/api/v1/orders") / orderId);
    } catch (const std::exception&) {
        failed = true;
    }
    // Another order picked meanwhile: its details are the ones to show.
    if (!self || !m_detailLoads.isCurrent(ticket))
        co_return;
    m_shownBusy = false;
    if (failed) {
        renderShown();
        AppNotification::snackBar(this, QStringLiteral("Failed to load order details"), {.background = SnackColors::red});
        co_return;
    }
    // A reply that is not an object empties the right side back to the hint.
    if (reply.is_object())
        m_shown = std::move(reply);
    else
        m_shown.reset();
    renderShown();
    // The list is drawn again too, because the marked row follows m_shown.
    renderList();
}

// Nothing changes on the screen until the server has accepted the status, so a failure needs no
// undoing.
QCoro::Task<void> AdminOrdersScreen::updateStatus(QString orderId, int status)
{
    const Guarded<AdminOrdersScreen> self(this);
    bool failed = false;
    try {
        // The bare number, not an object.
        co_await m_api.send("PUT", ApiPath("/api/v1/orders") / orderId / "status", json(status));
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        AppNotification::snackBar(this, QStringLiteral("Failed to update status"), {.background = SnackColors::red});
        co_return;
    }
    // Another order may have been opened during the request, so the shown one is changed only if
    // it is still the order that was sent.
    if (m_shown && textOr(*m_shown, "id", {}) == orderId)
        (*m_shown)["status"] = status;
    // The order is looked up by its id, since a refresh during the request may have replaced the
    // list and moved its rows.
    for (json& order : m_orders)
        if (textOr(order, "id", {}) == orderId) {
            order["status"] = status;
            break;
        }
    renderShown();
    renderList();
    AppNotification::snackBar(this, QStringLiteral("Order status updated"), {.background = SnackColors::green});
}

} // namespace kelvora
