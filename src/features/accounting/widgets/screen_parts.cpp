/*
 * Builds the small styled widgets that forms are put together from, reads typed amounts and
 * reports results as notifications. Each builder parents its widget to what the caller passes and
 * leaves placing it to the caller. A label from fieldProblem() starts hidden and is then driven
 * through showProblem(), which ties its visibility to its text.
 */
#include "features/accounting/widgets/screen_parts.h"

#include "core/typed_number.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "widgets/icons/shell_icons.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kelvora {

QLabel* screenTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("screenTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(AppColors::text.name()));
    return title;
}

QWidget* labelledField(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(caption, box);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::textGrey.name()));
    column->addWidget(title);
    // Adding the field to the layout makes it a child of the box, whatever parent it had, so it is
    // destroyed with the box.
    column->addWidget(field);
    return box;
}

QFrame* whiteCard(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    // The rule is tied to the object name so that the border does not spread to labels and frames
    // inside the card; the name must therefore be a valid style sheet id.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 8px; }")
                            .arg(name, AppColors::border.name()));
    return card;
}

QPushButton* makeSaveButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(shellIcon(QStringLiteral("save"), Qt::white), text, parent);
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 8px 16px; border-radius: 6px; }")
                              .arg(AppColors::primary.name())
                          + AppTheme::disabledButtonRules());
    return button;
}

QLabel* fieldProblem(const QString& name, QWidget* parent)
{
    auto* problem = new QLabel(parent);
    problem->setObjectName(name);
    problem->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::error.name()));
    problem->hide();
    return problem;
}

void showProblem(QLabel* problem, const QString& text)
{
    problem->setText(text);
    // Empty text both clears the message and hides the label, so it takes no room in the layout.
    problem->setVisible(!text.isEmpty());
}

double typedAmount(const QString& text)
{
    QString amount = text.trimmed();
    // Commas only between groups of digits as they are written: never "1,5" for 1.5 or 15.
    static const QRegularExpression grouped(
        QStringLiteral("^[+-]?(\\d{1,3}(,\\d{3})+|\\d{1,2}(,\\d{2})+,\\d{3})(\\.\\d*)?$"));
    // "12,34,567.5" fits the second pattern and becomes "1234567.5". Text that fits neither keeps
    // its commas, as does a grouped number with an exponent, since the pattern allows none.
    if (grouped.match(amount).hasMatch())
        amount.remove(QLatin1Char(','));
    // Unreadable text and a typed 0 both come back as 0, so a caller cannot tell them apart from
    // the result.
    return typedNumber(amount).value_or(0);
}

void reportOutcome(QWidget* context, bool success, const QString& message)
{
    AppNotification::show(context, success ? QStringLiteral("Success") : QStringLiteral("Error"), message,
                          success ? QStringLiteral("success") : QStringLiteral("error"));
}

} // namespace kelvora
