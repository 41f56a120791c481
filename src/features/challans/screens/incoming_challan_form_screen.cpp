/*
 * Loads one incoming challan, lets its details and lines be changed, and saves, deletes or
 * unreconciles it. The constructor builds an empty page and queues loadData(), which fills the
 * fields and line cards and ends in showChallan(). The cards hold the lines while they are edited;
 * showTotals() sums them and updateBody() gathers them for handleSave(). While m_saving is set no
 * further server action starts, and showBusy() mirrors it in the buttons. Coroutines check a guard
 * after each wait, because the screen may have gone meanwhile. finishYes() records success before
 * closing, so the opener can be told.
 */
#include "features/challans/screens/incoming_challan_form_screen.h"
#include "core/date_text.h"

#include "core/calc_engine/paise.h"
#include "core/clock.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/services/challan_service.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "features/challans/widgets/challan_list_parts.h"
#include "features/challans/widgets/incoming_line_card.h"
#include "features/suppliers/services/supplier_service.h"
#include "services/database_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

using challan_form::captioned;
using challan_form::whiteCard;

namespace {

const QColor kAmber = AppColors::amber600;
const QColor kGreen = AppColors::green600;

QLabel* cardTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setFont(interFont(14, QFont::DemiBold));
    return title;
}

QLineEdit* textField(const QString& name, const QString& hint, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    return field;
}

QString rupees(double value)
{
    return QStringLiteral("₹") + formatMoney2(value);
}

} // namespace

IncomingChallanFormScreen::IncomingChallanFormScreen(ProviderContainer& scope, QString challanId, QWidget* parent,
                                                     MedicineSearchBar::Search search)
    : QWidget(parent), m_scope(scope), m_id(std::move(challanId)), m_searchFn(std::move(search)), m_challanDate(Clock::now())
{
    setObjectName(QStringLiteral("incomingChallanForm"));
    setBackgroundColour(this, AppColors::pageBackground);
    // When no search is given, medicines are looked up in the local database. It is passed as a
    // function reading the root container, not as a fixed object, so each call gets what the
    // container holds at that moment.
    if (!m_searchFn) {
        ProviderContainer* root = &scope.root();
        m_searchFn = MedicineSearchBar::localSearch([root] { return &root->read(databaseServiceProvider); });
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QLabel* title = nullptr;
    QBoxLayout* actions = nullptr;
    QWidget* bar = challan_form::pageTitleBar(QStringLiteral("Edit Incoming Challan"), [this] { close(); }, this, &title, &actions);
    m_subtitle = new QLabel(bar);
    m_subtitle->setObjectName(QStringLiteral("incomingChallanNumber"));
    setTextColour(m_subtitle, AppColors::textGrey);
    actions->addWidget(m_subtitle);
    actions->addSpacing(12);
    m_unreconcile = new QToolButton(bar);
    m_unreconcile->setObjectName(QStringLiteral("incomingUnreconcile"));
    m_unreconcile->setIcon(shellIcon(QStringLiteral("linkOff"), kAmber, 20));
    m_unreconcile->setToolTip(QStringLiteral("Unreconcile (Revert to Pending)"));
    m_unreconcile->setAutoRaise(true);
    m_delete = new QToolButton(bar);
    m_delete->setObjectName(QStringLiteral("incomingDelete"));
    m_delete->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error, 20));
    m_delete->setToolTip(QStringLiteral("Delete Challan"));
    m_delete->setAutoRaise(true);
    actions->addWidget(m_unreconcile);
    actions->addWidget(m_delete);
    connect(m_unreconcile, &QToolButton::clicked, this, [this] { handleUnreconcile(); });
    connect(m_delete, &QToolButton::clicked, this, [this] { handleDelete(); });
    column->addWidget(bar);

    m_body = new LoadStateStack(QStringLiteral("incomingChallan"), this);
    m_body->setRetry([this] { loadData(); });
    auto* page = new QWidget(m_body);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildContent());
    pageColumn->addWidget(scroll, 1);
    pageColumn->addWidget(buildBottomBar());
    m_body->setContent(page);
    column->addWidget(m_body, 1);

    // Both calls need the whole page in place: arrange() uses m_infoRows from buildContent(), and
    // showBusy() sets the buttons of the bottom bar and asks m_body which page is up. With no
    // challan yet, Delete and Unreconcile are hidden and Save is disabled.
    arrange();
    showBusy();
    // Loaded once the page is on screen.
    Clock::singleShot(std::chrono::milliseconds(0), this, [this] { loadData(); });
}

