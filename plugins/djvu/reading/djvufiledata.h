#pragma once

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QString>

// The bytes of one file of a DjVu document (the main file or a part of an indirect one), mapped
// into memory rather than read, so that a file of any size costs no memory of its own until the
// library copies what it is handed.
//
// Only a regular file is opened: a FIFO, a device or a link to one is refused before anything
// could block on it or read it without end. The bytes end where the file's outer IFF chunk
// says it does, so that whatever follows it, however large, is never handed on.
//
// Immutable once open, so that the threads sharing it may read it at once.
class DjvuFileData
{
    Q_DECLARE_TR_FUNCTIONS(DjvuFileData)

public:
    // Null, with a message for the user in error, when the file is missing, no regular file,
    // cannot be mapped or does not begin as a DjVu file does.
    static std::shared_ptr<const DjvuFileData> open(const QString& path, QString* error);

    ~DjvuFileData();

    DjvuFileData(const DjvuFileData&) = delete;
    DjvuFileData& operator=(const DjvuFileData&) = delete;

    qint64 size() const { return m_size; }

    // Hands the bytes to sink in pieces of at most a mebibyte, in order, until sink returns
    // false; false when it did.
    bool feed(const std::function<bool(const char* data, qint64 size)>& sink) const;

private:
    DjvuFileData() = default;

    QFile m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
};
