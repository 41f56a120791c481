/*
 * Shows the head fields of a purchase and passes the user's edits to the form notifier. Edits
 * leave through signals that fire on user action (activated, textEdited, clicked), while show()
 * brings a state in by setters that do not fire them, so a displayed state is not sent back as an
 * edit. show() also keeps the supplier list, the chosen supplier and the cash total, on which the
 * completer, the focus handling and the payment mode switch later rely. Layout is apart from this:
 * the field boxes are built once and moved between two wide rows and a narrow grid.
 */
#include "features/purchase/widgets/purchase_header_card.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"

#include "core/clock.h"
#include "core/number_text.h"
#include "core/widgets/busy_mark.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Appended to the card's own style sheet, so it reaches the fields inside the card. Both date
// buttons carry the object name dateField for this rule to match them; read-only and disabled
// fields turn grey.
const QString kFieldStyle = QStringLiteral(
    "QLineEdit, QComboBox, QPushButton#dateField { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 6px 8px;"
    " background: white; color: " CSS_TEXT "; min-height: 20px; text-align: left; }"
    "QLineEdit:read-only { background: " CSS_GREY_BAR "; color: " CSS_TEXT_GREY "; }"
    "QPushButton#dateField:disabled { background: " CSS_GREY_BAR "; color: " CSS_HINT "; }");

// Adding the field to the column makes the box its parent, so caption and field move together when
// the box changes layout. The constructor also uses the box's layout to put a note under the
// document type.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 12px; font-weight: 500;"));
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

void setTextQuietly(QLineEdit* field, const QString& text)
{
    // Equal text is left alone because setText would move the cursor to the end and drop the
    // selection and the undo history.
    if (field->text() == text)
        return;
    const QSignalBlocker quiet(field);
    field->setText(text);
}

} // namespace

