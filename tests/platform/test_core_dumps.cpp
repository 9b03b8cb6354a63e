// The process that turned core dumps off leaves none, whatever the limit it inherited.
#include "platform/CoreDumps.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>

class TestCoreDumps : public QObject {
    Q_OBJECT
private slots:
    void noCoreAndNotDumpable() {
        QVERIFY(DisableCoreDumps());
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &limit), 0);
        QCOMPARE(limit.rlim_cur, rlim_t(0));
        QCOMPARE(limit.rlim_max, rlim_t(0));
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }
};

QTEST_APPLESS_MAIN(TestCoreDumps)
#include "test_core_dumps.moc"