// Ends this screen's guards, so that a coroutine still waiting for a reply finds its guard false
// when it resumes and returns before touching a member.
IncomingChallanFormScreen::~IncomingChallanFormScreen()
{
    endGuards(this);
}

PageWindow* IncomingChallanFormScreen::open(ProviderContainer& scope, const QString& challanId, QWidget* opener,
                                            std::function<void(bool)> closed)
{
    auto* screen = new IncomingChallanFormScreen(scope, challanId);
    PageWindow* page = PageWindow::open(screen, QStringLiteral("Incoming Challan"), opener);
    // The answer is read when the page closes, not when it opens, since finishYes() sets it just
    // before close(). Cancel calls close() alone and so leaves the answer unset.
    QObject::connect(page, &PageWindow::closed, page, [screen, closed = std::move(closed)] {
        if (closed)
            closed(screen->answeredYes());
    });
    return page;
}

QWidget* IncomingChallanFormScreen::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    // The reconciliation status.
    m_banner = new QFrame(content);
    m_banner->setObjectName(QStringLiteral("incomingBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    auto* bannerColumn = new QVBoxLayout(m_banner);
    auto* bannerRow = new QHBoxLayout;
    m_statusPill = new QLabel(m_banner);
    m_statusPill->setObjectName(QStringLiteral("incomingStatus"));
    m_statusPill->setContentsMargins(10, 3, 10, 3);
    bannerRow->addWidget(m_statusPill);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("incomingBannerText"));
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    bannerColumn->addLayout(bannerRow);
    m_bannerNote = new QLabel(QStringLiteral("Changes to items will automatically update inventory stock balances and update the linked purchase bill."), m_banner);
    m_bannerNote->setObjectName(QStringLiteral("incomingBannerNote"));
    m_bannerNote->setWordWrap(true);
    setTextColour(m_bannerNote, AppColors::textSecondary);
    bannerColumn->addWidget(m_bannerNote);
    column->addWidget(m_banner);

    // Supplier, date and the purchase bill.
    QFrame* info = whiteCard(QStringLiteral("incomingInfo"), content);
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->addWidget(cardTitle(QStringLiteral("Challan Information"), info));
    m_supplier = textField(QStringLiteral("incomingSupplier"), QStringLiteral("Enter supplier name"), info);
    m_supplierMenu = m_supplier->addAction(shellIcon(QStringLiteral("expandMore"), AppColors::textGrey, 18), QLineEdit::TrailingPosition);
    m_supplierMenu->setObjectName(QStringLiteral("incomingSupplierMenu"));
    m_supplierMenu->setToolTip(QStringLiteral("Select registered supplier"));
    // Hidden until showChallan() finds that suppliers were loaded; if their list fails to load,
    // the name can still be typed.
    m_supplierMenu->setVisible(false);
    connect(m_supplierMenu, &QAction::triggered, this, [this] {
        // A popup that goes with the screen, never a loop of its own under which the screen could go.
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("incomingSupplierList"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const SupplierResponse& supplier : m_suppliers) {
            QAction* entry = menu->addAction(literalText(supplier.name));
            // The supplier is captured by value: the entry may be clicked after a reload has
            // filled m_suppliers again, which would leave a reference dangling. Picking one sets
            // both the name in the field and the id that updateBody() sends.
            connect(entry, &QAction::triggered, this, [this, supplier] {
                m_selectedSupplier = supplier;
                m_supplier->setText(supplier.name);
            });
        }
        menu->popup(m_supplier->mapToGlobal(QPoint(0, m_supplier->height())));
    });
    m_supplierField = captioned(QStringLiteral("Supplier Name *"), m_supplier, info);
    m_date = new QPushButton(shellIcon(QStringLiteral("calendar"), AppColors::primary, 16), QString(), info);
    m_date->setObjectName(QStringLiteral("incomingDate"));
    // A text colour of its own: the theme's buttons write white, which on this white field hid the date.
    m_date->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 5px 10px; border: 1px solid " CSS_GREY_300 "; border-radius: 6px; background: white;"
                                          " color: " CSS_TEXT "; }"));
    connect(m_date, &QPushButton::clicked, this, &IncomingChallanFormScreen::pickDate);
    m_dateField = captioned(QStringLiteral("Challan Date"), m_date, info);
    auto* infoRows = new QVBoxLayout;
    infoRows->setSpacing(8);
    infoColumn->addLayout(infoRows);
    m_infoRows = std::make_unique<challan_form::FieldRows>(infoRows);
    // This row is hidden for a challan that is not reconciled, but its fields are still filled by
    // loadData() and read by updateBody().
    m_billRow = new QWidget(info);
    auto* billLayout = new QHBoxLayout(m_billRow);
    billLayout->setContentsMargins(0, 0, 0, 0);
    m_billNumber = textField(QStringLiteral("incomingBillNumber"), QStringLiteral("e.g. INV-9821"), m_billRow);
    m_billTotal = textField(QStringLiteral("incomingBillTotal"), QStringLiteral("0.00"), m_billRow);
    m_billTotal->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    billLayout->addWidget(captioned(QStringLiteral("Purchase Bill Number"), m_billNumber, m_billRow), 1);
    billLayout->addWidget(captioned(QStringLiteral("Purchase Bill Total (₹)"), m_billTotal, m_billRow), 1);
    infoColumn->addWidget(m_billRow);
    connect(m_billTotal, &QLineEdit::textChanged, this, &IncomingChallanFormScreen::showTotals);
    column->addWidget(info);

    // The lines.
    auto* itemsHeader = new QHBoxLayout;
    m_itemsHeading = cardTitle(QString(), content);
    m_itemsHeading->setObjectName(QStringLiteral("incomingItemsHeading"));
    itemsHeader->addWidget(m_itemsHeading, 1);
    auto* addRow = new QPushButton(shellIcon(QStringLiteral("add"), AppColors::primary, 16), QStringLiteral("Add Blank Row"), content);
    addRow->setObjectName(QStringLiteral("incomingAddRow"));
    addRow->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_PRIMARY "; border: 1px solid " CSS_PRIMARY "; border-radius: 6px; padding: 5px 12px; background: white; }"));
    connect(addRow, &QPushButton::clicked, this, [this] {
        addCard(IncomingChallanLine());
        numberCards();
        showTotals();
    });
    itemsHeader->addWidget(addRow);
    column->addLayout(itemsHeader);
    m_search = new MedicineSearchBar(m_searchFn, QStringLiteral("Search medicine from inventory to auto-populate item..."), content);
    m_search->setObjectName(QStringLiteral("incomingMedicineSearch"));
    connect(m_search, &MedicineSearchBar::selected, this, [this](const MedicineListItemDto& medicine) {
        // A blank last line is filled instead of being left behind: when the form holds one empty
        // card, the first medicine picked becomes item 1, not item 2. Only the last card is looked
        // at, so a blank line further up stays as it is.
        IncomingLineCard* target = !m_cards.empty() && m_cards.back()->line().isEmpty() ? m_cards.back() : addCard(IncomingChallanLine());
        target->populate(medicine);
        numberCards();
        showTotals();
    });
    column->addWidget(m_search);
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(10);
    column->addLayout(m_cardColumn);

    // Transport and notes.
    QFrame* transport = whiteCard(QStringLiteral("incomingTransport"), content);
    auto* transportColumn = new QVBoxLayout(transport);
    transportColumn->addWidget(cardTitle(QStringLiteral("Transport & Notes"), transport));
    auto* transportRow = new QHBoxLayout;
    m_transport = textField(QStringLiteral("incomingTransportMode"), QStringLiteral("e.g. Road, Courier"), transport);
    m_vehicle = textField(QStringLiteral("incomingVehicle"), QStringLiteral("e.g. DL-01-AB-1234"), transport);
    transportRow->addWidget(captioned(QStringLiteral("Transport Mode"), m_transport, transport), 1);
    transportRow->addWidget(captioned(QStringLiteral("Vehicle / Tracking #"), m_vehicle, transport), 1);
    transportColumn->addLayout(transportRow);
    m_notes = new QPlainTextEdit(transport);
    m_notes->setObjectName(QStringLiteral("incomingNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Any specific instructions or notes for this challan"));
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 2 + 16);
    transportColumn->addWidget(captioned(QStringLiteral("Remarks / Notes"), m_notes, transport));
    column->addWidget(transport);
    column->addStretch(1);
    return content;
}

