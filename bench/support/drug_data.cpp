/*
 * Makes up drugs, inventory batches and typed names from seeded random numbers. Each public
 * function starts its own generator and shares one name builder, which draws from the fixed word
 * lists. A record depends on the draws before it, so adding, removing or moving a draw changes
 * what follows for the same seed. Expiry dates also count from the current day.
 */
#include "support/drug_data.h"

#include <QDate>
#include <QRandomGenerator>

#include <array>

namespace kelvora::bench {

namespace {

// The length of a list is the bound of its draw, so adding a word changes the names a seed gives.
constexpr std::array kStems{"Paracet", "Amoxi", "Azithro", "Cetiri", "Metfor", "Atorva", "Pantopra", "Omepra",
                            "Dolo", "Crocin", "Ibupro", "Diclo", "Levoceti", "Montelu", "Losar", "Telmi",
                            "Amlodi", "Glimepi", "Rosuva", "Cefixi", "Ofloxa", "Cipro", "Domperi", "Ondanse",
                            "Ranitid", "Vitami", "Calcito", "Ferro", "Zinco", "Neurobi", "Becosu", "Limcee",
                            "Allegr", "Benadr", "Combifl", "Disprin", "Eldope", "Fluco", "Gelusi", "Hifen",
                            "Isoket", "Januvi", "Ketoro", "Lasix", "Meftal", "Nexpr", "Oflox", "Prega"};
constexpr std::array kEndings{"mol", "cillin", "mycin", "zine", "min", "statin", "zole", "lol", "pril", "sartan",
                              "dipine", "xime", "floxacin", "done", "tron", "tidine", "n", "cal", "vit", "plex",
                              "ex", "on", "ia", "ol", "ide", "ate", "ine", "ase"};
constexpr std::array kForms{"Tablet", "Capsule", "Syrup", "Injection", "Drops", "Gel", "Suspension", "Cream",
                            "Ointment", "Inhaler", "Sachet", "Lotion"};
constexpr std::array kStrengths{"5mg", "10mg", "20mg", "25mg", "40mg", "50mg", "100mg", "150mg", "250mg", "500mg",
                                "650mg", "1g", "100ml", "200ml", "0.1%", "1%"};
constexpr std::array kMakers{"Cipla", "Sun Pharma", "Lupin", "Mankind", "Alkem", "Zydus", "Torrent", "Glenmark",
                             "Micro Labs", "Abbott", "Intas", "Dr Reddys", "GSK", "Pfizer", "Merck", "Emcure",
                             "Aristo", "Macleods", "Ipca", "Wockhardt", "Biocon", "Natco", "Ajanta", "FDC"};
constexpr std::array kGenerics{"Paracetamol", "Amoxicillin", "Azithromycin", "Cetirizine", "Metformin",
                               "Atorvastatin", "Pantoprazole", "Omeprazole", "Ibuprofen", "Diclofenac",
                               "Montelukast", "Losartan", "Telmisartan", "Amlodipine", "Cefixime", "Ofloxacin",
                               "Ciprofloxacin", "Domperidone", "Ondansetron", "Ranitidine", "Levocetirizine"};

template <class A>
QString pick(const A& list, QRandomGenerator& r)
{
    // The index stays below the size, so a list must not be empty; its words must be Latin-1.
    return QString::fromLatin1(list[r.bounded(quint32(list.size()))]);
}

QString drugName(QRandomGenerator& r)
{
    QString name = pick(kStems, r) + pick(kEndings, r);
    // One name in four gets a number from 1 to 998, drawn apart from the strength: "Dolomin-650
    // 10mg Gel" can come out.
    if (r.bounded(4) == 0)
        name += QStringLiteral("-") + QString::number(r.bounded(1, 999)); // some makers write Azee-500
    return name + QLatin1Char(' ') + pick(kStrengths, r) + QLatin1Char(' ') + pick(kForms, r);
}

} // namespace

std::vector<localdb::MasterDrug> generateMasterDrugs(int count, quint32 seed)
{
    QRandomGenerator r(seed);
    std::vector<localdb::MasterDrug> out;
    // count must not be negative: as a size_t it would be huge and reserve would throw.
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        localdb::MasterDrug d;
        d.id = QStringLiteral("md-%1").arg(i);
        d.name = drugName(r);
        d.genericName = pick(kGenerics, r);
        d.manufacturer = pick(kMakers, r);
        // Drawn in hundredths, 100 to 89999, which gives 1.00 to 899.99.
        d.mrp = double(r.bounded(100, 90000)) / 100.0;
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<localdb::InventoryItem> generateInventory(int count, quint32 seed)
{
    QRandomGenerator r(seed);
    std::vector<localdb::InventoryItem> out;
    out.reserve(size_t(count));
    // Read once, so a run across midnight still counts every expiry from one day.
    const QDate today = QDate::currentDate();
    for (int i = 0; i < count; ++i) {
        localdb::InventoryItem it;
        it.id = QStringLiteral("inv-%1").arg(i);
        it.name = drugName(r);
        it.manufacturer = pick(kMakers, r);
        // Batch numbers can repeat; only the id is unique.
        it.batchNumber = QStringLiteral("B%1").arg(r.bounded(10000, 99999));
        // One batch in twenty has no expiry. The rest fall from 150 days ago to 849 days ahead, so
        // about 15 in 100 of them are already past.
        it.expiryDate = r.bounded(20) == 0 ? QString()
                                           : today.addDays(int(r.bounded(1000)) - 150).toString(Qt::ISODate)
                                                 + QStringLiteral("T00:00:00.000");
        const double mrp = double(r.bounded(100, 90000)) / 100.0;
        it.mrpPrice = mrp;
        it.sellingPrice = mrp * 0.9;
        it.purchasePrice = mrp * 0.6;
        // Whole numbers from 0 to 499, so some batches are out of stock.
        it.stockQuantity = double(r.bounded(500));
        it.gstPercent = r.bounded(3) == 0 ? 5.0 : 12.0;
        it.hsnCode = QStringLiteral("3004");
        it.schedule = r.bounded(6) == 0 ? QStringLiteral("H") : QString();
        it.rackNumber = QString::number(r.bounded(1, 30));
        it.unit = QStringLiteral("Strip");
        // The price repeats sellingPrice: an mrp of 100 gives 90 in both.
        it.unitOptions = QStringLiteral(R"([{"Unit":"Strip","Price":%1,"ConversionToBase":1}])").arg(mrp * 0.9);
        it.packSize = QStringLiteral("10 TAB");
        it.supplierName = QStringLiteral("MedSupply Distributors");
        out.push_back(std::move(it));
    }
    return out;
}

// Draws nothing but names, so with the seed of generateMasterDrugs only the first name is sure to
// match; there, generic, maker and price are drawn in between.
QStringList typedNames(int count, quint32 seed)
{
    QRandomGenerator r(seed);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << drugName(r);
    return names;
}

} // namespace kelvora::bench
