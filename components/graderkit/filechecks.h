#pragma once
// Checks on files and folders of the work place, shared by the Windows and
// network graders. Every path value may list several paths with "|"; the item
// passes only when each of them does. "absent=" (optional, also a list) names
// paths that must not exist besides.
//   folder_exists path=   file_exists path=   file_absent path=
//   hidden path=          readonly path=
//   file_same path= source=          (pairwise: same bytes)
//   text_present path= text=  /  text_absent path= text=   (every text given)
#include "grading.h"

void add_file_checks(check_table& table, const workplace& place);

// The text of a small text file (UTF-8, else GBK), empty with why when it
// cannot be read or is over 16 MB.
QString read_text_file(const QString& path, QString* why);
