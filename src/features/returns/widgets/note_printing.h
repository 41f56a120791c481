#pragma once

// Printing one credit note or debit note: the note read from the server, recast for the invoice PDF
// builder with the store's own details, and handed to the print facility under "CreditNote_" or
// "DebitNote_" and its number. A spinner covers the view meanwhile; whatever fails on the way is shown
// as a red snack bar "Failed to generate PDF: " and the reason, and nothing is printed.

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kelvora {

class ProviderContainer;

enum class NoteKind { credit, debit };

// A credit note is printed when its reply carries the sold invoice, a debit note only from a 200 reply
// with a body; either only with the store's settings loaded (they are loaded first when they are not
// yet).
QCoro::Task<void> printNote(ProviderContainer& scope, NoteKind kind, QString id, QWidget* view);

} // namespace kelvora
