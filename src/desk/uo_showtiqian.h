#pragma once
// The question-text panel: one read-only text box mle_1 under a row of font
// controls. init() shows an operation question from the question bank, init3()
// a network question, init2() the examination instructions; each replaces the
// whole text and fits the box to the panel. The box carries the copy guard.
#include <QVariantList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class readonly_mle;

class uo_showtiqian : public QWidget {
    Q_OBJECT
public:
    explicit uo_showtiqian(QWidget* parent = nullptr);

    void init(const QString& filetype, short fileid);
    void init3(short typeid_);
    void init2();

    // The instructions as init2() builds them (hint when ifshow is false).
    static QString instructions_text();

    // Position and size in layout units.
    void place_units(int x, int y, int width, int height);

    QPushButton* cb_1 = nullptr;
    QComboBox* ddlb_2 = nullptr;
    QComboBox* ddlb_1 = nullptr;
    QCheckBox* cbx_2 = nullptr;
    QCheckBox* cbx_1 = nullptr;
    readonly_mle* mle_1 = nullptr;

    // Font control scripts.
    void cb_1_clicked();
    void ddlb_2_selectionchanged(int index);
    void ddlb_1_selectionchanged(int index);
    void cbx_2_clicked();
    void cbx_1_clicked();

private:
    void constructor();
    void fit_box();
    void show_blob_text(const QString& sql, const QVariantList& binds);
};
