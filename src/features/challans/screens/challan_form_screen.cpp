/*
 * Edits a delivery challan, new, stored or started from an invoice, with one card for each line.
 * Typing goes from a field to the form's notifier, whose change signal runs showState, which
 * updates the totals and matches the cards to the lines. Header fields are written back only at
 * construction and after a load, and a card stays while its own copy of the line equals the
 * notifier's, so typing is not disturbed. A snapshot of the content taken once the form is ready
 * tells later whether closing would lose work.
 */
#include "features/challans/screens/challan_form_screen.h"
#include "widgets/confirm_dialog.h"

#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/challans/providers/challan_form_provider.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "services/database_service.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

using challan_form::captioned;
using challan_form::FieldRows;

namespace {

// The entry's text is itself the value given to the notifier, for these modes as for the reasons
// and units below. Changing a text means that challans stored with the old one show no choice.
const QStringList kModes{QStringLiteral("Road"), QStringLiteral("Rail"), QStringLiteral("Air"), QStringLiteral("Ship")};
// "Others" is compared by its text in showState to reveal the field for a reason of one's own, so
// the two must stay the same.
const QStringList kReasons{QStringLiteral("Supply"),     QStringLiteral("Job Work"),    QStringLiteral("Branch Transfer"),
                           QStringLiteral("Exhibition"), QStringLiteral("On Approval"), QStringLiteral("Others")};
const QStringList kUnits{QStringLiteral("Tablet"), QStringLiteral("Strip"),  QStringLiteral("Box"),
                         QStringLiteral("Bottle"), QStringLiteral("Vial"),   QStringLiteral("Tube"),
                         QStringLiteral("Sachet"), QStringLiteral("ml"),     QStringLiteral("Capsule")};

// The object name is how style sheets and lookups find a field; it has no effect on what is
// stored.
QLineEdit* lineField(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

// Fills the list once; the caller sets the current entry afterwards through showChoice, which
// sends no signals.
QComboBox* listBox(const QString& name, const QStringList& entries, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(entries);
    box->setStyleSheet(kComboArrowRules);
    return box;
}

// A loaded value the list does not offer shows no entry; the value itself stays in the holder.
void showChoice(QComboBox* box, const QString& value)
{
    const QSignalBlocker quiet(box);
    // findText gives -1 for a value not in the list, and index -1 leaves the box blank instead of
    // pretending that the first entry was chosen.
    box->setCurrentIndex(box->findText(value));
}

// Skips the write when the text is already there, because setText would move the cursor to the end
// and drop the undo history. Blocking the signals keeps a value that comes from the notifier from
// being reported as a change.
void setTextQuietly(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

// The one format for rupee amounts on this page, used by the cards and the bottom panel alike.
QString money(double value)
{
    return QStringLiteral("₹") + formatMoney2(value);
}

} // namespace

// --- a line's card

QString ChallanLineCard::numberText(double value)
{
    // Zero shows as an empty field, so a new line can be typed into without first deleting a 0. A
    // stored zero and a field never filled therefore look the same.
    return value == 0 ? QString() : challan_form::decimalText(value);
}

ChallanLineCard::ChallanLineCard(int index, const ChallanFormItem& line, QWidget* parent)
    : QFrame(parent), m_index(index), m_line(line)
{
    // The name is also the selector in the style sheet below, which confines the border to the
    // card and keeps it off the widgets inside.
    setObjectName(QStringLiteral("challanLine"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#challanLine { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    m_name = lineField(QStringLiteral("lineName"), this);
    m_name->setText(line.medicineName);
    // The tick marks a line tied to a known medicine. It is decided when the card is built and not
    // touched by later typing.
    if (line.medicineId) {
        auto* mapped = m_name->addAction(shellIcon(QStringLiteral("checkCircle"), AppColors::success, 16), QLineEdit::TrailingPosition);
        mapped->setObjectName(QStringLiteral("lineMapped"));
    }
    top->addWidget(captioned(QStringLiteral("Medicine Name *"), m_name, this), 1);
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("lineRemove"));
    remove->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error, 18));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAutoRaise(true);
    top->addWidget(remove, 0, Qt::AlignBottom);
    column->addLayout(top);
    // textEdited fires for the user's typing only, not for setText. The card's own copy is changed
    // before the signal goes out: syncCards may run inside that signal, and would find a
    // difference and replace the card under the cursor if m_line still held the old name.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_line.medicineName = text;
        showAmounts();
        Q_EMIT edited(m_index, QStringLiteral("medicineName"), text);
    });
    // m_index is read at the click, not when the connection is made, so it is right even after
    // setIndex has moved the card.
    connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeAsked(m_index); });

    // Builds one numeric field and ties it to a member of the line by pointer. The key is the name
    // under which the notifier knows that member, so key and pointer must mean the same field.
    const auto number = [&](const QString& caption, const QString& key, double value, double ChallanFormItem::*field) {
        auto* edit = lineField(QStringLiteral("line_") + key, this);
        edit->setText(numberText(value));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Key and member pointer are captured by value because the helper's parameters are gone
        // when the signal arrives. The text is not rewritten from the number read, so an
        // unfinished entry such as "12." stays as typed.
        connect(edit, &QLineEdit::textEdited, this, [this, key, field](const QString& text) {
            const double read = challan_form::amountOfText(text);
            m_line.*field = read;
            showAmounts();
            Q_EMIT edited(m_index, key, read);
        });
        m_numbers.emplace_back(key, edit);
        // setWide addresses the holders by position, 0 for Qty up to 6 for Disc%, so the order of
        // these calls, with Unit in third place, must match the indexes there.
        m_fieldHolders.push_back(captioned(caption, edit, this));
    };
    number(QStringLiteral("Qty *"), QStringLiteral("quantity"), line.quantity, &ChallanFormItem::quantity);
    number(QStringLiteral("Free"), QStringLiteral("freeQuantity"), line.freeQuantity, &ChallanFormItem::freeQuantity);
    m_unit = listBox(QStringLiteral("lineUnit"), kUnits, this);
    // As wide as its longest unit and the arrow beside it: in the one row of seven fields the box got 40 px
    // for its text and showed "Strij".
    m_unit->ensurePolished();
    // The hint is right only once the style sheet has been applied, hence the polishing just
    // before it. setWide reads this minimum again when it sets the width in the single row.
    m_unit->setMinimumWidth(m_unit->sizeHint().width());
    showChoice(m_unit, line.unit);
    // activated reports only a choice by the user, so showChoice above cannot trigger it. An index
    // outside the list would give an empty unit.
    connect(m_unit, &QComboBox::activated, this, [this](int at) {
        m_line.unit = kUnits.value(at);
        Q_EMIT edited(m_index, QStringLiteral("unit"), m_line.unit);
    });
    m_fieldHolders.push_back(captioned(QStringLiteral("Unit"), m_unit, this));
    number(QStringLiteral("Rate *"), QStringLiteral("unitPrice"), line.unitPrice, &ChallanFormItem::unitPrice);
    number(QStringLiteral("GST%"), QStringLiteral("gstPercent"), line.gstPercent, &ChallanFormItem::gstPercent);
    number(QStringLiteral("MRP"), QStringLiteral("mrpPrice"), line.mrpPrice, &ChallanFormItem::mrpPrice);
    number(QStringLiteral("Disc%"), QStringLiteral("tradeDiscountPct"), line.tradeDiscountPct, &ChallanFormItem::tradeDiscountPct);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(8);
    column->addLayout(fields);
    // Holds no rows yet: the fields are placed by the first setWide, which syncCards calls right
    // after making the card.
    m_rows = std::make_unique<FieldRows>(fields);

    auto* amounts = new QVBoxLayout;
    amounts->setSpacing(2);
    column->addLayout(amounts);
    m_amountRows = std::make_unique<FieldRows>(amounts);
    // The order is fixed: showAmounts and setWide use positions 0 to 3 for taxable, CGST, SGST and
    // total.
    for (const char* name : {"lineTaxable", "lineCgst", "lineSgst", "lineTotal"}) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(interFont(12, QFont::Medium));
        setTextColour(label, AppColors::textSecondary);
        m_amountLabels.push_back(label);
    }
    // Has to come after the loop, since it writes to all four labels by index.
    showAmounts();
}

