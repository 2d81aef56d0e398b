#pragma once

#include <list>
#include <string>
#include <vector>

#include <QFile>
#include <qpdf/InputSource.hh>

namespace zelmora::Model {

// A file for qpdf to read, through a few blocks of it kept in memory. qpdf reads a file a hundred
// and some bytes at a time and seeks before each piece, which its own file source turns into a
// system call every time: reading the objects of one page took it a millisecond. Reading whole
// blocks and serving the pieces from them makes that a copy in memory.
//
// A file cut short since it was opened, as one written over while it is read, makes every read
// that reaches past its new end throw, as qpdf's sources do on a failed read: qpdf takes the end
// it found at the start for the file's end, and went on looking for the bytes up to there for
// ever. Used by one thread at a time, like the QPDF that reads through it.
class BlockFileSource : public InputSource
{
public:
    // Check isOpen() before handing it to qpdf.
    explicit BlockFileSource(const QString& filePath);

    bool isOpen() const { return m_file.isOpen(); }

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override;
    qpdf_offset_t tell() override;
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override;
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char ch) override;

private:
    struct Block
    {
        qint64 start = 0;
        QByteArray data;
    };

    // The block that holds the byte at `offset`, read when it is not kept; null past the end.
    // Throws std::runtime_error when the block read holds less than the file held at opening.
    const Block* blockAt(qint64 offset);

    QFile m_file;
    const std::string m_name;
    qint64 m_size = 0;
    qint64 m_position = 0;
    // The most recently used first.
    std::list<Block> m_blocks;
};

} // namespace zelmora::Model
