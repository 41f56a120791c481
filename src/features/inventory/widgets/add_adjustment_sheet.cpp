/*
 * Shows the form that records one stock adjustment. Typing in the search field starts a delayed
 * search whose hits fill the list; picking one sets the medicine, which showChoice() draws
 * together with the chosen type. Submitting by button or Enter runs validate(), then hands a
 * request to the notifier of stockAdjustmentProvider. While that runs, the followed state keeps
 * the submit button disabled. On success the sheet closes and is deleted, and its closed signal
 * lets the screen drop it.
 */
#include "features/inventory/widgets/add_adjustment_sheet.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/typed_number.h"
#include "core/widgets/plain_text_labels.h"
#include "features/inventory/providers/stock_adjustment_provider.h"
#include "services/medicine_service.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/key_catcher.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

namespace {

const char* kField = "QLineEdit, QPlainTextEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 8px; padding: 6px 10px;"
                     " background: white; color: " CSS_TEXT "; font-size: 14px; }"
                     "QLineEdit:focus, QPlainTextEdit:focus { border-color: " CSS_PRIMARY "; }";

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(interFont(13, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    return label;
}

// Starts hidden, as validate() reads the label's visibility as its verdict on the field.
QLabel* errorLine(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: " CSS_RED_600 "; font-size: 12px;"));
    label->hide();
    return label;
}

void showError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Border and padding add up to the same in both styles, 2 + 8 and 1 + 9 px vertically, 2 + 12 and
// 1 + 13 px horizontally, so the room around the text stays equal. The chosen fill is the type's
// colour at alpha 28 of 255, about 11 %; HexArgb is needed because the plain name() leaves alpha
// out.
QString typeStyle(StockAdjustmentType type, bool chosen)
{
    const QColor c = StockAdjustmentTypes::colour(type);
    if (chosen)
        return QStringLiteral("QPushButton { border: 2px solid %1; color: %1; background: %2; border-radius: 10px;"
                              " padding: 8px 12px; font-weight: 700; }")
            .arg(c.name(), QColor(c.red(), c.green(), c.blue(), 28).name(QColor::HexArgb));
    return QStringLiteral("QPushButton { border: 1px solid " CSS_GREY_300 "; color: " CSS_TEXT_SECONDARY "; background: white;"
                          " border-radius: 10px; padding: 9px 13px; font-weight: 500; }");
}

} // namespace

// m_views makes the sheet a view of its own, so the holder lasts until the sheet is gone even if
// the screen leaves first. The follower comes near the end, since its callback uses the submit
// button and its busy mark.
AddAdjustmentSheet::AddAdjustmentSheet(ProviderContainer& scope, QWidget* screen)
    : QFrame(screen), m_scope(scope), m_views(scope), m_searchTimer(new Timer(this))
{
    setObjectName(QStringLiteral("newAdjustmentSheet"));
    // close() also deletes the sheet, so whoever keeps a pointer to it has to drop it on closed().
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(480);
    setMaximumWidth(widest);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QFrame#newAdjustmentSheet { background: white; border: 1px solid " CSS_GREY_300 ";"
                                 " border-bottom: none; border-top-left-radius: 16px; border-top-right-radius: 16px; }")
                  + QString::fromLatin1(kField));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 10, 24, 16);
    column->setSpacing(8);
    column->addWidget(sheetGrip(this), 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("New Stock Adjustment"), this);
    title->setFont(interFont(18, QFont::Bold));
    auto* closeMark = new QPushButton(this);
    closeMark->setObjectName(QStringLiteral("adjustmentSheetClose"));
    closeMark->setToolTip(QStringLiteral("Close"));
    closeMark->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18));
    closeMark->setFixedSize(28, 28);
    closeMark->setCursor(Qt::PointingHandCursor);
    closeMark->setFocusPolicy(Qt::NoFocus);
    closeMark->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"
                                        "QPushButton:hover { background: " CSS_GREY_BAR "; border-radius: 14px; }"));
    connect(closeMark, &QPushButton::clicked, this, &QWidget::close);
    head->addWidget(title, 1);
    head->addWidget(closeMark);
    column->addLayout(head);

    column->addWidget(caption(QStringLiteral("Medicine *"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("adjustmentMedicineSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search medicine by name..."));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 18), QLineEdit::LeadingPosition);
    column->addWidget(m_search);
    m_hits = new QListWidget(this);
    m_hits->setObjectName(QStringLiteral("adjustmentMedicineHits"));
    m_hits->setMaximumHeight(200);
    m_hits->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid " CSS_BORDER "; border-radius: 8px; }"
                                         "QListWidget::item { padding: 6px 8px; }"));
    m_hits->hide();
    column->addWidget(m_hits);
    m_chip = new QFrame(this);
    m_chip->setObjectName(QStringLiteral("adjustmentChosenMedicine"));
    m_chip->setStyleSheet(QStringLiteral("QFrame#adjustmentChosenMedicine { background: " CSS_PRIMARY_TINT "; border: 1px solid " CSS_TEAL_200 ";"
                                         " border-radius: 14px; }"));
    auto* chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(10, 4, 4, 4);
    auto* pill = new QLabel(m_chip);
    pill->setPixmap(shellIconPixmap(QStringLiteral("medication"), AppColors::primary, 16));
    m_chipName = new QLabel(m_chip);
    m_chipName->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY_DARK "; font-weight: 600;"));
    auto* forget = new QPushButton(m_chip);
    forget->setObjectName(QStringLiteral("adjustmentForgetMedicine"));
    forget->setIcon(shellIcon(QStringLiteral("close"), AppColors::primaryDark, 14));
    forget->setFlat(true);
    forget->setAutoDefault(false);
    forget->setFixedSize(24, 24);
    forget->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    chipRow->addWidget(pill);
    chipRow->addWidget(m_chipName, 1);
    chipRow->addWidget(forget);
    m_chip->hide();
    column->addWidget(m_chip, 0, Qt::AlignLeft);
    m_medicineError = errorLine(QStringLiteral("adjustmentMedicineError"), this);
    column->addWidget(m_medicineError);

    column->addWidget(caption(QStringLiteral("Adjustment Type *"), this));
    auto* types = new QHBoxLayout;
    types->setSpacing(8);
    // showChoice() lists the types once more and matches the buttons by index, so both lists must
    // keep the same order.
    for (StockAdjustmentType type : {StockAdjustmentType::purchase, StockAdjustmentType::returnType,
                                     StockAdjustmentType::damage, StockAdjustmentType::manualCorrection}) {
        auto* button = new QPushButton(literalText(StockAdjustmentTypes::label(type)), this);
        button->setObjectName(QStringLiteral("adjustmentType") + StockAdjustmentTypes::apiName(type));
        button->setIcon(shellIcon(StockAdjustmentTypes::isIncoming(type) ? QStringLiteral("arrowUp") : QStringLiteral("arrowDown"),
                                  StockAdjustmentTypes::colour(type), 16));
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, type] { chooseType(type); });
        types->addWidget(button);
        m_typeButtons << button;
    }
    types->addStretch(1);
    column->addLayout(types);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    auto* quantityColumn = new QVBoxLayout;
    quantityColumn->addWidget(caption(QStringLiteral("Quantity *"), this));
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("adjustmentQuantity"));
    m_quantity->setPlaceholderText(QStringLiteral("0"));
    // Digits and dots can be typed, so no minus sign, but text such as 1.2.3 gets through and is
    // left to validate().
    m_quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_quantity));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    quantityColumn->addWidget(m_quantity);
    m_quantityError = errorLine(QStringLiteral("adjustmentQuantityError"), this);
    quantityColumn->addWidget(m_quantityError);
    auto* referenceColumn = new QVBoxLayout;
    referenceColumn->addWidget(caption(QStringLiteral("Reference No."), this));
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("adjustmentReference"));
    m_reference->setPlaceholderText(QStringLiteral("Optional"));
    referenceColumn->addWidget(m_reference);
    referenceColumn->addStretch(1);
    figures->addLayout(quantityColumn, 1);
    figures->addLayout(referenceColumn, 1);
    column->addLayout(figures);

    column->addWidget(caption(QStringLiteral("Reason *"), this));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("adjustmentReason"));
    m_reason->setPlaceholderText(QStringLiteral("e.g. Physical count mismatch"));
    m_reason->setTabChangesFocus(true);
    // Room for two lines: with a line spacing of 17 px this gives 2 * 17 + 20 = 54 px.
    m_reason->setFixedHeight(QFontMetrics(m_reason->font()).lineSpacing() * 2 + 20);
    column->addWidget(m_reason);
    auto* reasonFoot = new QHBoxLayout;
    m_reasonError = errorLine(QStringLiteral("adjustmentReasonError"), this);
    m_reasonCount = new QLabel(QStringLiteral("0/%1").arg(reasonLimit), this);
    m_reasonCount->setStyleSheet(QStringLiteral("color: " CSS_HINT "; font-size: 11px;"));
    reasonFoot->addWidget(m_reasonError, 1);
    reasonFoot->addWidget(m_reasonCount, 0, Qt::AlignRight);
    column->addLayout(reasonFoot);

    m_submit = new QPushButton(QStringLiteral("Submit Adjustment"), this);
    m_submit->setObjectName(QStringLiteral("adjustmentSubmit"));
    m_submit->setMinimumHeight(44);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 10px;"
                                           " font-weight: 600; font-size: 14px; }")
                            + AppTheme::disabledButtonRules());
    m_submitting = new BusyMark(m_submit, 20, AppColors::textGrey, BusyMark::Shape::Arc);
    m_submitting->hide();
    column->addWidget(m_submit);

    // Edits restart the timer, so one search goes out after a pause of searchDelay and not one per
    // key.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelay);
    // textEdited and not textChanged: text set by chooseMedicine() or cleared by the chip's button
    // is not taken for typing and starts no search.
    connect(m_search, &QLineEdit::textEdited, this, &AddAdjustmentSheet::onSearchChanged);
    // Down from the field goes into the hits, where Enter chooses one; Enter in a field submits; Esc
    // closes the sheet (and only the sheet, when its screen is a page of its own).
    catchKeys(this, [this](const QKeyEvent& key, QWidget* target, bool act) {
        // The branches give the same answer whether or not act is set, and do their work only when
        // it is; a new key has to keep to that.
        if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) {
            if (act)
                close();
            return true;
        }
        // Only for a QLineEdit: in the reason Enter has to break the line, and in the hits it has
        // to activate the row.
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(target)) {
            if (act)
                submit();
            return true;
        }
        if (target != m_search || key.key() != Qt::Key_Down || !m_hits->isVisible() || m_hits->count() == 0)
            return false;
        if (act) {
            m_hits->setFocus();
            m_hits->setCurrentRow(0);
        }
        return true;
    });
    connect(m_searchTimer, &Timer::timeout, this, [this] { search(m_search->text()); });
    // Rows of m_hits and entries of m_found run in step, so the row is the index. Where the
    // platform activates on a single click, both this signal and the next one come, and the second
    // repeats the same choice.
    connect(m_hits, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_hits->row(item);
        if (row >= 0 && row < m_found.size())
            chooseMedicine(m_found.at(row));
    });
    connect(m_hits, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = m_hits->row(item);
        if (row >= 0 && row < m_found.size())
            chooseMedicine(m_found.at(row));
    });
    connect(forget, &QPushButton::clicked, this, [this] {
        m_medicine.reset();
        m_search->clear();
        showChoice();
    });
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_reason->toPlainText();
        if (text.size() > reasonLimit) {
            // setPlainText() raises textChanged again from inside this handler; that inner call
            // finds the text within the limit and updates the counter, so this one just returns.
            // Text 30 characters too long loses its last 30, even if the excess was typed in the
            // middle.
            m_reason->setPlainText(text.left(reasonLimit));
            // setPlainText() leaves the cursor at the start; typing should go on at the end.
            m_reason->moveCursor(QTextCursor::End);
            return;
        }
        m_reasonCount->setText(QStringLiteral("%1/%2").arg(text.size()).arg(reasonLimit));
    });
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });

    m_follower = HolderFollower::follow(
        m_scope, stockAdjustmentProvider,
        [this](const StockAdjustmentState& s) {
            // submit() checks this too, so Enter is barred as well as clicks while an adjustment
            // is on its way.
            m_submit->setEnabled(!s.isSubmitting);
            m_submit->setText(s.isSubmitting ? QString() : QStringLiteral("Submit Adjustment"));
            // The mark lies in no layout and the button's width follows the sheet, so it is
            // centred anew on each state: a button of 432 by 44 px puts it at 206, 12.
            m_submitting->move((m_submit->width() - 20) / 2, (m_submit->height() - 20) / 2);
            m_submitting->setVisible(s.isSubmitting);
        },
        this);
    showChoice();
}

