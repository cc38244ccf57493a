#pragma once
// A text document as the Word checks see it, read from flat or zipped
// OpenDocument text or from Office Open XML: paragraphs with the effective
// formatting of their runs (styles resolved), tables, the page, the header and
// the column layout of each paragraph's section.
#include "officedoc.h"

struct text_run {
    QString text;
    QString font;       // the font of the run's script (East Asian for CJK)
    double size = 0;    // points
    bool bold = false;
};

struct text_para {
    QString text;
    QList<text_run> runs;
    QString align;          // left, center, right, justify
    double indent_pt = 0;   // first-line indent
    double indent_chars = -1; // given in characters (OOXML firstLineChars), else -1
    double line_spacing = 1; // proportional factor
    bool heading = false;
    int columns = 1;        // of its section
    bool column_separator = false;
    double font_size() const; // of its first non-blank run, 12 when none
};

struct text_table {
    QList<QStringList> rows; // cell texts
    int columns = 0;
    QString align;
    double border_pt = 0;    // thinnest outer border, 0 when a side has none
};

struct text_document {
    QList<text_para> paras; // body, in order (table cells excluded)
    QList<text_table> tables;
    QList<text_para> header;
    double page_width_cm = 21.0, page_height_cm = 29.7; // A4 and 2 cm margins when not given
    double margin_top_cm = 2.0, margin_bottom_cm = 2.0;
    QString all_text;
};

bool read_text_document(const office_source& src, text_document& doc, QString* why);

// The Word checks (docs/answer-keys.md): style, paragraph, page, columns,
// table, table_border, header, text_present, text_absent.
void add_text_checks(check_table& table, const text_document& doc);
