/*
 * Defines the seed content: the list of top-level work folders, and the full list of files, each a
 * path relative to the work folder with bytes made by the documents builders. seed_material runs
 * one helper per subject in a fixed order, and each helper appends its files to one shared list.
 * Every path starts with one of the seed_folders names, but many also pass through subfolders that
 * are not in that list, such as web1 to web8 or the Winkt subfolders. The parent folder of each
 * file therefore has to be created before it is written. Several files refer to one another by
 * relative name and must stay side by side.
 */
#include "material.h"

#include "documents.h"

using namespace documents;

// There are six top-level folders, relative to the work folder, and each subject helper below
// writes into exactly one of them.
QStringList seed_folders()
{
    return {QStringLiteral("Winkt"),    QStringLiteral("wordkt"), QStringLiteral("Excelkt"),
            QStringLiteral("Powpitkt"), QStringLiteral("fropkt"), QStringLiteral("netkt")};
}

namespace {

// Windows basic operation: files and folders to copy, move, rename, delete and
// change (questions 1 and 2).
void windows(QList<material_file>& out)
{
    // This is a tab-separated table with a header and four pupils. Its scores are the same as the
    // first four data rows of excel1.fods.
    out << material_file{QStringLiteral("Winkt/素材/成绩单.txt"),
                         plain({QStringLiteral("姓名\t语文\t数学\t英语"), QStringLiteral("张明\t86\t92\t78"),
                                QStringLiteral("李华\t91\t85\t88"), QStringLiteral("王芳\t79\t96\t90"),
                                QStringLiteral("赵磊\t88\t73\t85")})};
    // This is comma-separated with a header row. plain gives it CR LF line ends.
    out << material_file{
        QStringLiteral("Winkt/素材/通讯录.csv"),
        plain({QStringLiteral("姓名,电话,电子邮件"), QStringLiteral("王芳,13800000001,wangfang@example.com"),
               QStringLiteral("李华,13800000002,lihua@example.com"),
               QStringLiteral("陈晨,13800000003,chenchen@example.com")})};
    // The file name ends in .tmp, and its single line says the file may be deleted.
    out << material_file{QStringLiteral("Winkt/素材/临时.tmp"), plain({QStringLiteral("临时文件，可以删除。")})};
    // The page title and the h1 heading carry the same text. The body is passed as markup, so its
    // tags are written as they stand.
    out << material_file{
        QStringLiteral("Winkt/网页/校园新闻.html"),
        html(QStringLiteral("校园新闻"),
             QStringLiteral("<h1>校园新闻</"
                            "h1>\n<p>我校学生在全省大学生计算机应用能力竞赛中获得一等奖两项、二等奖三项。</p>"))};
    out << material_file{
        QStringLiteral("Winkt/网页/招生简章.html"),
        html(QStringLiteral("招生简章"),
             QStringLiteral("<h1>招生简章</h1>\n<p>本年度计划招收计算机应用技术专业学生一百二十名。</p>"))};
    // This plain note sits beside the two pages in the same subfolder.
    out << material_file{QStringLiteral("Winkt/网页/备注.txt"),
                         plain({QStringLiteral("本文件夹中的网页供练习使用。")})};
    // This is the only file in its subfolder.
    out << material_file{QStringLiteral("Winkt/旧资料/旧通知.txt"), plain({QStringLiteral("本通知已过期。")})};
    // This note lies directly in Winkt rather than in a subfolder.
    out << material_file{QStringLiteral("Winkt/说明.txt"),
                         plain({QStringLiteral("Windows 基本操作练习说明"),
                                QStringLiteral("请按题目要求在 Winkt 文件夹中完成文件和文件夹的操作。")})};
}

// There are two text documents, each a level-1 heading followed by its paragraphs.
void word(QList<material_file>& out)
{
    // The list has five entries, so the document gets five paragraphs under the heading. The
    // second entry is split across source lines only by literal concatenation and is still one
    // paragraph.
    out << material_file{
        QStringLiteral("wordkt/word1.fodt"),
        text(QStringLiteral("关于举办计算机应用能力竞赛的通知"),
             {QStringLiteral("各学院、各班级："),
              QStringLiteral("为提高同学们的电脑应用水平，激发学习信息技术的兴趣，学校决定于五月下旬举办第五"
                             "届计算机应用能力竞赛。"
                             "现将有关事项通知如下："),
              QStringLiteral("一、竞赛内容：文字录入、文字处理、电子表格和演示文稿制作。"),
              QStringLiteral("二、参赛对象：全校在读学生，每班限报五人。"),
              QStringLiteral("三、报名方式：请各班于五月十五日前将报名表交至教务处。比赛在学校电脑中心举行，"
                             "请参赛同学提前熟悉电脑操作环境。")})};
    // The heading is followed by three paragraphs.
    out << material_file{
        QStringLiteral("wordkt/word2.fodt"),
        text(
            QStringLiteral("信息技术与现代生活"),
            {QStringLiteral("信息技术是指获取、传递、处理和利用信息的技术。随着计算机和互联网的普及，信息技术已经深入到"
                            "学习、工作和生活的各个方面，人们可以通过网络查阅资料、在线学习、购物和交流。"),
             QStringLiteral("在学习中，电子教材、网络课程和在线测验让学习不再受时间和地点的限制；在工作中，办公自动化"
                            "软件大大提高了文字处理、数据统计和信息发布的效率。"),
             QStringLiteral(
                 "同时，我们也要增强信息安全意识，保护好个人信息，不传播不良信息，做一个文明的网络公民。")})};
}

// There are two one-sheet spreadsheets, whose number-like cells are stored as float cells.
void excel(QList<material_file>& out)
{
    // The first row holds one title cell and the second holds six headers. Each data row has a
    // name and three scores, so the width is six and the last two header columns have no cells
    // below them. The scores parse as numbers and become float cells; the names become string
    // cells.
    out << material_file{
        QStringLiteral("Excelkt/excel1.fods"),
        spreadsheet(QStringLiteral("Sheet1"),
                    {{QStringLiteral("高一（3）班期中考试成绩表")},
                     {QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                      QStringLiteral("总分"), QStringLiteral("平均分")},
                     {QStringLiteral("张明"), QStringLiteral("86"), QStringLiteral("92"), QStringLiteral("78")},
                     {QStringLiteral("李华"), QStringLiteral("91"), QStringLiteral("85"), QStringLiteral("88")},
                     {QStringLiteral("王芳"), QStringLiteral("79"), QStringLiteral("96"), QStringLiteral("90")},
                     {QStringLiteral("赵磊"), QStringLiteral("88"), QStringLiteral("73"), QStringLiteral("85")},
                     {QStringLiteral("陈晨"), QStringLiteral("95"), QStringLiteral("89"), QStringLiteral("92")},
                     {QStringLiteral("刘洋"), QStringLiteral("72"), QStringLiteral("81"), QStringLiteral("69")},
                     {QStringLiteral("孙丽"), QStringLiteral("84"), QStringLiteral("77"), QStringLiteral("95")},
                     {QStringLiteral("周强"), QStringLiteral("90"), QStringLiteral("94"), QStringLiteral("83")}})};
    // The layout is the same: a title row, six headers, five product rows with four quarterly
    // figures each, and a final row with only a label in its first cell. The last header column
    // and the rest of that final row are left without cells.
    out << material_file{
        QStringLiteral("Excelkt/excel2.fods"),
        spreadsheet(QStringLiteral("Sheet1"),
                    {{QStringLiteral("2023年家电销售统计表（单位：台）")},
                     {QStringLiteral("产品"), QStringLiteral("第一季度"), QStringLiteral("第二季度"),
                      QStringLiteral("第三季度"), QStringLiteral("第四季度"), QStringLiteral("全年合计")},
                     {QStringLiteral("电视机"), QStringLiteral("320"), QStringLiteral("280"), QStringLiteral("300"),
                      QStringLiteral("450")},
                     {QStringLiteral("洗衣机"), QStringLiteral("210"), QStringLiteral("260"), QStringLiteral("240"),
                      QStringLiteral("230")},
                     {QStringLiteral("电冰箱"), QStringLiteral("180"), QStringLiteral("350"), QStringLiteral("410"),
                      QStringLiteral("200")},
                     {QStringLiteral("空调"), QStringLiteral("150"), QStringLiteral("520"), QStringLiteral("610"),
                      QStringLiteral("120")},
                     {QStringLiteral("微波炉"), QStringLiteral("260"), QStringLiteral("190"), QStringLiteral("170"),
                      QStringLiteral("310")},
                     {QStringLiteral("最高销量")}})};
}

// There are two presentations and the picture used with them.
void ppt(QList<material_file>& out)
{
    // The first slide has exactly one point, so it becomes a title slide with that point as its
    // subtitle. The other two slides have four points each and become outline lists.
    out << material_file{QStringLiteral("Powpitkt/ppt1.fodp"),
                         presentation({{QStringLiteral("保护环境"), {QStringLiteral("——从身边的小事做起")}},
                                       {QStringLiteral("环境问题"),
                                        {QStringLiteral("大气污染"), QStringLiteral("水资源短缺"),
                                         QStringLiteral("土地荒漠化"), QStringLiteral("生物多样性减少")}},
                                       {QStringLiteral("我们能做什么"),
                                        {QStringLiteral("节约用水用电"), QStringLiteral("垃圾分类投放"),
                                         QStringLiteral("绿色低碳出行"), QStringLiteral("少用一次性用品")}}})};
    // The first slide has one point and becomes a title slide. The last slide also has one point,
    // but it is not first, so it gets an outline list with a single item.
    out << material_file{
        QStringLiteral("Powpitkt/ppt2.fodp"),
        presentation({{QStringLiteral("第十届校园文化节"), {QStringLiteral("主办：校团委　校学生会")}},
                      {QStringLiteral("活动安排"),
                       {QStringLiteral("开幕式（5月20日）"), QStringLiteral("书画摄影作品展"),
                        QStringLiteral("校园歌手大赛"), QStringLiteral("闭幕式暨颁奖晚会")}},
                      {QStringLiteral("往届回顾"),
                       {QStringLiteral("第九届文化节共有二十个社团参加"), QStringLiteral("参与学生超过三千人次")}},
                      {QStringLiteral("欢迎参与"), {QStringLiteral("报名请到校团委办公室")}}})};
    // The SVG caption is escaped and the fill colour is used as given.
    out << material_file{QStringLiteral("Powpitkt/logo.svg"),
                         svg(QStringLiteral("校园文化节"), QStringLiteral("#ffcc66"))};
}

// Pages are spread over eight folders, web1 to web8, and several share one generic title.
void frontpage(QList<material_file>& out)
{
    // The body is three paragraphs with no heading element.
    out << material_file{QStringLiteral("fropkt/web1/index.html"),
                         html(QStringLiteral("未命名网页"),
                              QStringLiteral("<p>欢迎访问我的学校</p>\n"
                                             "<p>我们的学校创建于1958年，是一所历史悠久的省级重点学校。学校环境优美，"
                                             "设施齐全，现有教学班四十八个，在校学生两千余人。</p>\n"
                                             "<p>学校秉承“勤奋、求实、创新”的校训，努力培养全面发展的优秀人才。</p>"))};
    // This page ends with a plain paragraph, not a link, about going back to the first page.
    out << material_file{QStringLiteral("fropkt/web2/table.html"),
                         html(QStringLiteral("课程表"),
                              QStringLiteral("<p>课程表</p>\n<p>请按时上课，不迟到、不早退。</p>\n<p>返回首页</p>"))};
    // The href is relative, so this page and table.html must stay in the same web2 folder.
    out << material_file{
        QStringLiteral("fropkt/web2/index.html"),
        html(QStringLiteral("首页"), QStringLiteral("<h1>班级主页</h1>\n<p><a href=\"table.html\">课程表</a></p>"))};
    // The SVG sits in web2 next to that folder's two pages.
    out << material_file{QStringLiteral("fropkt/web2/flower.svg"),
                         svg(QStringLiteral("春天"), QStringLiteral("#99dd99"))};
    // The body has no heading element; the first paragraph carries the news title.
    out << material_file{QStringLiteral("fropkt/web3/news.html"),
                         html(QStringLiteral("未命名网页"),
                              QStringLiteral("<p>运动会圆满结束</p>\n"
                                             "<p>我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</p>\n"
                                             "<p>本届运动会共有一千二百名运动员参加了四十个项目的比赛，"
                                             "有三人打破校纪录。</p>"))};
    // The picture goes into web3 with news.html.
    out << material_file{QStringLiteral("fropkt/web3/run.svg"),
                         svg(QStringLiteral("运动会"), QStringLiteral("#ffaa88"))};
    // Each group name is its own paragraph under one heading.
    out << material_file{QStringLiteral("fropkt/web4/club.html"),
                         html(QStringLiteral("未命名网页"),
                              QStringLiteral("<h1>课外兴趣小组</h1>\n<p>摄影小组</p>\n<p>书法小组</p>\n"
                                             "<p>编程小组</p>\n<p>欢迎报名</p>"))};
    // The site names are plain paragraphs, not links.
    out << material_file{QStringLiteral("fropkt/web5/links.html"),
                         html(QStringLiteral("未命名网页"),
                              QStringLiteral("<h1>常用网站</h1>\n<p>中国教育网</p>\n<p>学校图书馆</p>"))};
    // This page lies in web5 next to links.html.
    out << material_file{QStringLiteral("fropkt/web5/library.html"),
                         html(QStringLiteral("学校图书馆"),
                              QStringLiteral("<h1>学校图书馆</h1>\n<p>开放时间：每天八点至二十一点。</p>"))};
    // This page has two paragraphs and no heading.
    out << material_file{QStringLiteral("fropkt/web6/score.html"),
                         html(QStringLiteral("未命名网页"),
                              QStringLiteral("<p>成绩统计表</p>\n<p>统计时间：期中考试后一周内。</p>"))};
    // The closing paragraph names the first page but carries no link.
    out << material_file{QStringLiteral("fropkt/web7/travel.html"),
                         html(QStringLiteral("未命名网页"),
                              QStringLiteral("<p>黄山</p>\n"
                                             "<p>黄山位于安徽省南部，以奇松、怪石、云海、温泉“四绝”著称于世。</p>\n"
                                             "<p>返回首页</p>"))};
    // The link is relative, so travel.html must stay in web7 beside this page.
    out << material_file{QStringLiteral("fropkt/web7/index.html"),
                         html(QStringLiteral("首页"), QStringLiteral("<h1>旅游天地</h1>\n"
                                                                     "<p><a href=\"travel.html\">旅游景点</a></p>"))};
    // The picture is placed in web7 beside both pages.
    out << material_file{QStringLiteral("fropkt/web7/huangshan.svg"),
                         svg(QStringLiteral("黄山"), QStringLiteral("#88bbee"))};
    // The title, author and each line of the poem are separate paragraphs.
    out << material_file{QStringLiteral("fropkt/web8/poem.html"),
                         html(QStringLiteral("未命名网页"),
                              QStringLiteral("<p>静夜思</p>\n<p>李白</p>\n<p>床前明月光，疑是地上霜。</p>\n"
                                             "<p>举头望明月，低头思故乡。</p>"))};
}

// There are three files, written straight into netkt.
void network(QList<material_file>& out)
{
    // The heading and three paragraphs are passed as markup; the title is escaped by html().
    out << material_file{
        QStringLiteral("netkt/jsjzs.html"),
        html(QStringLiteral("计算机知识"),
             QStringLiteral("<h1>计算机知识</h1>\n"
                            "<p>1946年，世界上第一台电子数字计算机ENIAC在美国诞生。冯·诺依曼提出了“存储程序”的思想，"
                            "奠定了现代计算机的基本结构。</p>\n"
                            "<p>计算机硬件系统由运算器、控制器、存储器、输入设备和输出设备五大部分组成，"
                            "其中运算器和控制器合称中央处理器（CPU）。</p>\n"
                            "<p>计算机软件分为系统软件和应用软件两大类，操作系统是最重要的系统软件。</p>"))};
    // The img src and table are passed as raw markup. cover.svg is found relative to this page, so
    // it must be written into the same folder.
    out << material_file{QStringLiteral("netkt/book.html"),
                         html(QStringLiteral("推荐书目"),
                              QStringLiteral("<h1>推荐书目</h1>\n<p><img src=\"cover.svg\" alt=\"封面\"></p>\n"
                                             "<table border=\"1\">\n<tr><th>书名</th><th>作者</th></tr>\n"
                                             "<tr><td>计算机应用基础</td><td>张伟</td></tr>\n"
                                             "<tr><td>办公软件高级应用</td><td>李娜</td></tr>\n"
                                             "<tr><td>网页设计与制作</td><td>王强</td></tr>\n</table>"))};
    // This is the cover picture named by book.html's img src.
    out << material_file{QStringLiteral("netkt/cover.svg"), svg(QStringLiteral("推荐书目"), QStringLiteral("#aaccee"))};
}

} // namespace

// The helpers run in subject order, which fixes the order of the returned list. Each call builds a
// new list from scratch.
QList<material_file> seed_material()
{
    QList<material_file> out;
    windows(out);
    word(out);
    excel(out);
    ppt(out);
    frontpage(out);
    network(out);
    return out;
}
