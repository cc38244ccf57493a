#pragma once
// The environment set-up window: at every start it points the browser start
// page at the program's page, writes the two ODBC data sources, starts the
// silent registration of the component files and closes itself 2 seconds later.
// The start page and the registrations are done once the window is on screen,
// from a thread of their own, so that a disk sync and fifteen program starts
// never hold up the window; the window closes after the last registration has
// ended, or once registration_wait_ms have passed since they were started: a
// registration tool that hangs never holds up the start for good.
#include "platform/pbwindow.h"
#include "platform/registry.h"

#include <chrono>
#include <future>
#include <thread>

class QLabel;

class w_setup : public pbwindow {
    Q_OBJECT
public:
    explicit w_setup(QWidget* parent = nullptr);

    ~w_setup() override;

    void open_event() override;
    int closequery() override;
    void close_event() override;
    void timer_event() override;

    void rega();
    void regb();

    // The registration commands in their order.
    static const QStringList& component_files();
    // The browser start page for a program folder.
    static QString start_page_for(const QString& programFolder);

    // The longest the window waits for the registrations, counted from their
    // start; the start-up then goes on and leaves them running.
    static constexpr int registration_wait_ms = 5000;

    bool ifsetup = false;
    // False after the last opening could not write the data sources (it said so).
    static inline bool sources_written = true;

    QLabel* st_2 = nullptr;
    QLabel* p_1 = nullptr;
    QLabel* st_1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void writeDataSource(const QString& name, const QString& databaseFile);
    void start_background();
    void finish_background();
    registry::batch m_sources;
    // Set by the open event for the background work started at the first show:
    // the start page; the registration tool's path and the component folder
    // (empty when the system folder could not be read).
    bool m_pending = false;
    QString m_startPage, m_tool, m_components;
    std::thread m_background;
    std::future<void> m_backgroundDone;
    std::chrono::steady_clock::time_point m_waitUntil;
};
