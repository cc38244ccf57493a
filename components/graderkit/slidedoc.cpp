/*
 * Reads an OpenDocument or Office Open XML presentation into presentation_data and registers the
 * slide checks that test answer items against it. read_presentation picks readOdp or readPptx by
 * format, then applies the source's budget. For each slide the readers gather its title and the
 * font and size of each title run, every text body, its pictures with their digests, its
 * background colour, transition, entrance animations and whether it is a title slide; they also
 * record whether the show loops. On the OOXML side pptx_reader reads each layout and master once,
 * and slide_theme, baseColour and colourOf turn theme-relative colours into "#rrggbb".
 * add_slide_checks inserts one lambda per check name, and those lambdas read the presentation by
 * reference.
 */
#include "slidedoc.h"

#include "odfstyles.h"

#include <QColor>
#include <QFileInfo>
#include <cmath>
#include <functional>

namespace {

// Both readers stop taking pages or slide ids once this many slides are gathered, and ignore the
// rest.
constexpr int kMaxSlides = 2000;
// Bounds an inline ODF picture's base64 before decoding, and bounds the file the image check reads
// as the expected picture.
constexpr qint64 kMaxPicture = read_limits{}.picture_bytes; // a picture past it matches none

QString normalText(QString s)
{
    s.replace(QChar(0x3000), QLatin1Char(' '));
    return s.simplified();
}

// Maps a PPTX p:wipe dir. "l", and any value not listed, gives "wipe-left"; the caller passes "l"
// when the attribute is absent.
QString wipeWord(const QString& dir)
{
    if (dir == QLatin1String("r")) return QStringLiteral("wipe-right");
    if (dir == QLatin1String("u")) return QStringLiteral("wipe-up");
    if (dir == QLatin1String("d")) return QStringLiteral("wipe-down");
    return QStringLiteral("wipe-left");
}

// An empty type means the page has no transition. For barWipe, the subtype topToBottom gives
// "wipe-down" ("wipe-up" when reversed), and any other subtype gives "wipe-right" ("wipe-left"
// when reversed). fade gives "fade" whatever its subtype. Any other type is joined with its
// subtype, so "clockWipe" with "twoBladeVertical" becomes "clockWipe-twoBladeVertical".
QString odfTransition(const QString& type, const QString& subtype, const QString& direction)
{
    if (type.isEmpty()) return {};
    const bool rev = direction == QLatin1String("reverse");
    if (type == QLatin1String("barWipe")) {
        if (subtype == QLatin1String("topToBottom")) return rev ? QStringLiteral("wipe-up") : QStringLiteral("wipe-down");
        return rev ? QStringLiteral("wipe-left") : QStringLiteral("wipe-right");
    }
    if (type == QLatin1String("fade")) return QStringLiteral("fade");
    return type + QLatin1Char('-') + subtype;
}

// Ids without a case of their own become "preset-N". A missing presetID attribute reads as 0 and
// gives "preset-0".
QString pptxEffect(int presetId)
{
    switch (presetId) {
    case 1: return QStringLiteral("appear");
    case 2: return QStringLiteral("fly-in");
    case 10: return QStringLiteral("fade");
    case 22: return QStringLiteral("wipe");
    default: return QStringLiteral("preset-%1").arg(presetId);
    }
}

// ---------------------------------------------------------------- ODF

// The digest of an ODF picture: its bytes inline, or its part in the package.
QByteArray odfPictureDigest(const office_source& src, const xml_node* image, QString* name)
{
    *name = image->attr(QStringLiteral("xlink:href"));
    // An inline picture leaves *name as the href, which may be empty; the caller then falls back
    // to the frame's name.
    if (const xml_node* bin = image->child(QStringLiteral("office:binary-data"))) {
        const QByteArray b64 = bin->all_text().toLatin1();
        // Base64 turns every 3 bytes into 4 characters. Any encoding longer than kMaxPicture*4/3,
        // plus 16 characters of slack, gets an empty digest and is never decoded.
        if (b64.size() > kMaxPicture * 4 / 3 + 16) return {};
        return picture_digest(QByteArray::fromBase64(b64));
    }
    // Only names inside the package are looked up: anything with a scheme, an absolute path or any
    // ".." is skipped. A leading "./" is stripped, so "./Pictures/a.png" is read as
    // "Pictures/a.png". Without a zip package nothing is looked up.
    if (src.zip && !name->contains(QLatin1String("://")) && !name->startsWith(QLatin1Char('/')) && !name->contains(QLatin1String("..")))
        return src.zip->digest(name->startsWith(QLatin1String("./")) ? name->mid(2) : *name);
    // An empty digest matches no expected picture, but the picture can still match the image check
    // by its name.
    return {};
}

// The runs of an ODF paragraph that show a character, each with the text
// styles of the spans around it (outermost first); blank runs show nothing
// and are left out.
void odfRuns(const xml_node* n, QStringList spans, const std::function<void(const QString&, const QStringList&)>& run)
{
    // Children are visited in document order, so the runs come out in reading order.
    for (const auto& k : n->kids) {
        // Whitespace-only text nodes are skipped, so a blank between two spans never becomes a run
        // with its own font.
        if (k->name == QLatin1String("#text")) {
            if (!k->text.trimmed().isEmpty()) run(k->text, spans);
        } else if (k->name == QLatin1String("text:span")) {
            // Each span gets a copy of the list, so a sibling span never sees this span's style
            // name.
            QStringList inner = spans;
            inner << k->attr(QStringLiteral("text:style-name"));
            odfRuns(k.get(), inner, run);
        } else if (k->name.startsWith(QLatin1String("text:")) && !k->name.startsWith(QLatin1String("text:note"))) {
            odfRuns(k.get(), spans, run);
        }
    }
}

// Needs office:presentation in the content. Without it the function fails with a reason and leaves
// pres untouched.
bool readOdp(const office_source& src, presentation_data& pres, QString* why)
{
    const xml_node* body = src.content->find(QStringLiteral("office:presentation"));
    if (!body) {
        if (why) *why = QStringLiteral("the document is not a presentation");
        return false;
    }
    // Resolves style properties across the document's style roots; every font, size, fill and
    // transition lookup below goes through it.
    const odf_styles st(src.odf_roots());
    // Page layouts and master pages are taken from the styles part when there is one, and
    // otherwise from the content root.
    const xml_node* stylesRoot = src.styles ? src.styles.get() : src.content.get();
    QHash<QString, const xml_node*> layouts, masters;
    // Layouts and master pages are indexed by style:name. When two share a name, the later insert
    // replaces the earlier.
    for (const xml_node* l : stylesRoot->find_all(QStringLiteral("style:presentation-page-layout"))) layouts.insert(l->attr(QStringLiteral("style:name")), l);
    for (const xml_node* m : stylesRoot->find_all(QStringLiteral("style:master-page"))) masters.insert(m->attr(QStringLiteral("style:name")), m);
    // The show loops when presentation:endless is set on presentation:settings.
    if (const xml_node* s = src.content->find(QStringLiteral("presentation:settings")))
        pres.loop = yes(s->attr(QStringLiteral("presentation:endless")));
    // A layout with a subtitle placeholder is the "Title Slide" layout; each
    // layout is looked at once, however many pages name it.
    QHash<const xml_node*, bool> titleLayouts;
    // The result for each layout node is cached. A layout counts as a title layout when any of its
    // placeholders has the object "subtitle".
    auto titleLayout = [&titleLayouts](const xml_node* l) {
        auto it = titleLayouts.constFind(l);
        if (it == titleLayouts.cend()) {
            bool title = false;
            for (const xml_node* ph : l->children(QStringLiteral("presentation:placeholder")))
                title = title || ph->attr(QStringLiteral("presentation:object")) == QLatin1String("subtitle");
            it = titleLayouts.insert(l, title);
        }
        return *it;
    };
    const QString DP = QStringLiteral("style:drawing-page-properties");
    // Only direct draw:page children of the body become slides, in document order.
    for (const xml_node* page : body->children(QStringLiteral("draw:page"))) {
        if (pres.slides.size() >= kMaxSlides) break;
        slide_info s;
        const QString ps = page->attr(QStringLiteral("draw:style-name"));
        // The page's own drawing-page style supplies the transition from its smil properties.
        s.transition = odfTransition(st.prop(QStringLiteral("drawing-page"), ps, DP, QStringLiteral("smil:type")),
                                     st.prop(QStringLiteral("drawing-page"), ps, DP, QStringLiteral("smil:subtype")),
                                     st.prop(QStringLiteral("drawing-page"), ps, DP, QStringLiteral("smil:direction")));
        // When the style has no smil:type, an anim:transitionFilter found under the page is used
        // instead.
        if (s.transition.isEmpty())
            if (const xml_node* tf = page->find(QStringLiteral("anim:transitionFilter")))
                s.transition = odfTransition(tf->attr(QStringLiteral("smil:type")), tf->attr(QStringLiteral("smil:subtype")),
                                             tf->attr(QStringLiteral("smil:direction")));
        // Only a solid fill yields a colour. A gradient, a bitmap or no fill gives an empty
        // string, which the check reports as "not filled".
        auto fillOf = [&](const QString& style) {
            return st.prop(QStringLiteral("drawing-page"), style, DP, QStringLiteral("draw:fill")) == QLatin1String("solid")
                       ? st.prop(QStringLiteral("drawing-page"), style, DP, QStringLiteral("draw:fill-color"))
                       : QString();
        };
        // The page's own style is tried first. When it gives nothing, the style of the page's
        // master page is tried.
        s.background = fillOf(ps);
        if (s.background.isEmpty())
            if (const xml_node* m = masters.value(page->attr(QStringLiteral("draw:master-page-name"))))
                s.background = fillOf(m->attr(QStringLiteral("draw:style-name")));
        // The layout decides title_slide first. A subtitle frame on the page can still set it
        // afterwards.
        if (const xml_node* l = layouts.value(page->attr(QStringLiteral("presentation:presentation-page-layout-name"))))
            s.title_slide = titleLayout(l);
        // Maps each frame's draw:id and xml:id to its presentation class, or "other" when it has
        // none. Entrance animations use this map to name what they target.
        QHash<QString, QString> classById;
        const xml_node* titleFrame = nullptr;
        const xml_node* topmost = nullptr;
        // A sentinel larger than any real offset, so the first frame with a readable y always
        // replaces it.
        double topY = 1e9;
        // Frames anywhere under the page count, including those nested in groups.
        for (const xml_node* f : page->find_all(QStringLiteral("draw:frame"))) {
            const QString cls = f->attr(QStringLiteral("presentation:class"));
            for (const QString& idAttr : {QStringLiteral("draw:id"), QStringLiteral("xml:id")})
                if (f->has_attr(idAttr)) classById.insert(f->attr(idAttr), cls.isEmpty() ? QStringLiteral("other") : cls);
            // A subtitle frame marks the page as a title slide whatever its layout says.
            if (cls == QLatin1String("subtitle")) s.title_slide = true;
            // Every text box adds its text. The first frame of class "title" becomes the title,
            // and the highest non-blank frame is kept as a fallback.
            if (const xml_node* tb = f->child(QStringLiteral("draw:text-box"))) {
                const QString text = tb->all_text();
                s.texts << text;
                if (cls == QLatin1String("title") && !titleFrame) titleFrame = f;
                const double y = length_cm(f->attr(QStringLiteral("svg:y")));
                // An unreadable svg:y gives NaN, and such a frame can never be the topmost.
                if (!text.trimmed().isEmpty() && !std::isnan(y) && y < topY) {
                    topY = y;
                    topmost = f;
                }
            }
            // Each image in the frame becomes one picture. It is named by its href, or by the
            // frame's draw:name when the href is empty.
            for (const xml_node* img : f->children(QStringLiteral("draw:image"))) {
                slide_picture p;
                p.digest = odfPictureDigest(src, img, &p.name);
                if (p.name.isEmpty()) p.name = f->attr(QStringLiteral("draw:name"));
                s.pictures << p;
            }
        }
        // When no frame has the title class, the highest non-blank text frame stands in as the
        // title.
        if (!titleFrame) titleFrame = topmost;
        if (titleFrame) {
            // titleFrame is only ever chosen among frames that have a draw:text-box, so this child
            // always exists.
            s.title = normalText(titleFrame->child(QStringLiteral("draw:text-box"))->all_text());
            const QString frameStyle = titleFrame->attr(QStringLiteral("presentation:style-name"));
            const QString frameStyle2 = titleFrame->attr(QStringLiteral("draw:style-name"));
            // Every paragraph under the title frame is read, nested ones included, and each
            // paragraph adds its own runs.
            for (const xml_node* p : titleFrame->find_all(QStringLiteral("text:p"))) {
                // Each run: its spans (innermost first), its paragraph, then the frame's style.
                odfRuns(p, {}, [&](const QString& text, const QStringList& spans) {
                    const bool cjk = has_cjk(text);
                    // The first non-empty value wins. The spans are walked from the innermost,
                    // taken from the end of the list, then come the paragraph style, the frame's
                    // presentation style and finally its graphic style.
                    auto prop = [&](const QString& attr) {
                        QString v;
                        for (qsizetype i = spans.size() - 1; i >= 0 && v.isEmpty(); --i)
                            v = st.prop(QStringLiteral("text"), spans[i], QStringLiteral("style:text-properties"), attr);
                        if (v.isEmpty()) v = st.prop(QStringLiteral("paragraph"), p->attr(QStringLiteral("text:style-name")), QStringLiteral("style:text-properties"), attr);
                        if (v.isEmpty()) v = st.prop(QStringLiteral("presentation"), frameStyle, QStringLiteral("style:text-properties"), attr);
                        if (v.isEmpty()) v = st.prop(QStringLiteral("graphic"), frameStyle2, QStringLiteral("style:text-properties"), attr);
                        return v;
                    };
                    run_format r;
                    // A run containing CJK text reads the asian attributes. style:font-name names
                    // a font declaration that st.font_family resolves; when it is absent, the
                    // family attribute is taken as it stands.
                    const QString fn = prop(cjk ? QStringLiteral("style:font-name-asian") : QStringLiteral("style:font-name"));
                    r.font = fn.isEmpty() ? prop(cjk ? QStringLiteral("style:font-family-asian") : QStringLiteral("fo:font-family"))
                                          : st.font_family(fn);
                    // A size that cannot be read becomes 0, which never lies within the title
                    // check's tolerance of any real size.
                    const double pt = odf_pt(prop(cjk ? QStringLiteral("style:font-size-asian") : QStringLiteral("fo:font-size")));
                    r.size = std::isnan(pt) ? 0 : pt;
                    s.title_runs << r;
                });
            }
        }
        // Only anim:par nodes whose preset-class is "entrance" count. Removing the prefix turns
        // "ooo-entrance-appear" into "appear".
        for (const xml_node* par : page->find_all(QStringLiteral("anim:par"))) {
            if (par->attr(QStringLiteral("presentation:preset-class")) != QLatin1String("entrance")) continue;
            QString effect = par->attr(QStringLiteral("presentation:preset-id"));
            effect.remove(QStringLiteral("ooo-entrance-"));
            QString target = QStringLiteral("other");
            // Element kinds are searched in this fixed order, not in document order. The first
            // kind found with a smil:targetElement names the target, and an id missing from
            // classById gives "other".
            for (const QString& el : {QStringLiteral("anim:set"), QStringLiteral("anim:animate"), QStringLiteral("anim:animateMotion"),
                                      QStringLiteral("anim:transitionFilter"), QStringLiteral("anim:animateTransform")})
                if (const xml_node* a = par->find(el); a && a->has_attr(QStringLiteral("smil:targetElement"))) {
                    target = classById.value(a->attr(QStringLiteral("smil:targetElement")), QStringLiteral("other"));
                    break;
                }
            // Each animation is stored as "class:effect", for example "title:appear". The
            // animation check splits it at the first colon.
            s.animations << target + QLatin1Char(':') + effect;
        }
        // Every page is appended even when it holds nothing, so slide numbers follow page order.
        pres.slides << s;
    }
    return true;
}

// ---------------------------------------------------------------- OOXML

QString phType(const xml_node* shape)
{
    // Returns empty for a shape that is not a placeholder. A missing type, "body" and "obj" all
    // become "outline", "ctrTitle" and "title" become "title", "subTitle" becomes "subtitle", and
    // other types such as "dt" stay as they are.
    const xml_node* ph = shape->find(QStringLiteral("p:ph"));
    if (!ph) return {};
    const QString t = ph->attr(QStringLiteral("type"));
    if (t.isEmpty() || t == QLatin1String("body") || t == QLatin1String("obj")) return QStringLiteral("outline");
    if (t == QLatin1String("ctrTitle") || t == QLatin1String("title")) return QStringLiteral("title");
    if (t == QLatin1String("subTitle")) return QStringLiteral("subtitle");
    return t;
}

// The six DrawingML colour elements are the only nodes fillColour and the theme scheme accept as
// colours.
bool isColour(const xml_node* c)
{
    static const QStringList names{QStringLiteral("a:srgbClr"), QStringLiteral("a:schemeClr"), QStringLiteral("a:sysClr"),
                                   QStringLiteral("a:prstClr"), QStringLiteral("a:scrgbClr"), QStringLiteral("a:hslClr")};
    return names.contains(c->name);
}

// The first colour a fill shows: a solid fill's colour, a gradient's first stop.
const xml_node* fillColour(const xml_node* fill)
{
    // Walks depth first in document order and returns the first colour found. For a gradient that
    // is the colour of its first stop; a fill without any colour, such as a:noFill, gives nullptr.
    if (!fill) return nullptr;
    if (isColour(fill)) return fill;
    for (const auto& k : fill->kids)
        if (const xml_node* c = fillColour(k.get())) return c;
    return nullptr;
}

// A fill style of the theme as a background shows it: whether it shows a
// colour at all (no fill and pictures do not) and its first colour.
struct theme_fill {
    // A fill style shows by default. An index outside the theme's lists therefore falls back to
    // the placeholder colour rather than to no background.
    bool shows = true;
    const xml_node* colour = nullptr;
};

// What a slide's colours and fonts refer to: the theme's colour scheme, fill
// styles and fonts, and the colour map that names the scheme's colours for
// it (its own override, else its layout's, else its master's).
struct slide_theme {
    // Keyed by the scheme element's name without its "a:" prefix.
    QHash<QString, QColor> scheme;       // dk1, lt1, dk2, lt2, accent1..6, hlink, folHlink
    // The default colour map, used when the master has no p:clrMap. A master map replaces it
    // entirely, not key by key.
    QHash<QString, QString> map = {{QStringLiteral("bg1"), QStringLiteral("lt1")}, {QStringLiteral("tx1"), QStringLiteral("dk1")},
                                   {QStringLiteral("bg2"), QStringLiteral("lt2")}, {QStringLiteral("tx2"), QStringLiteral("dk2")}};
    // Background references use 1-based indices: idx 1 reads fills[0], and idx 1001 reads
    // bgFills[0].
    QList<theme_fill> fills, bgFills;    // the theme's fill styles, by index from 1
    QHash<QString, QString> latin;       // "+mj-lt", "+mn-lt" -> typeface
    theme_font_list majorFont, minorFont; // whose East Asian face depends on the run's language
    // The fill colour pointers in fills and bgFills point into this tree. Copies of the theme
    // share the pointer, which keeps those nodes valid.
    std::shared_ptr<const xml_node> root; // keeps the theme's part alive

