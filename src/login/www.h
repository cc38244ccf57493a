#pragma once
// The instructions window of the examination: the instructions page (a web
// archive, MHTML, in the data folder) above, the button that leads to the
// exam-mode login and the link that starts the input-method installer below.
// Nothing in the system opens it; it works when it is opened.
#include "platform/pbwindow.h"

#include <QByteArray>
#include <QHash>
#include <QTextBrowser>

#include <functional>

class QLabel;
class QPushButton;

// A web archive page read for showing: the HTML of its page part and the other
// parts (pictures) by the names the page can use for them.
struct mht_page {
    bool ok = false;
    QString html;        // the page part, decoded with its charset
    QString location;    // the page part's Content-Location ("" when none)
    struct resource {
        QString mime_type; // e.g. "image/png"
        QByteArray data;   // decoded bytes
    };
    QHash<QString, resource> by_content_id; // "<id>" without the angle brackets
    QHash<QString, resource> by_location;   // Content-Location as written
};

// Reads a web archive file. The file comes from a folder the examinee can
// write to: files over max_bytes, more than a small number of parts or nested
// multiparts, and anything that is not MIME with an HTML part give ok false.
mht_page read_mht(const QString& file, qint64 max_bytes = 8 * 1024 * 1024);

// The hosted web browser control: shows the page of a web archive or an HTML
// file. It loads nothing from outside the archive (no network, no other file)
// and follows no link.
class webbrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit webbrowser(QWidget* parent = nullptr);

    // Shows the page at path; a page that cannot be read shows a short note.
    void navigate(const QString& path);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    mht_page m_page;
};

class www : public pbwindow {
    Q_OBJECT
public:
    explicit www(QWidget* parent = nullptr);

    void open_event() override;

    void st_1_clicked(); // the input-method link
    void cb_1_clicked(); // "read the instructions": on to the exam-mode login

    // How the button opens the exam-mode login, which belongs to the login
    // subsystem's start-up wiring; without one the button only closes this window.
    using opener = std::function<void()>;
    static opener& login_ks_opener();

    QLabel* st_1;
    QPushButton* cb_1;
    webbrowser* ole_1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
