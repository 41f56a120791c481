/*
 * Builds a small dialog with a heading, an empty stretch and a Close button, opens it window-modal
 * without waiting for an answer, and returns it while it is still open.
 */
#include "features/billing/widgets/plain_page.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

QDialog* openPlainPage(const QString& title, QWidget* parent)
{
    auto* page = new QDialog(parent);
    page->setObjectName(QStringLiteral("plainPage"));
    page->setWindowTitle(title);
    // The returned pointer dangles after closing, so a caller that keeps it needs a QPointer.
    page->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(page);
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("plainPageTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(heading);
    column->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, page);
    QObject::connect(buttons, &QDialogButtonBox::rejected, page, &QDialog::reject);
    column->addWidget(buttons);
    page->resize(420, 200);
    page->open();
    return page;
}

} // namespace kelvora