    // The face a typeface names: a theme font ("+mj-ea", "+mn-lt") as the
    // theme gives it for lang, any other as it stands.
    QString face(const QString& typeface, const QString& lang) const
    {
        // Only the two East Asian theme names depend on the language. Any other name goes through
        // latin, and a name not found there stays as it is, so a "+mj-lt" that the theme lacks
        // remains "+mj-lt".
        if (typeface == QLatin1String("+mj-ea")) return majorFont.east_asian(lang);
        if (typeface == QLatin1String("+mn-ea")) return minorFont.east_asian(lang);
        return latin.value(typeface, typeface);
    }
};

// Declared ahead because baseColour and colourOf are used before colourOf is defined.
QColor colourOf(const xml_node* c, const slide_theme& th, const QColor& placeholder);

// A colour element's base colour before its transforms.
QColor baseColour(const xml_node* c, const slide_theme& th, const QColor& placeholder)
{
    const QString& n = c->name;
    // a:sysClr uses its lastClr attribute and falls back to black when that is absent.
    if (n == QLatin1String("a:srgbClr")) return QColor(QLatin1Char('#') + c->attr(QStringLiteral("val")));
    if (n == QLatin1String("a:sysClr")) return QColor(QLatin1Char('#') + c->attr(QStringLiteral("lastClr"), QStringLiteral("000000")));
    // The lowercased preset name is tried as a named colour first. When that fails, "dkBlue"
    // becomes "darkblue", "ltGray" "lightgray" and "medPurple" "mediumpurple". A name that is
    // still unknown stays an invalid QColor.
    if (n == QLatin1String("a:prstClr")) {
        QColor q = QColor::fromString(c->attr(QStringLiteral("val")).toLower());
        // The preset names are the web's, but "dk"/"lt" in place of "dark"/"light".
        if (!q.isValid()) {
            QString v = c->attr(QStringLiteral("val"));
            if (v.startsWith(QLatin1String("dk"))) v = QStringLiteral("dark") + v.mid(2);
            else if (v.startsWith(QLatin1String("lt"))) v = QStringLiteral("light") + v.mid(2);
            else if (v.startsWith(QLatin1String("med"))) v = QStringLiteral("medium") + v.mid(3);
            q = QColor::fromString(v.toLower());
        }
        return q;
    }
    // A value of 100000 means 1.0. Each component is clamped and then encoded to sRGB, so 50000
    // gives linear 0.5, which is about 0.735.
    if (n == QLatin1String("a:scrgbClr")) {
        // Linear components in 1/1000 of a percent.
        auto ch = [&](const char* a) {
            const double lin = qBound(0.0, c->attr(QLatin1String(a)).toDouble() / 100000.0, 1.0);
            return lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
        };
        return QColor::fromRgbF(float(ch("r")), float(ch("g")), float(ch("b")));
    }
    // Hue is counted in 60000ths of a degree and wrapped at 360, so 14400000 gives 240°.
    // Saturation and luminance are clamped fractions of 100000.
    if (n == QLatin1String("a:hslClr"))
        return QColor::fromHslF(float(std::fmod(c->attr(QStringLiteral("hue")).toDouble() / 60000.0, 360.0) / 360.0),
                                float(qBound(0.0, c->attr(QStringLiteral("sat")).toDouble() / 100000.0, 1.0)),
                                float(qBound(0.0, c->attr(QStringLiteral("lum")).toDouble() / 100000.0, 1.0)));
    // phClr takes the colour the referencing background supplies. Any other name goes through the
    // colour map first ("bg1" becomes "lt1", while "accent1" stays as it is); a name missing from
    // the scheme gives an invalid QColor.
    if (n == QLatin1String("a:schemeClr")) {
        QString v = c->attr(QStringLiteral("val"));
        if (v == QLatin1String("phClr")) return placeholder;
        v = th.map.value(v, v);
        return th.scheme.value(v);
    }
    // Any element that is not a colour gives an invalid QColor, which hex() turns into an empty
    // string.
    return {};
}

// The colour a colour element shows: its base colour with its transforms in
// order. Shade darkens and tint lightens in linear light; the luminance
// modulation and offset act on the HSL lightness.
QColor colourOf(const xml_node* c, const slide_theme& th, const QColor& placeholder)
{
    // An invalid base colour skips every transform and comes back invalid.
    QColor q = baseColour(c, th, placeholder);
    if (!q.isValid()) return q;
    auto toLinear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    auto toSrgb = [](double v) {
        v = qBound(0.0, v, 1.0);
        return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    };
    // Transforms apply in document order, and the order matters. On a lightness of 0.5, lumMod
    // 75000 then lumOff 25000 gives 0.375 + 0.25 = 0.625. Children not listed here are ignored.
    for (const xml_node* t : c->children()) {
        const double v = t->attr(QStringLiteral("val")).toDouble() / 100000.0;
        if (t->name == QLatin1String("a:lumMod") || t->name == QLatin1String("a:lumOff")) {
            float h, sat, l;
            q.getHslF(&h, &sat, &l);
            l = float(qBound(0.0, t->name == QLatin1String("a:lumMod") ? l * v : l + v, 1.0));
            // An achromatic colour reports its hue as -1, and that is replaced by 0 before the
            // colour is rebuilt.
            q = QColor::fromHslF(h < 0 ? 0 : h, sat, l);
        } else if (t->name == QLatin1String("a:satMod") || t->name == QLatin1String("a:satOff")) {
            float h, sat, l;
            q.getHslF(&h, &sat, &l);
            sat = float(qBound(0.0, t->name == QLatin1String("a:satMod") ? sat * v : sat + v, 1.0));
            q = QColor::fromHslF(h < 0 ? 0 : h, sat, l);
        } else if (t->name == QLatin1String("a:shade") || t->name == QLatin1String("a:tint")) {
            const bool shade = t->name == QLatin1String("a:shade");
            auto f = [&](float ch) {
                const double lin = toLinear(ch);
                return float(toSrgb(shade ? lin * v : lin * v + (1 - v)));
            };
            q = QColor::fromRgbF(f(q.redF()), f(q.greenF()), f(q.blueF()));
        }
    }
    // The colour is returned in RGB form, whichever of the HSL paths produced it.
    return q.toRgb();
}

// A colour map element's mapping (bg1 -> lt1, ...).
QHash<QString, QString> colourMap(const xml_node* m)
{
    // Every attribute of the map element becomes an entry from its name to its value, for example
    // bg1 to lt1.
    QHash<QString, QString> out;
    for (const auto& a : m->attrs) out.insert(a.first, a.second);
    return out;
}

// A part's colour map override (p:clrMapOvr/a:overrideClrMapping), if any.
const xml_node* mapOverride(const xml_node* part)
{
    // Returns nullptr for a null part, and also when the part keeps the master's mapping without
    // an overrideClrMapping. In both cases the inherited map stays.
    const xml_node* o = part ? part->find(QStringLiteral("p:clrMapOvr")) : nullptr;
    return o ? o->child(QStringLiteral("a:overrideClrMapping")) : nullptr;
}

// The theme of a master's slides: the master's theme part, read with the
// master's colour map.
slide_theme themeOf(const office_source& src, const QString& masterPart, const xml_node* masterMap)
{
    slide_theme th;
    // The map is set before the scheme is read, because scheme entries resolve through th.
    if (masterMap) th.map = colourMap(masterMap);
    // With no master part, or when its theme cannot be read, the theme has only its map: no
    // scheme, fills or fonts, so theme colours come out invalid.
    if (masterPart.isEmpty()) return th;
    QString w;
    const QStringList themes = src.related(masterPart, QStringLiteral("/theme"));
    th.root = themes.isEmpty() ? nullptr : src.part(themes.first(), &w);
    if (!th.root) return th;
    // For each scheme slot (dk1, lt1 and so on) the first colour child is taken. It is resolved
    // with no placeholder and stored under the slot's name without the "a:" prefix.
    if (const xml_node* cs = th.root->find(QStringLiteral("a:clrScheme")))
        for (const xml_node* e : cs->children())
            for (const xml_node* c : e->children())
                if (isColour(c)) {
                    th.scheme.insert(e->name.mid(2), colourOf(c, th, QColor()));
                    break;
                }
    // A style shows unless it is a:noFill or a:blipFill. A missing list gives an empty QList, so
    // every index into it falls back to a default theme_fill.
    auto fillsOf = [](const xml_node* list) {
        QList<theme_fill> out;
        for (const xml_node* f : list ? list->children() : QList<const xml_node*>())
            out.append({f->name != QLatin1String("a:noFill") && f->name != QLatin1String("a:blipFill"), fillColour(f)});
        return out;
    };
    th.fills = fillsOf(th.root->find(QStringLiteral("a:fillStyleLst")));
    th.bgFills = fillsOf(th.root->find(QStringLiteral("a:bgFillStyleLst")));
    const xml_node* major = th.root->find(QStringLiteral("a:majorFont"));
    const xml_node* minor = th.root->find(QStringLiteral("a:minorFont"));
    th.majorFont = theme_font_list(major);
    th.minorFont = theme_font_list(minor);
    // The typefaces of the major and minor latin fonts are stored under the names theme fonts use
    // in runs.
    for (const auto& [key, list] : {std::pair{QStringLiteral("+mj-lt"), major}, std::pair{QStringLiteral("+mn-lt"), minor}})
        if (const xml_node* l = list ? list->child(QStringLiteral("a:latin")) : nullptr) th.latin.insert(key, l->attr(QStringLiteral("typeface")));
    return th;
}

// Empty for an invalid colour. Otherwise it gives "#rrggbb", the form the background check
// compares.
QString hex(const QColor& c) { return c.isValid() ? c.name(QColor::HexRgb) : QString(); }

// A part's background as it stands in the part: its own fill's first
// colour, or a reference to one of the theme's fill styles with the colour
// it gives that style.
struct background {
    enum kind_t { none, own, reference } kind = none;
    const xml_node* colour = nullptr; // own: the fill's colour; reference: the colour it gives (phClr)
    // A value of 0, or any index under 1001 that is not positive, selects no theme fill style, so
    // only the reference's own colour can show.
    int idx = 0;                      // reference: the fill style (1001 on: background fill styles)
};

// A p:bgPr without a solid, gradient or pattern fill that carries a colour gives none, a picture
// fill for instance. The slide then falls back to its layout and master.
background backgroundOf(const xml_node* root)
{
    background b;
    const xml_node* bg = root ? root->find(QStringLiteral("p:bg")) : nullptr;
    if (!bg) return b;
    if (const xml_node* pr = bg->child(QStringLiteral("p:bgPr"))) {
        for (const xml_node* f : pr->children())
            if (f->name == QLatin1String("a:solidFill") || f->name == QLatin1String("a:gradFill") || f->name == QLatin1String("a:pattFill"))
                if (const xml_node* c = fillColour(f)) return {background::own, c, 0};
        return b;
    }
    // The colour inside p:bgRef is the phClr placeholder that the referenced style resolves.
    if (const xml_node* ref = bg->child(QStringLiteral("p:bgRef")))
        return {background::reference, fillColour(ref), ref->attr(QStringLiteral("idx")).toInt()};
    return b;
}

// A background as shown in a theme: "#rrggbb", empty when none.
QString shown(const background& b, const slide_theme& th)
{
    if (b.kind == background::own) return hex(colourOf(b.colour, th, QColor()));
    if (b.kind != background::reference) return {};
    // The reference's own colour is resolved first, then passed as the placeholder for the style's
    // phClr.
    const QColor placeholder = b.colour ? colourOf(b.colour, th, QColor()) : QColor();
    // idx 1002 reads bgFills[1], and idx 2 reads fills[1]. An index past the end of either list
    // gives a default theme_fill, which shows the placeholder colour.
    const theme_fill style = b.idx >= 1001 ? th.bgFills.value(b.idx - 1001) : b.idx >= 1 ? th.fills.value(b.idx - 1) : theme_fill();
    // A noFill or picture style shows no colour, so the result is empty and is not inherited
    // further.
    if (!style.shows) return {};
    return hex(style.colour ? colourOf(style.colour, th, placeholder) : placeholder);
}

// What slides take from a layout or a master, read from the part once
// however many slides name it (a layout or master may be large, and every
// slide of the presentation may name the same one).
struct shared_part {
    // Keeps the part's tree alive, because bg, lists and the text style pointers all point into
    // it.
    std::shared_ptr<const xml_node> root;
    background bg;
    // The list style of the first placeholder of each type that has a text
    // body; under kTitleLike that of the first title or centred title.
    QHash<QString, const xml_node*> lists;
    const xml_node* titleStyle = nullptr; // a master's text styles
    const xml_node* otherStyle = nullptr;
    bool titleLayout = false; // a layout of the "Title Slide" type
    QString master;           // a layout's master part
    // A master's theme with its colour map; a layout's with its own override
    // of the map, which its slides keep unless they override it themselves.
    slide_theme theme;
    // A layout's background, else its master's, in the layout's theme.
    QString shownBackground;
    // shownBackground is computed once per layout and then reused by every slide that has no
    // colour map override of its own.
    bool backgroundKnown = false;

