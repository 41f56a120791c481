/*
 * Shows one purchase with its status, amounts, fields and items, and lets the user pay, edit or
 * delete it. The constructor builds the widgets first and then lets showState fill them from the
 * detail notifier, at once and again on each change it signals. Actions don't write to the labels
 * themselves: after a payment or an edit they ask the notifiers to fetch again, and the new
 * figures arrive through showState. Dialogs and the edit page can outlast this page, so their
 * callbacks hold the notifiers by pointer and the page through a guard that is tested before use.
 * The notifiers therefore have to outlive the page.
 */
#include "features/purchase/screens/purchase_overview_screen.h"

#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/plain_text_labels.h"
#include "features/purchase/logic/purchase_status.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "features/purchase/widgets/purchase_items_list.h"
#include "features/purchase/widgets/purchase_overview_dialogs.h"
#include "providers/purchase_dashboard_provider.h"
#include "providers/purchase_detail_provider.h"
#include "services/purchase_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Result with which the edit page closes after the purchase was saved as a delivery challan;
// editPurchase compares against it, so the text must match that page's exactly.
const QString kConverted = QStringLiteral("converted_to_challan");
// These texts are the visible labels, the keys of m_fields and, by their order, the positions in
// layOutFields, where the first three go left. showState looks the labels up with the same
// literals, so a name changed only here would give it a null label.
const QStringList kFieldNames{QStringLiteral("Invoice Ref"), QStringLiteral("Purchase Date"), QStringLiteral("Notes"),
                              QStringLiteral("Payment Mode"), QStringLiteral("Due Date")};

// Wires the page to the application's providers. The lambdas are kept in the page's Deps and run
// long after this function returns, so they capture pointers to the repository and the container,
// and both must outlive them.
PurchaseOverviewScreen::Deps depsFrom(ProviderContainer& app, const QString& id)
{
    PurchaseRepository* repository = &app.read(purchaseRepositoryProvider);
    ProviderContainer* container = &app;
    return PurchaseOverviewScreen::Deps{
        watchPurchaseDetail(app, id), app.read(purchaseDashboardProvider),
        [repository](QString purchase, QString mode, QString notes, double amount) {
            return repository->recordPayment(std::move(purchase), std::move(mode), std::move(notes), amount);
        },
        [container](QString purchase, QWidget* over, std::function<void(QVariant)> closed) {
            // The id turns into a filled optional here, which makes the entry page open the stored
            // purchase for editing; an empty optional would start a new one.
            PurchaseEntryScreen::open(*container, std::move(purchase), over, std::move(closed));
        }};
}

// Text of nothing but spaces counts as empty and becomes a dash; other text comes back as it was,
// surrounding spaces included.
QString orDash(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text;
}

// The object name doubles as the style sheet's #name selector, which keeps the border and rounding
// off the labels inside the card. WA_StyledBackground has the style sheet paint the plain QWidget.
QWidget* whiteCard(const QString& name, QWidget* parent)
{
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 12px; }").arg(name));
    return card;
}

// One colour serves for the icon, the text and the border: the single arg() fills both places
// marked %1.
QPushButton* outlineButton(const QString& text, const QString& name, const QColor& colour, const char* icon, QWidget* parent)
{
    auto* button = new QPushButton(shellIcon(QString::fromLatin1(icon), colour, 16), literalText(text), parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 8px;"
                                         " padding: 7px 10px; font-weight: 600; }")
                              .arg(colour.name()));
    return button;
}

} // namespace

PurchaseOverviewScreen::PurchaseOverviewScreen(ProviderContainer& app, const QString& id, QWidget* parent)
    : PurchaseOverviewScreen(depsFrom(app, id), parent)
{
}

