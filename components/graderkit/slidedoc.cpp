#include "slidedoc.h"

#include "odfstyles.h"

#include <QFileInfo>
#include <cmath>

namespace {

constexpr int kMaxSlides = 2000;
constexpr qint64 kMaxPicture = 16 * 1024 * 1024;

QString normalText(QString s)
{
    s.replace(QChar(0x3000), QLatin1Char(' '));
    return s.simplified();
}

QString wipeWord(const QString& dir)
{
    if (dir == QLatin1String("r")) return QStringLiteral("wipe-right");
    if (dir == QLatin1String("u")) return QStringLiteral("wipe-up");
    if (dir == QLatin1String("d")) return QStringLiteral("wipe-down");
    return QStringLiteral("wipe-left");
}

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

QByteArray odfPictureData(const office_source& src, const xml_node* image, QString* name)
{
    *name = image->attr(QStringLiteral("xlink:href"));
    if (const xml_node* bin = image->child(QStringLiteral("office:binary-data"))) {
        const QByteArray b64 = bin->all_text().toLatin1();
        if (b64.size() > kMaxPicture * 4 / 3 + 16) return {};
        return QByteArray::fromBase64(b64);
    }
    if (src.zip && !name->contains(QLatin1String("://")) && !name->startsWith(QLatin1Char('/')) && !name->contains(QLatin1String(".."))) {
        QString w;
        return src.zip->read(name->startsWith(QLatin1String("./")) ? name->mid(2) : *name, &w);
    }
    return {};
}

bool readOdp(const office_source& src, presentation_data& pres, QString* why)
{
    const xml_node* body = src.content->find(QStringLiteral("office:presentation"));
    if (!body) {
        if (why) *why = QStringLiteral("the document is not a presentation");
        return false;
    }
    const odf_styles st(src.odf_roots());
    const xml_node* stylesRoot = src.styles ? src.styles.get() : src.content.get();
    QHash<QString, const xml_node*> layouts, masters;
    for (const xml_node* l : stylesRoot->find_all(QStringLiteral("style:presentation-page-layout"))) layouts.insert(l->attr(QStringLiteral("style:name")), l);
    for (const xml_node* m : stylesRoot->find_all(QStringLiteral("style:master-page"))) masters.insert(m->attr(QStringLiteral("style:name")), m);
    if (const xml_node* s = src.content->find(QStringLiteral("presentation:settings")))
        pres.loop = yes(s->attr(QStringLiteral("presentation:endless")));
    const QString DP = QStringLiteral("style:drawing-page-properties");
    for (const xml_node* page : body->children(QStringLiteral("draw:page"))) {
        if (pres.slides.size() >= kMaxSlides) break;
        slide_info s;
        const QString ps = page->attr(QStringLiteral("draw:style-name"));
        s.transition = odfTransition(st.prop(QStringLiteral("drawing-page"), ps, DP, QStringLiteral("smil:type")),
                                     st.prop(QStringLiteral("drawing-page"), ps, DP, QStringLiteral("smil:subtype")),
                                     st.prop(QStringLiteral("drawing-page"), ps, DP, QStringLiteral("smil:direction")));
        if (s.transition.isEmpty())
            if (const xml_node* tf = page->find(QStringLiteral("anim:transitionFilter")))
                s.transition = odfTransition(tf->attr(QStringLiteral("smil:type")), tf->attr(QStringLiteral("smil:subtype")),
                                             tf->attr(QStringLiteral("smil:direction")));
        auto fillOf = [&](const QString& style) {
            return st.prop(QStringLiteral("drawing-page"), style, DP, QStringLiteral("draw:fill")) == QLatin1String("solid")
                       ? st.prop(QStringLiteral("drawing-page"), style, DP, QStringLiteral("draw:fill-color"))
                       : QString();
        };
        s.background = fillOf(ps);
        if (s.background.isEmpty())
            if (const xml_node* m = masters.value(page->attr(QStringLiteral("draw:master-page-name"))))
                s.background = fillOf(m->attr(QStringLiteral("draw:style-name")));
        if (const xml_node* l = layouts.value(page->attr(QStringLiteral("presentation:presentation-page-layout-name"))))
            for (const xml_node* ph : l->children(QStringLiteral("presentation:placeholder")))
                if (ph->attr(QStringLiteral("presentation:object")) == QLatin1String("subtitle")) s.title_slide = true;
        QHash<QString, QString> classById;
        const xml_node* titleFrame = nullptr;
        const xml_node* topmost = nullptr;
        double topY = 1e9;
        for (const xml_node* f : page->find_all(QStringLiteral("draw:frame"))) {
            const QString cls = f->attr(QStringLiteral("presentation:class"));
            for (const QString& idAttr : {QStringLiteral("draw:id"), QStringLiteral("xml:id")})
                if (f->has_attr(idAttr)) classById.insert(f->attr(idAttr), cls.isEmpty() ? QStringLiteral("other") : cls);
            if (cls == QLatin1String("subtitle")) s.title_slide = true;
            if (const xml_node* tb = f->child(QStringLiteral("draw:text-box"))) {
                const QString text = tb->all_text();
                s.texts << text;
                if (cls == QLatin1String("title") && !titleFrame) titleFrame = f;
                const double y = length_cm(f->attr(QStringLiteral("svg:y")));
                if (!text.trimmed().isEmpty() && !std::isnan(y) && y < topY) {
                    topY = y;
                    topmost = f;
                }
            }
            for (const xml_node* img : f->children(QStringLiteral("draw:image"))) {
                slide_picture p;
                p.data = odfPictureData(src, img, &p.name);
                if (p.name.isEmpty()) p.name = f->attr(QStringLiteral("draw:name"));
                s.pictures << p;
            }
        }
        if (!titleFrame) titleFrame = topmost;
        if (titleFrame) {
            s.title = normalText(titleFrame->child(QStringLiteral("draw:text-box"))->all_text());
            const QString frameStyle = titleFrame->attr(QStringLiteral("presentation:style-name"));
            const QString frameStyle2 = titleFrame->attr(QStringLiteral("draw:style-name"));
            for (const xml_node* p : titleFrame->find_all(QStringLiteral("text:p"))) {
                // The first run with text: its span, its paragraph, then the frame's style.
                const xml_node* span = p->find(QStringLiteral("text:span"));
                const bool cjk = has_cjk(p->all_text());
                auto prop = [&](const QString& attr) {
                    QString v;
                    if (span) v = st.prop(QStringLiteral("text"), span->attr(QStringLiteral("text:style-name")), QStringLiteral("style:text-properties"), attr);
                    if (v.isEmpty()) v = st.prop(QStringLiteral("paragraph"), p->attr(QStringLiteral("text:style-name")), QStringLiteral("style:text-properties"), attr);
                    if (v.isEmpty()) v = st.prop(QStringLiteral("presentation"), frameStyle, QStringLiteral("style:text-properties"), attr);
                    if (v.isEmpty()) v = st.prop(QStringLiteral("graphic"), frameStyle2, QStringLiteral("style:text-properties"), attr);
                    return v;
                };
                QString fn = prop(cjk ? QStringLiteral("style:font-name-asian") : QStringLiteral("style:font-name"));
                s.title_font = fn.isEmpty() ? prop(cjk ? QStringLiteral("style:font-family-asian") : QStringLiteral("fo:font-family"))
                                            : st.font_family(fn);
                const double pt = odf_pt(prop(cjk ? QStringLiteral("style:font-size-asian") : QStringLiteral("fo:font-size")));
                s.title_size = std::isnan(pt) ? 0 : pt;
                break;
            }
        }
        for (const xml_node* par : page->find_all(QStringLiteral("anim:par"))) {
            if (par->attr(QStringLiteral("presentation:preset-class")) != QLatin1String("entrance")) continue;
            QString effect = par->attr(QStringLiteral("presentation:preset-id"));
            effect.remove(QStringLiteral("ooo-entrance-"));
            QString target = QStringLiteral("other");
            for (const QString& el : {QStringLiteral("anim:set"), QStringLiteral("anim:animate"), QStringLiteral("anim:animateMotion"),
                                      QStringLiteral("anim:transitionFilter"), QStringLiteral("anim:animateTransform")})
                if (const xml_node* a = par->find(el); a && a->has_attr(QStringLiteral("smil:targetElement"))) {
                    target = classById.value(a->attr(QStringLiteral("smil:targetElement")), QStringLiteral("other"));
                    break;
                }
            s.animations << target + QLatin1Char(':') + effect;
        }
        pres.slides << s;
    }
    return true;
}

// ---------------------------------------------------------------- OOXML

QString phType(const xml_node* shape)
{
    const xml_node* ph = shape->find(QStringLiteral("p:ph"));
    if (!ph) return {};
    const QString t = ph->attr(QStringLiteral("type"));
    if (t.isEmpty() || t == QLatin1String("body") || t == QLatin1String("obj")) return QStringLiteral("outline");
    if (t == QLatin1String("ctrTitle") || t == QLatin1String("title")) return QStringLiteral("title");
    if (t == QLatin1String("subTitle")) return QStringLiteral("subtitle");
    return t;
}

QString bgColour(const xml_node* root)
{
    const xml_node* bg = root ? root->find(QStringLiteral("p:bg")) : nullptr;
    const xml_node* c = bg ? bg->find(QStringLiteral("a:srgbClr")) : nullptr;
    return c ? QLatin1Char('#') + c->attr(QStringLiteral("val")) : QString();
}

bool readPptx(const office_source& src, presentation_data& pres, QString* why)
{
    const QString main = QStringLiteral("ppt/presentation.xml");
    const auto p = src.part(main, why);
    if (!p) return false;
    const auto rels = src.relationships(main);
    QString w;
    for (const QString& pp : src.related(main, QStringLiteral("/presProps")))
        if (const auto props = src.part(pp, &w))
            if (const xml_node* sp = props->find(QStringLiteral("p:showPr"))) pres.loop = yes(sp->attr(QStringLiteral("loop")));
    for (const xml_node* id : p->find_all(QStringLiteral("p:sldId"))) {
        if (pres.slides.size() >= kMaxSlides) break;
        const QString part = rels.value(id->attr(QStringLiteral("r:id"))).section(QLatin1Char('\n'), 0, 0);
        const auto sl = part.isEmpty() ? nullptr : src.part(part, &w);
        slide_info s;
        if (!sl) {
            pres.slides << s;
            continue;
        }
        const auto slideRels = src.relationships(part);
        s.background = bgColour(sl.get());
        for (const QString& lp : src.related(part, QStringLiteral("/slideLayout"))) {
            const auto layout = src.part(lp, &w);
            if (!layout) continue;
            if (layout->find(QStringLiteral("p:sldLayout")) &&
                layout->find(QStringLiteral("p:sldLayout"))->attr(QStringLiteral("type")) == QLatin1String("title"))
                s.title_slide = true;
            if (s.background.isEmpty()) s.background = bgColour(layout.get());
            if (s.background.isEmpty())
                for (const QString& mp : src.related(lp, QStringLiteral("/slideMaster")))
                    if (const auto master = src.part(mp, &w)) s.background = bgColour(master.get());
        }
        if (const xml_node* tr = sl->find(QStringLiteral("p:transition"))) {
            for (const xml_node* e : tr->children()) {
                if (e->name == QLatin1String("p:wipe")) s.transition = wipeWord(e->attr(QStringLiteral("dir"), QStringLiteral("l")));
                else if (e->name == QLatin1String("p:fade")) s.transition = QStringLiteral("fade");
                else if (s.transition.isEmpty() && e->name.startsWith(QLatin1String("p:"))) s.transition = e->name.mid(2);
            }
        }
        QHash<QString, QString> classById;
        const xml_node* titleShape = nullptr;
        const xml_node* topmost = nullptr;
        double topY = 1e18;
        for (const xml_node* sp : sl->find_all(QStringLiteral("p:sp"))) {
            const QString cls = phType(sp);
            if (const xml_node* c = sp->find(QStringLiteral("p:cNvPr")))
                classById.insert(c->attr(QStringLiteral("id")), cls.isEmpty() ? QStringLiteral("other") : cls);
            if (cls == QLatin1String("subtitle")) s.title_slide = true;
            const xml_node* tx = sp->child(QStringLiteral("p:txBody"));
            if (!tx) continue;
            QStringList paras;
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
            for (const xml_node* r : titleShape->find_all(QStringLiteral("a:r"))) {
                const QString rt = r->all_text();
                if (rt.trimmed().isEmpty()) continue;
                if (const xml_node* rp = r->child(QStringLiteral("a:rPr"))) {
                    const xml_node* f = rp->child(has_cjk(rt) ? QStringLiteral("a:ea") : QStringLiteral("a:latin"));
                    if (!f) f = rp->child(QStringLiteral("a:latin"));
                    s.title_font = f ? f->attr(QStringLiteral("typeface")) : QString();
                    s.title_size = rp->attr(QStringLiteral("sz")).toDouble() / 100;
                }
                break;
            }
        }
        for (const xml_node* pic : sl->find_all(QStringLiteral("p:pic"))) {
            slide_picture sp;
            if (const xml_node* c = pic->find(QStringLiteral("p:cNvPr")))
                sp.name = c->attr(QStringLiteral("descr")).isEmpty() ? c->attr(QStringLiteral("name")) : c->attr(QStringLiteral("descr"));
            QList<const xml_node*> stack{pic};
            QStringList embeds;
            while (!stack.isEmpty()) {
                const xml_node* n = stack.takeLast();
                if (n->has_attr(QStringLiteral("r:embed"))) embeds << n->attr(QStringLiteral("r:embed"));
                for (const auto& k : n->kids) stack << k.get();
            }
            if (embeds.isEmpty()) s.pictures << sp;
            for (const QString& e : embeds) {
                slide_picture one = sp;
                const QString target = slideRels.value(e).section(QLatin1Char('\n'), 0, 0);
                if (!target.isEmpty()) one.data = src.zip->read(target, &w);
                s.pictures << one;
            }
        }
        for (const xml_node* ctn : sl->find_all(QStringLiteral("p:cTn"))) {
            if (ctn->attr(QStringLiteral("presetClass")) != QLatin1String("entr")) continue;
            QString target = QStringLiteral("other");
            if (const xml_node* tg = ctn->find(QStringLiteral("p:spTgt"))) target = classById.value(tg->attr(QStringLiteral("spid")), target);
            s.animations << target + QLatin1Char(':') + pptxEffect(ctn->attr(QStringLiteral("presetID")).toInt());
        }
        pres.slides << s;
    }
    return true;
}

// The slides an item names: "all", a number, or a "|" list of numbers.
QList<int> slideNumbers(const answer_item& item, int count)
{
    const QString v = item.value(QStringLiteral("slide"), QStringLiteral("all"));
    QList<int> out;
    if (v.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        for (int i = 1; i <= count; ++i) out << i;
        return out;
    }
    for (const QString& n : item.list(QStringLiteral("slide")))
        out << (n.compare(QLatin1String("last"), Qt::CaseInsensitive) == 0 ? count : n.toInt());
    return out;
}

} // namespace

