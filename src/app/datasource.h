#pragma once
// The per-user ODBC data sources through which the system reaches its
// databases, with the values every start writes.
#include "platform/registry.h"

#include <QString>

// Writes the thirteen values of data source name (database file dbFile) in their
// fixed order, with one durable write. Returns the number of writes that
// failed (13 when the files could not be written).
int write_odbc_data_source(const QString& name, const QString& dbFile);

// The same thirteen values added to a batch the caller commits; returns the
// number of values the batch refused.
int add_odbc_data_source(registry::batch& out, const QString& name, const QString& dbFile);

// Empty when file is the exam database (an SQLite file, whole, holding the exam
// tables); otherwise what is wrong with it, in words. A missing file is never
// created; a journal left by an interrupted write is rolled back first, as
// the database itself does when next opened for writing.
QString exam_database_problem(const QString& file);

// databaseText of a write to the database file that failed, as the person is
// told it: when this user cannot write the file, or cannot make files in the
// folder it lies in (the database makes its journal there while it writes),
// the words name the file and that cause, in the system's words, before the
// database's own text. Otherwise databaseText as it is.
QString database_write_text(const QString& file, const QString& databaseText);
