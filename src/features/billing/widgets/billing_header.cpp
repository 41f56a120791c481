/*
 * Builds one set of controls in either of two arrangements, wires them to the billing state and
 * displays that state on request. The constructor runs the chosen build function first and
 * follow() second, because follow() connects the controls that the build function stored in the
 * members. User actions go straight to BillingNotifier, except the back button, which is passed on
 * as a signal. The header does not watch the state itself: the owner calls showState(), and until
 * the first call the date is blank.
 */
#include "features/billing/widgets/billing_header.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/plain_text_labels.h"

#include "features/billing/providers/billing_provider.h"
#include "features/billing/widgets/backdate_picker.h"
#include "features/billing/widgets/pos_fields.h"
#include "widgets/pos_icons.h"
#include "widgets/two_part_bar.h"
#include "core/theme/css_colors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLabel* dateLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("invoiceDate"));
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    return label;
}

// The icon size is set on the button as well because a QPushButton otherwise scales its icon to
// the style's default. Having no focus policy, the button leaves the keyboard where it was when it
// is clicked.
QPushButton* iconButton(PosIcon icon, const QColor& colour, int iconSize, const char* name, const QString& tip,
                        QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(posIcon(icon, colour, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QCheckBox* modeSwitch(const QString& text, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(literalText(text), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// `edit` matters to the wide layout only; the compact one has the title and back button of an edit
// whatever is passed.
BillingHeader::BillingHeader(BillingNotifier& billing, Layout layout, bool edit, QWidget* parent)
    : QWidget(parent), m_billing(billing)
{
    if (layout == Layout::Wide)
        buildWide(edit);
    else
        buildCompact();
    follow();
}

void BillingHeader::buildWide(bool edit)
{
    setObjectName(QStringLiteral("billingHeader"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TwoPartBar(this);
    bar->setMargins(16, 10, 16, 10);
    outer->addWidget(bar);

    QHBoxLayout* first = bar->first();
    auto* back = iconButton(PosIcon::Back, AppColors::textSecondary, 20, "backToInvoiceButton",
                            QStringLiteral("Back to Invoice"), bar);
    back->setProperty("variant", QStringLiteral("icon"));
    back->setFixedSize(QSize(32, 32));
    // The button is created even for a new bill and just hidden, so follow() can connect it
    // without a null check.
    back->setVisible(edit);
    m_back = back;
    auto* mark = new QLabel(bar);
    mark->setObjectName(QStringLiteral("billingMark"));
    mark->setPixmap(edit ? posIcon(PosIcon::Edit, AppColors::orange500).pixmap(24, 24)
                         : posIcon(PosIcon::PointOfSale, AppColors::primary).pixmap(24, 24));
    auto* title = new QLabel(edit ? QStringLiteral("Edit Invoice") : QStringLiteral("Billing"), bar);
    title->setObjectName(QStringLiteral("billingTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: " CSS_TEXT ";"));
    auto* backdate = iconButton(PosIcon::Calendar, AppColors::primary, 20, "backdateButton",
                                QStringLiteral("Backdate Invoice"), bar);
    backdate->setProperty("variant", QStringLiteral("icon"));
    backdate->setFixedSize(QSize(32, 32));
    m_backdate = backdate;
    m_date = dateLabel(bar);
    first->addWidget(back);
    first->addWidget(mark);
    first->addWidget(title);
    first->addStretch(1);
    first->addWidget(backdate);
    first->addWidget(m_date);

    QHBoxLayout* second = bar->second();
    // invoiceNumberBlock() fills in m_invoiceNumber, which is null until then, so the width can be
    // set only after this call.
    second->addLayout(invoiceNumberBlock(m_invoiceNumber, bar));
    m_invoiceNumber->setFixedWidth(130);
    m_wholesale = modeSwitch(QStringLiteral("Wholesale"), "wholesaleSwitch", bar);
    m_zeroGst = modeSwitch(QStringLiteral("Zero GST"), "zeroGstSwitch", bar);
    second->addWidget(m_wholesale);
    second->addWidget(m_zeroGst);
}

void BillingHeader::buildCompact()
{
    setObjectName(QStringLiteral("header"));
    // A subclass of QWidget does not paint a style sheet background without this attribute. The
    // selector with the object name keeps the white off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#header { background: white; }"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 6, 12, 6);
    rows->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto* back = iconButton(PosIcon::Back, AppColors::text, 20, "backButton", QStringLiteral("Back to Invoice"),
                            this);
    back->setProperty("variant", QStringLiteral("icon"));
    back->setFixedSize(QSize(36, 36));
    m_back = back;
    auto* mark = new QLabel(this);
    mark->setPixmap(posIcon(PosIcon::Edit, AppColors::orange600, 20).pixmap(20, 20));
    auto* title = new QLabel(QStringLiteral("Edit Invoice"), this);
    title->setObjectName(QStringLiteral("screenTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: " CSS_TEXT ";"));
    m_date = dateLabel(this);
    auto* calendar = iconButton(PosIcon::Calendar, AppColors::textSecondary, 24, "backdateButton",
                                QStringLiteral("Backdate Invoice"), this);
    // iconButton() has already set 24 pixels; this shows the calendar slightly smaller inside its
    // 36 pixel button.
    calendar->setIconSize(QSize(22, 22));
    calendar->setFixedSize(36, 36);
    calendar->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    m_backdate = calendar;
    top->addWidget(back);
    top->addWidget(mark);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(m_date);
    top->addWidget(calendar);
    rows->addLayout(top);

    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(8, 0, 0, 0);
    // The stretch of 1 gives the number block the width that the two switches leave free.
    modes->addLayout(invoiceNumberBlock(m_invoiceNumber, this), 1);
    m_invoiceNumber->setMinimumHeight(34);
    m_wholesale = modeSwitch(QStringLiteral("Wholesale"), "wholesaleSwitch", this);
    m_zeroGst = modeSwitch(QStringLiteral("Zero GST"), "zeroGstSwitch", this);
    modes->addWidget(m_wholesale);
    modes->addWidget(m_zeroGst);
    rows->addLayout(modes);
}

// Listens only to signals that come from the user: textEdited, not textChanged, and clicked, not
// toggled. showState() can then set the field and the switches without its own changes being sent
// back to the billing state.
void BillingHeader::follow()
{
    // Both members are declared as QWidget, so the casts hold only as long as each build function
    // stores a QPushButton in them.
    connect(static_cast<QPushButton*>(m_back), &QPushButton::clicked, this, &BillingHeader::backClicked);
    connect(static_cast<QPushButton*>(m_backdate), &QPushButton::clicked, this, [this] {
        // The day is picked later, when the notifier may be gone. The callback holds just this
        // guard and not the header, so it does not depend on the header still existing.
        Guarded<BillingNotifier> billing(&m_billing);
        BackdatePicker::launch(localDay(m_billing.state().effectiveInvoiceDate()),
                               [billing](QDate day) {
                                   // The day is stored as its first moment in local time, so
                                   // showState(), which converts back to a local day, displays the
                                   // day that was picked.
                                   if (billing)
                                       billing->setInvoiceDate(day.startOfDay());
                               },
                               this);
    });
    connect(m_invoiceNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Emptying the field removes the custom number instead of storing an empty string as one.
        m_billing.setCustomInvoiceNumber(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    connect(m_wholesale, &QCheckBox::clicked, this, [this](bool on) { m_billing.toggleWholesaleMode(on); });
    connect(m_zeroGst, &QCheckBox::clicked, this, [this](bool on) { m_billing.toggleZeroGst(on); });
}

// Copies the state into the controls and may be called as often as needed. The date and the
// switches are set each time, the number only when the invoice changes.
void BillingHeader::showState(const BillingState& s)
{
    // An edited invoice's date comes back from the server as a moment in UTC: its day is the one on this clock.
    const QDate date = localDay(s.effectiveInvoiceDate());
    // Day and month are not padded with zeros: 5 March 2024 reads 5/3/2024.
    m_date->setText(QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year()));
    // The number field starts afresh whenever another invoice is loaded.
    const QString key = QStringLiteral("invoice_num_") + s.editingInvoiceId.value_or(QStringLiteral("new"));
    // The key is "invoice_num_new" for a new bill and "invoice_num_42" when the invoice with id 42
    // is edited. The stored key starts empty, so the first call always fills the field. While the
    // key stays the same the field is left alone, and a state change during typing does not move
    // the cursor.
    if (key != m_invoiceNumberKey) {
        m_invoiceNumberKey = key;
        m_invoiceNumber->setText(s.customInvoiceNumber.value_or(QString()));
    }
    // setChecked() emits toggled but not clicked, so this does not call toggleWholesaleMode() or
    // toggleZeroGst() again.
    m_wholesale->setChecked(s.isWholesale);
    m_zeroGst->setChecked(s.isZeroGst);
}

} // namespace kelvora