// With a medicine chosen, the quantity is the next thing to type. The screen calls this when the
// sheet opens, when it is asked for again and when the focus strays behind the backdrop.
void AddAdjustmentSheet::focusFirstField()
{
    (m_medicine ? m_quantity : m_search)->setFocus(Qt::OtherFocusReason);
}

void AddAdjustmentSheet::closeEvent(QCloseEvent* event)
{
    // A search still waiting for its delay would otherwise start for a sheet that is going.
    m_searchTimer->stop();
    QFrame::closeEvent(event);
    // The sheet is still whole here: WA_DeleteOnClose deletes it later, from the event loop.
    Q_EMIT closed();
}

// Fewer than two characters empty the list at once; from two on, the old hits stay until the new
// reply arrives. The chosen medicine is not touched: another hit or the chip's button changes it.
void AddAdjustmentSheet::onSearchChanged(const QString& text)
{
    m_searchTimer->stop();
    m_searches.invalidate(); // a search on its way is of an older text
    if (text.size() < 2) {
        m_found.clear();
        m_hits->clear();
        m_hits->hide();
        return;
    }
    m_searchTimer->start();
}

// Takes the text by value, because what a reference points to may be gone once the coroutine has
// suspended. If "par" is on its way and the field becomes "para", onSearchChanged() makes the
// ticket of "par" stale and its hits are dropped.
QCoro::Task<void> AddAdjustmentSheet::search(QString text)
{
    const Guarded<AddAdjustmentSheet> self(this);
    const quint64 ticket = m_searches.next();
    // Starts as a failure, so an exception from the repository ends in the same branch as a
    // refused search.
    Result<QList<Medicine>> reply = Failure(QString());
    try {
        reply = co_await m_scope.read(medicineRepositoryProvider).search(text);
    } catch (const std::exception&) {
    }
    // self is tested first: m_searches belongs to the sheet and cannot be read once that is
    // deleted.
    if (!self || !m_searches.isCurrent(ticket))
        co_return;
    if (reply.isFailure()) {
        m_hits->hide();
        co_return;
    }
    showHits(reply.data());
}