QWidget* IncomingChallanFormScreen::buildBottomBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("incomingBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#incomingBottomBar { background: white; border-top: 1px solid " CSS_BORDER "; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    // Each call appends a label to the row, so the order of the calls is the order on screen from
    // left to right: taxable, GST, total, difference.
    const auto figure = [&](const char* name) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        row->addWidget(label);
        return label;
    };
    m_taxable = figure("incomingTaxable");
    m_gst = figure("incomingGst");
    m_total = figure("incomingTotal");
    m_total->setFont(interFont(15, QFont::Bold));
    setTextColour(m_total, AppColors::primary);
    m_diff = figure("incomingDiff");
    m_diff->setFont(interFont(13, QFont::DemiBold));
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    m_cancel->setObjectName(QStringLiteral("incomingCancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save Changes"), bar);
    m_save->setObjectName(QStringLiteral("incomingSave"));
    // Its height in its style sheet: the theme's min-height of buttons replaces a minimum set here when the
    // button is polished (it was 20 pixels high beside "Cancel").
    m_save->setMinimumWidth(130);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; font-weight: 600;"
                                         " padding: 0 14px; min-height: 36px; }")
                          + AppTheme::disabledButtonRules());
    m_saveBusy = new BusyMark(m_save, 18, AppColors::textGrey, BusyMark::Shape::Arc);
    m_saveBusy->hide();
    connect(m_save, &QPushButton::clicked, this, [this] { handleSave(); });
    row->addWidget(m_save);
    return bar;
}

