#include "main/bookmarkfile.h"

#include "common/messagebox.h"
#include "main/jsonfile.h"
#include "main/savefailurenotice.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString translated(const char* text)
{
    return QApplication::translate("BookmarkFile", text);
}

SaveFailureNotice& saveFailure()
{
    static SaveFailureNotice notice(translated("Bookmarks cannot be saved to %1."));
    return notice;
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

bool BookmarkFile::Stamp::operator==(const Stamp& other) const
{
    return exists == other.exists && size == other.size && modified == other.modified
        && changed == other.changed;
}

BookmarkFile& BookmarkFile::at(const QString& path)
{
    static std::unique_ptr<BookmarkFile> file;
    if (file == nullptr || file->m_path != path)
        file.reset(new BookmarkFile(path));
    return *file;
}

BookmarkFile::BookmarkFile(QString path)
    : m_path(std::move(path))
{ }

BookmarkFile::Stamp BookmarkFile::stampOnDisk() const
{
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return {};
    return {true, info.size(), info.lastModified(), info.metadataChangeTime()};
}

QJsonObject BookmarkFile::root()
{
    refresh();
    return m_root;
}

void BookmarkFile::refresh()
{
    const Stamp stamp = stampOnDisk();
    if (m_read && stamp == m_stamp)
        return;
    m_read = true;
    m_stamp = stamp;
    m_root = {};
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

bool BookmarkFile::keepUnreadableAside()
{
    refresh();
    if (!m_unreadable)
        return true;
    const QString keptPath = JsonFile::keepAside(m_path);
    if (keptPath.isEmpty())
        return false;
    qWarning("Bookmarks file %s cannot be read; kept as %s", qUtf8Printable(m_path),
             qUtf8Printable(keptPath));
    if (m_tooLarge) {
        showWarning(QApplication::activeWindow(), translated("Warning"),
                    translated("The bookmarks file %1 is too large to be read. It was kept as %2.")
                        .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(keptPath)));
    }
    return true;
}

bool BookmarkFile::save(const QJsonObject& root)
{
    // An unreadable file may still hold the user's bookmarks (a damaged write, a hand edit), so
    // it is never overwritten.
    if (!keepUnreadableAside() || !JsonFile::write(m_path, QJsonDocument(root))) {
        saveFailure().failed(m_path);
        m_read = false;
        return false;
    }
    saveFailure().succeeded();
    m_root = root;
    m_unreadable = false;
    m_tooLarge = false;
    m_stamp = stampOnDisk();
    return true;
}
