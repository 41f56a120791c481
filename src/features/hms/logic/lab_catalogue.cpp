/*
 * Works out the figures, lists and request bodies behind the lab's test and panel forms.
 * PanelSelection holds the chosen ids, can be filled from a panel's existing tests, and prices
 * them against whatever test list it is given. Both body builders read the typed price first and
 * give none when it cannot be read, so a caller must check for that before sending.
 */
#include "features/hms/logic/lab_catalogue.h"

#include "features/hms/logic/amount_text.h"

#include <algorithm>

namespace kelvora::hms {

const QStringList& defaultLabCategories()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList categories{QStringLiteral("Hematology"),    QStringLiteral("Biochemistry"),
                                        QStringLiteral("Microbiology"),  QStringLiteral("Clinical Pathology"),
                                        QStringLiteral("Serology"),      QStringLiteral("Endocrinology"),
                                        QStringLiteral("Immunology"),    QStringLiteral("Histopathology")};
    return categories;
}

QStringList labCategories(const std::vector<QString>& fromServer)
{
    QStringList out;
    const auto add = [&out](const QString& c) {
        // The comparison is exact, so "hematology" from the server would stand beside the usual
        // "Hematology".
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    };
    for (const QString& c : fromServer)
        add(c);
    for (const QString& c : defaultLabCategories())
        add(c);
    std::sort(out.begin(), out.end()); // QString's < compares character codes
    return out;
}

double meanPrice(const std::vector<LabTestMasterDto>& tests)
{
    // Without this an empty list would divide 0 by 0 and give NaN.
    if (tests.empty())
        return 0;
    double sum = 0;
    for (const LabTestMasterDto& t : tests)
        sum += t.price;
    return sum / double(tests.size());
}

// Tests at 300 and 450 in a panel priced 600 save 150. The result is negative when the panel costs
// more than its tests.
double panelSaving(const LabPanelDto& panel)
{
    double sum = 0;
    for (const LabTestMasterDto& t : panel.tests)
        sum += t.price;
    return sum - panel.price;
}

PanelSelection::PanelSelection(const std::vector<LabTestMasterDto>& tests)
{
    // Going through set drops repeated ids and keeps the list's order.
    for (const LabTestMasterDto& t : tests)
        set(t.id, true);
}

// Setting the state an id already has changes nothing. Unchecking and checking again moves it to
// the end: A, B becomes B, A after A is toggled twice.
void PanelSelection::set(const QString& id, bool checked)
{
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    if (checked && at == m_ids.end())
        m_ids.push_back(id);
    else if (!checked && at != m_ids.end())
        m_ids.erase(at);
}

bool PanelSelection::contains(const QString& id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

double PanelSelection::sum(const std::vector<LabTestMasterDto>& tests) const
{
    double total = 0;
    for (const LabTestMasterDto& t : tests)
        if (contains(t.id))
            total += t.price;
    return total;
}

// The pointers lead into the caller's vector, so they hold only while it lives and is not resized
// or reassigned.
std::vector<const LabTestMasterDto*> panelCandidates(const std::vector<LabTestMasterDto>& tests, const QString& text)
{
    std::vector<const LabTestMasterDto*> out;
    for (const LabTestMasterDto& t : tests)
        if (text.isEmpty() || t.testName.contains(text, Qt::CaseInsensitive) || t.testCode.contains(text, Qt::CaseInsensitive))
            out.push_back(&t);
    return out;
}

std::optional<json> labTestBody(const LabTestForm& form)
{
    const std::optional<double> price = readAmount(form.price);
    // This tests whether a price was read, not its value, so a price of 0 goes through.
    if (!price)
        return std::nullopt;
    json body = json::object();
    body["testCode"] = form.code.trimmed().toStdString();
    body["testName"] = form.name.trimmed().toStdString();
    body["category"] = form.category.toStdString();
    body["price"] = *price;
    body["normalRange"] = form.normalRange.trimmed().toStdString();
    body["unit"] = form.unit.trimmed().toStdString();
    return body;
}

std::optional<json> labPanelBody(const LabPanelForm& form)
{
    const std::optional<double> price = readAmount(form.price);
    if (!price)
        return std::nullopt;
    json body = json::object();
    body["panelCode"] = form.code.trimmed().toStdString();
    body["panelName"] = form.name.trimmed().toStdString();
    body["price"] = *price;
    // An explicit array, so a panel without tests sends [] and not null.
    json ids = json::array();
    for (const QString& id : form.testIds)
        ids.push_back(id.toStdString());
    body["testIds"] = std::move(ids);
    return body;
}

} // namespace kelvora::hms
