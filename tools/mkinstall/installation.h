#pragma once
// Lays out a program folder: the program, VELBRAN/ with system.ini, the exam
// database (with the sample question bank) and the seed program seedkit.dat,
// the transfer template dbase.mdb, install.ini, the component files in
// ocx/ and the stand-in system folder with its registration tool.
#include <QMap>
#include <QString>
#include <QStringList>

namespace sample {

struct options {
    bool copy_program = true;       // the qorvex executable itself
    bool question_bank = true;      // fill the exam database with the sample bank
    QString exam_volume;            // install.ini examvolume ("" = the user's home;
                                    // relative: inside the program folder)
    QString floppy;                 // install.ini floppy ("" = ~/floppy)
    // system.ini [system] / [number] / [score] values; the defaults are the
    // sample's practice settings and replace nothing when empty.
    QMap<QString, QString> system, number, score;
    bool write_system_ini = true;
    // Further install.ini [install] values (replacing the shipped ones).
    QMap<QString, QString> install;
    // An exam room: a roster of examinees in ksxx (one of them already
    // graded) and net.ini pointing at a score server on this machine.
    bool exam_roster = false;
};

// The exam-mode sample: exam mode with questions on screen, the mode flags of
// system.ini in force (install.ini practiceonly=no) and the exam room's roster.
options exam_sample();
// The exam-mode sample laid out for trying an exam room on one machine
// (mkinstall --exam): as exam_sample(), but the end of a grading ends the
// program instead of restarting the computer (install.ini restart=no), and
// its exam volume is its own folder "examvolume" in the program folder.
options exam_tryout_sample();

// The sample's system.ini sections.
QMap<QString, QString> default_system();
QMap<QString, QString> default_number();
QMap<QString, QString> default_score();

// Builds the installation in dir (created when missing; files are replaced).
bool make_installation(const QString& dir, const options& opt, QString* error = nullptr);

// Creates a SQLite database file from the SQL script in a resource or file,
// replacing an existing file.
bool create_database(const QString& file, const QStringList& scripts, QString* error = nullptr);

// Runs SQL statements (split at ";" at line ends) on an existing database file.
bool run_sql(const QString& file, const QString& sql, QString* error = nullptr);

} // namespace sample
