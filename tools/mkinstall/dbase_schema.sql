-- The transfer database template: the score table and the roster table of an
-- import file.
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

CREATE TABLE xuesheng (
  examcode TEXT,
  schno    TEXT,
  sname    TEXT,
  sex      TEXT,
  zhye     TEXT,
  xueyuan  TEXT
);