PurchaseOverviewScreen::PurchaseOverviewScreen(Deps deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("purchaseOverviewScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildTitleBar());
    m_stack = new LoadStateStack(QStringLiteral("purchaseOverview"), this);
    m_stack->setContent(buildContent());
    page->addWidget(m_stack, 1);
    // Connected only after the title bar and the content are built, because showState writes to
    // labels from both.
    connect(&m_deps.detail, &StateNotifierBase::changed, this, &PurchaseOverviewScreen::showState);
    // The signal reports later changes only, so a state that is already there, loaded or still
    // loading, has to be shown by hand once.
    showState();
}

PurchaseOverviewScreen::~PurchaseOverviewScreen()
{
    // Ends the Guarded handles that the payment, delete and edit callbacks hold on this page. It
    // runs first in the destruction, before the members and the child widgets go.
    endGuards(this);
}

PurchaseOverviewScreen* PurchaseOverviewScreen::open(ProviderContainer& app, QString id, QWidget* opener,
                                                     std::function<void()> closed)
{
    auto* screen = new PurchaseOverviewScreen(app, id);
    PageWindow* window = PageWindow::open(screen, QStringLiteral("Purchase"), opener);
    // The window is sender and context at once, so the connection lasts as long as the window.
    // Nothing here ties `closed` to the opener's lifetime; a caller that captures itself has to
    // see to that.
    connect(window, &PageWindow::closed, window, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    return screen;
}

QWidget* PurchaseOverviewScreen::buildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("overviewTitleBar"));
    bar->setFixedHeight(60);
    setBackgroundColour(bar, AppColors::white);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(6);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("back"));
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(shellIcon(QStringLiteral("back"), AppColors::text, 20));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &PurchaseOverviewScreen::leave);
    row->addWidget(back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("overviewTitle"));
    m_title->setFont(interFont(17, QFont::Bold));
    m_subtitle = new QLabel(bar);
    m_subtitle->setObjectName(QStringLiteral("overviewSubtitle"));
    m_subtitle->setFont(interFont(12, QFont::Normal));
    setTextColour(m_subtitle, AppColors::textGrey);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    m_editIcon = new QToolButton(bar);
    m_editIcon->setObjectName(QStringLiteral("editIcon"));
    m_editIcon->setToolTip(QStringLiteral("Edit"));
    m_editIcon->setIcon(shellIcon(QStringLiteral("edit"), AppColors::primary, 20));
    m_editIcon->setAutoRaise(true);
    connect(m_editIcon, &QToolButton::clicked, this, &PurchaseOverviewScreen::editPurchase);
    row->addWidget(m_editIcon);
    m_deleteIcon = new QToolButton(bar);
    m_deleteIcon->setObjectName(QStringLiteral("deleteIcon"));
    m_deleteIcon->setToolTip(QStringLiteral("Delete"));
    m_deleteIcon->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error, 20));
    m_deleteIcon->setAutoRaise(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its end
    // without its handle.
    connect(m_deleteIcon, &QToolButton::clicked, this, [this] { deletePurchase(); });
    row->addWidget(m_deleteIcon);
    return bar;
}