// Holds the form by reference, so the form must outlive the card. The fields get their contents
// from show(), not here; isEdit matters only for the conversion note.
PurchaseHeaderCard::PurchaseHeaderCard(PurchaseFormNotifier& form, bool isEdit, QWidget* parent)
    : QWidget(parent), m_form(form), m_isEdit(isEdit)
{
    setObjectName(QStringLiteral("purchaseDetails"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#purchaseDetails { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }")
                  + kFieldStyle);
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(16, 12, 16, 16);
    card->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Purchase Details"), this);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    card->addWidget(title);

    // Document type, supplier, reference: 2, 3 and 2 parts of the row.
    m_first = new QHBoxLayout;
    m_first->setSpacing(12);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("documentType"));
    m_type->addItems({kFinalBill, kDeliveryChallan});
    // The width follows the minimum contents length instead of the longest entry, so the box can
    // shrink in a tight row.
    m_type->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_type->setMinimumContentsLength(6);
    auto* typeBox = labelled(QStringLiteral("Document Type"), m_type, this);
    m_conversionNote = new QLabel(
        QStringLiteral("Saving will convert this purchase into an Incoming Delivery Challan and remove the purchase bill."), typeBox);
    m_conversionNote->setObjectName(QStringLiteral("conversionNote"));
    m_conversionNote->setWordWrap(true);
    m_conversionNote->setStyleSheet(QStringLiteral("color: " CSS_SECONDARY "; font-size: 11px;"));
    m_conversionNote->hide();
    // The note sits in the type's box and so travels with it between the wide and the compact
    // layout.
    typeBox->layout()->addWidget(m_conversionNote);
    // layOutFields addresses the boxes by position, so the order of these push_back calls must
    // match the indexes used there.
    m_boxes.push_back(typeBox);
    // activated fires for a choice by the user and not for setCurrentText, so show() cannot
    // trigger it.
    connect(m_type, &QComboBox::activated, this, [this](int index) { m_form.setDocumentType(m_type->itemText(index)); });

    auto* supplierRow = new QWidget(this);
    auto* supplierLine = new QHBoxLayout(supplierRow);
    supplierLine->setContentsMargins(0, 0, 0, 0);
    supplierLine->setSpacing(6);
    m_supplier = new QLineEdit(supplierRow);
    m_supplier->setObjectName(QStringLiteral("supplierField"));
    m_supplier->installEventFilter(this);
    m_supplierBusy = BusyMark::inside(m_supplier);
    m_clearSupplier = new QToolButton(m_supplier);
    m_clearSupplier->setObjectName(QStringLiteral("clearSupplier"));
    m_clearSupplier->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 14));
    m_clearSupplier->setAutoRaise(true);
    m_clearSupplier->setFocusPolicy(Qt::NoFocus);
    m_clearSupplier->setCursor(Qt::ArrowCursor);
    m_clearSupplier->hide();
    // clear() does not emit textEdited, so emptying the field this way does not open the list of
    // options.
    connect(m_clearSupplier, &QToolButton::clicked, this, [this] {
        m_supplier->clear();
        m_form.setSupplier(std::nullopt);
    });
    m_supplierModel = new QStandardItemModel(this);
    m_completer = new QCompleter(m_supplierModel, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The typed part may stand anywhere in the name, in either case: "med" finds "City Medical".
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // The completer is tied to the field by setWidget, not by the field's setCompleter. It
    // therefore writes no text into the field, and the card itself must set the prefix and open
    // the popup.
    m_completer->setWidget(m_supplier);
    m_completer->popup()->setObjectName(QStringLiteral("supplierOptions"));
    m_completer->popup()->setMaximumSize(kSupplierListWidth, kSupplierListHeight);
    m_completer->popup()->setStyleSheet(QStringLiteral("QListView::item:selected { color: " CSS_PRIMARY "; font-weight: bold; background: " CSS_PRIMARY_TINT "; }"));
    connect(m_supplier, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_completer->setCompletionPrefix(text);
        m_completer->complete(QRect(0, 0, std::min(kSupplierListWidth, m_supplier->width()), m_supplier->height()));
    });
    // The row carries the supplier's id, so two suppliers of the same name stay distinct.
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { chooseSupplier(index.data(Qt::UserRole).toString()); });
    supplierLine->addWidget(m_supplier, 1);
    auto* addSupplier = new QPushButton(supplierRow);
    addSupplier->setObjectName(QStringLiteral("addSupplier"));
    addSupplier->setToolTip(QStringLiteral("Add New Supplier"));
    addSupplier->setIcon(shellIcon(QStringLiteral("personAdd"), AppColors::primary, 20));
    addSupplier->setFixedSize(40, 40);
    // Reached by Tab from the supplier field: the keyboard's place shows as a teal ring.
    addSupplier->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid " CSS_TEAL_200 "; border-radius: 6px; background: " CSS_PRIMARY_TINT "; }"
                                              "QPushButton:focus { border: 2px solid " CSS_PRIMARY "; }")
                               + AppTheme::disabledButtonRules());
    connect(addSupplier, &QPushButton::clicked, this, &PurchaseHeaderCard::addSupplierRequested);
    supplierLine->addWidget(addSupplier);
    m_boxes.push_back(labelled(QStringLiteral("Supplier *"), supplierRow, this));

    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("invoiceReference"));
    m_reference->setPlaceholderText(QStringLiteral("Supplier bill #"));
    connect(m_reference, &QLineEdit::textEdited, this, [this](const QString& text) { m_form.setInvoiceReference(text); });
    m_boxes.push_back(labelled(QStringLiteral("Invoice Reference"), m_reference, this));
    card->addLayout(m_first);

    // Dates, payment mode, amount paid: four equal parts.
    m_second = new QHBoxLayout;
    m_second->setSpacing(12);
    m_purchaseDate = new QPushButton(this);
    m_purchaseDate->setObjectName(QStringLiteral("dateField"));
    m_purchaseDate->setAccessibleName(QStringLiteral("Purchase Date"));
    connect(m_purchaseDate, &QPushButton::clicked, this, [this] { pickDate(false); });
    m_dueDate = new QPushButton(this);
    m_dueDate->setObjectName(QStringLiteral("dateField"));
    m_dueDate->setAccessibleName(QStringLiteral("Due Date"));
    connect(m_dueDate, &QPushButton::clicked, this, [this] { pickDate(true); });
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    m_mode->addItems({QStringLiteral("Cash"), QStringLiteral("Credit"), QStringLiteral("Card"), QStringLiteral("UPI")});
    m_mode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_mode->setMinimumContentsLength(4);
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        const QString mode = m_mode->itemText(index);
        // Copied before setPaymentMode, since a show() run during that call would replace
        // m_cashAmount.
        const double total = m_cashAmount; // the amount as it was shown
        m_form.setPaymentMode(mode);
        if (mode == purchase_form::kCash) {
            m_form.setAmountPaid(total);
        } else {
            // Outside cash mode show() fills this field only while it reads "0". Without the
            // reset, a cash total of 250 would stay on display while the form holds 0.
            setTextQuietly(m_amount, QStringLiteral("0"));
            m_form.setAmountPaid(0);
        }
    });
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountPaid"));
    m_amount->setText(QStringLiteral("0"));
    // Digits and dots only, so no minus sign can be typed; an empty field is accepted too.
    // cellNumber turns the text into the amount.
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_amount));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_amount, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.setAmountPaid(purchase_lines::cellNumber(text)); });
    m_boxes.push_back(labelled(QStringLiteral("Purchase Date"), m_purchaseDate, this));
    m_boxes.push_back(labelled(QStringLiteral("Due Date"), m_dueDate, this));
    m_boxes.push_back(labelled(QStringLiteral("Payment Mode"), m_mode, this));
    m_boxes.push_back(labelled(QStringLiteral("Amount Paid (Rs.)"), m_amount, this));
    card->addLayout(m_second);
    m_compactGrid = new QGridLayout;
    m_compactGrid->setHorizontalSpacing(10);
    m_compactGrid->setVerticalSpacing(10);
    card->addLayout(m_compactGrid);
    // Must come after the seventh box is added, as the layout reaches up to index 6. The notes
    // field is not among the boxes and keeps the full width below in both layouts.
    layOutFields();

    m_notes = new QLineEdit(this);
    m_notes->setObjectName(QStringLiteral("notes"));
    connect(m_notes, &QLineEdit::textEdited, this, [this](const QString& text) { m_form.setNotes(text); });
    card->addWidget(labelled(QStringLiteral("Notes (optional)"), m_notes, this));
}

