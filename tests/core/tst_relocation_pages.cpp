// Giving back the pages of the program's relocation table lowers its resident memory by what it says it
// gave back, and the program goes on as before: its own and Qt's virtual calls, exceptions, a module
// loaded afterwards and called into.

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "core/module_loader.h"
#include "core/relocation_pages.h"
#include "modules/cups/cups_module.h"

#include <stdexcept>

using namespace kelvora;

namespace {

// The resident kilobytes of this program's own read-only mappings (its file, not writable).
long residentReadOnlyKb()
{
    const QByteArray program = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    long kb = 0;
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && fields[1].size() == 4) {
            inside = fields.size() >= 6 && fields.last() == program && !fields[1].contains('w');
        } else if (inside && fields.size() >= 2 && fields[0] == "Rss:") {
            kb += fields[1].toLong();
        }
    }
    return kb;
}

class Shape : public QObject {
public:
    virtual int corners() const { return 0; }
};

class Square : public Shape {
public:
    int corners() const override { return 4; }
};

} // namespace

class RelocationPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void givesBackTheTableAndGoesOn()
    {
        const long before = residentReadOnlyKb();
        QVERIFY(before > 0);
        const long released = releaseRelocationPages();
#if defined(__linux__)
        QVERIFY2(released > 0, "this test program's relocation table spans whole pages");
        QVERIFY2(residentReadOnlyKb() <= before - released / 1024, QByteArray::number(residentReadOnlyKb()));
#endif
        // Asked again, it finds the same pages (given back again, harmlessly).
        QCOMPARE(releaseRelocationPages(), released);

        Square square;
        const Shape& shape = square;
        QCOMPARE(shape.corners(), 4);
        QObject parent;
        auto* child = new QObject(&parent);
        child->setObjectName(QStringLiteral("child"));
        QCOMPARE(parent.findChild<QObject*>(QStringLiteral("child")), child);
        bool caught = false;
        try {
            throw std::runtime_error("thrown after");
        } catch (const std::runtime_error& error) {
            caught = QByteArray(error.what()) == "thrown after";
        }
        QVERIFY(caught);
        QVERIFY(moduleFunction<cupsmodule::CreateSpooler>(cupsmodule::kModule, cupsmodule::kCreateSpooler));
    }
};

QTEST_GUILESS_MAIN(RelocationPages)
#include "tst_relocation_pages.moc"
