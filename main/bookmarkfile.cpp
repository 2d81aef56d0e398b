#include "main/bookmarkfile.h"

#include "common/messagebox.h"
#include "main/jsonfile.h"

#include <memory>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>

namespace {

QString translated(const char* text)
{
    return QApplication::translate("BookmarkFile", text);
}

bool isArrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(),
                       [](const QJsonValue& element) { return element.isObject(); });
}

// Missing keys are allowed (they read as empty); keys of the wrong kind are not, since a change
// would replace what they hold.
bool hasBookmarkStructure(const QJsonObject& root)
{
    const QJsonValue entries = root.value(QStringLiteral("bookmarks"));
    if (entries.isUndefined())
        return true;
    if (!isArrayOfObjects(entries))
        return false;
    const QJsonArray array = entries.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& value) {
        const QJsonObject entry = value.toObject();
        const QJsonValue fileName = entry.value(QStringLiteral("fileName"));
        const QJsonValue children = entry.value(QStringLiteral("children"));
        return (fileName.isUndefined() || fileName.isString())
            && (children.isUndefined() || isArrayOfObjects(children));
    });
}

} // namespace

BookmarkFile& BookmarkFile::at(const QString& path)
{
    static std::unique_ptr<BookmarkFile> file;
    if (file == nullptr || file->m_path != path)
        file = std::make_unique<BookmarkFile>(path);
    return *file;
}

BookmarkFile::BookmarkFile(QString path, JsonFileWriter::Write write)
    : m_path(std::move(path))
    , m_saveFailure(translated("Bookmarks cannot be saved to %1."))
{
    QObject* receiver = m_receiver.get();
    m_writer = std::make_unique<JsonFileWriter>(
        m_path,
        [this, receiver] {
            QMetaObject::invokeMethod(
                receiver, [this] { tell(); }, Qt::QueuedConnection);
        },
        std::move(write));
    if (QCoreApplication::instance() != nullptr) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, receiver,
                         [this] { finishAtExit(); });
    }
}

BookmarkFile::~BookmarkFile()
{
    if (!m_ended)
        finishAtExit();
}

QJsonObject BookmarkFile::root()
{
    refresh();
    return m_root;
}

void BookmarkFile::refresh()
{
    // The disk may still hold an older root than memory.
    if (m_writer->busy())
        return;
    collect();
    const FileStamp stamp = FileStamp::of(m_path);
    if (m_read && stamp == m_stamp)
        return;
    m_read = true;
    m_stamp = stamp;
    m_root = {};
    // What the file holds now replaces the root in memory, also one that could not be saved.
    m_unsaved = false;
    m_unreadable = false;
    m_tooLarge = false;

    const JsonFile::Contents contents = JsonFile::read(m_path, maximumBytes);
    if (contents.found == JsonFile::Found::Nothing)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(contents.bytes);
    if (contents.found == JsonFile::Found::File && document.isObject()
        && hasBookmarkStructure(document.object())) {
        m_root = document.object();
        return;
    }
    m_unreadable = true;
    const QFileInfo info(m_path);
    m_tooLarge = info.isFile() && info.size() > maximumBytes;
    qWarning("Bookmarks file %s cannot be read", qUtf8Printable(m_path));
}

bool BookmarkFile::keepUnreadableAside(bool atExit)
{
    refresh();
    if (!m_unreadable)
        return true;
    const QString keptPath = JsonFile::keepAside(m_path);
    if (keptPath.isEmpty())
        return false;
    qWarning("Bookmarks file %s cannot be read; kept as %s", qUtf8Printable(m_path),
             qUtf8Printable(keptPath));
    // Nothing is there now; should the write fail, the root in memory stays the newer one.
    m_stamp = FileStamp::of(m_path);
    m_unreadable = false;
    const bool tooLarge = std::exchange(m_tooLarge, false);
    if (tooLarge && !atExit) {
        showWarning(QApplication::activeWindow(), translated("Warning"),
                    translated("The bookmarks file %1 is too large to be read. It was kept as %2.")
                        .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(keptPath)));
    }
    return true;
}

void BookmarkFile::save(const QJsonObject& root)
{
    if (!write(root, false))
        m_saveFailure.failed(m_path);
}

bool BookmarkFile::write(const QJsonObject& root, bool atExit)
{
    // An unreadable file may still hold the user's bookmarks (a damaged write, a hand edit), so
    // it is never overwritten.
    const bool keptAside = keepUnreadableAside(atExit);
    // What the user did holds while the program runs, also when it cannot be saved.
    m_root = root;
    m_read = true;
    m_unsaved = true;
    m_ended = false;
    if (keptAside)
        m_writer->write(root);
    return keptAside;
}

bool BookmarkFile::collect()
{
    const JsonFileWriter::Report report = m_writer->takeReport();
    if (report.written.has_value())
        m_stamp = *report.written;
    if (report.pending)
        return false;
    if (report.finished > 0) {
        m_unsaved = !report.succeeded;
        m_untold = true;
    }
    return true;
}

void BookmarkFile::tell()
{
    if (!collect() || !std::exchange(m_untold, false))
        return;
    if (m_unsaved)
        m_saveFailure.failed(m_path);
    else
        m_saveFailure.succeeded();
}

void BookmarkFile::waitUntilWritten()
{
    m_writer->waitUntilWritten();
    tell();
}

bool BookmarkFile::waitAtExit()
{
    if (!m_writer->waitUntilWritten(JsonFileWriter::finishingBound)) {
        qWarning("Bookmarks file %s is still being written as the program ends",
                 qUtf8Printable(m_path));
        return false;
    }
    collect();
    return true;
}

void BookmarkFile::finishAtExit()
{
    // The program is ending: a failure goes to the log, not to a box nobody may see.
    if (waitAtExit()) {
        // A file changed on disk meanwhile is what stays, as at any other time.
        refresh();
        const QJsonObject newest = m_root;
        const bool retried = m_unsaved && write(newest, true);
        if ((!retried || waitAtExit()) && m_unsaved)
            qWarning("Bookmarks cannot be saved to %s", qUtf8Printable(m_path));
    }
    m_untold = false;
    m_ended = true;
}