// Replaces m_found and the rows together and in the same order, so that a row number finds its
// medicine.
void AddAdjustmentSheet::showHits(const QList<Medicine>& hits)
{
    m_found = hits;
    m_hits->clear();
    for (const Medicine& m : hits) {
        QString text = m.name;
        if (m.genericName && !m.genericName->isEmpty())
            text += QLatin1Char('\n') + *m.genericName;
        auto* item = new QListWidgetItem(text, m_hits);
        item->setData(Qt::ToolTipRole, m.name);
        // std::round takes halves away from zero, so a minimum of 2.5 reads "Min: 3". The label is
        // made without a parent; setItemWidget() below hands it to the list.
        auto* minimum = new QLabel(QStringLiteral("Min: %1").arg(QString::number(std::round(m.minStockLevel), 'f', 0)));
        minimum->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px; padding-right: 8px;"));
        minimum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_hits->setItemWidget(item, minimum);
    }
    m_hits->setVisible(!hits.isEmpty());
}

// Keeps a copy, so a later search can replace m_found without changing the choice.
void AddAdjustmentSheet::chooseMedicine(const Medicine& medicine)
{
    m_medicine = medicine;
    m_search->setText(medicine.name);
    m_hits->hide();
    showChoice();
}

void AddAdjustmentSheet::chooseType(StockAdjustmentType type)
{
    m_type = type;
    showChoice();
}