    // A separate key under which title and ctrTitle placeholders share one entry.
    static inline const QString kTitleLike = QStringLiteral("\n");
    // Typeless placeholders are looked up under the empty type, exactly as readCommon stored them.
    const xml_node* list(const QString& type) const
    {
        const bool titleLike = type == QLatin1String("title") || type == QLatin1String("ctrTitle");
        return lists.value(titleLike ? kTitleLike : type);
    }
};

struct pptx_reader {
    const office_source& src;
    // Keyed by part name. A shared_ptr keeps each shared_part at a fixed address while the hashes
    // grow.
    QHash<QString, std::shared_ptr<shared_part>> layouts, masters;
    QHash<QString, QByteArray> digests; // of the pictures, by part

    // The background and placeholder list styles every such part has.
    static void readCommon(shared_part& p)
    {
        p.bg = backgroundOf(p.root.get());
        for (const xml_node* sp : p.root->find_all(QStringLiteral("p:sp"))) {
            const xml_node* ph = sp->find(QStringLiteral("p:ph"));
            const xml_node* tx = ph ? sp->child(QStringLiteral("p:txBody")) : nullptr;
            if (!tx) continue;
            const QString t = ph->attr(QStringLiteral("type"));
            const xml_node* l = tx->child(QStringLiteral("a:lstStyle"));
            if (!p.lists.contains(t)) p.lists.insert(t, l);
            if ((t == QLatin1String("title") || t == QLatin1String("ctrTitle")) && !p.lists.contains(shared_part::kTitleLike))
                p.lists.insert(shared_part::kTitleLike, l);
        }
    }