// Creates the widgets that showState and layOutFields reach later through m_figures, m_fields,
// m_fieldBoxes and m_itemsModel. The values stay blank here; showState supplies the text.
QWidget* PurchaseOverviewScreen::buildContent()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(m_scroll);
    setBackgroundColour(inner, AppColors::pageBackground);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    QWidget* summary = whiteCard(QStringLiteral("overviewSummary"), inner);
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(16, 14, 16, 14);
    summaryColumn->setSpacing(12);
    m_status = new QLabel(summary);
    m_status->setObjectName(QStringLiteral("overviewStatus"));
    summaryColumn->addWidget(m_status, 0, Qt::AlignRight);
    auto* figures = new QHBoxLayout;
    // Each name is the caption, the key in m_figures and the end of the object name, so "Paid"
    // gives "figurePaid". showState uses the same three keys.
    const struct {
        QString name;
        QColor colour;
    } shown[]{{QStringLiteral("Total"), AppColors::text},
              {QStringLiteral("Paid"), AppColors::success},
              {QStringLiteral("Remaining"), AppColors::amber600}};
    for (const auto& f : shown) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* label = new QLabel(f.name, summary);
        label->setFont(interFont(12, QFont::Normal));
        setTextColour(label, AppColors::textGrey);
        auto* value = new QLabel(summary);
        value->setObjectName(QStringLiteral("figure") + f.name);
        value->setFont(interFont(18, QFont::Bold));
        setTextColour(value, f.colour);
        box->addWidget(label);
        box->addWidget(value);
        figures->addLayout(box, 1);
        m_figures[f.name] = value;
    }
    summaryColumn->addLayout(figures);
    m_pay = new QPushButton(shellIcon(QStringLiteral("receipt"), Qt::white, 16), QStringLiteral("Record Payment"), summary);
    m_pay->setObjectName(QStringLiteral("recordPayment"));
    m_pay->setCursor(Qt::PointingHandCursor);
    m_pay->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px;"
                                        " padding: 10px; font-weight: 600; }")
                         + AppTheme::disabledButtonRules());
    connect(m_pay, &QPushButton::clicked, this, &PurchaseOverviewScreen::recordPayment);
    summaryColumn->addWidget(m_pay);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_edit = outlineButton(QStringLiteral("Edit"), QStringLiteral("edit"), AppColors::primary, "edit", summary);
    m_challan = outlineButton(QStringLiteral("Challan"), QStringLiteral("challan"), AppColors::primary, "shipping", summary);
    m_delete = outlineButton(QStringLiteral("Delete"), QStringLiteral("delete"), AppColors::error, "delete", summary);
    connect(m_edit, &QPushButton::clicked, this, &PurchaseOverviewScreen::editPurchase);
    connect(m_challan, &QPushButton::clicked, this, [this] {
        AppNotification::snackBar(this, QStringLiteral("Challan generation coming soon!"));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { deletePurchase(); });
    for (QPushButton* b : {m_edit, m_challan, m_delete})
        actions->addWidget(b, 1);
    summaryColumn->addLayout(actions);
    auto* divider = new QWidget(summary);
    divider->setFixedHeight(1);
    setBackgroundColour(divider, AppColors::border);
    summaryColumn->addWidget(divider);
    m_fieldsHost = new QWidget(summary);
    // The constructor installs the grid on the host. layOutFields casts the host's layout back to
    // QGridLayout without a check, so the type must stay the same in both places.
    new QGridLayout(m_fieldsHost);
    m_fieldsHost->layout()->setContentsMargins(0, 0, 0, 0);
    for (const QString& name : kFieldNames) {
        auto* box = new QWidget(m_fieldsHost);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(2);
        auto* label = new QLabel(name, box);
        label->setFont(interFont(12, QFont::Normal));
        setTextColour(label, AppColors::textGrey);
        auto* value = new QLabel(box);
        // remove() works in place, hence the copy of the constant name: "Invoice Ref" becomes
        // "fieldInvoiceRef", while the key in m_fields keeps its space.
        value->setObjectName(QStringLiteral("field") + QString(name).remove(QLatin1Char(' ')));
        value->setFont(interFont(14, QFont::Medium));
        value->setWordWrap(true);
        boxColumn->addWidget(label);
        boxColumn->addWidget(value);
        m_fields[name] = value;
        // Pushed in the order of kFieldNames; layOutFields works out the cell from this index.
        m_fieldBoxes.push_back(box);
    }
    // resizeEvent lays the boxes out only when the compact state changes, so without this call a
    // page that opens in its initial layout would have boxes in no cell.
    layOutFields();
    summaryColumn->addWidget(m_fieldsHost);
    column->addWidget(summary);

    QWidget* itemsCard = whiteCard(QStringLiteral("overviewItems"), inner);
    auto* itemsColumn = new QVBoxLayout(itemsCard);
    itemsColumn->setContentsMargins(16, 14, 16, 14);
    auto* heading = new QLabel(QStringLiteral("Items"), itemsCard);
    heading->setFont(interFont(15, QFont::DemiBold));
    itemsColumn->addWidget(heading);
    m_itemsModel = new PurchaseLinesListModel(this);
    m_items = new PurchaseItemsList(m_itemsModel, itemsCard);
    itemsColumn->addWidget(m_items);
    column->addWidget(itemsCard);
    column->addStretch(1);
    // Set once the layout is in place, as QScrollArea expects. The scroll area now owns `inner`,
    // and resizeEvent finds the column's margins through m_scroll->widget().
    m_scroll->setWidget(inner);
    return m_scroll;
}

