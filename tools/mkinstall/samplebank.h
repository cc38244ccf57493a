#pragma once
// The sample question bank of the sample installation: questions of every
// module for the ids 1 up to the sample's counts, from sample_bank.sql.
#include <QByteArray>
#include <QString>

namespace sample {

// Fills the question-bank tables of the exam database dbFile (which holds the
// schema): runs sample_bank.sql, turns the text large objects into GBK bytes
// with CR LF line ends and draws the pictures.
bool fill_sample_bank(const QString& dbFile, QString* error = nullptr);

// A picture of the bank, as PNG bytes: kind "tree", "document", "table",
// "sheet", "chart", "slide" or "web", in variant 1 or 2. Empty for an
// unknown kind.
QByteArray sample_picture(const QString& kind, int variant);

} // namespace sample
