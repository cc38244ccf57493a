#pragma once
// rostercopy: the roster import's rows read and written straight through
// SQLite, for the usual case: a roster file that is an SQLite database whose
// six roster columns are declared TEXT and hold only plain text or null, and
// an exam database that is an SQLite file. The data source hands such values
// over unchanged, but at a high cost per value and per statement; SQLite's own
// interface reads and writes the same bytes. Any other roster goes through the
// data source, which keeps its own handling (and messages) of other values
// and of damaged files.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class rostercopy {
public:
    // The roster's columns as the import reads them: examcode, schno, sname,
    // sex, zhye, xueyuan.
    static const QString& select_sql();

    // Reads every row of file's roster; expectedRows (the rows the caller
    // counted, 0 when unknown) only sizes the lists ahead. False, with nothing
    // kept, when file is not such a roster or cannot be read this way.
    bool read(const QString& file, qsizetype expectedRows = 0);

    qsizetype rows() const { return m_at.size() / 6; }
    // The value in column (of select_sql()) of row; a null one is a null QString.
    QString text(qsizetype row, int column) const;
    // Every value, six a row, as reading through the data source gives them.
    QVariantList values() const;

    // In one transaction on the SQLite file database: empties ksfshk, ksksxx
    // and ksxx and inserts the rows into ksxx. progress(rows done) is called
    // as the copy goes on. On failure nothing is changed and error says why.
    bool replace_roster(const QString& database, const std::function<void(qsizetype)>& progress,
                        QString& error) const;

private:
    QByteArray m_bytes;       // every text's UTF-8 bytes, one after the other
    QList<qsizetype> m_at;    // where each value's bytes begin; -1: null
    QList<int> m_size;        // each value's size in bytes
};
