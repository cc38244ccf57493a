#pragma once
// The application globals: one set of values shared by every window, user
// object and function for one run of the program.
#include "platform/transaction.h"

#include <QString>

extern transaction sqlca;      // exam database (data source velbran_system)
extern transaction scoretoa;   // transfer database (data source VELBRAN_BAKUP)

extern QString gs_path;        // program folder, with a trailing "/"
extern QString inifile;        // VELBRAN/system.ini in the program folder
extern bool themode;           // true: exam mode; false: practice mode
extern bool ifshow;            // true: question texts on screen
extern bool ifxk;              // question-sheet edition
extern bool ifsend;            // grading window: the person declined to send
extern bool ifquit;            // grading window: closing allowed
extern short wincz, wzlr, word, excel, ppt, fp, net, outlook, selsin, selmul; // module counts
extern short gs_tiqian;        // question-sheet number (1 = "A")
extern QString testdir;        // exam root folder name
extern bool onoff;             // hand-in guard of the examination window and status bar
extern QString gs_examcode;    // current examinee number
extern QString gs_time;        // remaining-time text
extern double gd_zero;         // the scrambled score 0

// The count of a module by its member.
short& module_count(int index); // index of all_modules

// Back to the state before start-up (tests).
void globals_reset();
