/*
 * Shows a store's catalogue as cards to a customer, who fills a cart and sends it as an order.
 * fetchCatalog fills m_catalogue and the model; the list turns clicks and keys into a part of a
 * card, and the screen turns that part into a change of m_cart. The model is built on a pointer to
 * that same cart, so a change of the cart has to be followed by renderCart, which refreshes the
 * cards and the cart button. The review sheet works on its own lines, posts them and emits placed,
 * upon which the screen empties the cart.
 */
#include "features/catalog/screens/public_catalog_screen.h"

#include "core/guarded.h"
#include "core/json_records.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "providers/api_config_provider.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/plain_parts.h"
#include "widgets/load_state_stack.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;

} // namespace

// --- model

void PublicCatalogModel::show(std::vector<CatalogItemDto> items)
{
    // The reset tells the list that all rows are new, so its current card is lost; for a mere
    // change of quantities cartChanged is the gentler way.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

// Reports every row as changed without a reset, so the scroll position and the current card stay.
// An empty model is left out because its last row would be -1, which is no valid index.
void PublicCatalogModel::cartChanged()
{
    if (!m_items.empty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
}

int PublicCatalogModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a card, and a card has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PublicCatalogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The delegate draws from item() and quantity() directly; the name is given here for those
    // that ask the model itself, such as screen readers.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return item(index.row()).medicineName;
    return {};
}

// --- delegate

QRect PublicCatalogDelegate::cardRect(const QRect& item)
{
    // Leaves 16 px at each side and 4 px above and below, so neighbouring cards stand 8 px apart.
    // An item 400 px wide starting at 0 has a card from 16 to 383. Painting and hit testing both
    // measure from here, which keeps a click on what is drawn.
    return QRect(item.left() + 16, item.top() + 4, item.width() - 32, rowHeight - 8);
}

// A circle of 36 px, centred in the height of the card. With the card ending at 383 it covers 331
// to 366.
QRect PublicCatalogDelegate::addRect(const QRect& item)
{
    const QRect card = cardRect(item);
    return QRect(card.right() - 52, card.center().y() - 18, 36, 36);
}

QRect PublicCatalogDelegate::plusRect(const QRect& item)
{
    // The plus stands where the cart mark was, so repeated clicks on one spot go on adding.
    return addRect(item);
}

QRect PublicCatalogDelegate::minusRect(const QRect& item)
{
    // Moved left by 84 px: in the same example the minus covers 247 to 282, which leaves 48 px up
    // to the plus for the quantity.
    return addRect(item).translated(-84, 0);
}

// The height is the same for all cards, which the list relies on with setUniformItemSizes.
QSize PublicCatalogDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(200, rowHeight);
}

