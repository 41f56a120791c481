/*
 * Builds a modal dialog that lists the support channels as clickable tiles and copies a channel's
 * details to the clipboard. One static table feeds the constructor, which has buildContactTile
 * turn each entry into a tile, and the tile's click handler keeps its own copy of that entry. A
 * click on a tile leaves the dialog open, so several channels can be copied in turn, while the
 * Close button accepts the dialog and so deletes it.
 */
#include "widgets/contact_support_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

const QVector<SupportContact>& ContactSupportDialog::contacts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each entry gives label, icon, shown and copied in that order; for the two numbers the
    // copied form drops the plus sign and the spaces.
    static const QVector<SupportContact> list{
        {"WhatsApp", "chat", "+91 98450 12345", "919845012345"},
        {"Phone", "phone", "+91 80 4718 2200", "918047182200"},
        {"Email", "email", "support@kelvora.in", "support@kelvora.in"},
    };
    return list;
}

ContactSupportDialog::ContactSupportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("contactSupportDialog"));
    // The dialog frees itself on closing, so it must be created with new, and a plain pointer to
    // it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Contact Support"));
    setModal(true);
    // The QDialog selector keeps the white background on the dialog itself; a rule without a
    // selector would also reach the child widgets.
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    setFixedWidth(380);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(shellIconPixmap(QStringLiteral("support"), AppColors::primary, 44));
    auto* title = new QLabel(QStringLiteral("Contact Support"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(interFont(18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: " CSS_TEXT ";"));
    auto* text = new QLabel(QStringLiteral("We are here to help! Reach out to us via any of the channels below."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(interFont(13, QFont::Normal));
    text->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(text);
    column->addSpacing(6);
    for (const SupportContact& contact : contacts())
        column->addWidget(buildContactTile(contact));
    column->addSpacing(6);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("contactSupportClose"));
    close->setMinimumHeight(40);
    close->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none;"
                                        " border-radius: 10px; font-weight: 600; }")
                         + AppTheme::disabledButtonRules());
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close);
}

// The tile is one QPushButton with labels laid out inside it, so the whole area acts as the
// button: a plain QLabel leaves mouse events to its parent.
QWidget* ContactSupportDialog::buildContactTile(const SupportContact& contact)
{
    auto* tile = new QPushButton(this);
    // The label is part of the object name, as in contactTile_Email, so labels have to differ for
    // the tiles to be found by name.
    tile->setObjectName(QStringLiteral("contactTile_%1").arg(contact.label));
    tile->setCursor(Qt::PointingHandCursor);
    // A QPushButton takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it, so the height is set by hand.
    tile->setFixedHeight(56);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"
                                       "QPushButton:hover { background: " CSS_PRIMARY_TINT "; }"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    auto* icon = new QLabel(tile);
    icon->setFixedSize(34, 34);
    icon->setAlignment(Qt::AlignCenter);
    // A radius of 17 is half of the 34 pixel side, which turns the square label into a circle.
    icon->setStyleSheet(QStringLiteral("background: rgba(13, 148, 136, 26); border-radius: 17px;"));
    icon->setPixmap(shellIconPixmap(contact.icon, AppColors::primary, 18));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* label = new QLabel(contact.label, tile);
    label->setFont(interFont(13, QFont::Bold));
    label->setStyleSheet(QStringLiteral("background: transparent; color: " CSS_TEXT ";"));
    auto* value = new QLabel(contact.shown, tile);
    value->setFont(interFont(12, QFont::Normal));
    value->setStyleSheet(QStringLiteral("background: transparent; color: " CSS_TEXT_SECONDARY ";"));
    texts->addWidget(label);
    texts->addWidget(value);
    auto* copy = new QLabel(tile);
    copy->setPixmap(shellIconPixmap(QStringLiteral("copy"), AppColors::textGrey, 16));
    row->addWidget(icon);
    // The stretch gives the texts all the spare width, which pushes the copy icon to the right
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(copy);

    // `contact` is captured by value because the parameter is a reference and the handler runs
    // long after this method has returned.
    connect(tile, &QPushButton::clicked, this, [this, contact] {
        QApplication::clipboard()->setText(contact.copied);
        AppNotification::snackBar(this, contact.label + QStringLiteral(" copied to clipboard!"),
                                  {.duration = std::chrono::milliseconds(2000), .bottom = 12});
    });
    return tile;
}

} // namespace kelvora