// Places the existing boxes anew for the current m_compact. They are only taken out of the grid,
// not deleted, so their labels and the pointers in m_fields stay valid.
void PurchaseOverviewScreen::layOutFields()
{
    auto* grid = static_cast<QGridLayout*>(m_fieldsHost->layout());
    for (QWidget* box : m_fieldBoxes)
        grid->removeWidget(box);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(m_compact ? 8 : 12);
    // Wide, Notes (index 2) goes to row 2 of column 0, Payment Mode (3) to row 0 of column 1 and
    // Due Date (4) to row 1 of column 1. Compact, the index is the row, so Due Date sits in row 4.
    for (size_t i = 0; i < m_fieldBoxes.size(); ++i) {
        // Compact: one column in order. Wide: reference, date and notes on the left, mode and due date right.
        const int row = m_compact ? int(i) : (i < 3 ? int(i) : int(i) - 3);
        const int col = m_compact ? 0 : (i < 3 ? 0 : 1);
        grid->addWidget(m_fieldBoxes[i], row, col, Qt::AlignTop);
    }
}

// Takes the caption, such as "Paid", and gives null for an unknown one. find() is used because
// operator[] would add an entry, which a const method cannot do.
QLabel* PurchaseOverviewScreen::figure(const QString& name) const
{
    auto it = m_figures.find(name);
    return it != m_figures.end() ? it->second : nullptr;
}

// Takes the visible name with its space, "Due Date" and not "DueDate"; null when there is no such
// field.
QLabel* PurchaseOverviewScreen::field(const QString& name) const
{
    auto it = m_fields.find(name);
    return it != m_fields.end() ? it->second : nullptr;
}

// A value takes precedence: once there is one, the content is shown even if the state also reports
// loading or an error. Without one, the title and the edit and delete icons are hidden.
void PurchaseOverviewScreen::showState()
{
    const PurchaseDetailState& s = m_deps.detail.state();
    const bool loaded = s.value.has_value();
    m_editIcon->setVisible(loaded);
    m_deleteIcon->setVisible(loaded);
    m_title->setVisible(loaded);
    m_subtitle->setVisible(loaded);
    if (!loaded) {
        // No value and no error counts as loading too, so a state that has not begun to load
        // doesn't show an empty error. The other branch can therefore read *s.error without a
        // check.
        if (s.isLoading || !s.error)
            m_stack->showLoading();
        else
            m_stack->showError(QStringLiteral("Error: ") + *s.error);
        return;
    }
    const PurchaseDetailResponse& p = *s.value;
    m_title->setText(p.purchaseNumber);
    m_subtitle->setText(p.supplierName);
    const purchase_status::BadgeColours colours = purchase_status::badgeColours(p.status);
    m_status->setText(p.status);
    m_status->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 13px; padding: 5px 14px;"
                                           " font-weight: 600; font-size: 13px; }")
                                .arg(colours.text.name(), colours.ground.name()));
    m_figures[QStringLiteral("Total")]->setText(formatRupeesThousands(p.totalAmount));
    m_figures[QStringLiteral("Paid")]->setText(formatRupeesThousands(p.amountPaid));
    m_figures[QStringLiteral("Remaining")]->setText(formatRupeesThousands(p.amountRemaining));
    m_fields[QStringLiteral("Invoice Ref")]->setText(orDash(p.invoiceReference));
    m_fields[QStringLiteral("Purchase Date")]->setText(purchase_status::dateText(p.purchaseDate));
    m_fields[QStringLiteral("Notes")]->setText(orDash(p.notes));
    m_fields[QStringLiteral("Payment Mode")]->setText(orDash(p.paymentMode));
    m_fields[QStringLiteral("Due Date")]->setText(purchase_status::dateText(p.dueDate));
    m_itemsModel->show(p.items);
    // Switches the stack last, when the labels and the items already hold this purchase.
    m_stack->showContent();
}