    shared_part& master(const QString& name)
    {
        // The slot is created before the part is read, so a master that fails to read is cached as
        // an empty part and is not read again.
        std::shared_ptr<shared_part>& slot = masters[name];
        if (slot) return *slot;
        slot = std::make_shared<shared_part>();
        shared_part& p = *slot;
        QString w;
        p.root = src.part(name, &w);
        const xml_node* map = nullptr;
        if (p.root) {
            readCommon(p);
            p.titleStyle = p.root->find(QStringLiteral("p:titleStyle"));
            p.otherStyle = p.root->find(QStringLiteral("p:otherStyle"));
            map = p.root->find(QStringLiteral("p:clrMap"));
        }
        // The theme is read even when the part failed to read; it then gets the default colour
        // map.
        p.theme = themeOf(src, name, map);
        return p;
    }

    shared_part& layout(const QString& name)
    {
        std::shared_ptr<shared_part>& slot = layouts[name];
        if (slot) return *slot;
        slot = std::make_shared<shared_part>();
        // This local owner keeps p valid whatever happens to the hash entries while master() runs.
        const std::shared_ptr<shared_part> keep = slot; // the master's entry may be added meanwhile
        shared_part& p = *keep;
        QString w;
        p.root = src.part(name, &w);
        // An unreadable layout stays cached as an empty part with a default theme and no master.
        if (!p.root) return p;
        readCommon(p);
        if (const xml_node* l = p.root->find(QStringLiteral("p:sldLayout")); l && l->attr(QStringLiteral("type")) == QLatin1String("title"))
            p.titleLayout = true;
        // Only the first related slide master is used.
        p.master = src.related(name, QStringLiteral("/slideMaster")).value(0);
        // The layout copies its master's theme, which shares the master's theme tree, and then
        // replaces the map with its own override when it has one.
        if (!p.master.isEmpty()) p.theme = master(p.master).theme;
        if (const xml_node* o = mapOverride(p.root.get())) p.theme.map = colourMap(o);
        return p;
    }

