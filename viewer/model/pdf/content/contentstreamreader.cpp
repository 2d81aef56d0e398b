#include "viewer/model/pdf/content/contentstreamreader.h"

#include "viewer/model/pdf/content/contentscanner.h"

#include <algorithm>
#include <exception>
#include <vector>
#include <zlib.h>

#include <qpdf/Pipeline.hh>

namespace zelmora::Model {

namespace {

// The most of a stream read between two questions to the caller's check.
constexpr std::size_t pieceSize = 64 * 1024;

// Thrown through qpdf's decoding to end it early; qpdf may catch it as the std::exception it
// is, so the pipeline remembers why it ended as well.
class StreamEnded : public std::exception
{
};

} // namespace

// Inflates the data of /FlateDecode streams with one zlib state and one buffer for all of them:
// qpdf's own decoder sets up both anew for every stream, which made a page of tens of thousands
// of small forms cost seconds to count.
class ContentStreamReader::Inflater
{
public:
    Inflater()
        : m_output(outputSize)
    {
        m_ready = inflateInit(&m_stream) == Z_OK;
    }
    ~Inflater()
    {
        if (m_ready) {
            inflateEnd(&m_stream);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool isReady() const { return m_ready; }

    void start()
    {
        inflateReset(&m_stream);
        m_ended = false;
    }

    // Hands each piece inflated from `data` to `use`. Data after the end of the compressed
    // stream, or past an error, is dropped, as Poppler drops it.
    template<typename Use>
    void inflate(unsigned char const* data, size_t size, const Use& use)
    {
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = uInt(size);
        while (!m_ended && m_stream.avail_in > 0) {
            m_stream.next_out = m_output.data();
            m_stream.avail_out = uInt(m_output.size());
            const int result = ::inflate(&m_stream, Z_NO_FLUSH);
            const size_t produced = m_output.size() - m_stream.avail_out;
            m_ended = result != Z_OK && result != Z_BUF_ERROR;
            if (produced > 0) {
                use(m_output.data(), produced);
            } else if (result == Z_BUF_ERROR) {
                break;
            }
        }
    }

private:
    static constexpr size_t outputSize = 64 * 1024;

    z_stream m_stream {};
    std::vector<Bytef> m_output;
    bool m_ready = false;
    bool m_ended = false;
};

namespace {

// Hands a stream's data, inflated when an inflater is given, to a scanner in pieces, and ends
// the reading once the scanner has seen past the budget or the caller's check says to stop.
class ScanPipeline final : public Pipeline
{
public:
    ScanPipeline(ContentScanner& scanner, const std::function<bool()>& shouldStop,
                 ContentStreamReader::Inflater* inflater)
        : Pipeline("content count", nullptr)
        , m_scanner(scanner)
        , m_shouldStop(shouldStop)
        , m_inflater(inflater)
    {
        if (m_inflater != nullptr) {
            m_inflater->start();
        }
    }

    void write(unsigned char const* data, size_t size) override
    {
        if (m_inflater != nullptr) {
            m_inflater->inflate(data, size, [this](const unsigned char* piece, size_t length) {
                scan(piece, length);
            });
        } else {
            scan(data, size);
        }
    }

    void finish() override
    {
        if (!m_spent && !m_stopped) {
            m_scanner.finish();
        }
    }

    bool stopped() const { return m_stopped; }

private:
    void scan(unsigned char const* data, size_t size)
    {
        while (size > 0 && !m_spent && !m_stopped) {
            const size_t piece = std::min(size, pieceSize);
            m_scanner.scan(reinterpret_cast<const char*>(data), piece);
            data += piece;
            size -= piece;
            m_spent = m_scanner.cost().isSpent();
            m_stopped = !m_spent && m_shouldStop && m_shouldStop();
        }
        if (m_spent || m_stopped) {
            throw StreamEnded();
        }
    }

    ContentScanner& m_scanner;
    const std::function<bool()>& m_shouldStop;
    ContentStreamReader::Inflater* const m_inflater;
    bool m_spent = false;
    bool m_stopped = false;
};

// Whether the stream is plain or only deflated, without a predictor, which the counter's own
// inflater reads; qpdf decodes every other.
bool isPlainOrDeflated(QPDFObjectHandle dictionary, bool& deflated)
{
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) {
        filter = filter.getArrayItem(0);
    }
    deflated = filter.isNameAndEquals("/FlateDecode");
    if (!deflated) {
        return filter.isNull();
    }
    QPDFObjectHandle parameters = dictionary.getKey("/DecodeParms");
    if (parameters.isArray() && parameters.getArrayNItems() == 1) {
        parameters = parameters.getArrayItem(0);
    }
    if (parameters.isNull()) {
        return true;
    }
    QPDFObjectHandle predictor
        = parameters.isDictionary() ? parameters.getKey("/Predictor") : QPDFObjectHandle::newNull();
    return parameters.isDictionary()
        && (predictor.isNull() || (predictor.isInteger() && predictor.getIntValue() <= 1));
}

} // namespace

ContentStreamReader::ContentStreamReader()
    : m_inflater(std::make_unique<Inflater>())
{ }

ContentStreamReader::~ContentStreamReader() = default;

bool ContentStreamReader::read(QPDFObjectHandle stream, ContentScanner& scanner,
                               const std::function<bool()>& shouldStop)
{
    bool deflated = false;
    const bool ownDecoding
        = isPlainOrDeflated(stream.getDict(), deflated) && (!deflated || m_inflater->isReady());
    ScanPipeline pipeline(scanner, shouldStop,
                          ownDecoding && deflated ? m_inflater.get() : nullptr);
    try {
        stream.pipeStreamData(&pipeline, nullptr, 0,
                              ownDecoding ? qpdf_dl_none : qpdf_dl_specialized, true, false);
    } catch (const StreamEnded&) { }
    return !pipeline.stopped();
}

} // namespace zelmora::Model
