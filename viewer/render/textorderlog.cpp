#include "viewer/render/textorderlog.h"

#include "viewer/render/textorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>

#include <QStandardPaths>
#endif

namespace zelmora {

namespace {

const char variableName[] = "KESTROVA_TEXT_ORDER_LOG";
const QLatin1String fileName("kestrova_text_order.log");
const qsizetype maximumTextLength = 240;

// Guards the first-write flag and keeps the reports of pages built at once from interleaving.
QMutex writeMutex;
bool firstWriteDone = false;

QString defaultLogPath()
{
#ifdef Q_OS_WIN
    return QDir::tempPath() + QLatin1Char('/') + fileName;
#else
    // The shared /tmp would let any other user plant a file or a link under this fixed name
    // before the viewer deletes and appends to it. The application's data folder in the user's
    // home is theirs alone and, unlike the runtime folder (a tmpfs emptied at logout, and absent
    // on some systems), still holds the report after the session that wrote it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty()) {
        return QString();
    }
    return folder + QLatin1Char('/') + fileName;
#endif
}

bool isDefaultPath()
{
    return qgetenv(variableName) == "1";
}

// Opens the log for appending. On POSIX systems a symbolic link at the path is never followed,
// whoever named the path, and a new file is readable by the user alone.
bool openLogFile(QFile* file, const QString& path)
{
#ifdef Q_OS_WIN
    file->setFileName(path);
    return file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
#else
    if (path.isEmpty()) {
        return false;
    }
    if (isDefaultPath()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    if (!file->open(descriptor, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                    QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
#endif
}

} // namespace

bool textOrderLogEnabled()
{
    const QByteArray value = qgetenv(variableName);
    return !value.isEmpty() && value != "0";
}

QString textOrderLogPath()
{
    const QByteArray value = qgetenv(variableName);
    if (value.isEmpty() || value == "0" || isDefaultPath()) {
        return defaultLogPath();
    }
    return QString::fromLocal8Bit(value);
}

void writeTextOrderLog(int pageNumber, int sourceCharacters, int orderedCharacters, int visualLines,
                       int fragments, const QList<QRectF>& columnRects,
                       const QList<int>& columnOrder, const QStringList& visualLineReports,
                       const QStringList& orderLineReports)
{
    if (!textOrderLogEnabled()) {
        return;
    }
    const QString path = textOrderLogPath();
    const QMutexLocker locker(&writeMutex);
    if (!firstWriteDone) {
        // Removing a link removes the link itself, never the file that it points to.
        QFile::remove(path);
        firstWriteDone = true;
    }

    QFile file;
    if (!openLogFile(&file, path)) {
        return;
    }
    QTextStream stream(&file);
    stream << "\n=== Text order page=" << pageNumber
           << " time=" << QDateTime::currentDateTime().toString(Qt::ISODate)
           << " sourceChars=" << sourceCharacters << " orderedChars=" << orderedCharacters
           << " visualLines=" << visualLines << " fragments=" << fragments
           << " columns=" << columnRects.size() << " ===\n";
    for (qsizetype index = 0; index < columnRects.size(); ++index) {
        stream << "COLUMN raw=" << index << " rect=(" << formatLogRect(columnRects.at(index))
               << ")\n";
    }
    stream << "COLUMN_ORDER";
    for (qsizetype index = 0; index < columnOrder.size(); ++index) {
        stream << (index == 0 ? " " : " -> ") << columnOrder.at(index);
    }
    stream << "\n-- visual fragments before column ordering --\n";
    for (const QString& line : visualLineReports) {
        stream << line << '\n';
    }
    stream << "-- final character order used by selection/copy --\n";
    for (const QString& line : orderLineReports) {
        stream << line << '\n';
    }
    stream.flush();
    file.close();
}

QString formatLogRect(const QRectF& rect)
{
    return QStringLiteral("x=%1 y=%2 w=%3 h=%4")
        .arg(rect.left(), 0, 'f', 2)
        .arg(rect.top(), 0, 'f', 2)
        .arg(rect.width(), 0, 'f', 2)
        .arg(rect.height(), 0, 'f', 2);
}

QString formatLogText(const VisualFragment& fragment)
{
    QString input;
    for (const TextOrderCharacter& character : fragment.characters) {
        input.append(character.text);
    }

    QString output;
    bool previousWasSpace = false;
    for (const QChar character : std::as_const(input)) {
        const bool space = character.isSpace();
        if (!space) {
            output.append(character);
        } else if (!previousWasSpace) {
            output.append(QLatin1Char(' '));
        }
        previousWasSpace = space;
        // A pair of surrogates stays whole at the cut.
        if (output.size() >= maximumTextLength && !character.isHighSurrogate()) {
            output.append(QLatin1String("..."));
            break;
        }
    }
    return output.trimmed();
}

QString formatLogDirection(const VisualFragment& fragment)
{
    if (!fragment.rightToLeft && !fragment.mixedDirections) {
        return QString();
    }
    return QStringLiteral(" direction=%1%2")
        .arg(fragment.rightToLeft ? QLatin1String("rtl") : QLatin1String("ltr"),
             fragment.mixedDirections ? QLatin1String(",mixed") : QLatin1String());
}

} // namespace zelmora
