#pragma once

// The dot-matrix page as the printer will take it, in raw text, before anything is sent: a white sheet
// in a grey frame showing the decoded ESC/P text in a monospaced face without wrapping (the page is 136
// characters wide; the sheet scrolls both ways), "Cancel" and "Print Now". Covers 95 % of the window.

#include "services/escp_decoder.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QPushButton;
class QTextEdit;

namespace kelvora {

class RawPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    RawPrintPreviewDialog(const EscpRichText& text, QWidget* parent);

    // Opens the dialog over parent and awaits the answer: true only for "Print Now".
    static QCoro::Task<bool> ask(EscpRichText text, QWidget* parent);

    QTextEdit* sheet() const { return m_sheet; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QTextEdit* m_sheet = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace kelvora
