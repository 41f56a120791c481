/*
 * Draws the configured rates as chips and passes edits back to the notifier that owns the list;
 * the widget keeps no copy. Adding, removing and resetting call the notifier, whose changed signal
 * runs rebuildChips(), and that draws the chips again from state(). No edit handler therefore
 * touches a chip itself. The notifier is held through a QPointer, which turns null when the
 * notifier is destroyed, so the handlers test it before use.
 */
#include "features/settings/widgets/gst_rates_settings_section.h"

#include "widgets/rebuild_later.h"

#include "providers/gst_rates_provider.h"
#include "features/settings/models/invoice_number_preview.h"
#include "widgets/flow_layout.h"
#include "widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

// The notifier must exist at construction, but later code goes through m_rates because the section
// may outlive it.
GstRatesSettingsSection::GstRatesSettingsSection(GstRatesNotifier& rates, QWidget* parent)
    : QFrame(parent), m_rates(&rates)
{
    setObjectName(QStringLiteral("gstRatesSection"));
    setStyleSheet(QStringLiteral("QFrame#gstRatesSection { background: white; border: 1px solid " CSS_BORDER ";"
                                 " border-radius: 10px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->addWidget(iconLabel(QStringLiteral("percent"), AppColors::primary, 18, this));
    auto* title = new QLabel(QStringLiteral("Configured GST Rates & Slabs"), this);
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: " CSS_TEXT ";"));
    heading->addWidget(title);
    heading->addStretch(1);
    auto* reset = makeButton(QStringLiteral("Reset Defaults"), ButtonKind::Text, AppColors::primary, this,
                             QStringLiteral("restart"));
    reset->setObjectName(QStringLiteral("gstResetDefaults"));
    heading->addWidget(reset);
    column->addLayout(heading);

    auto* note = new QLabel(
        QStringLiteral("These GST percentage options will be available across Inventory (Single & Bulk) and Purchase entry."),
        this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    column->addWidget(note);

    // The chips get a widget of their own, so rebuildChips() can empty and refill its flow layout
    // without disturbing the rest of the column.
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("gstChips"));
    m_flow = new FlowLayout(m_chips, 8);
    column->addWidget(m_chips);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    column->addWidget(rule);

    auto* inputRow = new QHBoxLayout;
    auto* field = new QVBoxLayout;
    field->setSpacing(3);
    auto* caption = new QLabel(QStringLiteral("Custom GST %"), this);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    field->addWidget(caption);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("gstCustomRate"));
    m_input->setPlaceholderText(QStringLiteral("e.g. 40, 3, 0.25"));
    m_input->setFixedWidth(200);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 6px;"
                                          " padding: 6px 8px; font-size: 13px; }"));
    m_input->addAction(textIcon(QStringLiteral("%"), AppColors::textGrey), QLineEdit::TrailingPosition);
    field->addWidget(m_input);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("gstRateError"));
    m_error->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_ERROR ";"));
    // A hidden label takes no room in the layout, so the field stands alone until addRate()
    // refuses something.
    m_error->hide();
    field->addWidget(m_error);
    inputRow->addLayout(field);
    auto* add = makeButton(QStringLiteral("Add Rate"), ButtonKind::Filled, AppColors::primary, this,
                           QStringLiteral("add"));
    add->setObjectName(QStringLiteral("gstAddRate"));
    inputRow->addWidget(add, 0, Qt::AlignTop | Qt::AlignLeft);
    inputRow->setAlignment(add, Qt::AlignVCenter);
    inputRow->addStretch(1);
    column->addLayout(inputRow);

    // The button and the Enter key lead to the same slot, so both go through the same checks.
    connect(add, &QPushButton::clicked, this, &GstRatesSettingsSection::addRate);
    connect(m_input, &QLineEdit::returnPressed, this, &GstRatesSettingsSection::addRate);
    connect(reset, &QPushButton::clicked, this, [this] {
        if (!m_rates)
            return;
        m_rates->resetToDefaults();
        AppNotification::snackBar(this, QStringLiteral("Reset GST rates to standard defaults (0%, 5%, 12%, 18%, 28%, 40%)"), {.background = SnackColors::teal, .duration = std::chrono::milliseconds(2000)});
    });
    // The handlers change only the notifier, so without this connection an edit would not show.
    // The first fill is called by hand because the signal reports later changes only.
    connect(&rates, &StateNotifierBase::changed, this, &GstRatesSettingsSection::rebuildChips);
    rebuildChips();
}