// Reads the suppliers first, because the challan's supplier is then looked up among them, and
// fills the page from the challan. The retry of the error page and handleUnreconcile() run it too,
// so it may meet a page already filled and clears the earlier cards before adding new ones.
QCoro::Task<void> IncomingChallanFormScreen::loadData()
{
    const Guarded<IncomingChallanFormScreen> self(this);
    // Loading is shown before showBusy(), which enables Save only while the content page is up. On
    // a reload m_challan still holds the earlier challan, so that alone would not keep Save off.
    m_body->showLoading();
    showBusy();
    SupplierService& suppliers = m_scope.read(supplierServiceProvider);
    const Result<SupplierListResponse> list = co_await settled(suppliers.getSuppliers(1, 100, QString()));
    if (!self)
        co_return;
    // A failed supplier list does not stop the load: m_suppliers stays as it was, and the challan
    // can be edited with a typed name.
    if (list.isSuccess())
        m_suppliers = list.data().items;
    ChallanRepository& repository = m_scope.read(challanRepositoryProvider);
    const Result<ChallanDetail> reply = co_await settled(repository.getChallanById(m_id));
    if (!self)
        co_return;
    if (reply.isFailure()) {
        m_body->showError(reply.failure().message);
        showBusy();
        co_return;
    }
    m_challan = reply.data();
    const ChallanDetail& c = *m_challan;
    m_challanDate = c.challanDate;
    m_supplier->setText(c.supplierName.value_or(c.recipientName));
    m_notes->setPlainText(c.notes.value_or(QString()));
    m_transport->setText(c.transportMode.value_or(QString()));
    m_vehicle->setText(c.vehicleNumber.value_or(QString()));
    m_billNumber->setText(c.billNumber.value_or(QString()));
    // A total is written with two decimals, so 1250.5 appears as 1250.50. A changed text runs
    // showTotals() while the earlier cards may still be there; showChallan() sums again at the
    // end, over the new ones.
    m_billTotal->setText(c.billTotal ? QString::number(*c.billTotal, 'f', 2) : QString());
    if (c.supplierId) {
        for (const SupplierResponse& s : m_suppliers)
            if (s.id == *c.supplierId) {
                m_selectedSupplier = s;
                break;
            }
    }
    clearCards();
    // A challan without items still gets one blank card, in keeping with removeCard(), which
    // refuses to take the last one away.
    if (c.items.empty())
        addCard(IncomingChallanLine());
    for (const ChallanItem& item : c.items)
        addCard(IncomingChallanLine::fromChallanItem(item));
    // The content page must be up before showChallan(), whose call to showBusy() would otherwise
    // find the loading page and leave Save disabled.
    m_body->showContent();
    showChallan();
}

