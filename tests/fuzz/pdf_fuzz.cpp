// Opens PDF files through the document model and a document view, as hostile input would reach
// them, to be run under the sanitizers over a folder of damaged files.

#include "tests/fuzz/modelexercise.h"
#include "tests/fuzz/viewexercise.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Folders are searched recursively for files ending in .pdf, in any case.
QStringList collectFiles(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments) {
        if (!QFileInfo(argument).isDir()) {
            files.append(argument);
            continue;
        }
        QStringList found;
        QDirIterator iterator(argument, {QStringLiteral("*.pdf"), QStringLiteral("*.PDF")},
                              QDir::Files, QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            found.append(iterator.next());
        }
        found.sort();
        files += found;
    }
    return files;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The view stores its modes in the viewer settings; they go to a throw-away home.
    const zelmora::Test::IsolatedHome home;
    QApplication app(argc, argv);

    QTextStream out(stdout);
    const QStringList files = collectFiles(app.arguments().mid(1));
    if (files.isEmpty()) {
        out << "usage: pdf_fuzz FILE_OR_FOLDER...\n";
        return 2;
    }

    int failures = 0;
    for (const QString& file : files) {
        QElapsedTimer timer;
        timer.start();
        const QString model = zelmora::Fuzz::exerciseModel(file);
        const QString view = zelmora::Fuzz::exerciseView(file);
        if (view.contains(QLatin1String("not opened"))) {
            ++failures;
        }
        out << file << ": " << model << "; " << view << "; " << timer.elapsed() << " ms\n";
        out.flush();
    }
    out << files.size() << " files, " << failures << " not opened by the view\n";
    return 0;
}
