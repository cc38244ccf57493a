#pragma once
// The question material of the sample question bank: the files the seed
// program lays out in the examinee's work folder, by path relative to it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct material_file {
    QString path; // relative, "/"-separated
    QByteArray content;
};

// The work subfolders, made first and always (also when empty).
QStringList seed_folders();

// Every file, in the order it is written.
QList<material_file> seed_material();