void PurchaseHeaderCard::setCompact(bool compact)
{
    // Repeating the current mode costs nothing, so the caller may pass it on each resize.
    if (compact == m_compact)
        return;
    m_compact = compact;
    layOutFields();
}

// Takes each box out of all three layouts, because which one holds it is not recorded;
// removeWidget does nothing for a widget the layout does not hold. The boxes stay children of the
// card throughout and keep their contents.
void PurchaseHeaderCard::layOutFields()
{
    for (QWidget* box : m_boxes) {
        m_first->removeWidget(box);
        m_second->removeWidget(box);
        m_compactGrid->removeWidget(box);
    }
    // The boxes: type, supplier, reference, purchase date, due date, mode, amount.
    if (!m_compact) {
        // Type, supplier and reference in 2, 3 and 2 parts of a row; dates, mode and amount in four.
        m_first->addWidget(m_boxes[0], 2, Qt::AlignTop);
        m_first->addWidget(m_boxes[1], 3, Qt::AlignTop);
        m_first->addWidget(m_boxes[2], 2, Qt::AlignTop);
        // Boxes 3 to 6 get equal stretch, which gives the four equal parts.
        for (size_t i = 3; i < m_boxes.size(); ++i)
            m_second->addWidget(m_boxes[i], 1);
        return;
    }
    // Type, supplier and reference stacked; then the two dates, then mode and amount, side by side.
    m_compactGrid->addWidget(m_boxes[0], 0, 0, 1, 2);
    m_compactGrid->addWidget(m_boxes[1], 1, 0, 1, 2);
    m_compactGrid->addWidget(m_boxes[2], 2, 0, 1, 2);
    m_compactGrid->addWidget(m_boxes[3], 3, 0);
    m_compactGrid->addWidget(m_boxes[4], 3, 1);
    m_compactGrid->addWidget(m_boxes[5], 4, 0);
    m_compactGrid->addWidget(m_boxes[6], 4, 1);
    m_compactGrid->setColumnStretch(0, 1);
    m_compactGrid->setColumnStretch(1, 1);
}

