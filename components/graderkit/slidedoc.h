#pragma once
// A presentation as the slide checks see it, read from flat or zipped
// OpenDocument presentations or from Office Open XML: per slide its title
// (the title placeholder, else the topmost text frame), texts, layout,
// transition, entrance animations, background colour and pictures; and
// whether the show loops.
#include "officedoc.h"

struct slide_picture {
    QString name;     // the picture's file or shape name as stored
    QByteArray digest; // picture_digest of the embedded bytes (empty when linked): the bytes themselves are not kept
};

// The font and size a run of text is shown in.
struct run_format {
    QString font;
    double size = 0; // points, 0 unknown
};

struct slide_info {
    QString title;
    QList<run_format> title_runs; // every run of the title that shows a character (blank runs show none)
    bool title_slide = false;   // the "Title Slide" layout (title and subtitle)
    QStringList texts;          // every text frame's text
    QString transition;         // effect word, e.g. "wipe-right"; empty for none
    QStringList animations;     // "<target>:<effect>", target title/outline/subtitle/other
    QString background;         // "#rrggbb" as shown (theme colours resolved), empty when none
    QList<slide_picture> pictures;
};

struct presentation_data {
    QList<slide_info> slides;
    bool loop = false;
};

bool read_presentation(const office_source& src, presentation_data& pres, QString* why);

// The slide checks (docs/answer-keys.md): slide_count, slide_title,
// transition, animation, background, image, show, text_present, text_absent.
// Pictures named by file= are compared with that file of place.
void add_slide_checks(check_table& table, const presentation_data& pres, const workplace& place, const QString& workfile);
