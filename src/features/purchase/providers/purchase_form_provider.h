#pragma once

// The state holder of the purchase entry form: one purchase being entered or edited at a time. The entry
// screen opens over the whole main window and so always works on the application-wide holder (each
// workspace tab also has one of its own, as every form does). It loads the pick lists when it is made,
// adds lines for chosen medicines and completes them from the server, creates suppliers, saves, loads a
// stored purchase for editing, and reads supplier bills through the server's recognition service.

#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "models/medicine_list_item_dto.h"
#include "features/purchase/providers/purchase_form_state.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace kelvora {

class InventoryService;
class MasterDataRepository;
class OcrRepository;
class PurchaseRepository;
class SyncService;

class PurchaseFormNotifier : public StateNotifier<PurchaseFormState> {
    Q_OBJECT
public:
    // What the holder asks of the server and the local store.
    struct Sources {
        std::function<QCoro::Task<Result<std::vector<Supplier>>>()> suppliers;
        std::function<QCoro::Task<Result<std::vector<CategoryItem>>>()> categories;
        std::function<QCoro::Task<Result<std::vector<ManufacturerItem>>>()> manufacturers;
        std::function<QCoro::Task<Result<int>>()> pendingOcrCount;
        std::function<QCoro::Task<Result<Supplier>>(SupplierDetails)> createSupplier;
        std::function<QCoro::Task<Result<PurchaseResponse>>(PurchaseSubmission)> createPurchase;
        std::function<QCoro::Task<Result<PurchaseResponse>>(QString, PurchaseSubmission)> updatePurchase;
        std::function<QCoro::Task<Result<PurchaseDetailResponse>>(QString)> purchaseById;
        std::function<QCoro::Task<Result<OcrExtractResponse>>(QString)> scanInvoice;
        std::function<QCoro::Task<Result<json>>(QString)> medicineById;
        // The local inventory snapshot anew; throws when it fails.
        std::function<QCoro::Task<void>()> refreshInventory;
    };
    // The services, each looked up at every use.
    static Sources liveSources(std::function<PurchaseRepository&()> purchases, std::function<OcrRepository&()> ocr,
                               std::function<MasterDataRepository&()> masterData, std::function<SyncService&()> sync,
                               std::function<InventoryService&()> inventory);

    // Starts from a new purchase and at once starts loading the pick lists (not awaited).
    explicit PurchaseFormNotifier(Sources sources);

    // The three pick lists and the pending recognitions, together; a list that fails is empty.
    QCoro::Task<void> loadMasterData();

    // Lines. At most 500: past that, adding does nothing.
    void addItem();
    // A line for a chosen inventory medicine (it takes the place of a lone untouched line), then
    // completed from the medicine's full record.
    QCoro::Task<void> addPrefilledItem(MedicineListItemDto medicine);
    void removeItem(int index);
    // Publishes the same line objects again after an editor changed one in place.
    void notifyItemChanged();

    // Header.
    void setSupplier(const std::optional<Supplier>& supplier);
    void setDocumentType(const QString& type);
    void setInvoiceReference(const QString& text);
    void setPurchaseDate(const QDateTime& date);
    void setDueDate(const std::optional<QDateTime>& date);
    // "Cash" clears the due date; another mode keeps it, or sets one 30 days ahead.
    void setPaymentMode(const QString& mode);
    void setAmountPaid(double amount);
    void setNotes(const QString& text);

    // Creates the supplier and selects it; false (with the reason in errorMessage) when it failed.
    QCoro::Task<bool> addNewSupplier(SupplierDetails details);
    // Saves the purchase (an update when it was loaded for editing); false when it could not.
    QCoro::Task<bool> submit();
    // Fills the form from a stored purchase for editing. Until the record comes the form is a blank one
    // that cannot be saved (`loadingPurchaseId`); a reply that comes after a newer load or a reset
    // changes nothing.
    QCoro::Task<void> loadExistingPurchase(QString id);
    // A new purchase, keeping the pick lists; a load still on its way is dropped.
    void reset();

    // Bill recognition (purchase_form_scan.cpp). Reads the bill at `path` with a staged progress; true
    // when the server returned a bill, whatever its confidence (the outcome is in the messages).
    QCoro::Task<bool> scanInvoice(QString path);
    // The verified lines in place of the form's lines; the bill's number and date into the header.
    void replaceItemsFromVerification(const PurchaseLines& verified);
    QCoro::Task<void> refreshPendingOcrCount();

    // The text a successful save reports.
    static QString saveSuccessText(bool isEdit, const QString& documentType, const PurchaseResponse& reply);

private:
    QCoro::Task<void> completeLine(QString medicineId, QString name);
    void endScan(const QString& errorMessage);

    // A blank form keeping the pick lists.
    PurchaseFormState blankForm() const;

    Sources m_sources;
    RequestGeneration m_edits; // the newest loadExistingPurchase or reset is the one that fills the form
};

std::unique_ptr<PurchaseFormNotifier> createPurchaseFormNotifier(Ref& ref);

// The application-wide purchase form, and one in every workspace tab; the signed-in user's (the tabs'
// go with their scopes at the restart).
inline const Provider<PurchaseFormNotifier> purchaseFormProvider{
    QStringLiteral("purchaseForm"), createPurchaseFormNotifier, Lifetime::signedIn | Lifetime::perTab};

} // namespace kelvora
