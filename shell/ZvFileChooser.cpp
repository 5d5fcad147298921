/*
 * Pulls the wildcard patterns out of a filter text, gives them to the file model inside a Qt
 * dialog, and runs that dialog for a single file. ChooseOne sets the dialog up, ApplyFilter hooks
 * in the patterns that Patterns returns, and the result is read after the dialog closes.
 */
#include "shell/ZvFileChooser.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>

namespace ZvFileChooser {

QStringList Patterns(const QString& filter)
{
    QString inside = filter;
    // The last pair of parentheses counts, so "Clips (old) (*.mp4; *.ts)" gives "*.mp4; *.ts";
    // without a pair the whole text is split.
    const int open = filter.lastIndexOf(QLatin1Char('('));
    const int close = filter.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        inside = filter.mid(open + 1, close - open - 1);
    return inside.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
}

void ApplyFilter(QFileDialog& dialog, const QString& filter)
{
    dialog.setNameFilter(filter);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return;
    const QStringList patterns = Patterns(filter);
    // Must follow setNameFilter, which loads the model with Qt's own split.
    model->setNameFilters(patterns);
    // Choosing the (only) filter again would put Qt's own reading back.
    QObject::connect(&dialog, &QFileDialog::filterSelected, model,
                     [model, patterns] { model->setNameFilters(patterns); });
}

QString ChooseOne(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
                  QString* folder)
{
    QFileDialog dialog(parent, caption, startFolder);
    dialog.setObjectName(QStringLiteral("ZvFileChooser"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Needed before ApplyFilter: a native dialog has no QFileSystemModel child to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ApplyFilter(dialog, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (folder)
        *folder = dialog.directory().absolutePath();
    return dialog.selectedFiles().first();
}

} // namespace ZvFileChooser