// Brings the parts that depend on the reconciliation status into line with it, then refreshes the
// item numbers, sums and buttons. m_challan must hold a challan and the cards must be in place
// before this is called.
void IncomingChallanFormScreen::showChallan()
{
    const ChallanDetail& c = *m_challan;
    const bool reconciled = c.isReconciled();
    const ReconciliationStatus status = reconciliationStatusFromString(c.reconciliationStatus);
    const challan_list::StatusColours look = challan_list::reconciliationColours(status);
    m_subtitle->setText(c.challanNumber);
    m_statusPill->setText(reconciliationLabel(status));
    m_statusPill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; font-weight: 600; }")
                                    .arg(look.text.name(), look.background.name()));
    m_bannerText->setText(reconciled ? QStringLiteral("Reconciled with Purchase Bill \"%1\"").arg(c.billNumber.value_or(QStringLiteral("-")))
                                     : QStringLiteral("Pending reconciliation with purchase bill"));
    m_bannerNote->setVisible(reconciled);
    // A reconciled banner takes its border from the status text colour at 30 percent opacity. The
    // border is written as HexArgb because name() without it gives only red, green and blue and
    // would draw the line solid.
    QColor border = reconciled ? look.text : AppColors::border;
    if (reconciled)
        border.setAlphaF(0.3);
    m_banner->setStyleSheet(QStringLiteral("#incomingBanner { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                .arg(reconciled ? look.background.name() : QStringLiteral("white"), border.name(QColor::HexArgb)));
    m_billRow->setVisible(reconciled);
    m_supplierMenu->setVisible(!m_suppliers.empty());
    m_date->setText(localText(m_challanDate, QStringLiteral("dd MMM yyyy")));
    numberCards();
    showTotals();
    showBusy();
}

// Appends a card and returns it without numbering or summing. Callers do that once they have added
// what they need, so filling in twenty lines does not sum twenty times. The card is given the
// current width here because arrange() reaches only the cards that exist when it runs.
IncomingLineCard* IncomingChallanFormScreen::addCard(const IncomingChallanLine& line)
{
    auto* card = new IncomingLineCard(line, m_cardColumn->parentWidget());
    card->setWide(m_wide);
    connect(card, &IncomingLineCard::amountsChanged, this, &IncomingChallanFormScreen::showTotals);
    connect(card, &IncomingLineCard::removeAsked, this, &IncomingChallanFormScreen::removeCard);
    m_cards.push_back(card);
    m_cardColumn->addWidget(card);
    return card;
}

void IncomingChallanFormScreen::removeCard(IncomingLineCard* card)
{
    // The last card stays and a warning is shown, so that a save has at least one item to send.
    if (m_cards.size() <= 1) {
        AppNotification::show(this, QStringLiteral("A challan must have at least one item."), AppNotificationType::Warning);
        return;
    }
    m_cards.erase(std::find(m_cards.begin(), m_cards.end(), card));
    m_cardColumn->removeWidget(card);
    // Out of the layout but alive until the event loop deletes it, the card would still be painted
    // at its old place, so it is hidden first.
    card->hide();
    card->deleteLater(); // it may be the sender of this call
    numberCards();
    showTotals();
}

void IncomingChallanFormScreen::clearCards()
{
    // The cards are deleted at once, unlike in removeCard(): the call comes from loadData(), not
    // from a card's own signal, so no card is still running code when it goes.
    for (IncomingLineCard* card : m_cards) {
        m_cardColumn->removeWidget(card);
        delete card;
    }
    m_cards.clear();
}

void IncomingChallanFormScreen::numberCards()
{
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setNumber(int(i) + 1);
    m_itemsHeading->setText(QStringLiteral("Items (%1)").arg(m_cards.size()));
}

// Each line's figure is turned into whole paise before adding, so binary fractions do not build
// up: taxable values of 10.10 and 20.20 become 1010 + 2020 = 3030, GST of 0.51 and 1.01 becomes 51
// + 101 = 152, and the total is 3182, shown as 31.82. The total shown thus equals the two sums
// beside it.
void IncomingChallanFormScreen::showTotals()
{
    // The lines' figures as their cards show them, added in paise: the challan's totals as the server
    // stores them and the incoming list shows them.
    long long taxablePaise = 0;
    long long gstPaise = 0;
    for (IncomingLineCard* card : m_cards) {
        taxablePaise += toPaise(card->line().taxableValue());
        gstPaise += toPaise(card->line().gstAmount());
    }
    const double taxable = double(taxablePaise) / 100;
    const double gst = double(gstPaise) / 100;
    const double total = double(taxablePaise + gstPaise) / 100;
    m_taxable->setText(QStringLiteral("Taxable: ") + rupees(taxable));
    m_gst->setText(QStringLiteral("GST: ") + rupees(gst));
    m_total->setText(QStringLiteral("Total: ") + rupees(total));
    // The difference needs a reconciled challan and a bill total that can be read as a number;
    // otherwise its label is hidden.
    const std::optional<double> bill = realFromText(m_billTotal->text().trimmed().toStdString());
    const bool showDiff = m_challan && m_challan->isReconciled() && bill;
    m_diff->setVisible(showDiff);
    if (showDiff) {
        // Bill minus lines, so a bill above the lines gives a positive figure. Up to one rupee
        // either way is green: against lines of 250.00 a bill of 251.00 is green and one of 251.01
        // takes the error colour. The 1e-9 keeps a difference of one rupee green when the
        // subtraction lands a hair above 1.
        const double diff = *bill - total;
        m_diff->setText(QStringLiteral("Diff: ") + rupees(diff));
        setTextColour(m_diff, std::abs(diff) > 1.0 + 1e-9 ? AppColors::error : kGreen);
    }
}

void IncomingChallanFormScreen::showBusy()
{
    const bool loaded = m_challan.has_value() && m_body->page() == LoadStateStack::Page::Content;
    m_unreconcile->setVisible(m_challan && m_challan->isReconciled());
    m_unreconcile->setEnabled(!m_saving);
    m_delete->setVisible(m_challan.has_value());
    m_delete->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && loaded);
    // While saving, the caption gives way to the spinner, which is centred from the button's size
    // at this moment. The minimum width set in buildBottomBar() keeps the button from shrinking
    // once its caption is gone.
    m_save->setText(m_saving ? QString() : QStringLiteral("Save Changes"));
    m_saveBusy->setVisible(m_saving);
    if (m_saving)
        m_saveBusy->move((m_save->width() - m_saveBusy->width()) / 2, (m_save->height() - m_saveBusy->height()) / 2);
}