// Draws one card from the model's line and its quantity in the cart. The places of the marks come
// from the same functions that partAt uses; moving a mark here alone would part the picture from
// the clicks.
void PublicCatalogDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const CatalogItemDto& line = m_model->item(row);
    const qint64 quantity = m_model->quantity(row);
    // The list uses one painter for many cards, so pen, brush, font and render hint are put back
    // at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    p->setPen(QPen((option.state & QStyle::State_HasFocus) ? AppColors::primary : AppColors::border, 1));
    p->setBrush(AppColors::white);
    // Moved in by half a pixel so that the 1 px border falls on whole pixels and stays sharp.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const int left = card.left() + 16;
    // The text ends 12 px before the leftmost mark. In an item 400 px wide it starts at 32 and has
    // 287 px beside the cart mark, but 203 px once the minus is there.
    const int right = (quantity > 0 ? minusRect(option.rect).left() : addRect(option.rect).left()) - 12;
    // In a very narrow window the marks can reach past the start of the text; the width then stays
    // at 0 instead of going negative.
    const int width = std::max(0, right - left);
    int y = card.top() + 10;
    p->setFont(interFont(15, QFont::Bold));
    p->setPen(AppColors::text);
    p->drawText(QRect(left, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(line.medicineName, Qt::ElideRight, width));
    y += 21;
    p->setFont(interFont(12, QFont::Normal));
    // A missing or empty generic name takes no room, so the manufacturer moves up into its place.
    if (line.genericName && !line.genericName->isEmpty()) {
        p->setPen(AppColors::textGrey);
        p->drawText(QRect(left, y, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(*line.genericName, Qt::ElideRight, width));
        y += 16;
    }
    if (line.manufacturerName && !line.manufacturerName->isEmpty()) {
        p->setPen(AppColors::hint);
        p->drawText(QRect(left, y, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(*line.manufacturerName, Qt::ElideRight, width));
    }
    p->setFont(interFont(14, QFont::DemiBold));
    p->setPen(kTeal);
    // Placed from the bottom of the card, not from y, so that prices stand at the same height
    // however many lines are above them.
    p->drawText(QRect(left, card.bottom() - 26, width, 20), Qt::AlignLeft | Qt::AlignVCenter, formatRupees(line.linePrice()));

    const auto mark = [&](const QRect& r, const QString& icon) {
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::primaryTint);
        p->drawEllipse(r);
        p->drawPixmap(QRect(r.center().x() - 9, r.center().y() - 9, 18, 18), shellIconPixmap(icon, kTeal, 18));
    };
    // Has to agree with partAt, which tells a card with one mark from a card with two by the same
    // test.
    if (quantity <= 0) {
        mark(addRect(option.rect), QStringLiteral("cart"));
    } else {
        mark(minusRect(option.rect), QStringLiteral("remove"));
        mark(plusRect(option.rect), QStringLiteral("add"));
        p->setFont(interFont(15, QFont::Bold));
        p->setPen(AppColors::text);
        const QRect between(minusRect(option.rect).right(), card.center().y() - 12,
                            plusRect(option.rect).left() - minusRect(option.rect).right(), 24);
        p->drawText(between, Qt::AlignCenter, QString::number(quantity));
    }
    p->restore();
}

// --- list

PublicCatalogList::PublicCatalogList(PublicCatalogModel* model, QWidget* parent)
    : CardListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("publicCatalogList"));
    setModel(model);
    setItemDelegate(new PublicCatalogDelegate(model, this));
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    // The base class hands the part over as a plain int; it is turned back into the enum here.
    connect(this, &CardListView::cardClicked, this,
            [this](int row, int part) { Q_EMIT partClicked(row, CatalogCardPart(part)); });
}

// Names the part of a card under a point of the viewport. The gaps around a card and rows outside
// the model give None; a point on the card beside its marks gives Card.
int PublicCatalogList::partAt(int row, const QPoint& pos) const
{
    if (row < 0 || row >= m_model->rowCount())
        return int(CatalogCardPart::None);
    QRect item = visualRect(m_model->index(row));
    // QRect counts its right edge as inside, hence the -1: a viewport of 400 px ends at 399.
    item.setRight(viewport()->width() - 1);
    if (!PublicCatalogDelegate::cardRect(item).contains(pos))
        return int(CatalogCardPart::None);
    // Without a quantity only the cart mark exists, so the place where the minus would be counts
    // as plain card.
    if (m_model->quantity(row) <= 0)
        return PublicCatalogDelegate::addRect(item).contains(pos) ? int(CatalogCardPart::Add) : int(CatalogCardPart::Card);
    if (PublicCatalogDelegate::minusRect(item).contains(pos))
        return int(CatalogCardPart::Minus);
    if (PublicCatalogDelegate::plusRect(item).contains(pos))
        return int(CatalogCardPart::Plus);
    return int(CatalogCardPart::Card);
}

// Plus and minus act on the current card, as its marks do. The equals key counts as plus because
// many keyboards have both on one key and plus would need Shift. With no current card these keys
// go on like any other, first to cardKey and then to the base class.
void PublicCatalogList::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool onCard = row >= 0 && row < m_model->rowCount();
    if (onCard && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        Q_EMIT partClicked(row, CatalogCardPart::Plus);
        return;
    }
    if (onCard && event->key() == Qt::Key_Minus) {
        Q_EMIT partClicked(row, CatalogCardPart::Minus);
        return;
    }
    if (!cardKey(event, m_model->rowCount(), int(CatalogCardPart::None), int(CatalogCardPart::None)))
        CardListView::keyPressEvent(event);
}

// --- screen

