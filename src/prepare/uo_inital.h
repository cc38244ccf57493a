#pragma once
// uo_inital: prepares one examinee's paper on this PC after a login. init()
// writes the examinee's rows (exam mode or the xk edition), makes the work and
// backup folders anew, starts the seed program in the work folder, empties
// exam.ini, draws the question numbers (exam mode with questions on screen) and
// prepares every module of the examination: answer files and picture captions
// of the operation modules, the network material and the drawn choice
// questions. A drawn choice question or a typing text the bank lacks stops it.
//
// Everything comes from the application globals and sqlca. The step functions
// are virtual so that a test can record the order in which init() calls them.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/profile.h"

class uo_inital {
public:
    uo_inital() = default;
    virtual ~uo_inital() = default;
    uo_inital(const uo_inital&) = delete;
    uo_inital& operator=(const uo_inital&) = delete;

    // The stand-in of CopyFileA: copies lpexistingfilename to lpnewfilename
    // with its permissions; an existing target is replaced unless
    // bfailifexists is non-zero. Non-zero on success, 0 on failure.
    int copyfile(const QString& lpexistingfilename, const QString& lpnewfilename, unsigned bfailifexists);

    // Draws the single-choice (selsin) / multiple-choice (selmul) questions
    // group by group into exam.ini.
    virtual void selsin();
    virtual void selmul();

    // Answer files and picture captions of one operation module.
    virtual void initword();
    virtual void initexcel();
    virtual void initppt();

    // E-mail material ("oe.oed" in the work folder's "mail" and in the backup
    // folder). Nothing calls it.
    void initmail();

    // A random question number for every module in the examination, into the
    // examinee's ksksxx row.
    virtual void randmode();

    // The same as the global blobtofile. Nothing calls it.
    int blobtofile(const QString& filepath, const QByteArray& b);

    // Exam root and hidden backup root kept, the examinee's work and backup
    // folders made anew (old ones to the trash), the seed program copied into
    // the backup folder and started in the work folder, exam.ini created with 0
    // bytes. False after a message box when something failed.
    virtual bool copyfile();

    virtual void initfp();

    // The whole preparation. Returns false when it stopped after one message
    // box (a row that could not be written, a folder that could not be made
    // anew, a database read that failed, a file that could not be written, an
    // examinee number or exam folder name that cannot be a folder name): the
    // caller then does not open the examination window. The examinee's rows
    // are one transaction committed at the very end, after the paper is synced
    // to disk; a preparation that stops (or is killed) leaves no row, so the
    // next login is a first login and prepares the whole paper again. One that
    // stops also removes the examinee folders it made, with what it copied
    // into them, before its box (which says so).
    bool init();

    // For tests: called after each step of init() that went through, with the
    // step's name ("rows", "folders", "randmode", the module functions'
    // names, and "complete" once the rows are committed). A test that ends
    // the process there sees what a kill at that point leaves behind.
    static void set_step_hook(std::function<void(const QString& step)> hook);

    virtual void initwincz();
    virtual void initnet();

    // Text entry has nothing to prepare; its question must have a text in the
    // bank (type_k), else the preparation stops with a box.
    virtual void checkwzlr();

    // For an examination without operation modules and e-mail: the folders of
    // copyfile() made anew and exam.ini emptied, without the seed program.
    virtual bool blankfolders();

    // The bound on waiting for the seed program's "netkt" folder: this many
    // attempts with a 500 ms pause after each.
    static constexpr int net_wait_attempts = 60;
    static constexpr int net_wait_step_ms = 500;
    // The bound on removing a folder a stopped preparation made: this many
    // attempts with a 100 ms pause after each that left something behind.
    static constexpr int discard_attempts = 20;
    static constexpr int discard_step_ms = 100;

protected:
    // A whole number from 1 to n. The generator is seeded (seed()) once,
    // before the first draw of this object; every later draw (all modules, all
    // choice groups) continues the same sequence.
    int draw(int n);
    // Seeds the generator from the clock.
    virtual void seed();

private:
    bool makefolders(bool seed);
    void extract(int member);
    void drawchoices(int type, const QString& section, int groups);
    bool insertrows();
    // False once the preparation failed; otherwise calls the step hook.
    bool step_done(const char* step);
    // Syncs the entries of the examinee's folders and their roots.
    bool sync_folders();

    // The preparation failed: the first failure is reported in one box, later
    // ones are not (the steps after it do not run). Within init() the folders
    // it made are removed first (discard()) and the box says so.
    void fail(const QString& text);
    // Removes the examinee folders this preparation made, with everything put
    // into them (the seed copy, answer files, exam.ini, the seed program's
    // material); folders that were there before it began are never touched.
    // Returns the words that tell what was removed and what could not be.
    QString discard();
    // A database read failed: first, then the database's text.
    void read_failed(const QString& first = QStringLiteral("数据库读取错误！\n"));
    static QString read_text(const QString& why, const QString& first = QStringLiteral("数据库读取错误！\n"));

    // Writes a step's exam.ini keys (one durable write); a failure is reported
    // once and makes init() stop.
    void write_answers(profilebatch& keys);

    // The database file answer files stream from (looked up once).
    QString bank_file();

    bool m_seeded = false;
    bool m_failed = false;
    bool m_preparing = false; // within init()
    QStringList m_made;       // examinee folders made anew by this init()
    QString m_bankfile;
    bool m_bankknown = false;
    // While init() runs: the paper's exam.ini keys, written once at its end.
    std::unique_ptr<profilebatch> m_paper;
};