void IncomingChallanFormScreen::pickDate()
{
    const QDate today = Clock::now().date();
    DatePickerDialog::launch(localDay(m_challanDate), {QDate(2020, 1, 1), today.addDays(365)},
                             [guard = Guarded<IncomingChallanFormScreen>(this)](QDate picked) {
                                 // The answer comes later, when the screen may have gone, so the
                                 // captured guard is asked before a member is touched.
                                 if (!guard)
                                     return;
                                 // Only a day is picked, so the time that came with the challan is
                                 // dropped: 14:35 becomes 00:00 of the new day. A date left alone
                                 // keeps its time, because m_challanDate is what gets sent, not
                                 // the button's text.
                                 guard->m_challanDate = QDateTime(picked, QTime(0, 0)); // local midnight
                                 guard->m_date->setText(localText(guard->m_challanDate, QStringLiteral("dd MMM yyyy")));
                             },
                             this);
}

// Puts supplier and date side by side when wide and one below the other when narrow, then passes
// the same choice on to the cards. It goes by m_wide, which must be set first.
void IncomingChallanFormScreen::arrange()
{
    if (m_wide)
        m_infoRows->arrange({{{m_supplierField}, {m_dateField, 200}}});
    else
        m_infoRows->arrange({{{m_supplierField}}, {{m_dateField}}});
    for (IncomingLineCard* card : m_cards)
        card->setWide(m_wide);
}

void IncomingChallanFormScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kWideFrom;
    // The layout is redone only when the width crosses kWideFrom, not at each step of a drag. A
    // width equal to kWideFrom counts as wide.
    if (wide != m_wide) {
        m_wide = wide;
        arrange();
    }
}

// The request carries the whole form, changed or not. Emptied notes and transport fields go as
// empty strings, while a blank bill number, or a bill total that does not read as a number, goes
// as null. For a challan that is not reconciled, the hidden bill fields send back what loadData()
// put in them.
json IncomingChallanFormScreen::updateBody() const
{
    json lines = json::array();
    for (IncomingLineCard* card : m_cards)
        lines.push_back(card->line().toJson());
    // A supplier picked from the menu or matched by loadData() comes first, then the id the
    // challan came with; null is sent when there is neither.
    json supplierId = nullptr;
    if (m_selectedSupplier)
        supplierId = ss(m_selectedSupplier->id);
    else if (m_challan && m_challan->supplierId)
        supplierId = ss(*m_challan->supplierId);
    const QString billNumber = m_billNumber->text().trimmed();
    const std::optional<double> billTotal = realFromText(m_billTotal->text().trimmed().toStdString());
    return json{{"supplierName", ss(m_supplier->text().trimmed())},
                {"supplierId", supplierId},
                {"challanDate", challan_dates::write(m_challanDate)},
                {"notes", ss(m_notes->toPlainText().trimmed())},
                {"transportMode", ss(m_transport->text().trimmed())},
                {"vehicleNumber", ss(m_vehicle->text().trimmed())},
                {"billNumber", billNumber.isEmpty() ? json(nullptr) : json(ss(billNumber))},
                {"billTotal", billTotal ? json(*billTotal) : json(nullptr)},
                {"items", std::move(lines)}};
}

QCoro::Task<void> IncomingChallanFormScreen::handleSave()
{
    if (m_saving || !m_challan)
        co_return;
    if (m_supplier->text().trimmed().isEmpty()) {
        AppNotification::show(this, QStringLiteral("Supplier name is required."), AppNotificationType::Error);
        co_return;
    }
    // Lines are checked in the order shown, and the first one that fails ends the save with its
    // message. With a blank name in item 2 and a quantity of 0 in item 3, only item 2 is reported.
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const IncomingChallanLine& line = m_cards[i]->line();
        const QString name = line.name.trimmed();
        const QString number = QString::number(i + 1);
        if (name.isEmpty()) {
            AppNotification::show(this, QStringLiteral("Item #") + number + QStringLiteral(" must have a medicine name."), AppNotificationType::Error);
            co_return;
        }
        if (line.quantity() <= 0) {
            AppNotification::show(this, QStringLiteral("Item #%1 (%2) must have a valid quantity greater than 0.").arg(number, name),
                                  AppNotificationType::Error);
            co_return;
        }
    }
    const Guarded<IncomingChallanFormScreen> self(this);
    m_saving = true;
    showBusy();
    IncomingChallanNotifier& list = m_scope.read(incomingChallanProvider);
    const Result<ChallanDetail> reply = co_await settled(list.updateIncomingChallan(m_id, updateBody()));
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so that after a failure the form stays open with
    // what was typed and Save can be pressed again.
    m_saving = false;
    showBusy();
    if (reply.isFailure()) {
        AppNotification::show(this, reply.failure().message, AppNotificationType::Error);
        co_return;
    }
    // Shown over the opener's window where there is one, because this screen closes next and would
    // take its own message with it.
    AppNotification::show(toastHost(), QStringLiteral("Incoming challan ") + reply.data().challanNumber + QStringLiteral(" updated successfully."),
                          AppNotificationType::Success);
    finishYes();
}

