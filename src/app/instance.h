#pragma once
// One running copy of the program per user and exam root: a second copy would
// remake the first one's exam folders and exam.ini under it.
#include <QString>

// Takes the lock of exam root examRoot for the rest of the process (taking it
// again in the same process succeeds). False when another running copy holds
// it; holder then describes that copy (its process number).
bool hold_instance_lock(const QString& examRoot, QString* holder = nullptr);
