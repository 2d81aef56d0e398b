/*
 * Serves qpdf's reads from 64 KiB blocks of the file, kept in a list of at most sixteen in order
 * of use. read, findAndSkipNextEOL and unreadCh only move m_position and copy from memory. blockAt
 * is their one path to the file: it finds or loads the block that holds an offset, reusing the
 * least recently used one, and throws when the file yields fewer bytes than its size at opening
 * promised. seek and tell touch no block, and reads past m_size simply return fewer bytes.
 */
#include "viewer/model/pdf/content/blockfilesource.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace zelmora::Model {

namespace {

constexpr qint64 blockSize = 64 * 1024;
// Enough for the objects of a page and the streams they point to, most of which lie together.
constexpr std::size_t keptBlocks = 16;

} // namespace

BlockFileSource::BlockFileSource(const QString& filePath)
    : m_file(filePath)
    , m_name(filePath.toStdString())
{
    // A file that fails to open keeps m_size at zero, so blockAt returns null and every read
    // returns nothing.
    if (m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_size = m_file.size();
    }
}

// As qpdf's own sources do: the offset of the first end-of-line byte from here on, or of the end
// of the file when there is none, with the position past every end-of-line byte that follows.
qpdf_offset_t BlockFileSource::findAndSkipNextEOL()
{
    while (const Block* block = blockAt(m_position)) {
        const char* begin = block->data.constData() + (m_position - block->start);
        const char* end = block->data.constData() + block->data.size();
        const char* found
            = std::find_if(begin, end, [](char byte) { return byte == '\r' || byte == '\n'; });
        // The position moves to the found byte, or to the block's end so that the loop fetches the
        // next block.
        m_position += found - begin;
        if (found == end) {
            continue;
        }
        const qpdf_offset_t result = m_position;
        char byte = 0;
        // Passes over a whole run of CR and LF bytes; the first other byte is stepped back over so
        // that the next read starts on it.
        while (read(&byte, 1) == 1) {
            if (byte != '\r' && byte != '\n') {
                unreadCh(byte);
                break;
            }
        }
        return result;
    }
    return m_position;
}

std::string const& BlockFileSource::getName() const
{
    return m_name;
}

qpdf_offset_t BlockFileSource::tell()
{
    return m_position;
}

void BlockFileSource::seek(qpdf_offset_t offset, int whence)
{
    qint64 position = offset;
    if (whence == SEEK_CUR) {
        position += m_position;
    } else if (whence == SEEK_END) {
        position += m_size;
    }
    // A position past the end is allowed; reads there return zero bytes.
    if (position < 0) {
        throw std::runtime_error(m_name + ": seek before the start of the file");
    }
    m_position = position;
}

void BlockFileSource::rewind()
{
    m_position = 0;
}

size_t BlockFileSource::read(char* buffer, size_t length)
{
    last_offset = m_position;
    size_t copied = 0;
    while (copied < length) {
        const Block* block = blockAt(m_position);
        if (block == nullptr) {
            break;
        }
        const qint64 from = m_position - block->start;
        // Example: 100 bytes read at offset 65,500 take 36 from the block at 0 and 64 from the
        // block at 65,536.
        const size_t piece = std::min(length - copied, size_t(block->data.size() - from));
        std::memcpy(buffer + copied, block->data.constData() + from, piece);
        copied += piece;
        m_position += qint64(piece);
    }
    return copied;
}

void BlockFileSource::unreadCh(char)
{
    // Only the position steps back; the byte passed is ignored, and the next read fetches it again
    // from its block.
    m_position = std::max<qint64>(0, m_position - 1);
}

const BlockFileSource::Block* BlockFileSource::blockAt(qint64 offset)
{
    if (offset >= m_size) {
        return nullptr;
    }
    // Example: offset 70,000 lies in the block that starts at 65,536.
    const qint64 start = offset - offset % blockSize;
    const auto kept = std::find_if(m_blocks.begin(), m_blocks.end(),
                                   [start](const Block& block) { return block.start == start; });
    if (kept != m_blocks.end()) {
        // A kept block moves to the front, which keeps the list in order of use.
        m_blocks.splice(m_blocks.begin(), m_blocks, kept);
        return &m_blocks.front();
    }
    // The least recently used block's memory serves the new one.
    if (m_blocks.size() >= keptBlocks) {
        m_blocks.splice(m_blocks.begin(), m_blocks, std::prev(m_blocks.end()));
    } else {
        m_blocks.emplace_front();
    }
    Block& block = m_blocks.front();
    block.start = start;
    block.data.resize(blockSize);
    // A failed seek counts as a read of -1 bytes, so the check below throws.
    const qint64 read = m_file.seek(start) ? m_file.read(block.data.data(), blockSize) : -1;
    block.data.resize(qMax<qint64>(0, read));
    // The last block may be short; only fewer bytes than the file held at opening for this block
    // mean it shrank. The short block is dropped so that a later lookup reads it again instead of
    // finding it kept.
    if (read < qMin(blockSize, m_size - start)) {
        m_blocks.pop_front();
        throw std::runtime_error(m_name + ": the file was cut short while it was read");
    }
    return &block;
}

} // namespace zelmora::Model
