#include <QTest>
class tst_pagegrade : public QObject { Q_OBJECT };
QTEST_MAIN(tst_pagegrade)
#include "tst_pagegrade.moc"
