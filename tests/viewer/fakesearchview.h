#pragma once

#include "viewer/searchview.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QHash>

namespace zelmora::Test {

// A search view double. Its readers tell the result they were made for: the matched text is
// "p<page> x<left> y<top>", the surrounding text that padded with dots to a set length. The
// readers can be held, and every reader's call is counted, per result too, and once more when it
// returns. The readers share the counts and the hold with the view and keep them alive, so that a
// reader may outlive the view, as a document view's do.
//
// The readers run on pool threads; every other method belongs to the test's thread.
class FakeSearchView : public SearchView
{
public:
    explicit FakeSearchView(const QString& title = QStringLiteral("Document"));
    ~FakeSearchView() override;

    static QString matchedText(int page, const QRectF& rect);

    void setSearch(const QString& text, bool matchCase, bool wholeWords);
    void setProgress(int progress) { m_progress = progress; }
    void setSurroundingLength(int length);

    // While held, a reader blocks once it has counted its call.
    void hold();
    void release();
    bool waitForCalls(int count, int timeout = 5000);
    int callCount() const;
    // The calls that have returned their texts.
    int returnedCount() const;
    // The largest number of calls made for one result.
    int mostCallsForOneResult() const;

    QString title() const override { return m_title; }
    QString searchText() const override { return m_text; }
    bool searchMatchCase() const override { return m_matchCase; }
    bool searchWholeWords() const override { return m_wholeWords; }
    int searchProgress() const override { return m_progress; }
    TextReader surroundingTextReader(int page, const QRectF& rect) const override;

private:
    struct Readers
    {
        std::mutex mutex;
        std::condition_variable changed;
        int surroundingLength = 0;
        bool held = false;
        int calls = 0;
        int returned = 0;
        QHash<QString, int> callsPerResult;
    };

    const QString m_title;
    QString m_text;
    bool m_matchCase = false;
    bool m_wholeWords = false;
    int m_progress = 0;
    const std::shared_ptr<Readers> m_readers = std::make_shared<Readers>();
};

} // namespace zelmora::Test
