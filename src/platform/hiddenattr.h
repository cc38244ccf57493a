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

} // namespace hiddenattr
