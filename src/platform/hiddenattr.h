#pragma once
// The hidden attribute of files and folders: a name listed in its parent
// folder's ".hidden" file (what Linux file managers honour), or a name
// starting with ".".
#include <QString>

namespace hiddenattr {

bool is_hidden(const QString& path);
// Lists or unlists the name in the parent's ".hidden"; false when that file
// cannot be written.
bool set_hidden(const QString& path, bool hidden);
// Removes the temporary files that killed replaces of dir's ".hidden" left,
// when no one is writing that list; returns how many went.
int remove_list_leftovers(const QString& dir);

} // namespace hiddenattr
