#pragma once

#include "features/settings/models/invoice_number_preview.h"

#include <QFrame>

class QLabel;

namespace kelvora {

// The box under the prefix and sequence fields: the first and next invoice numbers and their length
// against the 16 characters that fit on the printed invoice (amber above that).
class InvoicePreviewBox : public QFrame {
    Q_OBJECT
public:
    explicit InvoicePreviewBox(QWidget* parent);
    void showPreview(const InvoiceNumberPreview& preview);
    const InvoiceNumberPreview& preview() const { return m_preview; }

private:
    InvoiceNumberPreview m_preview;
    QLabel* m_icon;
    QLabel* m_line;
    QLabel* m_badge;
    QLabel* m_note;
};

} // namespace kelvora
