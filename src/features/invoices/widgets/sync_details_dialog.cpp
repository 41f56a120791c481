/*
 * Shows one queued sale with its sync error and offers to retry, edit or discard it.
 * SyncDetails::fromRow() turns the queue's JSON row into plain values, and the constructor builds
 * the widgets from them. Whatever can change later (heading, message, buttons) is painted by
 * showDetails() alone; setRetrying() and showFailure() alter the state and then call it. The
 * dialog does no syncing itself: its three action buttons pass the request on, and the handler
 * reports back through those two methods.
 */
#include "features/invoices/widgets/sync_details_dialog.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/invoices/providers/invoice_list_state.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Red serves the failed badge, the rejection box and "Discard"; amber serves the badge of a sale
// that had not failed when the dialog opened.
const QColor kRed = AppColors::error;
const QColor kLightRed = AppColors::red100;
const QColor kRedBorder = AppColors::red200;
const QColor kAmber = AppColors::amber600;
const QColor kLightAmber = AppColors::amber100;

// The label belongs to the parent widget, which deletes it; callers only need to place it in a
// layout.
QLabel* iconLabel(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(shellIconPixmap(name, colour, size));
    return label;
}

} // namespace

SyncDetails SyncDetails::fromRow(const json& row)
{
    SyncDetails d;
    // The local id comes first; "id" is used only when that one is empty.
    d.queueId = readString(row, "localId");
    if (d.queueId.isEmpty())
        d.queueId = readString(row, "id");
    d.invoiceNumber = readOptString(row, "invoiceNumber").value_or(QStringLiteral("Pending"));
    d.status = readOptString(row, "syncStatus").value_or(QStringLiteral("pending"));
    // Fixed at this moment on purpose of the badge: showFailure() changes status later but leaves
    // this flag alone.
    d.failedAtOpening = d.status == QLatin1String("failed");
    d.total = readDouble(row, "totalAmount");
    const json* items = jsonField(row, "items");
    // Counts the entries, not the quantities: two entries of five pieces each give 2. A missing
    // field or one that is no array gives 0.
    d.itemCount = items && items->is_array() ? int(items->size()) : 0;
    d.date = invoice_list::displayDate(row);
    // Covers a row without an error text. A text that is present but empty is replaced later, in
    // showDetails().
    d.message = readOptString(row, "syncError").value_or(QStringLiteral("Unknown error"));
    return d;
}