    QByteArray digest(const QString& part)
    {
        // Each picture part is digested once, however many slides or pictures embed it.
        auto it = digests.constFind(part);
        if (it == digests.cend()) it = digests.insert(part, src.zip->digest(part));
        return *it;
    }

    slide_info slide(const xml_node* sl, const QString& part);
};

// An East Asian language tag (its script picks the theme's East Asian face).
bool eastAsianLanguage(const QString& tag)
{
    // Compares prefixes case-insensitively, so "zh-TW", "ja-JP" and "KO-kr" all count.
    return tag.startsWith(QLatin1String("zh"), Qt::CaseInsensitive) || tag.startsWith(QLatin1String("ja"), Qt::CaseInsensitive) ||
           tag.startsWith(QLatin1String("ko"), Qt::CaseInsensitive);
}

slide_info pptx_reader::slide(const xml_node* sl, const QString& part)
{
    slide_info s;
    // Each relationship value's first line is its target part, as the section() calls below read
    // it.
    const auto slideRels = src.relationships(part);
    const QString layoutPart = src.related(part, QStringLiteral("/slideLayout")).value(0);
    shared_part* layout = layoutPart.isEmpty() ? nullptr : &this->layout(layoutPart);
    const shared_part* master = layout && !layout->master.isEmpty() ? &this->master(layout->master) : nullptr;
    // The slide starts from its layout's theme and map. Its own override, when present, replaces
    // only the map.
    slide_theme th = layout ? layout->theme : slide_theme();
    const xml_node* ownMap = mapOverride(sl);
    if (ownMap) th.map = colourMap(ownMap);
    if (layout && layout->titleLayout) s.title_slide = true;
    // The slide's own background, else its layout's, else its master's.
    s.background = shown(backgroundOf(sl), th);
    if (s.background.isEmpty() && layout) {
        auto inherited = [&](const slide_theme& in) {
            const QString l = shown(layout->bg, in);
            return l.isEmpty() && master ? shown(master->bg, in) : l;
        };
        // A slide with its own map recomputes the inherited background in its own theme, because
        // the same references may map to other colours there. Other slides share the value cached
        // on the layout.
        if (ownMap) {
            s.background = inherited(th);
        } else {
            if (!layout->backgroundKnown) layout->shownBackground = inherited(layout->theme);
            layout->backgroundKnown = true;
            s.background = layout->shownBackground;
        }
    }
    // p:wipe and p:fade always set the transition, even over an earlier value. Any other p: child
    // sets it only when nothing is set yet, so <p:push/> alone gives "push".
    if (const xml_node* tr = sl->find(QStringLiteral("p:transition"))) {
        for (const xml_node* e : tr->children()) {
            if (e->name == QLatin1String("p:wipe")) s.transition = wipeWord(e->attr(QStringLiteral("dir"), QStringLiteral("l")));
            else if (e->name == QLatin1String("p:fade")) s.transition = QStringLiteral("fade");
            else if (s.transition.isEmpty() && e->name.startsWith(QLatin1String("p:"))) s.transition = e->name.mid(2);
        }
    }
    // Maps each shape's cNvPr id to its placeholder class, or "other" for a shape that is not a
    // placeholder. Entrance animations name their targets through this map.
    QHash<QString, QString> classById;
    const xml_node* titleShape = nullptr;
    const xml_node* topmost = nullptr;
    // Shapes without a:off get 1e17, which is still under this sentinel. A non-blank shape with no
    // offset can therefore still be chosen when no shape has one.
    double topY = 1e18;
    for (const xml_node* sp : sl->find_all(QStringLiteral("p:sp"))) {
        const QString cls = phType(sp);
        if (const xml_node* c = sp->find(QStringLiteral("p:cNvPr")))
            classById.insert(c->attr(QStringLiteral("id")), cls.isEmpty() ? QStringLiteral("other") : cls);
        if (cls == QLatin1String("subtitle")) s.title_slide = true;
        const xml_node* tx = sp->child(QStringLiteral("p:txBody"));
        if (!tx) continue;
        QStringList paras;
        // The a:t texts of each paragraph are joined without separators, and the paragraphs are
        // joined by newlines.
        for (const xml_node* ap : tx->find_all(QStringLiteral("a:p"))) {
            QString t;
            for (const xml_node* a : ap->find_all(QStringLiteral("a:t"))) t += a->all_text();
            paras << t;
        }
        const QString text = paras.join(QLatin1Char('\n'));
        s.texts << text;
        if (cls == QLatin1String("title") && !titleShape) titleShape = sp;
        const xml_node* off = sp->find(QStringLiteral("a:off"));
        const double y = off ? off->attr(QStringLiteral("y")).toDouble() : 1e17;
        if (!text.trimmed().isEmpty() && y < topY) {
            topY = y;
            topmost = sp;
        }
    }
    if (!titleShape) titleShape = topmost;
    if (titleShape) {
        QString t;
        for (const xml_node* a : titleShape->find_all(QStringLiteral("a:t"))) t += a->all_text();
        s.title = normalText(t);
        // A run's font and size: its own, else the list styles of its
        // shape, of the layout's and the master's placeholder, and the
        // master's title style; theme fonts ("+mj-ea") name the theme's,
        // an East Asian one for the run's East Asian language.
        const xml_node* ph = titleShape->find(QStringLiteral("p:ph"));
        const QString type = ph ? ph->attr(QStringLiteral("type")) : QString();
        QList<const xml_node*> lists;
        // Tried in this order: the shape's own list style, then the layout's placeholder of the
        // same type, then the master's title placeholder, then the master's titleStyle, or
        // otherStyle for a shape that is not a placeholder. Null entries are skipped below.
        if (const xml_node* tx = titleShape->child(QStringLiteral("p:txBody"))) lists << tx->child(QStringLiteral("a:lstStyle"));
        if (ph) lists << (layout ? layout->list(type) : nullptr) << (master ? master->list(QStringLiteral("title")) : nullptr);
        if (const xml_node* ts = master ? (ph ? master->titleStyle : master->otherStyle) : nullptr) lists << ts;
        for (const xml_node* ap : titleShape->find_all(QStringLiteral("a:p"))) {
            const xml_node* ppr = ap->child(QStringLiteral("a:pPr"));
            // The lvl attribute is clamped to 0–8 and picks a:lvl1pPr to a:lvl9pPr, so lvl="2"
            // reads a:lvl3pPr.
            const QString level = QStringLiteral("a:lvl%1pPr").arg(qBound(0, ppr ? ppr->attr(QStringLiteral("lvl")).toInt() : 0, 8) + 1);
            QList<const xml_node*> chain;
            for (const xml_node* l : lists)
                if (const xml_node* lv = l ? l->child(level) : nullptr)
                    if (const xml_node* d = lv->child(QStringLiteral("a:defRPr"))) chain << d;
            // Only runs and fields carry fonts; line breaks and paragraph properties are skipped.
            for (const xml_node* r : ap->children()) {
                if (r->name != QLatin1String("a:r") && r->name != QLatin1String("a:fld")) continue;
                const QString rt = r->all_text();
                if (rt.trimmed().isEmpty()) continue; // a blank shows no font
                QList<const xml_node*> props = chain;
                // The run's own a:rPr comes first, so its values win over every list style.
                if (const xml_node* rp = r->child(QStringLiteral("a:rPr"))) props.prepend(rp);
                run_format f;
                const bool cjk = has_cjk(rt);
                QString lang;
                // The first typeface and the first non-zero size win. sz is in hundredths of a
                // point, so 4400 gives 44, and a missing sz reads as 0 and lets the search
                // continue. The first East Asian lang or altLang found is kept for the theme's
                // face.
                for (const xml_node* pr : props) {
                    if (f.font.isEmpty())
                        if (const xml_node* e = pr->child(cjk ? QStringLiteral("a:ea") : QStringLiteral("a:latin")))
                            f.font = e->attr(QStringLiteral("typeface"));
                    if (f.size == 0) f.size = pr->attr(QStringLiteral("sz")).toDouble() / 100;
                    for (const QString& a : {QStringLiteral("lang"), QStringLiteral("altLang")})
                        if (lang.isEmpty() && eastAsianLanguage(pr->attr(a))) lang = pr->attr(a);
                }
                // Resolves theme names: "+mj-ea" with a Japanese lang gives the major font's East
                // Asian face. A run with no typeface anywhere stays empty.
                f.font = th.face(f.font, lang);
                s.title_runs << f;
            }
        }
    }
    for (const xml_node* pic : sl->find_all(QStringLiteral("p:pic"))) {
        slide_picture sp;
        if (const xml_node* c = pic->find(QStringLiteral("p:cNvPr")))
            sp.name = c->attr(QStringLiteral("descr")).isEmpty() ? c->attr(QStringLiteral("name")) : c->attr(QStringLiteral("descr"));
        // Collects every r:embed anywhere under the picture, depth first. A picture without one is
        // still listed once, with no digest.
        QList<const xml_node*> stack{pic};
        QStringList embeds;
        while (!stack.isEmpty()) {
            const xml_node* n = stack.takeLast();
            if (n->has_attr(QStringLiteral("r:embed"))) embeds << n->attr(QStringLiteral("r:embed"));
            for (const auto& k : n->kids) stack << k.get();
        }
        if (embeds.isEmpty()) s.pictures << sp;
        // Each embed adds its own entry. A relationship id that resolves to no target leaves that
        // entry without a digest.
        for (const QString& e : embeds) {
            slide_picture one = sp;
            const QString target = slideRels.value(e).section(QLatin1Char('\n'), 0, 0);
            if (!target.isEmpty()) one.digest = digest(target);
            s.pictures << one;
        }
    }
    // Only time nodes with presetClass "entr" count. Their target comes from the first p:spTgt
    // below them, giving for example "title:fade".
    for (const xml_node* ctn : sl->find_all(QStringLiteral("p:cTn"))) {
        if (ctn->attr(QStringLiteral("presetClass")) != QLatin1String("entr")) continue;
        QString target = QStringLiteral("other");
        if (const xml_node* tg = ctn->find(QStringLiteral("p:spTgt"))) target = classById.value(tg->attr(QStringLiteral("spid")), target);
        s.animations << target + QLatin1Char(':') + pptxEffect(ctn->attr(QStringLiteral("presetID")).toInt());
    }
    return s;
}

bool readPptx(const office_source& src, presentation_data& pres, QString* why)
{
    // The main part is always read from this fixed path. A failure to read it ends the read with
    // why set.
    const QString main = QStringLiteral("ppt/presentation.xml");
    const auto p = src.part(main, why);
    if (!p) return false;
    const auto rels = src.relationships(main);
    QString w;
    for (const QString& pp : src.related(main, QStringLiteral("/presProps")))
        if (const auto props = src.part(pp, &w))
            if (const xml_node* sp = props->find(QStringLiteral("p:showPr"))) pres.loop = yes(sp->attr(QStringLiteral("loop")));
    pptx_reader rd{src, {}, {}, {}};
    // A slide part the list names again is shown again: it is read once and
    // each further copy counts against the document's budget.
    QHash<QString, qsizetype> done;
    for (const xml_node* id : p->find_all(QStringLiteral("p:sldId"))) {
        if (pres.slides.size() >= kMaxSlides) break;
        const QString part = rels.value(id->attr(QStringLiteral("r:id"))).section(QLatin1Char('\n'), 0, 0);
        if (const auto known = done.constFind(part); known != done.cend()) {
            // When a repeated slide does not fit the budget, every slide gathered so far is
            // dropped and the read fails.
            if (!src.count_again(part, why)) {
                pres.slides.clear();
                return false;
            }
            // The earlier slide is copied out before appending, because appending may reallocate
            // the list that holds it.
            const slide_info copy = pres.slides.at(*known);
            pres.slides << copy;
            continue;
        }
        // A slide id with no target, or an unreadable one, still adds an empty slide, which keeps
        // the later slides' numbers right. Ids without a target are never recorded as repeats.
        const auto sl = part.isEmpty() ? nullptr : src.part(part, &w);
        if (!part.isEmpty()) done.insert(part, pres.slides.size());
        pres.slides << (sl ? rd.slide(sl.get(), part) : slide_info());
    }
    return true;
}

// The slides an item names: "all", a number, or a "|" list of numbers.
QList<int> slideNumbers(const answer_item& item, int count)
{
    // An item without "slide" means every slide.
    const QString v = item.value(QStringLiteral("slide"), QStringLiteral("all"));
    QList<int> out;
    // "all" gives 1..count, or an empty list when there are no slides, which eachSlide reports as
    // a failure.
    if (v.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        for (int i = 1; i <= count; ++i) out << i;
        return out;
    }
    // "last" becomes count, and anything unreadable becomes 0, which eachSlide rejects. With 5
    // slides, "1|last" gives [1, 5].
    for (const QString& n : item.list(QStringLiteral("slide")))
        out << (n.compare(QLatin1String("last"), Qt::CaseInsensitive) == 0 ? count : n.toInt());
    return out;
}

} // namespace