PublicCatalogScreen::PublicCatalogScreen(ProviderContainer& container, QString slug, QWidget* parent)
    : QWidget(parent), m_api(CatalogApi::anonymous(container.read(apiConfigProvider).state().baseUrl)),
      m_slug(std::move(slug))
{
    setObjectName(QStringLiteral("publicCatalogScreen"));
    // The member is read here because the parameter has already been moved from.
    setProperty("storeLink", m_slug);
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("publicCatalogBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#publicCatalogBar { background: " CSS_PRIMARY "; } QLabel { color: white; }"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 12, 12, 12);
    auto* title = plainLabel(QStringLiteral("Pharmacy Catalog"), QStringLiteral("publicCatalogTitle"), bar);
    title->setFont(interFont(19, QFont::Bold));
    barRow->addWidget(title, 1);
    auto* refresh = new QPushButton(bar);
    refresh->setObjectName(QStringLiteral("publicCatalogRefresh"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::white, 20));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setFlat(true);
    connect(refresh, &QPushButton::clicked, this, [this] { fetchCatalog(); });
    barRow->addWidget(refresh);
    column->addWidget(bar);

    m_body = new LoadStateStack(QStringLiteral("publicCatalog"), this);
    m_body->setRetry([this] { fetchCatalog(); });
    // An inner stack of the empty page and the list; fetchCatalog chooses between them, while
    // m_body chooses between loading, error and this content.
    auto* content = new QStackedWidget(m_body);
    m_emptyPage = new QWidget(content);
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    auto* empty = plainLabel(QStringLiteral("No medicines available."), QStringLiteral("publicCatalogEmpty"), m_emptyPage);
    empty->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 15px;"));
    emptyColumn->addWidget(empty, 0, Qt::AlignCenter);
    content->addWidget(m_emptyPage);
    // The model gets the address of the cart, not a copy, so the quantities it gives out are those
    // of the screen at that moment.
    m_model = new PublicCatalogModel(&m_cart, this);
    m_list = new PublicCatalogList(m_model, content);
    m_list->setStyleSheet(QStringLiteral("QListView { background: " CSS_PAGE_BACKGROUND "; border: none; }"));
    m_list->setViewportBottomMargin(80); // the cart button does not cover the last card
    content->addWidget(m_list);
    m_body->setContent(content);
    column->addWidget(m_body, 1);
    connect(m_list, &PublicCatalogList::partClicked, this, [this](int row, CatalogCardPart part) {
        if (row < 0 || row >= m_model->rowCount())
            return;
        // The cart goes by medicine and not by row, so its quantities stay with their medicines
        // when a reload changes the order of the cards.
        const QString id = m_model->item(row).medicineId;
        // A click anywhere on the card adds one, not only on its mark; None does nothing.
        if (part == CatalogCardPart::Minus)
            removeFromCart(id);
        else if (part == CatalogCardPart::Add || part == CatalogCardPart::Plus || part == CatalogCardPart::Card)
            addToCart(id);
    });

    // Belongs to no layout, so that it can float over the list; placeCartButton has to set its
    // size and position.
    m_cartButton = new QPushButton(this);
    m_cartButton->setObjectName(QStringLiteral("viewCart"));
    m_cartButton->setIcon(shellIcon(QStringLiteral("cart"), AppColors::white, 18));
    m_cartButton->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 24px; padding: 12px 22px; font-weight: 600; font-size: 14px; }")
                                + AppTheme::disabledButtonRules());
    m_cartButton->hide();
    connect(m_cartButton, &QPushButton::clicked, this, &PublicCatalogScreen::showCartSheet);
    // Comes last, because it uses m_body at once, before its first wait.
    fetchCatalog();
}

// A catalogue request may still be under way; with its guard ended, fetchCatalog returns without
// using the screen.
PublicCatalogScreen::~PublicCatalogScreen()
{
    endGuards(this);
}

QCoro::Task<void> PublicCatalogScreen::fetchCatalog()
{
    const Guarded<PublicCatalogScreen> self(this);
    m_body->showLoading();
    // The handler only sets this flag; anything that touches the screen waits until the guard
    // below has been tested.
    bool failed = false;
    std::vector<CatalogItemDto> read;
    try {
        const json reply = co_await m_api.get(ApiPath("/api/v1/public/catalog") / m_slug);
        read = readRecordList<CatalogItemDto>(reply);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        // The catalogue held before stays in memory; the cart is not touched.
        m_body->showError(QStringLiteral("Failed to load catalog."));
        co_return;
    }
    // Kept beside the model's items because showCartSheet needs the catalogue to turn the cart
    // into lines.
    m_catalogue = std::move(read);
    m_model->show(m_catalogue);
    // The cast of the list gives both branches of the choice one type. The content is the inner
    // stack that the constructor set.
    static_cast<QStackedWidget*>(m_body->content())->setCurrentWidget(m_catalogue.empty() ? m_emptyPage : static_cast<QWidget*>(m_list));
    m_body->showContent();
    renderCart();
}