bool read_presentation(const office_source& src, presentation_data& pres, QString* why)
{
    return src.is_odf() ? readOdp(src, pres, why) : readPptx(src, pres, why);
}

void add_slide_checks(check_table& t, const presentation_data& pres, const workplace& place, const QString& workfile)
{
    // Runs test on each slide the item names.
    auto eachSlide = [&pres](const answer_item& item, const std::function<verdict(const slide_info&, int)>& test) {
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
        if (item.has(QStringLiteral("count")) && pres.slides.size() != item.value(QStringLiteral("count")).toInt())
            return fail(QStringLiteral("%1 slides").arg(pres.slides.size()));
        for (const QString& gone : item.list(QStringLiteral("absent")))
            for (const slide_info& s : pres.slides)
                if (s.title.contains(normalText(gone))) return fail(QStringLiteral("slide \"%1\" is still there").arg(s.title));
        return pass();
    });
    t.insert(QStringLiteral("slide_title"), [eachSlide](const answer_item& item) {
        return eachSlide(item, [&item](const slide_info& s, int n) {
            if (item.has(QStringLiteral("text")) && s.title != normalText(item.value(QStringLiteral("text"))))
                return fail(QStringLiteral("slide %1's title is \"%2\"").arg(n).arg(s.title));
            if (item.has(QStringLiteral("font")) && !same_font(item.value(QStringLiteral("font")), s.title_font))
                return fail(QStringLiteral("slide %1's title font is \"%2\"").arg(n).arg(s.title_font));
            if (item.has(QStringLiteral("size")) && std::abs(s.title_size - item.value(QStringLiteral("size")).toDouble()) > 0.25)
                return fail(QStringLiteral("slide %1's title size is %2 pt").arg(n).arg(s.title_size));
            if (item.value(QStringLiteral("layout")).compare(QLatin1String("title"), Qt::CaseInsensitive) == 0 && !s.title_slide)
                return fail(QStringLiteral("slide %1 is not a title slide").arg(n));
            return pass();
        });
    });
    t.insert(QStringLiteral("transition"), [eachSlide](const answer_item& item) {
        return eachSlide(item, [&item](const slide_info& s, int n) {
            return s.transition == item.value(QStringLiteral("effect")).toLower()
                       ? pass()
                       : fail(QStringLiteral("slide %1's transition is \"%2\"").arg(n).arg(s.transition.isEmpty() ? QStringLiteral("none") : s.transition));
        });
    });
    t.insert(QStringLiteral("animation"), [eachSlide](const answer_item& item) {
        return eachSlide(item, [&item](const slide_info& s, int n) {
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
        if (!path.isEmpty()) want = read_bounded(path, kMaxPicture, &why);
        const QString base = QFileInfo(item.value(QStringLiteral("file"))).completeBaseName();
        return eachSlide(item, [&](const slide_info& s, int n) {
            for (const slide_picture& p : s.pictures)
                if ((!want.isEmpty() && p.data == want) || (!base.isEmpty() && QFileInfo(p.name).completeBaseName() == base))
                    return pass();
            return fail(s.pictures.isEmpty() ? QStringLiteral("slide %1 has no picture").arg(n)
                                             : QStringLiteral("slide %1 has no picture of \"%2\"").arg(n).arg(item.value(QStringLiteral("file"))));
        });
    });
    t.insert(QStringLiteral("show"), [&pres](const answer_item& item) {
        if (item.has(QStringLiteral("loop")) && pres.loop != yes(item.value(QStringLiteral("loop"))))
            return fail(pres.loop ? QStringLiteral("the show loops") : QStringLiteral("the show does not loop"));
        return pass();
    });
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
