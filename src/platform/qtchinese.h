#pragma once
// Qt's own dialogs in Chinese where Qt's catalogue of Chinese texts and the
// system's locale fall short: the program sets Chinese as its default locale
// and loads Qt's catalogue at start; these add what that leaves in English.
class QFileDialog;
class QObject;
class QTranslator;

namespace qtchinese {

// The words of Qt's file dialog its catalogue lacks (the type "Folder", ...).
QTranslator* missing_words(QObject* parent);

// Shows the sizes and dates of a (Qt-drawn) file dialog in the default locale;
// Qt's file model writes them in the system's, English under the C locale.
void localise(QFileDialog& dialog);

} // namespace qtchinese
