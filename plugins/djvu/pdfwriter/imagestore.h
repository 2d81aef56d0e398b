#pragma once

#include <functional>
#include <mutex>

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

// The compressed page images of one conversion, kept in a temporary file in the conversion's
// folder until their page is written into the PDF, so that a long colour book does not sit in
// memory whole, even while pages finished out of order wait for their turn. The file goes when
// the store does.
//
// Thread-safe: append() runs on the converting threads, copy() on whichever of them writes the
// PDF at the time.
class ImageStore
{
public:
    // Where one image lies in the file.
    struct Span
    {
        qint64 offset = 0;
        qint64 size = 0;
    };

    // False, with a message for the user in error, when the file cannot be made in folder.
    bool open(const QString& folder, QString* error);

    // Thread-safe; false when the file cannot take the bytes (a full disk).
    bool append(const QByteArray& bytes, Span* span);
    // Hands the image to sink in pieces; false when the file cannot be read back.
    bool copy(const Span& span, const std::function<void(const char* data, qint64 size)>& sink);

private:
    std::mutex m_lock;
    QTemporaryFile m_file;
    qint64 m_end = 0;
};
