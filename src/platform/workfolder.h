#pragma once
// A private work folder in the system's temporary folder for files a job puts
// together before they go where they belong ("qorvex-work-" and six
// characters). While it lives its owner holds an flock() on the folder itself;
// the kernel drops that lock when the owner ends however it ends, so a folder
// whose lock can be taken, once it is older than the moment between its making
// and its lock, is a leftover of a killed run, and a start removes it
// (remove_work_folder_leftovers) with whatever it holds.
#include <QString>

#include <functional>

class work_folder {
public:
    // Makes the folder (owner-only permissions) and takes its lock.
    work_folder();
    // Removes the folder with everything in it, then drops the lock.
    ~work_folder();
    work_folder(const work_folder&) = delete;
    work_folder& operator=(const work_folder&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // Why the folder could not be made or locked.
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

// Removes the work folders in the system's temporary folder whose owner has
// ended: folders of work_folder's naming (exactly), of the user this process
// runs as, last changed at least minAgeSeconds ago, whose lock is free. A
// younger folder may be one whose owner has made it and not yet locked it
// (another copy's start runs this while a collection starts).
// Returns how many were removed.
int remove_work_folder_leftovers(int minAgeSeconds = 60);

// For tests: called with a new work folder's path between its making and its
// lock. Empty to remove.
void set_work_folder_made_hook(std::function<void(const QString& folder)> hook);