// Draws the chip and the type buttons from m_medicine and m_type; code that changes either has to
// call this afterwards.
void AddAdjustmentSheet::showChoice()
{
    m_chip->setVisible(m_medicine.has_value());
    m_chipName->setText(m_medicine ? m_medicine->name : QString());
    const StockAdjustmentType order[] = {StockAdjustmentType::purchase, StockAdjustmentType::returnType,
                                         StockAdjustmentType::damage, StockAdjustmentType::manualCorrection};
    for (int i = 0; i < m_typeButtons.size(); ++i)
        m_typeButtons[i]->setStyleSheet(typeStyle(order[i], order[i] == m_type));
}

// Runs all three checks before answering, so the mistakes show together and messages of fields
// since corrected go away.
bool AddAdjustmentSheet::validate()
{
    showError(m_medicineError, m_medicine ? QString() : QStringLiteral("Please select a medicine"));
    const QString quantity = m_quantity->text().trimmed();
    const std::optional<double> q = typedNumber(quantity);
    // An empty field gives "Required"; 0, or text that typedNumber() returns no value for, gives
    // "Must be > 0".
    if (quantity.isEmpty())
        showError(m_quantityError, QStringLiteral("Required"));
    else if (!q || *q <= 0)
        showError(m_quantityError, QStringLiteral("Must be > 0"));
    else
        showError(m_quantityError, QString());
    showError(m_reasonError, m_reason->toPlainText().trimmed().isEmpty() ? QStringLiteral("Reason is required") : QString());
    // isVisibleTo(this) tells whether the label itself was hidden, whatever the state of the
    // sheet; isVisible() would be false for all three while the sheet is not on screen, and the
    // form would pass.
    return !m_medicineError->isVisibleTo(this) && !m_quantityError->isVisibleTo(this) && !m_reasonError->isVisibleTo(this);
}

