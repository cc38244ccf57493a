#pragma once
// The per-user ODBC data sources through which the system reaches its
// databases, with the values every start writes.
#include <QString>

// Writes the thirteen values of data source name (database file dbFile) in their
// fixed order. Failed writes do not stop the following ones; returns the number
// of writes that failed.
int write_odbc_data_source(const QString& name, const QString& dbFile);
