#pragma once

// The lab test master's figures and rules: the category list (the server's and the eight usual ones,
// each once, in character-code order), the mean test price, what a panel saves against its tests, the
// ordered set of tests chosen for a panel, and the request bodies of the test and panel forms.

#include "features/hms/models/hms_care_models.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora::hms {

// "Hematology", "Biochemistry", ... in the order the catalogue lists them.
const QStringList& defaultLabCategories();

// The server's categories, then the usual ones; repeats and empty texts dropped; sorted by character code
// (capitals before small letters).
QStringList labCategories(const std::vector<QString>& fromServer);

// The mean price of the tests; 0 without tests.
double meanPrice(const std::vector<LabTestMasterDto>& tests);

// What the panel's tests cost together, less the panel's price; shown as a saving only above 0.
double panelSaving(const LabPanelDto& panel);

// The tests chosen for a panel: each id once, in the order checked.
class PanelSelection {
public:
    PanelSelection() = default;
    explicit PanelSelection(const std::vector<LabTestMasterDto>& tests);

    void set(const QString& id, bool checked);
    bool contains(const QString& id) const;
    const std::vector<QString>& ids() const { return m_ids; }
    // The price of the chosen tests found in `tests` (a chosen id not there adds nothing).
    double sum(const std::vector<LabTestMasterDto>& tests) const;

private:
    std::vector<QString> m_ids;
};

// The tests whose name or code holds the text, letters in any case; all for an empty text.
std::vector<const LabTestMasterDto*> panelCandidates(const std::vector<LabTestMasterDto>& tests, const QString& text);

struct LabTestForm {
    QString code;
    QString name;
    QString category;
    QString price;
    QString normalRange;
    QString unit;
};

// The body of a test as typed: texts trimmed (the category as chosen), the price as a number; an empty
// range or unit is sent as "". None when the price is not a number of 0 or more.
std::optional<json> labTestBody(const LabTestForm& form);

struct LabPanelForm {
    QString code;
    QString name;
    QString price;
    std::vector<QString> testIds;
};

std::optional<json> labPanelBody(const LabPanelForm& form);

} // namespace kelvora::hms