// Looks a field up by its plain key, such as "quantity", not by the object name "line_quantity".
// Unit and the medicine name are not among them; an unknown key gives null, which the caller must
// expect. The field remains the card's.
QLineEdit* ChallanLineCard::numberField(const QString& key) const
{
    for (const auto& [k, edit] : m_numbers)
        if (k == key)
            return edit;
    return nullptr;
}

// Lays the same widgets out anew for the page's width, so texts and cursor are kept. It can be
// called any number of times.
void ChallanLineCard::setWide(bool wide)
{
    const auto& h = m_fieldHolders;
    // Wide puts all seven fields in one row; narrow uses three rows of two, two and three. The
    // unit takes the larger of 100 and its own minimum, so a minimum of 118 gives 118 and one of
    // 84 gives 100.
    if (wide)
        m_rows->arrange({{{h[0], 70}, {h[1], 60}, {h[2], std::max(100, m_unit->minimumWidth())}, {h[3], 80}, {h[4], 60},
                          {h[5], 80}, {h[6], 60}}});
    else
        m_rows->arrange({{{h[0]}, {h[1]}}, {{h[2]}, {h[3]}}, {{h[4]}, {h[5]}, {h[6]}}});
    const auto& a = m_amountLabels;
    // Narrow pairs taxable with total and puts the two taxes below them, so the amounts appear in
    // a different order from the wide row.
    if (wide)
        m_amountRows->arrange({{{a[0]}, {a[1]}, {a[2]}, {a[3]}}});
    else
        m_amountRows->arrange({{{a[0]}, {a[3]}}, {{a[1]}, {a[2]}}});
}

