/*
 * Lays out two small forms in code, each with a title, one text field, a Cancel button and a
 * confirming button. The confirming button's handler reads the field at the click and decides
 * whether the dialog closes. The rate dialog judges the text on the spot and keeps the result for
 * its owner; the name dialog hands the text to a callback and waits for it to report back.
 */
#include "features/inventory/widgets/medicine_form_dialogs.h"

#include "core/guarded.h"
#include "core/widgets/plain_text_labels.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/inventory/models/unit_rows.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// `filled` marks the confirming button, which also gets the rules for a disabled look; the name
// dialog needs them while its callback runs.
QPushButton* button(const QString& text, const QString& name, bool filled, QWidget* parent)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(34);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 6px; padding: 0 16px; font-weight: 600; }")
                                  + AppTheme::disabledButtonRules()
                            : QStringLiteral("QPushButton { background: transparent; color: " CSS_TEXT_SECONDARY "; border: none; padding: 0 12px; }"));
    return b;
}

QLineEdit* textBox(QWidget* parent, const QString& name)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setMinimumHeight(38);
    f->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 0 10px; }"
                                    "QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    return f;
}

} // namespace

std::optional<double> CustomGstRateDialog::readRate(const QString& text)
{
    return bulk_rows::customGstRate(text);
}

// The wording comes from the default member initialisers of Texts in the header.
CustomGstRateDialog::CustomGstRateDialog(QWidget* parent) : CustomGstRateDialog(parent, Texts()) {}

CustomGstRateDialog::CustomGstRateDialog(QWidget* parent, Texts texts) : QDialog(parent)
{
    setObjectName(QStringLiteral("customGstRateDialog"));
    setWindowTitle(texts.title);
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    auto* title = new QLabel(texts.title, this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: " CSS_TEXT ";"));
    column->addWidget(title);
    auto* text = new QLabel(texts.line, this);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    column->addWidget(text);
    auto* label = new QLabel(texts.label, this);
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    m_field = textBox(this, QStringLiteral("customGstField"));
    // The hint only suggests a keyboard to an input method; letters can still be typed or pasted,
    // so the text is checked at the click.
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(m_field, 1);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* cancel = button(QStringLiteral("Cancel"), QStringLiteral("customGstCancel"), false, this);
    QPushButton* apply = button(texts.apply, QStringLiteral("customGstApply"), true, this);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] {
        // Overwritten at each click: a refused text leaves m_rate empty and the dialog open, so
        // acceptance here implies a rate.
        m_rate = readRate(m_field->text());
        // Tests whether there is a rate, not its value: "0" is a rate and closes the dialog, "abc"
        // is none and leaves it open.
        if (m_rate)
            accept();
    });
    m_field->setFocus();
}

AddNamedDialog::AddNamedDialog(const QString& kind, std::function<void(QString, std::function<void()>)> add, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("addNamedDialog"));
    setWindowTitle(QStringLiteral("Add ") + kind);
    setMinimumWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Add ") + kind, this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: " CSS_TEXT ";"));
    column->addWidget(title);
    m_field = textBox(this, QStringLiteral("addNamedField"));
    // For the kind "Category" the title reads "Add Category" and this hint "Enter category name".
    m_field->setPlaceholderText(QStringLiteral("Enter ") + kind.toLower() + QStringLiteral(" name"));
    column->addWidget(m_field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* cancel = button(QStringLiteral("Cancel"), QStringLiteral("addNamedCancel"), false, this);
    QPushButton* ok = button(QStringLiteral("Add"), QStringLiteral("addNamedAdd"), true, this);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // `add` is captured by copy, so it lives as long as the connection, beyond the constructor's
    // argument.
    connect(ok, &QPushButton::clicked, this, [this, ok, add] {
        const QString name = m_field->text().trimmed();
        // A blank name closes the dialog as accepted without calling `add`, so acceptance alone
        // does not prove that a name was added.
        if (name.isEmpty()) {
            accept();
            return;
        }
        // Keeps a second click from running `add` again with the same name. The dialog closes by
        // itself only when `add` calls its second argument; Cancel stays usable meanwhile.
        ok->setEnabled(false);
        // The work may finish after Cancel, when the dialog may already be destroyed; the guard
        // makes that late call do nothing.
        add(name, [self = Guarded<AddNamedDialog>(this)] {
            if (self)
                self->accept();
        });
    });
    m_field->setFocus();
}

} // namespace kelvora
