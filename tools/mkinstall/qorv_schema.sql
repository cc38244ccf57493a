-- The exam database: question bank, roster and examinee tables.
CREATE TABLE ksxx (
  examcode  TEXT PRIMARY KEY,
  stuname   TEXT,
  stusex    TEXT,
  stuline   TEXT,
  stuno     TEXT,
  stuschool TEXT
);

CREATE TABLE ksksxx (
  examcode  TEXT PRIMARY KEY,
  lefttime  TEXT,
  hasping   INTEGER,
  t_wincz   INTEGER,
  t_wzlr    INTEGER,
  t_word    INTEGER,
  t_excel   INTEGER,
  t_net     INTEGER,
  t_ppt     INTEGER,
  t_fp      INTEGER,
  t_outlook INTEGER
);

CREATE TABLE ksfshk (
  examcode  TEXT PRIMARY KEY,
  exammemo  INTEGER,
  sc_wincz  DOUBLE,
  sc_wzlr   DOUBLE,
  sc_word   DOUBLE,
  sc_excel  DOUBLE,
  sc_net    DOUBLE,
  sc_mail   DOUBLE,
  sc_ppt    DOUBLE,
  sc_fp     DOUBLE,
  sc_selsin DOUBLE,
  sc_selmul DOUBLE
);

CREATE TABLE ans_k (
  ans_type TEXT NOT NULL,
  ans_id   INTEGER NOT NULL,
  ans_num  INTEGER,
  pic_num  INTEGER,
  ans_txt  BLOB,
  PRIMARY KEY (ans_type, ans_id)
);

CREATE TABLE ansfile_k (
  ans_type TEXT NOT NULL,
  ans_id   INTEGER NOT NULL,
  ans_num  INTEGER NOT NULL,
  ans_file BLOB,
  PRIMARY KEY (ans_type, ans_id, ans_num)
);

CREATE TABLE pic_k (
  ans_type TEXT NOT NULL,
  ans_id   INTEGER NOT NULL,
  ans_num  INTEGER NOT NULL,
  pic_des  TEXT,
  ans_file BLOB,
  PRIMARY KEY (ans_type, ans_id, ans_num)
);

CREATE TABLE sel_id (
  sel_type INTEGER NOT NULL,
  sel_id   TEXT NOT NULL,
  sel_num  INTEGER,
  sel_all  INTEGER,
  PRIMARY KEY (sel_type, sel_id)
);

CREATE TABLE sel_k (
  chk_sm   INTEGER NOT NULL,
  chk_type TEXT NOT NULL,
  chk_no   INTEGER NOT NULL,
  chk_tm   TEXT,
  chk_1    TEXT,
  chk_2    TEXT,
  chk_3    TEXT,
  chk_4    TEXT,
  chk_answ TEXT,
  PRIMARY KEY (chk_sm, chk_type, chk_no)
);

CREATE TABLE type_k (
  type_id   INTEGER PRIMARY KEY,
  type_memo TEXT
);

CREATE TABLE net_k (
  type_id   INTEGER PRIMARY KEY,
  type_memo BLOB,
  type_txt  BLOB
);

CREATE TABLE mail_k (
  type_id   INTEGER PRIMARY KEY,
  type_memo BLOB
);