// Joins the four amounts as displayed, in label order and not in the order of the narrow layout.
QString ChallanLineCard::amountsText() const
{
    QStringList texts;
    for (QLabel* label : m_amountLabels)
        texts << label->text();
    return texts.join(QLatin1Char(' '));
}

// Works from the card's own copy of the line, so the amounts follow each keystroke without waiting
// for the notifier.
void ChallanLineCard::showAmounts()
{
    const TaxResult figures = m_line.figures();
    m_amountLabels[0]->setText(QStringLiteral("Taxable: ") + money(figures.taxable));
    m_amountLabels[1]->setText(QStringLiteral("CGST: ") + money(figures.cgst));
    m_amountLabels[2]->setText(QStringLiteral("SGST: ") + money(figures.sgst));
    m_amountLabels[3]->setText(QStringLiteral("Total: ") + money(figures.total));
}

// --- the page

ChallanFormScreen::ChallanFormScreen(ProviderContainer& scope, std::optional<QString> challanId,
                                     std::optional<QString> invoiceId, QWidget* parent, MedicineSearchBar::Search search)
    : QWidget(parent), m_form(scope.root().read(challanFormProvider)), m_scope(scope), m_editing(challanId.has_value())
{
    setObjectName(QStringLiteral("challanFormScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    // Nothing of an earlier opening is ever shown or saved.
    m_form.reset();
    // Without a search of the caller's, the local database is searched. The lambda keeps a pointer
    // to the root container and reads the database from it when called, so the root must outlive
    // this page.
    if (!search) {
        ProviderContainer* root = &scope.root();
        search = MedicineSearchBar::localSearch([root] { return &root->read(databaseServiceProvider); });
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // m_editing decides only the wording here and on the save button; what is loaded is decided by
    // the ids further down.
    column->addWidget(challan_form::pageTitleBar(m_editing ? QStringLiteral("Edit Delivery Challan") : QStringLiteral("New Delivery Challan"),
                                                 [this] { leave(); }, this));
    m_body = new QStackedWidget(this);
    auto* loading = new QWidget(m_body);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new BusyMark(loading, 28), 0, Qt::AlignCenter);
    // This page must be added first: showState picks index 0 while loading and index 1 for the
    // form.
    m_body->addWidget(loading);
    auto* formPage = new QWidget(m_body);
    auto* formColumn = new QVBoxLayout(formPage);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(0);
    auto* scroll = new QScrollArea(formPage);
    scroll->setObjectName(QStringLiteral("challanFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent and before buildForm is called, since that is where it gets its parent
    // and its place above the lines.
    m_search = new MedicineSearchBar(std::move(search), QStringLiteral("Type medicine name or scan barcode to add to challan..."));
    m_search->setObjectName(QStringLiteral("challanMedicineSearch"));
    // buildForm returns a widget without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(buildForm());
    formColumn->addWidget(scroll, 1);
    formColumn->addWidget(buildBottomPanel());
    m_body->addWidget(formPage);
    column->addWidget(m_body, 1);

    // Connected before any load begins, so no change is missed. Then arrange must run ahead of the
    // first showState, because it sets m_otherReasonField, which showState uses without a test.
    connect(&m_form, &StateNotifierBase::changed, this, &ChallanFormScreen::showState);
    fillHeader(m_form.state());
    arrange();
    showState();

    // A challan id wins over an invoice id, and an empty invoice id counts as none. With neither,
    // the form opens with one blank line to type into.
    if (challanId)
        m_form.loadForEdit(*challanId);
    else if (invoiceId && !invoiceId->isEmpty())
        m_form.loadFromInvoice(*invoiceId);
    else
        m_form.addItem();
    // Takes the snapshot at once when no load is running, after addItem, so the first blank line
    // does not count as the user's work. While a load runs, showState takes it at the end instead.
    if (!m_form.state().isLoading)
        m_opened = workKey();
}

ChallanFormScreen::~ChallanFormScreen()
{
    // The destructor's body runs before the members are destroyed, so the guards end while the
    // page is still whole.
    endGuards(this);
}

PageWindow* ChallanFormScreen::open(ProviderContainer& scope, std::optional<QString> challanId,
                                    std::optional<QString> invoiceId, QWidget* opener, std::function<void(bool)> closed)
{
    // No search is passed on, so a page opened this way uses the local database.
    auto* screen = new ChallanFormScreen(scope, std::move(challanId), std::move(invoiceId));
    PageWindow* page = PageWindow::open(screen, QStringLiteral("Delivery Challan"), opener);
    // Done after the window exists, as it asks that window where the focus is. For a form still
    // loading it does nothing, and showState repeats it when the fields appear.
    screen->takeKeyboard();
    const Guarded<ChallanFormScreen> guarded(screen);
    // Returning true lets the page close, false keeps it open. It closes freely when the screen
    // has gone, when leaving was already decided, or when nothing typed would be lost; otherwise
    // the dialog takes over and closes the page later if the user agrees.
    page->setCloseGuard([guarded] {
        if (!guarded || guarded->m_leaving || !guarded->holdsUnsavedWork())
            return true;
        guarded->askToDiscard();
        return false;
    });
    // The callback learns whether the challan was saved. The screen is reached through a plain
    // pointer, so it must still exist when the page emits closed.
    QObject::connect(page, &PageWindow::closed, page, [screen, closed = std::move(closed)] {
        if (closed)
            closed(screen->saved());
    });
    return page;
}

// Gives the form's content in a shape that can be compared by value. Two keys are equal when
// nothing that matters differs, so text typed and then removed again leaves no unsaved work.
json ChallanFormScreen::workKey() const
{
    json key = m_form.requestBody();
    // Left in, the time would differ between two calls on an untouched new form, and a form opened
    // at 10:00 and closed at 10:05 would seem changed.
    key.erase("challanDate"); // "now" for a new challan
    json lines = json::array();
    for (const ChallanFormItem& item : m_form.state().items)
        lines.push_back(item.toJson()); // lines not yet valid too
    // Replaces the body's own lines with those of the state, so that a half-filled line counts as
    // work too.
    key["items"] = std::move(lines);
    return key;
}

bool ChallanFormScreen::holdsUnsavedWork() const
{
    // Before the snapshot exists there is nothing to compare with, so a form still loading closes
    // without a question. After a save the comparison no longer matters.
    return !m_saved && m_opened && workKey() != *m_opened;
}

void ChallanFormScreen::leave()
{
    // The back arrow leaves at once, without saving and without a result. Esc and the window's close,
    // which a stray key reaches, ask first while the form holds typed work (the page's close guard).
    m_leaving = true;
    // The flag is set before the close, because the page's guard reads it to decide whether to
    // ask.
    close();
}

// Called by the close guard, which has just refused to close. If the user confirms, the close is
// tried again with m_leaving set and now passes; if not, nothing changes and the next attempt asks
// again.
void ChallanFormScreen::askToDiscard()
{
    const ConfirmText text = ConfirmText::discardUnsavedWork(QStringLiteral("discardChallan"));
    const Guarded<ChallanFormScreen> self(this);
    // The answer comes later, when the page may have been destroyed, so the callback goes through
    // the guard and not through this.
    ConfirmDialog::launch(text, [self] {
        if (!self)
            return;
        self->m_leaving = true;
        self->close();
    }, this);
}

void ChallanFormScreen::takeKeyboard()
{
    // The page gives the keyboard to its first button, the back arrow, where the first letters typed
    // went nowhere and a blank closed the form: it starts in the recipient's name, once that is shown.
    if (!m_body->currentWidget()->isAncestorOf(m_name))
        return;
    // A field in the body that already has the focus keeps it, so a late call does not pull the
    // user out of what is being typed. Focus outside the body, such as on the back arrow, is
    // moved.
    QWidget* focused = window()->focusWidget();
    if (!focused || !m_body->isAncestorOf(focused))
        m_name->setFocus(Qt::OtherFocusReason);
}

QWidget* ChallanFormScreen::buildForm()
{
    // Has no parent until the scroll area takes it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("challanFormContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("challanFormError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("QLabel { background: " CSS_RED_50 "; color: " CSS_ERROR "; border: 1px solid " CSS_RED_200 "; border-radius: 6px; padding: 10px; }"));
    // Hidden at first; showState shows it whenever the state carries an error message.
    m_error->hide();
    column->addWidget(m_error);

    column->addWidget(challan_form::sectionHeading(QStringLiteral("people"), QStringLiteral("Recipient Details"), content));
    m_name = lineField(QStringLiteral("recipientName"), content);
    m_gstin = lineField(QStringLiteral("recipientGstin"), content);
    m_address = lineField(QStringLiteral("recipientAddress"), content);
    m_phone = lineField(QStringLiteral("recipientPhone"), content);
    m_state = lineField(QStringLiteral("recipientState"), content);
    m_stateCode = lineField(QStringLiteral("recipientStateCode"), content);
    // Makes the handler for one recipient field. It sends a Recipient in which that member alone
    // is set: typing a phone number sets phone and leaves the others empty optionals, which is
    // different from sending them as empty texts. The member pointer is captured by value, as the
    // factory's parameter is gone when the handler runs.
    const auto recipient = [this](std::optional<QString> ChallanFormNotifier::Recipient::*member) {
        return [this, member](const QString& text) {
            ChallanFormNotifier::Recipient given;
            given.*member = text;
            m_form.updateRecipient(given);
        };
    };
    using R = ChallanFormNotifier::Recipient;
    connect(m_name, &QLineEdit::textEdited, this, recipient(&R::name));
    connect(m_gstin, &QLineEdit::textEdited, this, recipient(&R::gstin));
    connect(m_address, &QLineEdit::textEdited, this, recipient(&R::address));
    connect(m_phone, &QLineEdit::textEdited, this, recipient(&R::phone));
    connect(m_state, &QLineEdit::textEdited, this, recipient(&R::recipientState));
    connect(m_stateCode, &QLineEdit::textEdited, this, recipient(&R::stateCode));
    auto* recipientBox = new QVBoxLayout;
    recipientBox->setSpacing(8);
    column->addLayout(recipientBox);
    // The editors are not in a layout yet; arrange wraps each in a captioned holder and places it
    // through these rows.
    m_recipientRows = std::make_unique<FieldRows>(recipientBox);

    column->addWidget(challan_form::sectionHeading(QStringLiteral("shipping"), QStringLiteral("Transport Details"), content));
    m_mode = listBox(QStringLiteral("transportMode"), kModes, content);
    m_vehicle = lineField(QStringLiteral("vehicleNumber"), content);
    m_transporter = lineField(QStringLiteral("transporterName"), content);
    m_reason = listBox(QStringLiteral("reasonForTransport"), kReasons, content);
    m_otherReason = lineField(QStringLiteral("otherReason"), content);
    using T = ChallanFormNotifier::Transport;
    // Names the one member that changed and leaves the rest at their defaults, as the recipient
    // handlers do.
    connect(m_mode, &QComboBox::activated, this, [this](int at) { m_form.updateTransport(T{.mode = kModes.value(at)}); });
    connect(m_vehicle, &QLineEdit::textEdited, this, [this](const QString& text) { m_form.updateTransport(T{.vehicleNumber = text}); });
    connect(m_transporter, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.updateTransport(T{.transporterName = text}); });
    // The reason has its own call, and the change it signals makes showState reveal or hide the
    // field for another reason.
    connect(m_reason, &QComboBox::activated, this, [this](int at) { m_form.setReason(kReasons.value(at)); });
    connect(m_otherReason, &QLineEdit::textEdited, this, [this](const QString& text) { m_form.setOtherReason(text); });
    auto* transportBox = new QVBoxLayout;
    transportBox->setSpacing(8);
    column->addLayout(transportBox);
    m_transportRows = std::make_unique<FieldRows>(transportBox);

    column->addWidget(challan_form::sectionHeading(QStringLiteral("medication"), QStringLiteral("Items"), content));
    // The bar was made without a parent, so it is attached here before the layout takes it.
    m_search->setParent(content);
    column->addWidget(m_search);
    // Picking a medicine adds a line through the notifier; its card appears when syncCards sees
    // the new line, not here.
    connect(m_search, &MedicineSearchBar::selected, this, [this](const MedicineListItemDto& medicine) { m_form.addPrefilledItem(medicine); });
    // Holds only line cards, one for each entry of m_cards in the same order. syncCards relies on
    // that, so nothing else should be added to this column.
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(10);
    column->addLayout(m_cardColumn);
    auto* add = new QPushButton(shellIcon(QStringLiteral("add"), AppColors::primary, 16), QStringLiteral("Add Item"), content);
    add->setObjectName(QStringLiteral("addChallanLine"));
    add->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_PRIMARY "; border: 1px solid " CSS_PRIMARY "; border-radius: 6px; padding: 6px 14px; background: white; }"));
    connect(add, &QPushButton::clicked, this, [this] { m_form.addItem(); });
    column->addWidget(add, 0, Qt::AlignLeft);

    m_notes = new QPlainTextEdit(content);
    m_notes->setObjectName(QStringLiteral("challanNotes"));
    // Tab moves on to the next field and does not enter a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    // Room for three lines of text and 16 pixels for the frame and margins: with a line spacing of
    // 15 that makes 61.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 3 + 16);
    // This editor has no signal for typing alone, so textChanged also reports texts set by the
    // program. The comparison passes on only what differs from the state and so stops an echo.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_notes->toPlainText() != m_form.state().notes)
            m_form.setNotes(m_notes->toPlainText());
    });
    column->addWidget(captioned(QStringLiteral("Notes"), m_notes, content));
    column->addStretch(1);
    return content;
}