// The argument is moved into m_details, so the body must read m_details and not details, which is
// left in a moved-from state.
SyncDetailsDialog::SyncDetailsDialog(SyncDetails details, QWidget* parent) : QDialog(parent), m_details(std::move(details))
{
    setObjectName(QStringLiteral("syncDetailsDialog"));
    setWindowTitle(QStringLiteral("Sync details"));
    setMaximumWidth(480);
    setStyleSheet(QStringLiteral("QDialog#syncDetailsDialog { background: white; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Only the content scrolls. The action row is added to the outer layout below, so the buttons
    // stay in sight however long the error message is.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("syncDetailsContent"));
    // The rule names this one widget, so the white background does not spread to the labels and
    // frames inside it.
    content->setStyleSheet(QStringLiteral("QWidget#syncDetailsContent { background: white; }"));
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 12);
    column->setSpacing(14);

    // Title: the icon keeps the look of the status the dialog opened with; the heading follows the status.
    auto* title = new QHBoxLayout;
    title->setSpacing(12);
    const bool failed = m_details.failedAtOpening;
    auto* badge = iconLabel(failed ? QStringLiteral("syncProblem") : QStringLiteral("update"), failed ? kRed : kAmber, 22,
                            content);
    badge->setObjectName(QStringLiteral("syncDetailsIcon"));
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of 22 is half the fixed side of 44, which turns the square label into a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg((failed ? kLightRed : kLightAmber).name()));
    title->addWidget(badge, 0, Qt::AlignTop);
    auto* titleText = new QVBoxLayout;
    titleText->setSpacing(2);
    m_heading = new QLabel(content);
    m_heading->setObjectName(QStringLiteral("syncDetailsHeading"));
    m_heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(AppColors::text.name()));
    titleText->addWidget(m_heading);
    auto* number = new QLabel(m_details.invoiceNumber, content);
    number->setObjectName(QStringLiteral("syncDetailsNumber"));
    number->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titleText->addWidget(number);
    title->addLayout(titleText, 1);
    column->addLayout(title);

    // The sale in three lines.
    auto* facts = new QFrame(content);
    facts->setObjectName(QStringLiteral("syncDetailsFacts"));
    facts->setStyleSheet(QStringLiteral("QFrame#syncDetailsFacts { background: %1; border-radius: 8px; }")
                             .arg(AppColors::greyBar.name()));
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // The order matters beyond the display, because each row's index becomes part of its value
    // label's object name.
    const QList<QPair<QString, QString>> lines{
        {QStringLiteral("Invoice Total:"), QStringLiteral("₹") + formatMoney2(m_details.total)},
        {QStringLiteral("Items Count:"), QString::number(m_details.itemCount) + QStringLiteral(" item(s)")},
        {QStringLiteral("Date Created:"), m_details.date}};
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i].first, facts);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
        auto* value = new QLabel(lines[i].second, facts);
        // Gives syncDetailsFact0 for the total, syncDetailsFact1 for the item count and
        // syncDetailsFact2 for the date.
        value->setObjectName(QStringLiteral("syncDetailsFact%1").arg(i));
        value->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(AppColors::text.name()));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i, 0);
        grid->addWidget(value, i, 1);
    }
    column->addWidget(facts);

    // Why the server refused it.
    auto* reasonLabel = new QLabel(QStringLiteral("Server Rejection Reason:"), content);
    reasonLabel->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(AppColors::textSecondary.name()));
    column->addWidget(reasonLabel);
    auto* reason = new QFrame(content);
    reason->setObjectName(QStringLiteral("syncDetailsReason"));
    reason->setStyleSheet(QStringLiteral("QFrame#syncDetailsReason { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(kLightRed.name(), kRedBorder.name()));
    auto* reasonRow = new QHBoxLayout(reason);
    reasonRow->setContentsMargins(12, 10, 12, 10);
    reasonRow->setSpacing(10);
    reasonRow->addWidget(iconLabel(QStringLiteral("error"), kRed, 18, reason), 0, Qt::AlignTop);
    m_message = new QLabel(reason);
    m_message->setObjectName(QStringLiteral("syncDetailsMessage"));
    m_message->setWordWrap(true);
    // The message comes from outside the dialog. As plain text, characters such as < and & appear
    // as received and are not read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setStyleSheet(QStringLiteral("color: " CSS_RED_800 "; background: transparent; border: none;"));
    reasonRow->addWidget(m_message, 1);
    column->addWidget(reason);
    auto* copy = new QPushButton(QStringLiteral("Copy error"), content);
    copy->setObjectName(QStringLiteral("syncDetailsCopy"));
    copy->setFlat(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setIcon(shellIcon(QStringLiteral("copy"), AppColors::primary, 14));
    copy->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; }").arg(AppColors::primary.name()));
    column->addWidget(copy, 0, Qt::AlignRight);
    connect(copy, &QPushButton::clicked, this, &SyncDetailsDialog::copyError);

    // What each button is for.
    auto* help = new QLabel(content);
    help->setObjectName(QStringLiteral("syncDetailsHelp"));
    help->setWordWrap(true);
    help->setTextFormat(Qt::PlainText);
    help->setText(QStringLiteral("💡 Options to resolve:\n"
                                 "• Tap \"Retry Sync\" to resubmit with the updated resilient sync engine.\n"
                                 "• Tap \"Load in POS\" if you need to swap an expired item or change customer.\n"
                                 "• Tap \"Discard\" to remove this offline draft if it is no longer needed."));
    help->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; line-height: 140%;").arg(AppColors::textSecondary.name()));
    column->addWidget(help);
    column->addStretch(1);

    // The three ways out.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(24, 8, 24, 18);
    actions->setSpacing(10);
    // The buttons are children of the dialog, not of the scrolled content, because their row sits
    // outside the scroll area.
    m_discard = new QPushButton(shellIcon(QStringLiteral("delete"), kRed, 16), QStringLiteral("Discard"), this);
    m_discard->setObjectName(QStringLiteral("syncDetailsDiscard"));
    m_discard->setFlat(true);
    m_discard->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 10px; font-weight: 600; }")
                                 .arg(kRed.name())
                             + AppTheme::disabledUnfilledButtonRules());
    m_loadInPos = new QPushButton(shellIcon(QStringLiteral("edit"), AppColors::primary, 16), QStringLiteral("Load in POS"), this);
    m_loadInPos->setObjectName(QStringLiteral("syncDetailsLoadInPos"));
    m_loadInPos->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1; border-radius: 8px;"
                                              " padding: 8px 14px; font-weight: 600; }")
                                   .arg(AppColors::primary.name())
                               + AppTheme::disabledUnfilledButtonRules());
    // Created without text or icon; showDetails() sets both, according to whether a retry is
    // running.
    m_retry = new QPushButton(this);
    m_retry->setObjectName(QStringLiteral("syncDetailsRetry"));
    // The lower bound keeps the button from shrinking below 130 pixels when its text and icon
    // change during a retry.
    m_retry->setMinimumWidth(130);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px;"
                                          " padding: 8px 14px; font-weight: 600; }")
                               .arg(AppColors::primary.name())
                           + AppTheme::disabledButtonRules());
    // The mark is a child of the button and is placed by hand, as no layout manages it. It sits at
    // the left, where the icon is taken away while a retry runs.
    m_retryBusy = new BusyMark(m_retry, 14, AppColors::textGrey, BusyMark::Shape::Arc);
    m_retryBusy->setObjectName(QStringLiteral("syncDetailsRetryBusy"));
    m_retryBusy->move(14, 11);
    m_retryBusy->hide();
    actions->addWidget(m_discard);
    actions->addStretch(1);
    actions->addWidget(m_loadInPos);
    actions->addWidget(m_retry);
    outer->addLayout(actions);

    // A click is only passed on: these connections neither close the dialog nor lock its buttons.
    // The handler calls setRetrying(true) to lock them while it works, and setRetrying(false) or
    // showFailure() to release them.
    connect(m_retry, &QPushButton::clicked, this, &SyncDetailsDialog::retryRequested);
    connect(m_loadInPos, &QPushButton::clicked, this, &SyncDetailsDialog::loadInPosRequested);
    connect(m_discard, &QPushButton::clicked, this, &SyncDetailsDialog::discardRequested);

    // Must run before the height is measured, because the heading, the message and the retry
    // button are still empty until then and a long message adds several lines.
    showDetails();
    // As tall as the content, within reason; the content scrolls beyond that.
    const int contentHeight = column->totalHeightForWidth(480);
    // Content of 420 with an action row of 60 opens at 484. Content of 700 would need 764, is held
    // at 640 and scrolls.
    resize(480, std::min(contentHeight + actions->sizeHint().height() + 4, 640));
}