// Brings a state into the fields. The order matters in places: m_cashAmount is set before the
// amount field uses it, and m_chosen before fitSupplierText reads it.
void PurchaseHeaderCard::show(const PurchaseFormState& s)
{
    m_cashAmount = s.sentLinesTotal();
    {
        const QSignalBlocker a(m_type), b(m_mode);
        // In a list that cannot be edited, setCurrentText with a text not among the entries leaves
        // the selection as it was.
        m_type->setCurrentText(s.documentType);
        m_mode->setCurrentText(s.paymentMode);
    }
    // Shown only while an existing purchase is being edited and its type stands at the delivery
    // challan.
    m_conversionNote->setVisible(m_isEdit && s.documentType == kDeliveryChallan);

    // The supplier list; a list still loading and empty shows a spinner and "Loading...".
    if (s.suppliers != m_suppliers) {
        // Refilled only when the list differs, since clearing the model would lose the highlighted
        // option of an open list.
        m_suppliers = s.suppliers;
        m_supplierModel->clear();
        for (const Supplier& supplier : m_suppliers) {
            auto* item = new QStandardItem(supplier.name);
            item->setData(supplier.id, Qt::UserRole);
            m_supplierModel->appendRow(item);
        }
    }
    // A reload with suppliers already present does not count as loading, so the field stays usable
    // meanwhile.
    const bool loading = s.isLoadingMasterData && s.suppliers.empty();
    m_supplier->setReadOnly(loading);
    m_supplierBusy->setVisible(loading);
    m_supplier->setPlaceholderText(loading ? QStringLiteral("Loading...")
                                   : s.suppliers.empty() ? QStringLiteral("No suppliers found")
                                                         : QStringLiteral("Type to search..."));
    m_chosen = s.supplier;
    m_clearSupplier->setVisible(m_chosen.has_value());
    // Placed by hand inside the field: at 200 wide and 34 high it sits at x = 172 and y = 5, four
    // pixels from the right edge.
    m_clearSupplier->setGeometry(m_supplier->width() - 28, (m_supplier->height() - 24) / 2, 24, 24);
    fitSupplierText();

    // The three typed fields take the state's text only when they are empty (or hold the first "0").
    if (!s.invoiceReference.isEmpty() && m_reference->text().isEmpty())
        setTextQuietly(m_reference, s.invoiceReference);
    if (!s.notes.isEmpty() && m_notes->text().isEmpty())
        setTextQuietly(m_notes, s.notes);
    const bool cash = s.paymentMode == purchase_form::kCash;
    // In cash mode the amount follows the lines' total and cannot be typed; in the other modes it
    // is the user's to enter.
    m_amount->setReadOnly(cash);
    if (cash) {
        setTextQuietly(m_amount, formatMoney2(m_cashAmount)); // what a cash save records as paid
    } else if (s.amountPaid > 0 && m_amount->text() == QStringLiteral("0")) {
        // A stored 100 replaces the initial "0", but a field where 50 has been typed keeps its 50.
        setTextQuietly(m_amount, formatReal(s.amountPaid));
    }

    // An invalid purchase date is displayed as the present day; the form's own value is not
    // changed by this.
    const QDateTime purchase = s.purchaseDate.isValid() ? s.purchaseDate : Clock::now();
    m_purchaseDate->setText(localText(purchase, QStringLiteral("dd/MM/yy")));
    // A cash purchase takes no due date from the user; the dash stands for a state without one.
    m_dueDate->setEnabled(!cash);
    m_dueDate->setText(s.dueDate ? localText(*s.dueDate, QStringLiteral("dd/MM/yy")) : QStringLiteral("—"));
}

