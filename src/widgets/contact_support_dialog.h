#pragma once

// The support dialog the sidebar opens: the support channels as tiles; a tap copies the channel's
// number or address and says so in a snack bar. Deletes itself when closed.

#include <QDialog>
#include <QString>
#include <QVector>

namespace kelvora {

struct SupportContact {
    QString label;
    QString icon;
    QString shown;
    QString copied;
};

class ContactSupportDialog : public QDialog {
public:
    explicit ContactSupportDialog(QWidget* parent);

    // The channels the dialog lists, top to bottom.
    static const QVector<SupportContact>& contacts();

private:
    QWidget* buildContactTile(const SupportContact& contact);
};

} // namespace kelvora