// Enter gets here even when the button is disabled, hence the second test; validate() comes first
// and so refreshes the messages either way. The fields are copied into the request before the
// wait, so typing during it changes nothing that is sent.
QCoro::Task<void> AddAdjustmentSheet::submit()
{
    if (!validate() || !m_submit->isEnabled())
        co_return;
    const Guarded<AddAdjustmentSheet> self(this);
    AddStockAdjustmentRequest request;
    // Reading m_medicine unchecked, and the fallback of 0 for the quantity below, rest on
    // validate() having refused a missing medicine and an unreadable number.
    request.medicineId = m_medicine->id;
    request.type = m_type;
    request.quantity = typedNumber(m_quantity->text()).value_or(0);
    request.reason = m_reason->toPlainText().trimmed();
    request.referenceNumber = m_reference->text().trimmed();
    const Guarded<StockAdjustmentNotifier> holder(&m_scope.read(stockAdjustmentProvider));
    const bool added = co_await holder->addAdjustment(request);
    // The sheet may have been closed and deleted during the wait, so no member may be used before
    // this test.
    if (!self)
        co_return;
    if (added) {
        // Shown on the parent where there is one, as the sheet itself closes next and is then
        // deleted.
        AppNotification::show(parentWidget() ? parentWidget() : this, QStringLiteral("Stock adjustment recorded"),
                              AppNotificationType::Success);
        close();
    }
    // Refused: the sheet stays as typed; the message is the holder's, shown by the screen's error view.
}

} // namespace kelvora
