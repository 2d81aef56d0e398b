#pragma once

#include "viewer/searchview.h"

#include <condition_variable>
#include <mutex>

#include <QHash>

namespace zelmora::Test {

// A search view double. Its surrounding text tells the result it was made for: the matched text
// is "p<page> x<left> y<top>", the surrounding text that padded with dots to a set length. The
// text jobs can be held, and every call is counted, per result too, and once more when it returns.
//
// surroundingText() runs on pool threads; every other method belongs to the test's thread.
class FakeSearchView : public SearchView
{
public:
    explicit FakeSearchView(const QString& title = QStringLiteral("Document"));
    ~FakeSearchView() override;

    static QString matchedText(int page, const QRectF& rect);

    void setSearch(const QString& text, bool matchCase, bool wholeWords);
    void setProgress(int progress) { m_progress = progress; }
    void setSurroundingLength(int length);

    // While held, surroundingText() blocks once it has counted its call.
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
    QPair<QString, QString> surroundingText(int page, const QRectF& rect) const override;

private:
    const QString m_title;
    QString m_text;
    bool m_matchCase = false;
    bool m_wholeWords = false;
    int m_progress = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_surroundingLength = 0;
    bool m_held = false;
    mutable int m_calls = 0;
    mutable int m_returned = 0;
    mutable QHash<QString, int> m_callsPerResult;
};

} // namespace zelmora::Test