// Builds the bar below the scroll area, so totals and save button stay in view however long the
// list of lines is.
QWidget* ChallanFormScreen::buildBottomPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("challanFormTotals"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#challanFormTotals { background: white; border-top: 1px solid " CSS_BORDER "; }"));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(16, 10, 16, 10);
    m_bottomRows = std::make_unique<FieldRows>(rows);

    m_totalsLeft = new QWidget(panel);
    auto* left = new QVBoxLayout(m_totalsLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    m_subTotal = new QLabel(m_totalsLeft);
    m_subTotal->setObjectName(QStringLiteral("challanSubTotal"));
    m_gst = new QLabel(m_totalsLeft);
    m_gst->setObjectName(QStringLiteral("challanGst"));
    for (QLabel* caption : {m_subTotal, m_gst}) {
        caption->setFont(interFont(12, QFont::Normal));
        setTextColour(caption, AppColors::textGrey);
        left->addWidget(caption);
    }
    // Kept out of the left column for now: arrange puts it there when the page is wide and beside
    // that column when it is narrow.
    m_grandTotal = new QLabel(panel);
    m_grandTotal->setObjectName(QStringLiteral("challanGrandTotal"));
    m_grandTotal->setFont(interFont(17, QFont::Bold));
    setTextColour(m_grandTotal, AppColors::primary);

    m_saveButton = new QPushButton(m_editing ? QStringLiteral("Update Challan") : QStringLiteral("Save Challan"), panel);
    m_saveButton->setObjectName(QStringLiteral("challanSave"));
    m_saveButton->setMinimumHeight(40);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; font-weight: 600; }")
                                + AppTheme::disabledButtonRules());
    // A child of the button, but in no layout, so showState centres it by hand whenever a save
    // runs.
    m_saveBusy = new BusyMark(m_saveButton, 18, AppColors::textGrey, BusyMark::Shape::Arc);
    m_saveBusy->hide();
    connect(m_saveButton, &QPushButton::clicked, this, &ChallanFormScreen::save);
    return panel;
}

