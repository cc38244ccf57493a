#pragma once
// The hidden attribute of files and folders: a name listed in its parent
// folder's ".hidden" file (what Linux file managers honour), or a name
// starting with ".".
#include <QString>

namespace hiddenattr {

bool is_hidden(const QString& path);
// Lists or unlists the name in the parent's ".hidden"; false when that file
// cannot be read whole or written, or would grow past the size its reader
// accepts (1 MiB): the list is then left as it was.
bool set_hidden(const QString& path, bool hidden);
// Why set_hidden(path, hidden) cannot be done, in words for a box that names
// the list file ("隐藏列表文件“…/.hidden”无法使用：…"); empty when nothing in
// the way can be seen without writing (a full disk shows only in the write).
// Writes nothing.
QString hide_problem(const QString& path, bool hidden);
// Removes the temporary files that killed replaces of dir's ".hidden" left,
// when no one is writing that list; returns how many went.
int remove_list_leftovers(const QString& dir);

} // namespace hiddenattr
