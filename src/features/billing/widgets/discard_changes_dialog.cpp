#include "features/billing/widgets/discard_changes_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

DiscardChangesDialog::DiscardChangesDialog(std::function<void()> discard, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("discardChangesDialog"));
    setWindowTitle(QStringLiteral("Discard Changes?"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Discard Changes?"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(title);
    auto* text = new QLabel(QStringLiteral("You have unsaved changes. Are you sure you want to go back?"), this);
    text->setObjectName(QStringLiteral("discardChangesText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("discardCancel"));
    cancel->setDefault(true);
    auto* confirm = new QPushButton(QStringLiteral("Discard"), this);
    confirm->setObjectName(QStringLiteral("discardConfirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { color: #DC2626; font-weight: bold; }"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, [this, discard = std::move(discard)] {
        const auto run = discard;
        accept();
        if (run)
            run();
    });
}

DiscardChangesDialog* DiscardChangesDialog::launch(std::function<void()> discard, QWidget* parent)
{
    auto* dialog = new DiscardChangesDialog(std::move(discard), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace kelvora
