/*
 * Supplies what Qt's Chinese catalogue leaves in English. A translator answers only the file-type
 * words of the icon provider from a fixed table, and a proxy model redraws the size and date
 * columns of a file model in the default locale. localise() switches a dialog to Qt's own drawing
 * and then installs that proxy.
 */
#include "platform/qtchinese.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTranslator>

namespace {

class missing_words_translator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Reports itself as holding translations, since it loads no catalogue file and its words come
    // from the table in translate().
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The file types of Qt's file model.
        static const QHash<QByteArray, QString> words{{"Folder", QStringLiteral("文件夹")},
                                                      {"Drive", QStringLiteral("驱动器")},
                                                      {"Shortcut", QStringLiteral("快捷方式")},
                                                      {"Unknown", QStringLiteral("未知")}};
        // An empty answer means no translation here, so Qt keeps the English word.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return words.value(QByteArray(source));
    }
};

// The size and date columns of the file model in the default locale.
class local_columns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only display text of column 1 (size) and column 3 (date) is replaced; everything else
        // passes through unchanged.
        if (!files || role != Qt::DisplayRole || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        // Folders show an empty size cell.
        if (files->isDir(source)) return QString();
        return QLocale().formattedDataSize(files->size(source));
    }
};

} // namespace

namespace qtchinese {

QTranslator* missing_words(QObject* parent) { return new missing_words_translator(parent); }

void localise(QFileDialog& dialog)
{
    // A proxy model takes effect only in a Qt-drawn dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent, so the proxy is deleted with it.
    dialog.setProxyModel(new local_columns(&dialog));
}

} // namespace qtchinese