// Copies the header values from the state into the fields. It runs at construction and when a load
// ends, not on every change, so the notifier never overwrites a field in the middle of typing.
void ChallanFormScreen::fillHeader(const ChallanFormState& s)
{
    setTextQuietly(m_name, s.recipientName);
    setTextQuietly(m_gstin, s.recipientGstin);
    setTextQuietly(m_address, s.recipientAddress);
    setTextQuietly(m_phone, s.recipientPhone);
    setTextQuietly(m_state, s.recipientState);
    setTextQuietly(m_stateCode, s.recipientStateCode);
    setTextQuietly(m_vehicle, s.vehicleNumber);
    setTextQuietly(m_transporter, s.transporterName);
    setTextQuietly(m_otherReason, s.otherReason);
    showChoice(m_mode, s.transportMode);
    showChoice(m_reason, s.reasonForTransport);
    // The same two precautions as in setTextQuietly: an equal text is left alone to keep the
    // cursor, and blocked signals stop the notes from being sent back as an edit.
    if (m_notes->toPlainText() != s.notes) {
        const QSignalBlocker quiet(m_notes);
        m_notes->setPlainText(s.notes);
    }
}

// Brings the whole page in line with the state. It runs on each change, so also after each
// keystroke, and must leave the focused field alone.
void ChallanFormScreen::showState()
{
    const ChallanFormState& s = m_form.state();
    // True only in the call where loading has just ended, by comparing with the flag from the
    // previous call. That is the one moment at which loaded values replace what the header shows.
    const bool loaded = m_wasLoading && !s.isLoading;
    if (loaded)
        fillHeader(s); // the fields are built from the loaded values
    m_wasLoading = s.isLoading;
    // The form is brought to the front before takeKeyboard below, which gives up while the loading
    // page is the current one.
    m_body->setCurrentIndex(s.isLoading ? 0 : 1);
    if (loaded) {
        // What has just been loaded becomes the content that later edits are measured against.
        m_opened = workKey();
        takeKeyboard();
    }

    m_error->setVisible(s.errorMessage.has_value());
    m_error->setText(s.errorMessage.value_or(QString()));
    // The free-text field shows only for "Others"; hiding it does not clear what was typed there.
    m_otherReasonField->setVisible(s.reasonForTransport == QLatin1String("Others"));
    syncCards(s);

    m_subTotal->setText(QStringLiteral("Sub Total: ") + money(s.subTotal()));
    m_gst->setText(QStringLiteral("GST: ") + money(s.totalGst()));
    // The caption depends on the layout too, which is why resizeEvent calls showState after a
    // switch.
    m_grandTotal->setText((m_wide ? QStringLiteral("Grand Total: ") : QStringLiteral("Total: ")) + money(s.grandTotal()));
    m_saveButton->setEnabled(!s.isSaving);
    // The text is emptied during a save because the busy mark is drawn in its place.
    m_saveButton->setText(s.isSaving ? QString() : m_editing ? QStringLiteral("Update Challan") : QStringLiteral("Save Challan"));
    m_saveBusy->setVisible(s.isSaving);
    // Centres the mark by hand: in a button 180 wide and 40 high, a mark of 18 by 18 goes to 81,
    // 11.
    if (s.isSaving)
        m_saveBusy->move((m_saveButton->width() - m_saveBusy->width()) / 2, (m_saveButton->height() - m_saveBusy->height()) / 2);
}