bool read_presentation(const office_source& src, presentation_data& pres, QString* why)
{
    // After a successful read the source's overall budget is checked as well. On any failure pres
    // is reset, so no partial data is left behind.
    const bool read = src.is_odf() ? readOdp(src, pres, why) : readPptx(src, pres, why);
    if (read && src.within_budget(why)) return true;
    pres = presentation_data();
    return false;
}

// The check lambdas hold pres and place by reference, so both must outlive the table. workfile is
// captured by value.
void add_slide_checks(check_table& t, const presentation_data& pres, const workplace& place, const QString& workfile)
{
    // Runs test on each slide the item names.
    auto eachSlide = [&pres](const answer_item& item, const std::function<verdict(const slide_info&, int)>& test) {
        // Stops at the first slide that fails and returns its verdict, so every named slide must
        // pass.
        const QList<int> nums = slideNumbers(item, int(pres.slides.size()));
        if (nums.isEmpty()) return fail(QStringLiteral("the presentation has no slides"));
        for (int n : nums) {
            if (n < 1 || n > pres.slides.size())
                return fail(QStringLiteral("there is no slide %1 (%2 slides)").arg(n).arg(pres.slides.size()));
            const verdict v = test(pres.slides[n - 1], n);
            if (!v.passed) return v;
        }
        return pass();
    };
    t.insert(QStringLiteral("slide_count"), [&pres](const answer_item& item) {
        // The count is only checked when the item gives one. Each "absent" name fails when any
        // slide title contains it after normalization.
        if (item.has(QStringLiteral("count")) && pres.slides.size() != item.value(QStringLiteral("count")).toInt())
            return fail(QStringLiteral("%1 slides").arg(pres.slides.size()));
        for (const QString& gone : item.list(QStringLiteral("absent")))
            for (const slide_info& s : pres.slides)
                if (s.title.contains(normalText(gone))) return fail(QStringLiteral("slide \"%1\" is still there").arg(s.title));
        return pass();
    });
    t.insert(QStringLiteral("slide_title"), [eachSlide](const answer_item& item) {
        return eachSlide(item, [&item](const slide_info& s, int n) {
            // The slide's title was normalized when read, so only the expected text is normalized
            // here before the exact comparison.
            if (item.has(QStringLiteral("text")) && s.title != normalText(item.value(QStringLiteral("text"))))
                return fail(QStringLiteral("slide %1's title is \"%2\"").arg(n).arg(s.title));
            // The font and size hold for every run of the title.
            if ((item.has(QStringLiteral("font")) || item.has(QStringLiteral("size"))) && s.title_runs.isEmpty())
                return fail(QStringLiteral("slide %1 has no title text").arg(n));
            for (const run_format& r : s.title_runs) {
                if (item.has(QStringLiteral("font")) && !same_font(item.value(QStringLiteral("font")), r.font))
                    return fail(QStringLiteral("slide %1's title font is \"%2\"").arg(n).arg(r.font));
                // A size within 0.25 pt passes: 44.2 against 44 passes, and 44.5 fails.
                if (item.has(QStringLiteral("size")) && std::abs(r.size - item.value(QStringLiteral("size")).toDouble()) > 0.25)
                    return fail(QStringLiteral("slide %1's title size is %2 pt").arg(n).arg(r.size));
            }
            // A case-insensitive layout "title" requires title_slide, set either by the layout or
            // by a subtitle placeholder.
            if (item.value(QStringLiteral("layout")).compare(QLatin1String("title"), Qt::CaseInsensitive) == 0 && !s.title_slide)
                return fail(QStringLiteral("slide %1 is not a title slide").arg(n));
            return pass();
        });
    });
    t.insert(QStringLiteral("transition"), [eachSlide](const answer_item& item) {
        return eachSlide(item, [&item](const slide_info& s, int n) {
            // The expected effect is lowercased and compared exactly, so "Fade" matches "fade".
            return s.transition == item.value(QStringLiteral("effect")).toLower()
                       ? pass()
                       : fail(QStringLiteral("slide %1's transition is \"%2\"").arg(n).arg(s.transition.isEmpty() ? QStringLiteral("none") : s.transition));
        });
    });
    t.insert(QStringLiteral("animation"), [eachSlide](const answer_item& item) {
        return eachSlide(item, [&item](const slide_info& s, int n) {
            // An empty target accepts any target. The effect is whatever follows the first colon
            // and is compared with the lowercased expectation.
            const QString target = item.value(QStringLiteral("target"));
            for (const QString& a : s.animations)
                if ((target.isEmpty() || a.section(QLatin1Char(':'), 0, 0) == target) &&
                    a.section(QLatin1Char(':'), 1) == item.value(QStringLiteral("effect")).toLower())
                    return pass();
            return fail(QStringLiteral("slide %1's entrance effects: %2").arg(n).arg(s.animations.isEmpty() ? QStringLiteral("none") : s.animations.join(QStringLiteral(", "))));
        });
    });
    t.insert(QStringLiteral("background"), [eachSlide](const answer_item& item) {
        return eachSlide(item, [&item](const slide_info& s, int n) {
            // An empty background is reported as "not filled".
            return colour_matches(item.value(QStringLiteral("color")), s.background)
                       ? pass()
                       : fail(QStringLiteral("slide %1's background is %2").arg(n).arg(s.background.isEmpty() ? QStringLiteral("not filled") : s.background));
        });
    });
    t.insert(QStringLiteral("image"), [eachSlide, &place, workfile](const answer_item& item) {
        // The file sits next to the work file.
        const QString dir = QFileInfo(workfile).path();
        const QString rel = (dir == QLatin1String(".") ? QString() : dir + QLatin1Char('/')) + item.value(QStringLiteral("file"));
        QString why;
        const QString path = place.resolve(rel, &why);
        QByteArray want;
        // When the path does not resolve, want stays empty and pictures can match only by name.
        // The digest is computed once per item, not once per slide.
        if (!path.isEmpty()) want = picture_digest(read_bounded(path, kMaxPicture, &why));
        // completeBaseName drops only the last suffix, so "pics/logo.v2.png" gives "logo.v2", and
        // a picture named "logo.v2.jpg" matches it.
        const QString base = QFileInfo(item.value(QStringLiteral("file"))).completeBaseName();
        return eachSlide(item, [&](const slide_info& s, int n) {
            for (const slide_picture& p : s.pictures)
                if ((!want.isEmpty() && p.digest == want) || (!base.isEmpty() && QFileInfo(p.name).completeBaseName() == base))
                    return pass();
            return fail(s.pictures.isEmpty() ? QStringLiteral("slide %1 has no picture").arg(n)
                                             : QStringLiteral("slide %1 has no picture of \"%2\"").arg(n).arg(item.value(QStringLiteral("file"))));
        });
    });
    t.insert(QStringLiteral("show"), [&pres](const answer_item& item) {
        // Looping is only compared when the item gives "loop"; an item without it always passes.
        if (item.has(QStringLiteral("loop")) && pres.loop != yes(item.value(QStringLiteral("loop"))))
            return fail(pres.loop ? QStringLiteral("the show loops") : QStringLiteral("the show does not loop"));
        return pass();
    });
    // Looks for a raw substring in every text body of every slide, with no normalization.
    // text_present needs every listed text to appear, and text_absent needs none to.
    auto anyText = [&pres](const QString& s) {
        for (const slide_info& sl : pres.slides)
            for (const QString& x : sl.texts)
                if (x.contains(s)) return true;
        return false;
    };
    t.insert(QStringLiteral("text_present"), [anyText](const answer_item& item) {
        for (const QString& s : item.list(QStringLiteral("text")))
            if (!anyText(s)) return fail(QStringLiteral("\"%1\" is not in the presentation").arg(s));
        return pass();
    });
    t.insert(QStringLiteral("text_absent"), [anyText](const answer_item& item) {
        for (const QString& s : item.list(QStringLiteral("text")))
            if (anyText(s)) return fail(QStringLiteral("\"%1\" is still in the presentation").arg(s));
        return pass();
    });
}