// The checks go from format to range to duplicate. The first one that fails shows its message and
// returns, leaving the typed text in place to be corrected. Both ends of the range count as valid:
// 0 and 100 pass, -1 and 100.5 are refused.
void GstRatesSettingsSection::addRate()
{
    if (!m_rates)
        return;
    const auto rate = parseDecimal(m_input->text());
    if (!rate || *rate < 0 || *rate > 100) {
        m_error->setText(QStringLiteral("Enter a valid rate (0 - 100%)"));
        m_error->show();
        return;
    }
    // Duplicates are found by exact comparison of numbers, not of text: with 18 configured, 18.0
    // is refused while 18.5 goes on to be added.
    for (double existing : m_rates->state()) {
        if (existing == *rate) {
            m_error->setText(formatGstRate(*rate) + QStringLiteral(" is already configured"));
            m_error->show();
            return;
        }
    }
    // The message of an earlier failed try goes away only here, once every check has passed.
    m_error->clear();
    m_error->hide();
    m_rates->addRate(*rate);
    m_input->clear();
    AppNotification::snackBar(this, QStringLiteral("GST rate ") + formatGstRate(*rate) + QStringLiteral(" added successfully"), {.background = SnackColors::green, .duration = std::chrono::milliseconds(2000)});
}

// Replaces the whole set of chips instead of working out what changed, so their order is the order
// of state().
void GstRatesSettingsSection::rebuildChips()
{
    // Clearing comes before the null test, so a destroyed notifier leaves an empty area and not
    // chips whose buttons do nothing.
    clearLater(m_flow); // a chip's own remove button may have asked for this
    if (!m_rates)
        return;
    for (double rate : m_rates->state()) {
        // The comparison is exact: 40 turns amber, 40.5 stays green.
        const bool amber = rate == 40;
        auto* chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("gstChip"));
        chip->setProperty("rate", rate);
        chip->setStyleSheet(QStringLiteral("QFrame#gstChip { background: %1; border: 1px solid %2; border-radius: 13px; }")
                                .arg(amber ? CSS_AMBER_100 : CSS_GREEN_50, amber ? CSS_WARNING : CSS_GREEN_300));
        chip->setFixedHeight(28);
        auto* row = new QHBoxLayout(chip);
        // The chip for 0 holds text alone and gets 12 on both sides; the others get 6 on the
        // right, where the remove button follows the text.
        row->setContentsMargins(12, 2, rate == 0 ? 12 : 6, 2);
        row->setSpacing(4);
        auto* label = new QLabel(formatGstRate(rate), chip);
        label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 13px; color: %1; border: none;")
                                 .arg(amber ? CSS_AMBER_700 : CSS_GREEN_700));
        row->addWidget(label);
        // The rate 0 has no remove button, so it cannot be taken out of the list from here.
        if (rate != 0) {
            auto* remove = new QToolButton(chip);
            remove->setObjectName(QStringLiteral("gstChipRemove"));
            remove->setIcon(settingsIcon(QStringLiteral("cross"), AppColors::textGrey, 12));
            remove->setAutoRaise(true);
            remove->setStyleSheet(QStringLiteral("border: none;"));
            remove->setCursor(Qt::PointingHandCursor);
            row->addWidget(remove);
            // The rate is captured by value because the removal runs later and must not depend on
            // the chip that was clicked.
            connect(remove, &QToolButton::clicked, this, [this, rate] {
                if (!m_rates)
                    return;
                // Leave the click handler before the chips are rebuilt.
                QMetaObject::invokeMethod(this, [this, rate] {
                    // The event loop has run since the click, so the notifier is tested again.
                    // With the section as context object, the queued call is dropped if the
                    // section is destroyed first.
                    if (!m_rates)
                        return;
                    m_rates->removeRate(rate);
                    AppNotification::snackBar(this, QStringLiteral("Removed ") + formatGstRate(rate) + QStringLiteral(" from GST options"), {.background = SnackColors::dark, .duration = std::chrono::milliseconds(2000)});
                }, Qt::QueuedConnection);
            });
        }
        m_flow->addWidget(chip);
    }
    m_chips->updateGeometry();
}

} // namespace kelvora
