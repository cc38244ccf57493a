// The restart of the computer at the end of an exam-mode grading: as shipped
// (restart=yes or no key) the computer restarts (a recorder stands in for it
// here); an installation with restart=no ends the program instead, which is
// what the sample exam room laid out for trying on one machine does.
#include "installation.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

class tst_runtime : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { paths::set_program_folder(dir.path()); }
    void cleanup() { runtime::set_restart_computer_hook(nullptr); }

    void write_install_ini(const QByteArray& text)
    {
        QFile::remove(dir.filePath("install.ini"));
        if (text.isEmpty()) return;
        QFile f(dir.filePath("install.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Runs restart_computer() from inside a window's own loop, as the grading
    // window does; answers what the inner and the outer loop returned.
    QPair<int, int> restart_inside_loops()
    {
        QEventLoop outer, inner;
        int innerResult = -1;
        QTimer::singleShot(0, &outer, [&] {
            QTimer::singleShot(0, &inner, [] { runtime::restart_computer(); });
            QTimer::singleShot(300, &inner, [&] { inner.exit(7); });
            innerResult = inner.exec();
            QTimer::singleShot(300, &outer, [&] { outer.exit(8); });
        });
        const int outerResult = outer.exec();
        return {innerResult, outerResult};
    }

    void allowed_data()
    {
        QTest::addColumn<QByteArray>("installIni");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("no install.ini") << QByteArray() << true;
        QTest::newRow("no restart key") << QByteArray("[install]\npracticeonly=no\n") << true;
        QTest::newRow("restart=yes") << QByteArray("[install]\nrestart=yes\n") << true;
        QTest::newRow("restart=no") << QByteArray("[install]\nrestart=no\n") << false;
        QTest::newRow("restart=NO with blanks") << QByteArray("[install]\nrestart = NO \n") << false;
    }
    void allowed()
    {
        QFETCH(QByteArray, installIni);
        QFETCH(bool, restarts);
        write_install_ini(installIni);
        QCOMPARE(runtime::restart_allowed(), restarts);
    }

    // The sample exam room laid out for trying (mkinstall --exam) ends the
    // program and has an exam volume of its own in its program folder, so it
    // runs beside the practice sample (whose volume is the home folder's);
    // every other installation is shipped restarting.
    void samples_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("restart");
        QTest::addColumn<QString>("practiceonly");
        QTest::addColumn<bool>("ownVolume");
        QTest::newRow("exam room for trying") << "tryout" << "no" << "no" << true;
        QTest::newRow("exam room as shipped") << "exam" << "yes" << "no" << false;
        QTest::newRow("practice sample") << "practice" << "yes" << "missing" << false;
    }
    void samples()
    {
        QFETCH(QString, kind);
        QFETCH(QString, restart);
        QFETCH(QString, practiceonly);
        QFETCH(bool, ownVolume);
        QTemporaryDir inst;
        sample::options opt = kind == "tryout" ? sample::exam_tryout_sample()
                              : kind == "exam" ? sample::exam_sample()
                                               : sample::options();
        opt.copy_program = false;
        opt.question_bank = false;
        QString err;
        QVERIFY2(sample::make_installation(inst.path(), opt, &err), qPrintable(err));
        const QString ini = inst.filePath("install.ini");
        QCOMPARE(profilestring(ini, "install", "restart", "missing"), restart);
        QCOMPARE(profilestring(ini, "install", "practiceonly", "missing"), practiceonly);
        paths::set_program_folder(inst.path());
        const QString volume = paths::exam_volume();
        paths::set_program_folder(dir.path());
        if (ownVolume) {
            QCOMPARE(volume, inst.filePath("examvolume"));
            QVERIFY(QFileInfo(volume).isDir());
        } else {
            QCOMPARE(profilestring(ini, "install", "examvolume", "missing"), QStringLiteral("missing"));
            QCOMPARE(volume, QDir::homePath());
        }
    }
    // Several starts of one program at once: when the call returns every one
    // has ended and been reaped (no zombie left), each got its arguments byte
    // for byte (no shell in between) and ran in a session of its own.
    void runAllAndWait()
    {
        QTemporaryDir out;
        // $0 is the file to write; the child waits a little so that a call
        // that returned before its children ended finds no file.
        const QString script = QStringLiteral(
            "sleep 0.3; read -r pid comm state ppid pgrp sid rest < /proc/$$/stat; "
            "{ echo \"$$ $sid\"; printf '%s\\n' \"$@\"; } > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"");
        const QStringList odd{QStringLiteral("a b"), QStringLiteral("$(touch x) *"), QStringLiteral("考试 \"q\"")};
        QList<QStringList> each;
        for (int i = 0; i < 3; ++i) each.append(QStringList{"-c", script, out.filePath(QString::number(i))} + odd);
        QCOMPARE(runtime::run_all_and_wait("/bin/sh", each), 0);
        for (int i = 0; i < 3; ++i) {
            QFile f(out.filePath(QString::number(i)));
            QVERIFY2(f.open(QIODevice::ReadOnly), "a start had not ended when the call returned");
            const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 4);
            const QStringList ids = lines[0].split(' ');
            QCOMPARE(ids.size(), 2);
            QCOMPARE(ids[0], ids[1]); // the session leader
            QCOMPARE(lines.mid(1), odd);
            // Reaped: not even a zombie is left under that number.
            QCOMPARE(::kill(pid_t(ids[0].toInt()), 0), -1);
        }
        QVERIFY(!QFile::exists(QDir::current().filePath("x")));
        QCOMPARE(runtime::run_all_and_wait(out.filePath("no such program"), each), 3);
    }

    // As shipped the computer restarts and the program's loops go on until it
    // does; with restart=no the hook (the restart) is not called and every loop
    // returns: the program ends. Last, since the program has then ended.
    void restartOrEnd()
    {
        int restarted = 0;
        runtime::set_restart_computer_hook([&] { ++restarted; });
        write_install_ini("[install]\nrestart=yes\n");
        QCOMPARE(restart_inside_loops(), qMakePair(7, 8));
        QCOMPARE(restarted, 1);
        write_install_ini("[install]\nrestart=no\n");
        QCOMPARE(restart_inside_loops(), qMakePair(0, 0));
        QCOMPARE(restarted, 1);
    }
};

QTEST_GUILESS_MAIN(tst_runtime)
#include "tst_runtime.moc"