// Replaces the reference even when the field already holds text, which show() does not do. The
// form is not told, so the caller must set the value there as well.
void PurchaseHeaderCard::setReferenceText(const QString& text)
{
    setTextQuietly(m_reference, text);
}

QString PurchaseHeaderCard::referenceText() const
{
    return m_reference->text();
}

// Makes the field agree with the choice. With a supplier chosen, its name is put back over
// whatever was typed; with none, leftover text is wiped, but not while the field has focus, or a
// state arriving in mid-typing would erase the search.
void PurchaseHeaderCard::fitSupplierText()
{
    if (m_chosen) {
        if (m_supplier->text() != m_chosen->name)
            setTextQuietly(m_supplier, m_chosen->name);
    } else if (!m_supplier->text().isEmpty() && !m_supplier->hasFocus()) {
        setTextQuietly(m_supplier, QString());
    }
}

// Looks the id up in the list last shown; an id not found there changes nothing. The name is not
// written here but appears when show() receives the new state.
void PurchaseHeaderCard::chooseSupplier(const QString& id)
{
    for (const Supplier& supplier : m_suppliers) {
        if (supplier.id == id) {
            // Enter in the field comes here without going through the popup, which would otherwise
            // stay open.
            m_completer->popup()->hide();
            m_form.setSupplier(supplier);
            // Leaves at once: a show() run by setSupplier may replace m_suppliers, after which
            // neither the loop nor `supplier` could be used.
            return;
        }
    }
}

bool PurchaseHeaderCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_supplier) {
        // An empty prefix matches all names, so entering the empty field offers the whole list.
        // While the field is read-only for loading there is nothing to offer.
        if (event->type() == QEvent::FocusIn && m_supplier->text().isEmpty() && !m_supplier->isReadOnly()) {
            m_completer->setCompletionPrefix(QString());
            m_completer->complete(QRect(0, 0, std::min(kSupplierListWidth, m_supplier->width()), m_supplier->height()));
        } else if (event->type() == QEvent::FocusOut) {
            fitSupplierText(); // typed text that was not turned into a choice goes
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Steps in only if the list is open, has an entry and none is highlighted; a
            // highlighted option is left to the completer's own activated signal.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_completer->popup()->isVisible()
                && !m_completer->popup()->currentIndex().isValid() && m_completer->completionCount() > 0) {
                // Enter takes the first option when none was moved to.
                chooseSupplier(m_completer->completionModel()->index(0, 0).data(Qt::UserRole).toString());
                // Swallowed, so the same Enter does not go on to the field.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Serves both date buttons; `due` decides which date is read, which setter gets the result and
// what the window is called.
void PurchaseHeaderCard::pickDate(bool due)
{
    const PurchaseFormState& s = m_form.state();
    // The purchase date is wrapped so that both branches have the same type. A missing or invalid
    // date makes the picker open on today.
    const std::optional<QDateTime> current = due ? s.dueDate : std::optional<QDateTime>(s.purchaseDate);
    auto* picker = DatePickerDialog::launch(
        current && current->isValid() ? localDay(*current) : Clock::today(), {QDate(2020, 1, 1), QDate(2030, 1, 1)},
        [this, due](QDate day) {
            // The chosen day is stored as midnight in local time.
            const QDateTime at(day, QTime(0, 0));
            if (due)
                m_form.setDueDate(at);
            else
                m_form.setPurchaseDate(at);
        },
        this);
    picker->setWindowTitle(due ? QStringLiteral("Due Date") : QStringLiteral("Purchase Date"));
}

} // namespace kelvora
