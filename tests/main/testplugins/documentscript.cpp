/*
 * The document file is read whole and parsed as JSON. Each of the three sections is then filled
 * from its sub-object. Each reader starts from the struct's defaults and overwrites a field only
 * when its key holds a value of the right type. A missing section or wrong-typed section therefore
 * yields an empty object, and every field keeps its default.
 */
#include "tests/main/testplugins/documentscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zelmora::Test {

namespace {

// The typed readers fall back whenever the key is missing or holds another JSON type. For example,
// "create": "no" keeps the default.
bool readBool(const QJsonObject& object, const char* key, bool fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}

QString readString(const QJsonObject& object, const char* key, const QString& fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

int readInt(const QJsonObject& object, const char* key, int fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // JSON numbers are all doubles. toInt(fallback) also yields the fallback for a number it
    // cannot give as an int.
    return value.isDouble() ? value.toInt(fallback) : fallback;
}

bool readOwnThread(const QJsonObject& object)
{
    // Any value other than "thread", including a missing key, means emitting from start().
    return readString(object, "emitFrom", QString()) == QLatin1String("thread");
}

QList<DocumentScript::Progress> readProgress(const QJsonArray& entries)
{
    QList<DocumentScript::Progress> progress;
    // The loop uses an index because text entries take their 1-based position and the entry count
    // as their numbers.
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QJsonValue entry = entries.at(index);
        if (entry.isObject()) {
            const QJsonObject object = entry.toObject();
            progress.append({readInt(object, "current", 0), readInt(object, "total", 0),
                             readString(object, "detail", QString())});
        } else {
            // For ["Reading", "Writing"] this gives (1, 2, "Reading") and (2, 2, "Writing"). A
            // number or null entry has empty text, so 5 in first place of two gives (1, 2, "").
            progress.append(
                {static_cast<int>(index + 1), static_cast<int>(entries.size()), entry.toString()});
        }
    }
    return progress;
}

DocumentScript::Loader readLoader(const QJsonObject& object, const QDir& documentFolder)
{
    DocumentScript::Loader loader;
    loader.create = readBool(object, "create", loader.create);
    loader.ownThread = readOwnThread(object);
    // A missing or non-array "progress" becomes an empty array, so the loader has no steps.
    loader.progress = readProgress(object.value(QLatin1String("progress")).toArray());
    const QJsonArray warnings = object.value(QLatin1String("warnings")).toArray();
    for (const QJsonValue& warning : warnings)
        loader.warnings.append(warning.toString());
    // "fail", a missing key and unknown words all leave the default, Fail, so no branch is needed
    // for them.
    const QString result = readString(object, "result", QString());
    if (result == QLatin1String("file")) {
        loader.result = DocumentScript::LoaderResult::File;
    } else if (result == QLatin1String("data")) {
        loader.result = DocumentScript::LoaderResult::Data;
    } else if (result == QLatin1String("waitForCancel")) {
        loader.result = DocumentScript::LoaderResult::WaitForCancel;
    }
    const QString pdf = readString(object, "pdf", QString());
    // "out.pdf" in a document at /docs/a.sdoc becomes /docs/out.pdf, while an absolute path stays
    // as given. An empty path stays empty rather than naming the folder.
    loader.pdf = pdf.isEmpty() ? QString() : documentFolder.absoluteFilePath(pdf);
    loader.message = readString(object, "message", loader.message);
    loader.cancelMessage = readString(object, "cancelMessage", loader.cancelMessage);
    return loader;
}

DocumentScript::ImageExport readImageExport(const QJsonObject& object)
{
    DocumentScript::ImageExport imageExport;
    imageExport.supported = readBool(object, "supported", imageExport.supported);
    imageExport.create = readBool(object, "create", imageExport.create);
    imageExport.ownThread = readOwnThread(object);
    // A negative count is clamped to 0.
    imageExport.images = qMax(0, readInt(object, "images", imageExport.images));
    // "finished" has no branch because it is the default, as are unknown words.
    const QString result = readString(object, "result", QString());
    if (result == QLatin1String("fail")) {
        imageExport.result = DocumentScript::ExportResult::Fail;
    } else if (result == QLatin1String("waitForCancel")) {
        imageExport.result = DocumentScript::ExportResult::WaitForCancel;
    }
    imageExport.message = readString(object, "message", imageExport.message);
    imageExport.cancelMessage = readString(object, "cancelMessage", imageExport.cancelMessage);
    return imageExport;
}

DocumentScript::Widget readWidget(const QJsonObject& object, const QByteArray& content)
{
    DocumentScript::Widget widget;
    widget.create = readBool(object, "create", widget.create);
    // Without a "text" string the label shows the file's raw bytes as UTF-8, so a plain-text
    // document shows its own text.
    widget.text = readString(object, "text", QString::fromUtf8(content));
    widget.error = readString(object, "error", widget.error);
    widget.bookmarks = readBool(object, "bookmarks", widget.bookmarks);
    return widget;
}

} // namespace

DocumentScript DocumentScript::read(const QString& documentPath)
{
    QByteArray content;
    QFile file(documentPath);
    // An unreadable file leaves content empty. fromJson then gives a null document, whose object()
    // is empty, so only the defaults apply.
    if (file.open(QIODevice::ReadOnly)) {
        content = file.readAll();
    }
    // A top-level array or invalid JSON also gives an empty object.
    const QJsonObject script = QJsonDocument::fromJson(content).object();
    // A relative document path is resolved against the current directory here.
    const QDir documentFolder = QFileInfo(documentPath).absoluteDir();

    DocumentScript result;
    result.loader = readLoader(script.value(QLatin1String("loader")).toObject(), documentFolder);
    result.imageExport = readImageExport(script.value(QLatin1String("imageExport")).toObject());
    result.widget = readWidget(script.value(QLatin1String("widget")).toObject(), content);
    return result;
}

} // namespace zelmora::Test
