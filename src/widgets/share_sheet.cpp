/*
 * Tells the user where a written file lies. A dialog built from the subject and path is handed to
 * askDialog, and the coroutine goes on once that call completes. Opening the folder leaves the
 * dialog up; the other button accepts it.
 */
#include "widgets/share_sheet.h"

#include "widgets/confirm_dialog.h"
#include "core/theme/css_colors.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvora {

QCoro::Task<void> DesktopShareSheet::share(QString path, QString mimeType, QString subject, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("shareSheet"));
    dialog->setWindowTitle(subject);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* title = new QLabel(subject, dialog);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: " CSS_TEXT ";"));
    column->addWidget(title);
    auto* saved = new QLabel(QStringLiteral("Saved as:"), dialog);
    saved->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    column->addWidget(saved);
    // The path appears with the platform's separators, so C:/out/a.pdf reads C:\out\a.pdf on
    // Windows; the text can be selected for copying.
    auto* where = new QLabel(QDir::toNativeSeparators(path), dialog);
    where->setObjectName(QStringLiteral("shareSheetPath"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    column->addWidget(where);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    auto* open = new QPushButton(QStringLiteral("Open folder"), dialog);
    open->setObjectName(QStringLiteral("shareSheetOpenFolder"));
    // As the default button, this one answers Enter.
    open->setDefault(true);
    buttons->addWidget(close);
    buttons->addWidget(open);
    column->addLayout(buttons);
    // Drops the file name: /home/u/out/a.pdf gives /home/u/out. A relative path is resolved
    // against the current directory. The lambda below keeps its own copy.
    const QString folder = QFileInfo(path).absolutePath();
    QObject::connect(open, &QPushButton::clicked, dialog, [folder] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    // Part of the interface's signature; this dialog has no use for it.
    Q_UNUSED(mimeType);
    co_await askDialog(dialog);
}

} // namespace kelvora
