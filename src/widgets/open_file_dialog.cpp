/*
 * Turns a list of extensions into a Qt name filter and asks for one existing file.
 */
#include "widgets/open_file_dialog.h"

#include <QFileDialog>

namespace kelvora {

QString SystemOpenFileDialog::ask(const QString& title, const QString& filterName, const QStringList& extensions,
                                  QWidget* parent)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    // "Sheets" with csv and xlsx gives "Sheets (*.csv *.xlsx)".
    return QFileDialog::getOpenFileName(parent, title, QString(),
                                        filterName + QStringLiteral(" (") + patterns.join(u' ') + u')');
}

} // namespace kelvora
