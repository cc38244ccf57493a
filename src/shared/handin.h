#pragma once
// The exam-mode hand-in as it is kept: the examinee's ksksxx row keeps no
// remaining time ("000"), which a second login takes as a paper handed in.
// When the database cannot take that record (another program holds it), a
// mark file beside exam.ini in the examinee's backup folder keeps the hand-in
// until a later write of the record succeeds: the second login honours the
// mark and writes the record again, so does the grading; once the record is
// written the mark is removed. A run whose record is written at once never
// makes the mark.
#include <QString>

namespace handin {

// The mark of gs_examcode's hand-in: "handin.ini" in his backup folder.
QString mark_file();

// Records gs_examcode's hand-in in his ksksxx row. When that fails, leaves
// the mark and says why in words for the grading window: what failed, then
// (on a new line) whether the mark holds the hand-in. When neither the record
// nor a mark keeps it, lost (if given) turns true: the hand-in is not kept,
// and a second login would open the paper again until the grading stores the
// examinee's graded mark (why ends saying so and asking for the invigilator).
bool record(QString* why, bool* lost = nullptr);

// True when the mark of gs_examcode's hand-in is there, whatever it holds.
bool pending();

// When the mark is there: writes the record again and, once it is written,
// removes the mark. True when no hand-in is left waiting for its record;
// otherwise why holds the cause.
bool retry(QString* why);

} // namespace handin
