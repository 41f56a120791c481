#pragma once

#include <QWidget>

namespace kelvora {

// The books' voucher audit table: its filters line and its columns, with no rows yet.
class AuditTrailScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuditTrailScreen(QWidget* parent = nullptr);
};

} // namespace kelvora