// Afterwards there is one card for each line, in the same order. With lines A, B, C and B removed,
// card A stays, the card at position 1 still holds B and is replaced by a new one for C, and the
// old third card is dropped by the last loop.
void ChallanFormScreen::syncCards(const ChallanFormState& s)
{
    // A card whose line is still the one it shows stays (with what is being typed into it); any other is
    // built afresh from its new line.
    const int count = int(s.items.size());
    for (int i = 0; i < count; ++i) {
        const ChallanFormItem& line = s.items[size_t(i)];
        // Compares by value, which works during typing because the card updates its own copy
        // before it tells the notifier.
        if (i < int(m_cards.size()) && m_cards[size_t(i)]->line() == line) {
            m_cards[size_t(i)]->setIndex(i);
            continue;
        }
        auto* card = new ChallanLineCard(i, line, m_cardColumn->parentWidget());
        card->setWide(m_wide);
        // The index comes with the signal and not from this loop, so a card that is given another
        // index later still reports the right line.
        connect(card, &ChallanLineCard::edited, this,
                [this](int index, const QString& key, const QVariant& value) { m_form.updateItemField(index, key, value); });
        connect(card, &ChallanLineCard::removeAsked, this, [this](int index) { m_form.removeItem(index); });
        if (i < int(m_cards.size())) {
            ChallanLineCard* old = std::exchange(m_cards[size_t(i)], card);
            // replaceWidget hands back the layout item of the old card, and the caller owns it.
            // The old card itself is not deleted by this.
            delete m_cardColumn->replaceWidget(old, card);
            old->hide();
            // Deleted later because the old card may be the one whose signal led here, with its
            // handler still running. It is hidden at once so that it does not show until then.
            old->deleteLater();
        } else {
            m_cards.push_back(card);
            m_cardColumn->addWidget(card);
        }
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
    }
    // Removes the cards left over at the end, after a line was removed or a shorter challan was
    // loaded.
    while (int(m_cards.size()) > count) {
        ChallanLineCard* old = m_cards.back();
        m_cards.pop_back();
        m_cardColumn->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

// Places all fields for the current width. It runs once in the constructor and again on each
// switch between wide and narrow, moving the same widgets, so their contents survive.
void ChallanFormScreen::arrange()
{
    const auto w = [](QWidget* editor, const QString& caption) { return captioned(caption, editor, editor->parentWidget()); };
    // Made once; later calls only lay them out again.
    static const char* const kHolder = "challanFieldHolder";
    // Gives the captioned holder around an editor, making it on the first call only. The holder is
    // the editor's parent afterwards and carries a property as its mark; without that test each
    // switch would wrap the editor once more.
    const auto holder = [&](QWidget* editor, const QString& caption) -> QWidget* {
        if (auto* made = editor->parentWidget(); made && made->property(kHolder).toBool())
            return made;
        QWidget* made = w(editor, caption);
        made->setProperty(kHolder, true);
        return made;
    };
    QWidget* name = holder(m_name, QStringLiteral("Recipient Name *"));
    QWidget* gstin = holder(m_gstin, QStringLiteral("GSTIN"));
    QWidget* address = holder(m_address, QStringLiteral("Address"));
    QWidget* phone = holder(m_phone, QStringLiteral("Phone"));
    QWidget* state = holder(m_state, QStringLiteral("State"));
    QWidget* code = holder(m_stateCode, QStringLiteral("State Code"));
    QWidget* mode = holder(m_mode, QStringLiteral("Mode"));
    QWidget* vehicle = holder(m_vehicle, QStringLiteral("Vehicle No."));
    QWidget* transporter = holder(m_transporter, QStringLiteral("Transporter Name"));
    QWidget* reason = holder(m_reason, QStringLiteral("Reason"));
    m_otherReasonField = holder(m_otherReason, QStringLiteral("Specify Reason"));
    // Wide sets the fields side by side and puts the grand total under the other totals; narrow
    // gives each field its own row and the save button the full last one.
    if (m_wide) {
        m_recipientRows->arrange({{{name}, {gstin}}, {{address}, {phone}}, {{state}, {code, 120}}});
        m_transportRows->arrange({{{mode, 160}, {vehicle}, {transporter}}, {{reason, 200}, {m_otherReasonField}}});
        m_bottomRows->arrange({{{m_totalsLeft}, {m_saveButton, 180}}});
        // The cast holds because buildBottomPanel gave this widget a QVBoxLayout. The label joins
        // it only after the bottom rows have been laid out without it.
        auto* left = static_cast<QVBoxLayout*>(m_totalsLeft->layout());
        left->addWidget(m_grandTotal);
    } else {
        // Takes the label out of the left column before the bottom rows receive it. When it was
        // not in there, as on a first narrow pass, this does nothing.
        m_totalsLeft->layout()->removeWidget(m_grandTotal);
        m_recipientRows->arrange({{{name}}, {{gstin}}, {{address}}, {{phone}}, {{state}}, {{code}}});
        m_transportRows->arrange({{{mode}}, {{vehicle}}, {{transporter}}, {{reason}}, {{m_otherReasonField}}});
        m_bottomRows->arrange({{{m_totalsLeft}, {m_grandTotal}}, {{m_saveButton}}});
    }
    m_grandTotal->setAlignment(m_wide ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    // Reaches only the cards that exist now; those made later get the width from syncCards.
    for (ChallanLineCard* card : m_cards)
        card->setWide(m_wide);
}

void ChallanFormScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout changes only when the width crosses kWideFrom, where a width of exactly that
    // value counts as wide. All other resizing is left to the layouts, so dragging the window's
    // edge does not rebuild rows at each step.
    const bool wide = event->size().width() >= kWideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        arrange();
        showState();
    }
}

// Saves through the notifier and closes the page on success. A second click during a save returns
// at once.
void ChallanFormScreen::save()
{
    if (m_form.state().isSaving)
        return;
    // The screen is a parameter and not a capture, since the lambda is a temporary that is gone
    // when the wait ends, while parameters live on in the coroutine.
    [](ChallanFormScreen* self) -> QCoro::Task<void> {
        const Guarded<ChallanFormScreen> guard(self);
        ChallanFormNotifier& form = self->m_form;
        const bool ok = co_await form.saveChallan();
        // A failed save leaves the page open with all that was typed.
        if (!guard || !ok)
            co_return;
        // Set before closing: the close guard then sees no unsaved work, and the callback given to
        // open() receives true.
        self->m_saved = true;
        // Loads the list again from its first page, so it is read afresh after the save.
        self->m_scope.root().read(challanListProvider).loadFirstPage();
        self->close();
    }(this);
}

} // namespace kelvora
