#include "app/globals.h"

transaction sqlca;
transaction scoretoa;
QString gs_path;
QString inifile;
bool themode = false;
bool ifshow = false;
bool ifxk = false;
bool ifsend = false;
bool ifquit = false;
short wincz = 0, wzlr = 0, word = 0, excel = 0, ppt = 0, fp = 0, net = 0, outlook = 0, selsin = 0, selmul = 0;
short gs_tiqian = 0;
QString testdir;
bool onoff = false;
QString gs_examcode;
QString gs_time;
double gd_zero = 0;

short& module_count(int index)
{
    static short* const counts[] = {&wincz, &wzlr, &word, &excel, &ppt, &fp, &net, &outlook, &selsin, &selmul};
    return *counts[index];
}

void globals_reset()
{
    if (sqlca.connected()) sqlca.disconnect();
    if (scoretoa.connected()) scoretoa.disconnect();
    sqlca.dbms.clear();
    sqlca.dbparm.clear();
    scoretoa.dbms.clear();
    scoretoa.dbparm.clear();
    gs_path.clear();
    inifile.clear();
    themode = ifshow = ifxk = ifsend = ifquit = onoff = false;
    for (int i = 0; i < 10; ++i) module_count(i) = 0;
    gs_tiqian = 0;
    testdir.clear();
    gs_examcode.clear();
    gs_time.clear();
    gd_zero = 0;
}