void PublicCatalogScreen::addToCart(const QString& medicineId)
{
    m_cart.add(medicineId);
    renderCart();
}

void PublicCatalogScreen::removeFromCart(const QString& medicineId)
{
    m_cart.remove(medicineId);
    renderCart();
}

// Has to follow every change of m_cart. The button's text is set before it is placed, since its
// width, and with it the centred position, depends on the text.
void PublicCatalogScreen::renderCart()
{
    m_model->cartChanged();
    m_cartButton->setText(QStringLiteral("View Cart (%1 items)").arg(m_cart.totalItems()));
    m_cartButton->setVisible(!m_cart.isEmpty());
    placeCartButton();
}

void PublicCatalogScreen::placeCartButton()
{
    m_cartButton->adjustSize();
    // Centred, 20 px above the lower edge. A button of 160 by 44 on a screen of 400 by 600 goes to
    // 120, 536.
    m_cartButton->move((width() - m_cartButton->width()) / 2, height() - m_cartButton->height() - 20);
    m_cartButton->raise();
}

void PublicCatalogScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout moves the floating button, so it is placed again whenever the size changes.
    placeCartButton();
}

// Opens the review on lines worked out at this moment from the cart and the catalogue held. open()
// returns at once, so the sheet has to live on the heap and deletes itself when closed. Closing it
// without an order leaves the cart as it was.
void PublicCatalogScreen::showCartSheet()
{
    if (m_cart.isEmpty())
        return;
    auto* sheet = new ReviewOrderSheet(cartLines(m_cart, m_catalogue), m_api, m_slug, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &ReviewOrderSheet::placed, this, &PublicCatalogScreen::orderPlaced);
    sheet->open();
}

// Runs only after the server has accepted the order. The cart is emptied here and not when the
// order is sent, so a failed attempt keeps it.
void PublicCatalogScreen::orderPlaced()
{
    m_cart.clear();
    renderCart();
    auto* done = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Order Placed Successfully"),
                                 QStringLiteral("Your order has been sent to the pharmacy."), QMessageBox::Ok, this);
    done->setObjectName(QStringLiteral("orderPlacedDialog"));
    done->setAttribute(Qt::WA_DeleteOnClose);
    done->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    done->open();
}

// --- the review sheet

ReviewOrderSheet::ReviewOrderSheet(std::vector<CartLine> lines, CatalogApi api, QString slug, QWidget* parent)
    : QDialog(parent), m_lines(std::move(lines)), m_api(std::move(api)), m_slug(std::move(slug))
{
    setObjectName(QStringLiteral("reviewOrderSheet"));
    setWindowTitle(QStringLiteral("Review Order"));
    setModal(true);
    setMinimumWidth(440);
    setStyleSheet(QStringLiteral("QDialog#reviewOrderSheet { background: white; }"
                                 "QLineEdit, QPlainTextEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 8px; padding: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(8);
    auto* heading = plainLabel(QStringLiteral("Review Order"), QStringLiteral("reviewOrderTitle"), this);
    heading->setFont(interFont(19, QFont::Bold));
    column->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Gives 30 px to a line and 4 more: three lines take 94 px. Eight would take 244, so from
    // there on the height stays at 240 and the lines scroll.
    scroll->setFixedHeight(std::min<int>(240, int(m_lines.size()) * 30 + 4));
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    auto* rows = new QWidget(scroll);
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 4, 0);
    rowsColumn->setSpacing(6);
    for (const CartLine& line : m_lines) {
        auto* row = new QHBoxLayout();
        auto* name = plainLabel(QStringLiteral("%1x %2").arg(line.quantity).arg(line.name), QStringLiteral("reviewLine"), rows);
        // An unavailable line is still listed, only paler than the others.
        if (!line.available)
            name->setStyleSheet(QStringLiteral("color: " CSS_HINT ";"));
        row->addWidget(name, 1);
        row->addWidget(plainLabel(formatRupees(line.total()), QStringLiteral("reviewLineTotal"), rows));
        rowsColumn->addLayout(row);
    }
    scroll->setWidget(rows);
    column->addWidget(scroll);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    column->addWidget(divider);
    auto* total = plainLabel(QStringLiteral("Total: ") + formatRupees(cartTotal(m_lines)), QStringLiteral("reviewTotal"), this);
    total->setAlignment(Qt::AlignRight);
    total->setFont(interFont(16, QFont::Bold));
    column->addWidget(total);

    // Adds an input with its hidden message below it and returns both. Each call appends to the
    // column, so the order of the calls is the order on the sheet. The message is named after its
    // input, as "orderNameError" for "orderName".
    const auto field = [&](const QString& hint, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        column->addWidget(edit);
        auto* error = plainLabel(QStringLiteral("Required"), name + QStringLiteral("Error"), this);
        error->setStyleSheet(QStringLiteral("color: " CSS_ERROR "; font-size: 12px;"));
        error->hide();
        column->addWidget(error);
        return std::pair{edit, error};
    };
    std::tie(m_name, m_nameError) = field(QStringLiteral("Full Name"), QStringLiteral("orderName"));
    std::tie(m_phone, m_phoneError) = field(QStringLiteral("Phone Number"), QStringLiteral("orderPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("orderNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Notes (Optional)"));
    // Tab moves on to the submit button instead of writing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    // Room for two lines of text: a line spacing of 17 px gives 58.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 2 + 24);
    column->addWidget(m_notes);
    m_submit = new QPushButton(QStringLiteral("Submit Order"), this);
    m_submit->setObjectName(QStringLiteral("submitOrder"));
    // As the default button it also answers Enter in the name and phone fields.
    m_submit->setDefault(true);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; padding: 10px; font-weight: 600; }")
                            + AppTheme::disabledButtonRules());
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_submit);
    m_name->setFocus();
}

