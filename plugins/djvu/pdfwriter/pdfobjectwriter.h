#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes the numbered objects of a PDF file one after another, in any order of their numbers, and
// last the cross-reference table and trailer that find them. A number may be handed out before
// its object is written, so that objects written earlier can refer to it.
//
// Runs on one thread at a time; the caller serialises it.
class PdfObjectWriter
{
public:
    // Receives a stream's data in pieces; false when the data cannot be had.
    using Feed = std::function<bool(const std::function<void(const char* data, qint64 size)>&)>;

    explicit PdfObjectWriter(QIODevice& device);

    // Writes the header.
    void begin();
    // The number of an object yet to be written.
    int newObject();

    void writeObject(int number, const QByteArray& body);
    // A stream of length bytes with the entries of its dictionary (besides /Length) and its data.
    void writeStream(int number, const QByteArray& entries, const QByteArray& data);
    void writeStream(int number, const QByteArray& entries, qint64 length, const Feed& feed);

    // Writes the cross-reference table and the trailer naming root as the catalogue; false when a
    // write failed, a stream's data could not be had or a handed-out object was never written.
    bool finish(int root);
    // A write failed or a stream's data could not be had.
    bool failed() const { return m_failed; }

    // Syntax of the objects.
    static QByteArray reference(int number);
    // At most decimals places, without trailing zeros.
    static QByteArray real(double value, int decimals);
    static QByteArray literalString(const QByteArray& bytes);
    static QByteArray hexString(const QByteArray& bytes);
    // Text for the user (outline titles): UTF-16BE with its byte order mark.
    static QByteArray textString(const QString& text);

private:
    void write(const QByteArray& bytes);
    void write(const char* data, qint64 size);
    void startObject(int number);

    QIODevice& m_device;
    qint64 m_offset = 0;
    // Where each object starts, by number; -1 while it is not written.
    std::vector<qint64> m_offsets {-1};
    bool m_failed = false;
};