// Hands the dialog the amount still open and two callbacks, one that sends the payment and one for
// the time after it. Does nothing until the purchase is loaded.
void PurchaseOverviewScreen::recordPayment()
{
    const PurchaseDetailState& s = m_deps.detail.state();
    if (!s.value)
        return;
    // Copied, because a refresh can replace the state that `s` refers to while the dialog is open.
    // The send function is copied too, so that the callback doesn't reach into this page.
    const QString id = s.value->id;
    auto record = m_deps.recordPayment;
    // What a recorded payment changes is fetched again whether or not this page is still open.
    PurchaseDetailNotifier* detail = &m_deps.detail;
    PurchaseDashboardNotifier* list = &m_deps.list;
    const Guarded<PurchaseOverviewScreen> self(this);
    auto* dialog = new PurchasePaymentDialog(
        s.value->amountRemaining,
        [record, id](QString mode, QString notes, double amount) { return record(id, std::move(mode), std::move(notes), amount); },
        [self, detail, list] {
            // Only the message needs the page; the two fetches below run without it.
            if (self)
                AppNotification::snackBar(self.get(), QStringLiteral("Payment recorded successfully"),
                                          {.background = SnackColors::green});
            detail->refresh();
            list->loadFirstPage();
        },
        this);
    askDialog(dialog);
}

// Asks first, then deletes and leaves the page on success. The page may be destroyed at either
// co_await, so `self` is tested after each before a member is touched.
QCoro::Task<void> PurchaseOverviewScreen::deletePurchase()
{
    const PurchaseDetailState& s = m_deps.detail.state();
    if (!s.value)
        co_return;
    const QString id = s.value->id;
    auto* dialog = new PurchaseDeleteDialog(s.value->purchaseNumber, this);
    // The choice about the stock is read at the moment the dialog is accepted and kept outside it,
    // so that the code after the wait doesn't depend on the dialog still existing.
    auto withStock = std::make_shared<bool>(false);
    connect(dialog, &QDialog::accepted, dialog, [dialog, withStock] { *withStock = dialog->deleteInventory(); });
    const Guarded<PurchaseOverviewScreen> self(this);
    // The order matters: the wait comes first and `self` is tested on resuming. Testing it before
    // the wait would say nothing about the time the dialog was open.
    if (!co_await askDialog(dialog) || !self)
        co_return;
    const bool deleted = co_await m_deps.list.deletePurchase(id, *withStock);
    if (!self)
        co_return;
    if (deleted)
        leave();
    else
        AppNotification::snackBar(this, QStringLiteral("Failed to delete purchase. It may be locked."),
                                  {.background = SnackColors::red});
}

// The callback gets whatever the edit page closes with, including an invalid result when the user
// just went back, and the list is reloaded in each case.
void PurchaseOverviewScreen::editPurchase()
{
    const PurchaseDetailState& s = m_deps.detail.state();
    if (!s.value || !m_deps.editPurchase)
        return;
    const Guarded<PurchaseOverviewScreen> self(this);
    PurchaseDetailNotifier* detail = &m_deps.detail;
    PurchaseDashboardNotifier* list = &m_deps.list;
    m_deps.editPurchase(s.value->id, this, [self, detail, list](const QVariant& result) {
        list->loadFirstPage();
        // A plain save returns a bool, so the type is tested before the text. After a conversion
        // the page closes and the detail is not fetched again; after any other result it is.
        if (result.typeId() == QMetaType::QString && result.toString() == kConverted) {
            if (self)
                self->leave();
            return;
        }
        detail->refresh();
    });
}

// The back arrow, a successful delete and a conversion to a challan all end here.
void PurchaseOverviewScreen::leave()
{
    close();
}

void PurchaseOverviewScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limit itself counts as wide, since only a smaller width is compact. Fonts, fields and
    // margins are touched only when the width crosses the limit, not at every step of a drag.
    const bool compact = width() < kCompactBelow;
    if (compact == m_compact)
        return;
    m_compact = compact;
    layOutFields();
    for (auto& [name, label] : m_figures)
        label->setFont(interFont(compact ? 15 : 18, QFont::Bold));
    if (auto* column = m_scroll->widget()->layout())
        column->setContentsMargins(compact ? 10 : 16, compact ? 10 : 16, compact ? 10 : 16, compact ? 10 : 16);
}

} // namespace kelvora
