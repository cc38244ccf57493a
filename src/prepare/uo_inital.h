#pragma once
// uo_inital: prepares one examinee's paper on this PC after a login. init()
// writes the examinee's rows (exam mode or the xk edition), makes the work and
// backup folders anew, starts the seed program in the work folder, empties
// exam.ini, draws the question numbers (exam mode with questions on screen) and
// prepares every module of the examination: answer files and picture captions
// of the operation modules, the network material and the drawn choice
// questions.
//
// Everything comes from the application globals and sqlca. The step functions
// are virtual so that a test can record the order in which init() calls them.
#include <QByteArray>
#include <QString>

class profilebatch;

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

    // The whole preparation. Returns false when it stopped after a message box
    // (a row that could not be written, a folder that could not be made anew,
    // an examinee number or exam folder name that cannot be a folder name): the
    // caller then does not open the examination window. Rows written by this
    // call are removed again when it stops, so the next login is a first login.
    bool init();

    virtual void initwincz();
    virtual void initnet();

    // For an examination without operation modules and e-mail: the folders of
    // copyfile() made anew and exam.ini emptied, without the seed program.
    virtual bool blankfolders();

    // The bound on waiting for the seed program's "netkt" folder: this many
    // attempts with a 500 ms pause after each.
    static constexpr int net_wait_attempts = 60;
    static constexpr int net_wait_step_ms = 500;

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
    void removerows();

    // Writes a step's exam.ini keys (one durable write); a failure is reported
    // once and makes init() stop.
    void write_answers(profilebatch& keys);

    bool m_seeded = false;
    bool m_writefailed = false;
};
