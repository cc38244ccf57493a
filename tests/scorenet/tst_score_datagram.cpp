// The score message (text form of the numbers, exact bytes, the rows it is
// built from) and the acknowledgement test.
#include "app/globals.h"
#include "scorenet/score_datagram.h"
#include "support/testenv.h"

#include <QLocale>
#include <QTest>

#include "udp_peer.h"

#include <clocale>
#include <limits>

using namespace score_datagram;

namespace {

// Ten scores and the exact text they must become: each value goes through number_text and the
// results are joined by backslashes; 1.0 / 3 keeps 15 significant digits, giving
// 0.333333333333333.
const scores k_scores{85, 7.5, 0, 12.25, -1379, 100, 1.0 / 3, 59.5, 16, 2.75};
const char k_score_text[] = "85\\7.5\\0\\12.25\\-1379\\100\\0.333333333333333\\59.5\\16\\2.75";

// Binds the exam code and memo first, then the scores in the column order sc_wincz through
// sc_selmul, so values[0] lands in sc_wincz and values[9] in sc_selmul.
void insertScores(const QString& code, const QVariant& memo, const QVariantList& values)
{
    QVariantList binds{code, memo};
    binds += values;
    QVERIFY2(sqlca.exec(QStringLiteral("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, "
                                       "sc_excel, sc_net, sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        binds),
             qPrintable(sqlca.sqlerrtext));
}

void insertName(const QString& code, const QVariant& name)
{
    QVERIFY2(sqlca.exec(QStringLiteral("INSERT INTO ksxx (examcode, stuname) VALUES (?, ?)"), {code, name}),
             qPrintable(sqlca.sqlerrtext));
}

// Turns the score array into bind values for insertScores, keeping the order.
QVariantList values(const scores& s)
{
    QVariantList v;
    for (double d : s)
        v << d;
    return v;
}

} // namespace

class tst_score_datagram : public QObject {
    Q_OBJECT
    test_installation* inst = nullptr;

private slots:
    void initTestCase()
    {
        // Started once for the whole class; every test then uses sqlca against it.
        inst = new test_installation;
        QVERIFY2(inst->start(), qPrintable(inst->error()));
    }
    void cleanupTestCase() { delete inst; }
    // Empties both tables before each test, so rows left by an earlier test never feed build.
    void init()
    {
        QVERIFY(sqlca.exec(QStringLiteral("DELETE FROM ksfshk")));
        QVERIFY(sqlca.exec(QStringLiteral("DELETE FROM ksxx")));
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("want");
        QTest::newRow("whole") << 85.0 << "85";
        QTest::newRow("half") << 7.5 << "7.5";
        // The value gd_zero holds (see absenceRowCarriesTheScrambledZero) must print as a plain
        // integer.
        QTest::newRow("scrambled zero") << -1379.0 << "-1379";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero prints as "0", never "-0".
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("quarter") << 12.25 << "12.25";
        // 59.5 * 7 = 416.5 and 416.5 - 1379 = -962.5, so the half survives the offset.
        QTest::newRow("scrambled half") << (59.5 * 7 - 1379) << "-962.5";
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        // 0.1 + 0.2 is 0.30000000000000004 as a double; 15 significant digits round it to 0.3.
        QTest::newRow("sum with binary noise") << 0.1 + 0.2 << "0.3";
        // A whole million stays in plain digits rather than exponent form.
        QTest::newRow("million") << 1e6 << "1000000";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, want);
        QCOMPARE(number_text(value), want);
    }

    void numbersNeverTakeTheLocale()
    {
        // Both the Qt default locale and the C numeric locale are switched, so neither can leak a
        // decimal comma into the numbers.
        const QLocale keep;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // If the system lacks this locale, setlocale fails and only the QLocale half is exercised.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // when the system has it
        const QString text = number_text(7.5);
        const QString message = compose(QStringLiteral("pc"), QString(), QStringLiteral("E"), 1, k_scores);
        // Restored before any check, because a failing QCOMPARE returns at once and would leave
        // the German locale in place for later tests.
        QLocale::setDefault(keep);
        std::setlocale(LC_NUMERIC, "C");
        QCOMPARE(text, QStringLiteral("7.5"));
        QVERIFY(message.endsWith(QLatin1String(k_score_text)));
        // German uses a comma as decimal separator, so any comma anywhere would mean a number took
        // the locale.
        QVERIFY(!message.contains(QLatin1Char(',')));
    }

    void exactBytes()
    {
        // Fields are the head joined to the host, the name as payload encodes it, the exam code,
        // the status and the ten scores, all separated by single backslashes.
        const QByteArray want = QByteArray("QVRX-TheScore-pc01\\") + QByteArray("\xD5\xC5\xC8\xFD") +
                                "\\E001\\1\\" + QByteArray(k_score_text);
        const QByteArray got = payload(
            compose(QStringLiteral("pc01"), QStringLiteral("张三"), QStringLiteral("E001"), 1, k_scores));
        QCOMPARE(got, want);
        // Fourteen fields give 13 separators: head-and-host, name, exam code, status and ten
        // scores.
        QCOMPARE(got.count('\\'), 13);
        // No separator, NUL or newline is appended after the last score.
        QVERIFY(!got.endsWith('\\') && !got.endsWith('\0') && !got.endsWith('\n'));
    }

    // The longest name the roster import takes (it takes ticket numbers of at
    // most 223 bytes) fits one datagram with the longest ticket number, host
    // name, status and scores: that message is exactly the largest IPv4
    // datagram and travels whole; one byte more cannot be sent.
    void longestMessageFitsOneDatagram()
    {
        // The import limit for ticket numbers; max_name_bytes gives how many name bytes remain for
        // that ticket length.
        const int examcodeBytes = 223;
        const int nameBytes = max_name_bytes(examcodeBytes);
        // exactBytes shows each 张 encodes to two bytes, so nameBytes / 2 of them plus one 'x' when
        // nameBytes is odd make exactly nameBytes bytes.
        const QString name = QString(QStringLiteral("张")).repeated(nameBytes / 2) + QString(nameBytes % 2, QLatin1Char('x'));
        // Negative, with a full 15-digit mantissa and a three-digit exponent, so its text reaches
        // max_score_bytes.
        const double longestScore = -1.23456789012345e+308;
        QCOMPARE(number_text(longestScore).size(), max_score_bytes);
        // The text of the smallest int carries a sign and ten digits, the widest status there is.
        QCOMPARE(QString::number(std::numeric_limits<int>::min()).size(), max_status_bytes);
        scores longest;
        longest.fill(longestScore);
        const QString message = compose(QString(max_host_bytes, QLatin1Char('h')), name,
                                        QString(examcodeBytes, QLatin1Char('7')), std::numeric_limits<int>::min(), longest);
        QCOMPARE(payload(message).size(), max_payload);

        udp_peer peer;
        QVERIFY(peer.ok());
        winsock s;
        // Local port "0" lets the system choose a free port for the sending socket.
        QVERIFY(s.set_protocol(winsock::udp) && s.set_localport(QStringLiteral("0")) && s.bind());
        QVERIFY(s.set_remotehost(QStringLiteral("127.0.0.1")));
        QVERIFY(s.set_remoteport(QString::number(peer.port())));
        QVERIFY(s.senddata(message));
        // udp_peer receives through the event loop, so the count is polled until it arrives or the
        // wait times out.
        QTRY_COMPARE(peer.datagrams.size(), 1);
        QCOMPARE(peer.datagrams[0].data, payload(message));
        QVERIFY(!s.senddata(message + QLatin1Char('x')));
    }

    void buildFromRows()
    {
        insertName(QStringLiteral("E001"), QStringLiteral("张三"));
        insertScores(QStringLiteral("E001"), 1, values(k_scores));
        // build reads the rows for the exam code from sqlca and returns an empty optional when no
        // message can be made.
        const auto m = build(sqlca, QStringLiteral("E001"), QStringLiteral("pc01"));
        QVERIFY(m.has_value());
        QCOMPARE(*m, QStringLiteral("QVRX-TheScore-pc01\\张三\\E001\\1\\") + QLatin1String(k_score_text));
    }

    // Values 1 to 10 are inserted in reverse column order; the message must still list them from
    // sc_wincz to sc_selmul, so build places each score by column name, not by insert order.
    void scoresFollowTheColumnOrder()
    {
        insertName(QStringLiteral("E001"), QStringLiteral("A"));
        // Each column gets its own value by name, in an order unlike the table's.
        QVERIFY(sqlca.exec(
            QStringLiteral("INSERT INTO ksfshk (sc_selmul, sc_selsin, sc_fp, sc_ppt, sc_mail, sc_net, "
                           "sc_excel, sc_word, sc_wzlr, sc_wincz, exammemo, examcode) "
                           "VALUES (10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 'E001')")));
        const auto m = build(sqlca, QStringLiteral("E001"), QStringLiteral("h"));
        QVERIFY(m.has_value());
        QCOMPARE(*m, QStringLiteral("QVRX-TheScore-h\\A\\E001\\1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10"));
    }

    void status_data()
    {
        QTest::addColumn<int>("memo");
        QTest::newRow("sat") << 1;
        QTest::newRow("absent") << 10;
        QTest::newRow("violation") << 100;
    }
    void status()
    {
        QFETCH(int, memo);
        insertName(QStringLiteral("E001"), QStringLiteral("A"));
        insertScores(QStringLiteral("E001"), memo, values(k_scores));
        const auto m = build(sqlca, QStringLiteral("E001"), QStringLiteral("h"));
        QVERIFY(m.has_value());
        // Field 0 is head and host, 1 the name, 2 the exam code, 3 the status; the memo must pass
        // through as the status for each of the three values.
        QCOMPARE(m->split(QLatin1Char('\\')).at(3), QString::number(memo));
    }

    void absenceRowCarriesTheScrambledZero()
    {
        insertName(QStringLiteral("E001"), QStringLiteral("A"));
        QVariantList zeros;
        for (int i = 0; i < 10; ++i)
            zeros << gd_zero;
        // A memo of 10 (absent) with every score set to gd_zero.
        insertScores(QStringLiteral("E001"), 10, zeros);
        const auto m = build(sqlca, QStringLiteral("E001"), QStringLiteral("h"));
        QVERIFY(m.has_value());
        QCOMPARE(gd_zero, -1379.0);
        // Fields from index 4 on are the ten scores.
        QCOMPARE(m->split(QLatin1Char('\\')).mid(4), QStringList(10, QStringLiteral("-1379")));
    }

    void noNameRowGivesAnEmptyName()
    {
        // No ksxx row for E002, so the name field is empty and two backslashes stand side by side.
        insertScores(QStringLiteral("E002"), 1, values(k_scores));
        const auto m = build(sqlca, QStringLiteral("E002"), QStringLiteral("pc01"));
        QVERIFY(m.has_value());
        QVERIFY(m->startsWith(QLatin1String("QVRX-TheScore-pc01\\\\E002\\1\\")));
    }

    void nullNameGivesAnEmptyName()
    {
        insertName(QStringLiteral("E002"), QVariant());
        insertScores(QStringLiteral("E002"), 1, values(k_scores));
        const auto m = build(sqlca, QStringLiteral("E002"), QStringLiteral("pc01"));
        QVERIFY(m.has_value());
        QVERIFY(m->startsWith(QLatin1String("QVRX-TheScore-pc01\\\\E002\\1\\")));
    }

    void backslashInNameIsSentUnchanged()
    {
        insertName(QStringLiteral("E003"), QStringLiteral("A\\B"));
        insertScores(QStringLiteral("E003"), 1, values(k_scores));
        const auto m = build(sqlca, QStringLiteral("E003"), QStringLiteral("h"));
        QVERIFY(m.has_value());
        // The backslash is not escaped, so the name splits into two fields on the wire.
        QVERIFY(m->startsWith(QLatin1String("QVRX-TheScore-h\\A\\B\\E003\\1\\")));
        // One more separator than the usual 13, because of the backslash in the name.
        QCOMPARE(m->count(QLatin1Char('\\')), 14);
    }

    void noScoreRowGivesNoMessage()
    {
        insertName(QStringLiteral("E004"), QStringLiteral("A"));
        QVERIFY(!build(sqlca, QStringLiteral("E004"), QStringLiteral("h")).has_value());
    }

    void nullScoreGivesNoMessage()
    {
        QVariantList v = values(k_scores);
        // The seventh score is NULL; one missing score is enough for no message.
        v[6] = QVariant();
        insertScores(QStringLiteral("E005"), 1, v);
        QVERIFY(!build(sqlca, QStringLiteral("E005"), QStringLiteral("h")).has_value());
        // Cleared so the second build sees only the row whose memo is NULL.
        QVERIFY(sqlca.exec(QStringLiteral("DELETE FROM ksfshk")));
        insertScores(QStringLiteral("E005"), QVariant(), values(k_scores));
        QVERIFY(!build(sqlca, QStringLiteral("E005"), QStringLiteral("h")).has_value());
    }

    void failingLookupGivesNoMessage()
    {
        insertScores(QStringLiteral("E006"), 1, values(k_scores));
        // With the connection closed the lookup fails; the connection is reopened before the
        // check, so a failure cannot leave init() and later tests without a database.
        QVERIFY(sqlca.disconnect() == 0);
        const auto m = build(sqlca, QStringLiteral("E006"), QStringLiteral("h"));
        QCOMPARE(sqlca.connect(), 0);
        QVERIFY(!m.has_value());
    }

    void acknowledgementText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ack");
        // The rows pin the rule: at least 13 bytes, "QVRX" at the start, any byte fifth,
        // "ScoreACK" in exact case at bytes 6 to 13, and anything after that.
        QTest::newRow("exactly 13 bytes") << QByteArray("QVRX-ScoreACK") << true;
        QTest::newRow("any byte 5") << QByteArray("QVRX\0ScoreACK", 13) << true;
        QTest::newRow("longer") << QByteArray("QVRX ScoreACK E001 whatever") << true;
        QTest::newRow("12 bytes") << QByteArray("QVRX-ScoreAC") << false;
        QTest::newRow("word in other case") << QByteArray("QVRX-Scoreack") << false;
        QTest::newRow("head in lower case") << QByteArray("qvrx-ScoreACK") << false;
        QTest::newRow("other head") << QByteArray("QVRY-ScoreACK") << false;
        // The extra dash moves "ScoreACK" one byte right, off its fixed offset.
        QTest::newRow("shifted") << QByteArray("QVRX--ScoreACK") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("score message") << QByteArray("QVRX-TheScore-pc\\A") << false;
    }
    void acknowledgementText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ack);
        QCOMPARE(is_acknowledgement_text(reply), ack);
        const ip_address server = ip_address::from_text(QStringLiteral("127.0.0.1"));
        // With sender and expected peer equal, the full check must agree with the text check
        // alone.
        QCOMPARE(is_acknowledgement(reply, server, 9000, server, 9000), ack);
    }

    // A reply counts only from the exact address and port the message went to.
    void acknowledgementSender()
    {
        const QByteArray ack(acknowledgement);
        const ip_address server = ip_address::from_text(QStringLiteral("192.168.1.20"));
        QVERIFY(is_acknowledgement(ack, server, 9000, server, 9000));
        // An IPv4-mapped IPv6 sender equals the plain IPv4 address.
        QVERIFY(is_acknowledgement(ack, address_of(QHostAddress(QStringLiteral("::ffff:192.168.1.20"))), 9000, server, 9000));
        QVERIFY(!is_acknowledgement(ack, ip_address::from_text(QStringLiteral("192.168.1.21")), 9000, server, 9000));
        QVERIFY(!is_acknowledgement(ack, server, 9001, server, 9000));
        // A null expected address with port 0 means nothing was sent, so no reply can match.
        QVERIFY(!is_acknowledgement(ack, server, 9000, ip_address(), 0)); // nothing sent yet
        QVERIFY(!is_acknowledgement(ack, ip_address(), 9000, server, 9000));
        const ip_address v6 = ip_address::from_text(QStringLiteral("::1"));
        QVERIFY(is_acknowledgement(ack, address_of(QHostAddress::LocalHostIPv6), 9000, v6, 9000));
        // An IPv6 expectation never matches an IPv4 sender, even a loopback one.
        QVERIFY(!is_acknowledgement(ack, ip_address::from_text(QStringLiteral("127.0.0.1")), 9000, v6, 9000));
    }

    void addressText_data()
    {
        QTest::addColumn<QString>("text");
        // A null expected string means from_text must give a null address.
        QTest::addColumn<QString>("read"); // null: not an address
        QTest::newRow("dotted") << "192.168.1.20" << "192.168.1.20";
        QTest::newRow("all ones") << "255.255.255.255" << "255.255.255.255";
        QTest::newRow("zero") << "0.0.0.0" << "0.0.0.0";
        QTest::newRow("three parts") << "192.168.1" << QString();
        QTest::newRow("part too large") << "256.1.1.1" << QString();
        QTest::newRow("blank around") << " 10.0.0.1" << QString();
        QTest::newRow("host name") << "localhost" << QString();
        QTest::newRow("IPv6 loopback") << "::1" << "::1";
        QTest::newRow("IPv6") << "2001:db8::20" << "2001:db8::20";
        // The mapped form reads back as plain IPv4.
        QTest::newRow("IPv4-mapped IPv6") << "::ffff:10.0.0.1" << "10.0.0.1";
        QTest::newRow("IPv6 with a zone") << "fe80::1%eth0" << QString();
        QTest::newRow("empty") << "" << QString();
        // The length 10 keeps the NUL and the following 'x' inside the string, and the address
        // must be refused.
        QTest::newRow("NUL inside") << QString::fromLatin1("10.0.0.1\0x", 10) << QString();
    }
    void addressText()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        const ip_address a = ip_address::from_text(text);
        QCOMPARE(a.isNull(), read.isNull());
        QCOMPARE(a.toString(), read);
        // address_of on the same address must give an equal value, since the acknowledgement
        // checks compare the two.
        if (!read.isNull()) QCOMPARE(address_of(QHostAddress(read)), a);
    }

    void parseRoundTrip()
    {
        // 乗 is 81 5C in GBK: its trail byte is a backslash.
        const QString name = QStringLiteral("张乗");
        // Splitting the raw bytes at every 0x5C would cut this name in two, so the round trip
        // requires parse to give it back whole.
        QVERIFY(payload(name).contains('\\'));
        const auto p =
            parse(payload(compose(QStringLiteral("pc01"), name, QStringLiteral("E001"), 10, k_scores)));
        QVERIFY(p.has_value());
        QCOMPARE(p->hostname, QStringLiteral("pc01"));
        QCOMPARE(p->stuname, name);
        QCOMPARE(p->examcode, QStringLiteral("E001"));
        QCOMPARE(p->status, QStringLiteral("10"));
        // Scores come back as text, so rejoined they must equal the exact text that was sent.
        QCOMPARE(p->scores.join(QLatin1Char('\\')), QLatin1String(k_score_text));
    }

    // Only exactly the wire format is a score message.
    void parseWireFormat_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        const QByteArray h = "QVRX-TheScore-h\\A\\E1\\";
        // Exponent text such as 1e-05 is a valid score.
        QTest::newRow("well-formed") << h + "1\\85\\7.5\\0\\-1379\\0.333333333333333\\1e-05\\0\\0\\16\\100" << true;
        QTest::newRow("empty name and host") << QByteArray("QVRX-TheScore-\\\\E1\\10\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0") << true;
        QTest::newRow("acknowledgement") << QByteArray("QVRX-ScoreACK") << false;
        QTest::newRow("head in lower case") << QByteArray("qvrx-TheScore-h\\A\\E1\\1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10") << false;
        QTest::newRow("13 fields") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9" << false;
        QTest::newRow("15 fields") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11" << false;
        // More than 14 fields are refused as well as too few.
        QTest::newRow("20 fields") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\1\\2\\3\\4\\5\\6" << false;
        QTest::newRow("trailing backslash") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\" << false;
        QTest::newRow("CR LF") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\r\n" << false;
        QTest::newRow("text score") << h + "1\\1\\2\\abc\\4\\5\\6\\7\\8\\9\\10" << false;
        QTest::newRow("empty score") << h + "1\\1\\2\\\\4\\5\\6\\7\\8\\9\\10" << false;
        QTest::newRow("score with blank") << h + "1\\1\\2\\ 3\\4\\5\\6\\7\\8\\9\\10" << false;
        // 1e999 overflows a double, and a score that is not finite is refused.
        QTest::newRow("infinite score") << h + "1\\1\\2\\1e999\\4\\5\\6\\7\\8\\9\\10" << false;
        QTest::newRow("status not a number") << h + "ok\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10" << false;
        QTest::newRow("status a fraction") << h + "1.5\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10" << false;
        // build sends such a name unchanged, but on the wire it makes 15 fields, so parse refuses
        // it.
        QTest::newRow("name with backslash") << payload(compose(QStringLiteral("h"), QStringLiteral("A\\B"),
                                                                QStringLiteral("E1"), 1, k_scores)) << false;
    }
    void parseWireFormat()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        const auto p = parse(datagram);
        QCOMPARE(p.has_value(), accepted);
        // An accepted datagram always carries exactly ten scores.
        if (accepted) QCOMPARE(p->scores.size(), 10);
    }
};

QTEST_GUILESS_MAIN(tst_score_datagram)
#include "tst_score_datagram.moc"