// The sheet can be closed while its request runs, which deletes it; the waiting submit then ends
// at its guard.
ReviewOrderSheet::~ReviewOrderSheet()
{
    endGuards(this);
}

// Checks the fields, locks the button, posts the order and then either closes the sheet or unlocks
// it for another try.
QCoro::Task<void> ReviewOrderSheet::submit()
{
    if (m_submitting)
        co_return;
    // A name or phone of blanks alone is no name or phone.
    const bool noName = m_name->text().trimmed().isEmpty();
    const bool noPhone = m_phone->text().trimmed().isEmpty();
    // Both messages are set on every attempt, so two missing fields show together and a message
    // goes away once its field is filled. The return below comes before anything is locked, so
    // there is nothing to undo.
    m_nameError->setVisible(noName);
    m_phoneError->setVisible(noPhone);
    if (noName || noPhone)
        co_return;
    const Guarded<ReviewOrderSheet> self(this);
    // The flag turns away a second call while the first is waiting, so one review does not send
    // two orders at the same time.
    m_submitting = true;
    m_submit->setEnabled(false);
    // The text makes room for the turning mark, which is centred by hand: on a button 120 px wide
    // it starts at 51.
    m_submit->setText(QString());
    auto* busy = new BusyMark(m_submit, 18, AppColors::textGrey, BusyMark::Shape::Arc);
    busy->move((m_submit->width() - 18) / 2, (m_submit->height() - 18) / 2);
    busy->show();
    // Built before the wait, so typing in the fields while the order is on its way does not change
    // what is sent.
    const PlaceCustomerOrderRequest request = orderRequest(m_name->text(), m_phone->text(), m_notes->toPlainText(), m_lines);
    bool sent = true;
    try {
        co_await m_api.send("POST", ApiPath("/api/v1/public/catalog") / m_slug / "order", request.toJson());
    } catch (const std::exception&) {
        sent = false;
    }
    if (!self)
        co_return;
    // Undoes the lock after success and failure alike; the guard above has to come first, since
    // the button and its mark belong to the sheet.
    m_submitting = false;
    delete busy;
    m_submit->setEnabled(true);
    m_submit->setText(QStringLiteral("Submit Order"));
    // The sheet stays open with its fields and lines untouched, so the customer can simply submit
    // again.
    if (!sent) {
        AppNotification::snackBar(this, QStringLiteral("Failed to place order. Please try again."),
                                  {.background = SnackColors::red});
        co_return;
    }
    // Closing comes first, so that the confirmation the screen opens on placed does not meet the
    // sheet still open. Deletion on close is only queued by Qt, so the sheet still exists for the
    // signal after it.
    accept();
    Q_EMIT placed();
}

} // namespace kelvora
