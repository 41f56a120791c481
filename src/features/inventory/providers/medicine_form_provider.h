#pragma once

// The medicine form: one medicine (one batch) being added, or edited by its id. The holder keeps the
// text of every field (the screen's fields edit it through setField and follow fieldChanged), the pick
// lists, the units of sale with their prices worked out from the selling price, the search over the
// local stock and master catalogue that fills a new form, and the save.
//
// A form for editing takes no edit and offers no save until the stored medicine has arrived: a form
// saved before that would send its empty defaults over the stored record. When the medicine cannot be
// read, loadError says why and retryLoad asks again.

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/inventory/models/master_drug_search_result.h"
#include "features/inventory/models/medicine_form_dto.h"
#include "models/medicine_list_item_dto.h"
#include "models/supplier.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

struct MedicineFormState {
    bool isLoading = false;   // the pick lists (and, when editing, the medicine) are being read
    bool isSaving = false;
    std::optional<QString> errorMessage; // of the last failed save
    std::vector<CategoryItem> categories;
    std::vector<ManufacturerItem> manufacturers;
    std::vector<Supplier> suppliers;
    std::vector<MasterDrugSearchResult> masterSuggestions;
    bool isMasterSearching = false;
    std::optional<QString> selectedCategoryId, selectedManufacturerId, selectedSupplierId;
    QString selectedBaseUnit = QStringLiteral("Strip");
    double selectedGst = 12;
    QString selectedSchedule = QStringLiteral("General"); // no control of its own: from a record or a hit
    UnitRows unitOptions = defaultUnitRows();
    // Editing: whether the stored medicine is in (always true for a new one), and why it could not be read.
    bool isRecordReady = true;
    std::optional<QString> loadError;
};

class MedicineFormNotifier : public StateNotifier<MedicineFormState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<std::vector<CategoryItem>>>()> categories;
        std::function<QCoro::Task<Result<std::vector<ManufacturerItem>>>()> manufacturers;
        std::function<QCoro::Task<Result<std::vector<Supplier>>>()> suppliers;
        std::function<QCoro::Task<Result<CategoryItem>>(QString)> addCategory;
        std::function<QCoro::Task<Result<ManufacturerItem>>(QString)> addManufacturer;
        std::function<QCoro::Task<Result<Supplier>>(QString)> addSupplier;
        std::function<QCoro::Task<Result<MedicineListItemDto>>(QString)> medicineById;
        std::function<QCoro::Task<Result<json>>(json)> createMedicine;
        std::function<QCoro::Task<Result<json>>(QString, json)> updateMedicine;
        // The saved record into the local copy; throws when that fails.
        std::function<QCoro::Task<void>(json)> storeLocally;
        // The local stock (at most 20 rows) and the master catalogue; each throws when it fails.
        std::function<QCoro::Task<localdb::Rows>(QString)> searchInventory;
        std::function<QCoro::Task<localdb::Rows>(QString)> searchDrugs;
        // Started after a save and not awaited: the local snapshot anew.
        std::function<void()> refreshInventory;
        // After a save: what shows the inventory loads it afresh.
        std::function<void()> inventoryChanged;
    };
    static Sources liveSources(Ref& ref);

    // An empty id: a new medicine. Starts reading the pick lists (and the medicine) at once.
    MedicineFormNotifier(Sources sources, QString medicineId);
    ~MedicineFormNotifier() override;

    bool isEditing() const { return !m_medicineId.isEmpty(); }
    const QString& medicineId() const { return m_medicineId; }

    const QString& field(MedicineField f) const { return m_fields[f]; }
    // A field typed in. The selling price also prices the base unit and the other ticked units.
    void setField(MedicineField f, const QString& text);
    const QDateTime& expiryDate() const { return m_expiryDate; }
    void setExpiryDate(const QDateTime& date);

    void setBaseUnit(const QString& unit);
    void setUnitQty(const QString& unit, const QString& qty);
    void setUnitPrice(const QString& unit, const QString& price);
    void setUnitAvailability(const QString& unit, bool available);
    void autoCalculateUnitPrices(bool force);

    void setSelectedGst(double rate);
    void setSelectedCategory(const QString& id);
    void setSelectedManufacturer(const QString& id);
    void setSelectedSupplier(const QString& id);
    // Creates the record and chooses it; a failure changes nothing.
    QCoro::Task<void> addNewCategory(QString name);
    QCoro::Task<void> addNewManufacturer(QString name);
    QCoro::Task<void> addNewSupplier(QString name);

    // The search text changed: after 150 ms without another change, two or more characters search the
    // local stock and master catalogue; fewer empty the hits at once.
    void onMasterSearchChanged(const QString& text);
    // Fills the form from a hit; a stock hit is then completed from the server's record (only fields
    // still empty take its values).
    QCoro::Task<void> selectMasterDrug(MasterDrugSearchResult hit);

    // Editing: reads the stored medicine again after a failure.
    QCoro::Task<void> retryLoad();
    // True when saved; otherwise errorMessage says why.
    QCoro::Task<bool> save();

Q_SIGNALS:
    // The form set a field's text itself (a load, a prefill, a price worked out).
    void fieldChanged(kelvora::MedicineField field);

private:
    QCoro::Task<void> init();
    QCoro::Task<void> loadForEdit();
    QCoro::Task<void> runSearch(QString text);
    QCoro::Task<void> completeFromServer(QString id);
    void prefillFromMaster(const MasterDrugSearchResult& hit);
    void setText(MedicineField f, const QString& text);
    void sellingPriceChanged();
    void queueAutoPrices();
    MedicineFormChoices choices() const;
    template <class T>
    QCoro::Task<void> addNamed(std::function<QCoro::Task<Result<T>>(QString)> add, QString name,
                               std::vector<T> MedicineFormState::*list, std::optional<QString> MedicineFormState::*chosen);

    Sources m_sources;
    QString m_medicineId;
    MedicineFormFields m_fields;
    QDateTime m_expiryDate;
    Timer m_searchDelay;
    QString m_pendingSearch;
    bool m_pricing = false;
};

std::unique_ptr<MedicineFormNotifier> createMedicineFormNotifier(Ref& ref, const QString& medicineId);

// One per medicine id ("" for a new one); the form screen discards its member when it closes, so a
// reopened form reads the medicine and the lists afresh.
inline const ProviderFamily<MedicineFormNotifier, QString> medicineFormProvider{
    QStringLiteral("medicineForm"), createMedicineFormNotifier, Lifetime::signedIn};

} // namespace kelvora
