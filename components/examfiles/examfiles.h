#pragma once
// The examinee's folders as a grading component sees them, and bounded reading
// of the files in them. The examinee controls every file there: a path that
// leads out of the folder (also through a link) or a file over the size bound
// is refused.
#include <QByteArray>
#include <QString>

namespace examfiles {

// The backup folder of the examinee whose work folder is given (with or
// without its final "/"): <volume>/<testdir>bak/<examinee number>.
QString backup_folder_of(const QString& workFolder);

// The absolute path of relative inside folder when it names an existing file
// inside it; "" otherwise. Names compare without regard to case.
QString inside(const QString& folder, const QString& relative);

// The bytes of a regular file of at most maxBytes; false when it is missing,
// larger, unreadable, a link or no regular file (a FIFO or device is refused
// without waiting on it).
bool read_bounded(const QString& path, qint64 maxBytes, QByteArray& out);

// read_bounded of relative inside folder (see inside()); the file opened must
// still lie inside folder.
bool read_inside(const QString& folder, const QString& relative, qint64 maxBytes, QByteArray& out);

// Text of a file saved by a desktop program: UTF-8 (with or without its
// byte-order mark) when valid, else GBK.
QString decode_text(const QByteArray& bytes);

// Text without blanks (ideographic ones included), for comparing texts that a
// program may have wrapped or indented.
QString squeezed(const QString& text);

} // namespace examfiles
