#pragma once
// The examination modules and their names in every store the system uses.
#include <QString>
#include <array>

enum class exam_module { wincz, wzlr, word, excel, ppt, fp, net, outlook, selsin, selmul };

struct module_names {
    exam_module member;
    const char* key;          // module key
    const char* switch_key;   // system.ini [system]
    const char* count_key;    // system.ini [number]
    const char* weight_key;   // system.ini [score] ("" when none)
    const char* god_key;      // god.ini [exam] ("" when none)
    const char* examini;      // exam.ini section ("" when none)
    const char* ksksxx_col;   // ksksxx column ("" when none)
    const char* ksfshk_col;   // ksfshk column
    const char* ans_type;     // ans_k.ans_type ("" when none)
};

inline constexpr std::array<module_names, 10> all_modules{{
    {exam_module::wincz, "wincz", "wincz", "windows", "wincz", "wincz", "wincz", "t_wincz", "sc_wincz", "windows"},
    {exam_module::wzlr, "wzlr", "wzlr", "wzlr", "wzlr", "wzlr", "wzlr", "t_wzlr", "sc_wzlr", ""},
    {exam_module::word, "word", "word", "word", "word", "word", "word", "t_word", "sc_word", "word"},
    {exam_module::excel, "excel", "excel", "excel", "excel", "excel", "excel", "t_excel", "sc_excel", "excel"},
    {exam_module::ppt, "ppt", "ppt", "ppt", "ppt", "ppt", "ppt", "t_ppt", "sc_ppt", "ppt"},
    {exam_module::fp, "fp", "fp", "fp", "fp", "fp", "FP", "t_fp", "sc_fp", "FP"},
    {exam_module::net, "net", "net", "net", "net", "net", "", "t_net", "sc_net", ""},
    {exam_module::outlook, "outlook", "net", "outlook", "", "outlook", "", "t_outlook", "sc_mail", ""},
    {exam_module::selsin, "selsin", "selsin", "selsin", "selsin", "", "selsin", "", "sc_selsin", ""},
    {exam_module::selmul, "selmul", "selmul", "selmul", "selmul", "", "selmul", "", "sc_selmul", ""},
}};

inline const module_names& names_of(exam_module m) { return all_modules[size_t(m)]; }

// The most choice questions of a module, answer files or pictures of a module
// that the pages, the grading and the preparation handle: a count read from a
// damaged file or bank cannot make any of them work without end.
inline constexpr int max_item_count = 999;

// The ksfshk score columns in their fixed order (full-row reads and writes, the
// score datagram).
inline constexpr std::array<const char*, 10> ksfshk_score_columns{
    "sc_wincz", "sc_wzlr", "sc_word", "sc_excel", "sc_net", "sc_mail", "sc_ppt", "sc_fp", "sc_selsin", "sc_selmul"};

// The remaining-time text: minutes without leading zeros followed by exactly two
// digits of seconds ("9000", "8930", "030").
struct remaining_time {
    int minutes = 0;
    int seconds = 0;
};
remaining_time parse_time_text(const QString& text);
QString make_time_text(int minutes, int seconds);
