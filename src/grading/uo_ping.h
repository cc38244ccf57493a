#pragma once
// The grading engine: a static text that shows the grading progress and carries
// every grader as its functions. pingfen() runs the graders of the enabled
// modules in a fixed order; each grader weights its module's achieved fraction
// with the module's weight from system.ini and stores the score in the
// examinee's ksfshk row (exam mode) or in god.ini [score] (practice mode),
// scrambled in the question-sheet edition.
#include "shared/modules.h"

#include <QByteArray>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class uo_ping : public QLabel {
    Q_OBJECT
public:
    explicit uo_ping(QWidget* parent = nullptr);

    // The driver: grades every module whose count is not 0, in the fixed order.
    // Returns false when a score could not be stored (failed_stores() names
    // them) or when nothing was graded because the examinee's exam.ini cannot
    // be used: unreadable, damaged or lost (paper_unreadable(); a box has
    // said so).
    bool pingfen();
    // The last pingfen() graded nothing: exam.ini could not be used.
    bool paper_unreadable() const { return m_unreadable; }
    // The modules whose score could not be stored since pingfen() began.
    const QStringList& failed_stores() const { return m_failed; }
    const QList<exam_module>& failed_modules() const { return m_failedModules; }
    // Practice mode: why they were not stored, each cause once, in words for
    // the one box of the grading that names them all (no box has said them).
    const QStringList& store_problems() const { return m_problems; }

    // Graders, one per module.
    void pingsin();   // single choice
    void pingmul();   // multiple choice
    void pingwzlr();  // text entry
    void pingwin();   // Windows operation
    void pingword();  // Word
    void pingexcel(); // Excel
    void pingppt();   // PowerPoint
    void pingfp();    // web page
    void pingnet();   // network
    void pingmail();  // e-mail (the driver never calls it)

    // The score scrambler and its inverse; a null argument gives a null result.
    static double uf_jiami(double x1);
    static QVariant uf_jiami(const QVariant& x1);
    static double uf_jiemi(double y1);
    static QVariant uf_jiemi(const QVariant& y1);

    // Splits a full path at its last "/" into the folder (with that "/") and
    // the file name; both are empty for an empty text.
    static void uf_spstr(const QString& fs_all, QString& fs_path, QString& fs_name);

    // The module as the grading names it to people.
    static QString module_title(exam_module m);

    // Writes the standard weights into system.ini [score].
    void initscore();

    // Points of one question: single choice 1 for an equal answer code;
    // multiple choice 2 for equal codes, 0 when an option outside the correct
    // answer (or nothing) was chosen, else 1.
    static int sin_points(const QString& usrans, const QString& sysans);
    static int mul_points(const QString& usrans, const QString& sysans);

    // Positions 1..size of correct whose byte equals the typed text's byte at
    // the same position.
    static qint64 matching_bytes(const QByteArray& correct, const QByteArray& answer);

    // exam.ini of the examinee being graded, and god.ini of the installation.
    static QString examini_path();
    static QString godini_path();

    // The points of web-page question id (1..8) graded on the page at path by
    // its page grader (one instance, one call); none for another id.
    static std::optional<float> page_points(int id, const QString& path);

    // The module's weight from system.ini [score] (0 when missing or not a number).
    static double weight_of(exam_module m);

    // The storage rule: scrambles in the question-sheet edition, then writes the
    // module's ksfshk column (exam mode) or its god.ini [score] key (practice
    // mode). A null score changes nothing in practice mode. A score that cannot
    // be stored counts as not stored: in exam mode a box says so at once, in
    // practice mode the cause is kept for the grading's one box
    // (store_problems()). Returns true when it was stored.
    bool store_score(exam_module m, const QVariant& score);

    // A grading component (or the page checker) that cannot be created or
    // answers out of its range: a damaged installation. Says so; nothing is
    // stored for the module and it counts as not stored, so no score of the
    // run is sent and grading can run again once the installation is mended.
    void component_damaged(exam_module m);

    // The longest wait for the e-mail grading component (default 60 s).
    static void set_mail_wait_limit(int ms);

    // Sets the progress text and shows it at once (grading does not return to
    // the event loop while it runs).
    void set_progress(const QString& text);

signals:
    // Every progress text, in order.
    void progress(const QString& text);

private:
    QStringList m_failed;
    QList<exam_module> m_failedModules;
    QStringList m_problems;
    QStringList m_problemKinds; // what each of m_problems stands for
    // Counts m's score as not stored; a cause not yet given is kept for the
    // grading's box. Causes of one kind (when given) are one cause, whatever
    // their words hold for each module.
    void not_kept(exam_module m, const QString& cause = QString(), const QString& kind = QString());
    bool m_unreadable = false;
    bool m_inUse = false; // this run met a database another program holds
    // After a failed statement on sqlca: true when another program holds the
    // database. The module is then not graded and nothing is stored for it
    // (it counts as not stored); in exam mode the first such module of a run
    // says so in a box naming the file, in practice mode the grading's one box
    // does.
    bool database_in_use(exam_module m);
    void grade_choice(exam_module m);
    void start_word();
};
