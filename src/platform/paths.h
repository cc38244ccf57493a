#pragma once
// Paths of the installation and of the exam folders. Paths are native ("/");
// folder and file names compare without regard to letter case, as on the
// platform the examination files come from: resolve() finds each component of a
// path case-insensitively among what exists.
#include <QString>

namespace paths {

// Maps each existing component of path onto its on-disk spelling; components
// that do not exist keep the spelling given.
QString resolve(const QString& path);
// resolve(folder + "/" + relative) for a folder that exists as spelled: only
// the components below it are looked up.
QString resolve_below(const QString& folder, const QString& relative);

// The folder of the running program with a trailing "/". Tests point it at
// their own installation with set_program_folder().
QString program_folder();
void set_program_folder(const QString& folder);

// A setting of the installation from "install.ini" in the program folder,
// section [install], with a default when missing.
QString install_setting(const QString& key, const QString& def);

// Installation settings with their shipped defaults.
QString odbc_password();       // "kilnabred"
QString loginpw_fallback();    // "pemdor"
QString pingpw_fallback();     // "284620"
QString exam_volume();         // the user's home folder
QString floppy_folder();       // the folder that stands in for the floppy drive
QString odbc_driver_library(); // the ODBC driver behind the data sources

// The stand-in for the Windows system folder: the program folder's "system"
// folder. Empty when it cannot be read (the caller reports it).
QString system_folder();

// True when name can serve as one folder name: not empty, no "/" or "\",
// not "." or "..".
bool is_single_component(const QString& name);

// The exam folders for exam folder name testdir and examinee number code:
//   exam_root_folder       volume/testdir
//   backup_root_folder     volume/testdir + "bak"
//   examinee_folder        volume/testdir/code
//   examinee_backup_folder volume/testdir + "bak"/code
// No trailing "/".
QString exam_root_folder(const QString& testdir);
QString backup_root_folder(const QString& testdir);
QString examinee_folder(const QString& testdir, const QString& code);
QString examinee_backup_folder(const QString& testdir, const QString& code);

// The examinee's answer file "exam.ini" in examinee_backup_folder.
QString exam_ini_file(const QString& testdir, const QString& code);

// True when path lies strictly inside folder (after making both absolute and clean).
bool is_inside(const QString& path, const QString& folder);

} // namespace paths