QCoro::Task<void> IncomingChallanFormScreen::handleDelete()
{
    if (!m_challan || m_saving)
        co_return;
    const Guarded<IncomingChallanFormScreen> self(this);
    // A copy, since the success message needs the challan number after two waits, and a load in
    // between could replace m_challan.
    const ChallanDetail c = *m_challan;
    const QString text = c.isReconciled()
                             ? QStringLiteral("This challan is reconciled with Purchase Bill \"%1\". Deleting it will reverse the stock, remove the linked purchase bill, and delete this challan permanently.\n\nContinue?")
                                   .arg(c.billNumber.value_or(QString()))
                             : QStringLiteral("This will reverse the inventory stock added by %1 and permanently delete this incoming challan.\n\nContinue?")
                                   .arg(c.challanNumber);
    const ConfirmText question{QStringLiteral("Delete Incoming Challan"), text, QStringLiteral("Delete"), QStringLiteral("Cancel"),
                               QStringLiteral("background: " CSS_ERROR "; color: white;"), QStringLiteral("deleteIncomingDialog")};
    const bool yes = co_await ConfirmDialog::ask(question, this);
    if (!self || !yes)
        co_return;
    const bool deleted = co_await whileSaving(m_scope.read(incomingChallanProvider).deleteIncomingChallan(m_id));
    if (!self || !deleted)
        co_return;
    AppNotification::show(toastHost(), QStringLiteral("Challan ") + c.challanNumber + QStringLiteral(" deleted and stock reversed."),
                          AppNotificationType::Success);
    finishYes();
}

QCoro::Task<void> IncomingChallanFormScreen::handleUnreconcile()
{
    if (!m_challan || m_saving)
        co_return;
    const Guarded<IncomingChallanFormScreen> self(this);
    const QString text = QStringLiteral("Unreconciling will remove the linked Purchase Bill (\"%1\") and revert this challan back to Pending status.\n\nInventory stock will remain in the system. Continue?")
                             .arg(m_challan->billNumber.value_or(QString()));
    const ConfirmText question{QStringLiteral("Unreconcile Challan"), text, QStringLiteral("Unreconcile"), QStringLiteral("Cancel"),
                               QStringLiteral("background: " CSS_AMBER_600 "; color: white;"), QStringLiteral("unreconcileIncomingDialog")};
    const bool yes = co_await ConfirmDialog::ask(question, this);
    if (!self || !yes)
        co_return;
    const bool undone = co_await whileSaving(m_scope.read(incomingChallanProvider).unreconcileIncomingChallan(m_id));
    if (!self || !undone)
        co_return;
    AppNotification::show(this, QStringLiteral("Challan unreconciled. Status is now Pending."), AppNotificationType::Success);
    // Unlike a delete, this leaves the screen open. The challan is read again so that the banner,
    // the bill row and the buttons follow its new status, and the fields are filled afresh from
    // the reply.
    loadData();
}

// Runs a delete or unreconcile call with the buttons disabled and shows its error, returning true
// only on success. A screen that goes during the wait also gives false, so callers stop in both
// cases. handleSave() takes these steps itself because it needs the saved challan from the reply,
// not a plain yes or no.
QCoro::Task<bool> IncomingChallanFormScreen::whileSaving(QCoro::Task<Result<bool>> call)
{
    const Guarded<IncomingChallanFormScreen> self(this);
    m_saving = true;
    showBusy();
    const Result<bool> done = co_await settled(std::move(call));
    if (!self)
        co_return false;
    m_saving = false;
    showBusy();
    if (done.isFailure())
        AppNotification::show(this, done.failure().message, AppNotificationType::Error);
    co_return done.isSuccess();
}

// m_yes is set first because closing leads to the page's closed signal, whose handler in open()
// asks for the answer.
void IncomingChallanFormScreen::finishYes()
{
    m_yes = true;
    close();
}

// Gives the widget behind the page when the screen sits in a PageWindow that has a parent, so that
// a message outlasts the page; otherwise the screen itself.
QWidget* IncomingChallanFormScreen::toastHost()
{
    if (auto* page = qobject_cast<PageWindow*>(window()); page && page->parentWidget())
        return page->parentWidget();
    return this;
}

} // namespace kelvora
