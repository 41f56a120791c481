#pragma once

// "Map this column to:": a panel raised from the bottom of the window listing every meaning a column of
// the scan verification grid can take, the current one in bold with a check mark. Choosing one accepts
// the dialog; Escape or a click elsewhere changes nothing.

#include "features/purchase/logic/scan_verification_rules.h"

#include <QDialog>

#include <optional>

namespace kelvora {

class VerifyColumnPicker : public QDialog {
    Q_OBJECT
public:
    VerifyColumnPicker(scan_verify::FieldType current, QWidget* parent);

    // The meaning chosen, once accepted.
    std::optional<scan_verify::FieldType> chosen() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<scan_verify::FieldType> m_chosen;
};

} // namespace kelvora
