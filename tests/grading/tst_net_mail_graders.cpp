#include <QTest>
class tst_net_mail_graders : public QObject { Q_OBJECT };
QTEST_MAIN(tst_net_mail_graders)
#include "tst_net_mail_graders.moc"