QString SyncDetailsDialog::heading() const
{
    return m_heading->text();
}

// Changes the busy state only. Ending a retry with false brings the buttons back and leaves the
// heading and message as they were.
void SyncDetailsDialog::setRetrying(bool retrying)
{
    m_retrying = retrying;
    showDetails();
}

// Ends a retry that failed: the new message replaces the old one, the status becomes "failed" and
// the buttons are released, so no setRetrying(false) is needed as well. A sale that opened as
// pending now carries the failed heading beside its amber badge.
void SyncDetailsDialog::showFailure(const QString& message)
{
    m_details.message = message;
    m_details.status = QStringLiteral("failed");
    m_retrying = false;
    showDetails();
}

// Sets every changing part from m_details and m_retrying in both directions, so it can be called
// at any time and as often as needed. A new changing part belongs here, or it will go stale after
// a retry.
void SyncDetailsDialog::showDetails()
{
    // Only the exact status "failed" selects the failed heading; any other value reads as pending.
    m_heading->setText(m_details.status == QLatin1String("failed") ? QStringLiteral("Invoice Sync Failed")
                                                                   : QStringLiteral("Pending Offline Sync"));
    m_message->setText(m_details.message.isEmpty() ? QStringLiteral("Failed to submit invoice to server") : m_details.message);
    // All three are locked together, so the sale can't be discarded or loaded for editing from
    // here while its retry runs.
    for (QPushButton* button : {m_discard, m_loadInPos, m_retry})
        button->setEnabled(!m_retrying);
    if (m_retrying) {
        // An empty icon clears the space that the busy mark takes up.
        m_retry->setIcon(QIcon());
        m_retry->setText(QStringLiteral("Syncing..."));
        m_retryBusy->show();
        m_retryBusy->raise();
    } else {
        m_retry->setIcon(shellIcon(QStringLiteral("sync"), Qt::white, 16));
        m_retry->setText(QStringLiteral("Retry Sync"));
        m_retryBusy->hide();
    }
}

// Takes the message currently stored, so after a failed retry it copies the one given to
// showFailure(), not the one from the row. The notice goes to the parent widget if there is one,
// so it is not tied to this dialog.
void SyncDetailsDialog::copyError()
{
    QGuiApplication::clipboard()->setText(m_details.message);
    AppNotification::snackBar(parentWidget() ? parentWidget() : this, QStringLiteral("Error copied to clipboard"),
                              {.duration = std::chrono::seconds(2)});
}

} // namespace kelvora
