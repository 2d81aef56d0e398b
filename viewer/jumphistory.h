#pragma once

#include <optional>

#include <QList>

namespace zelmora {

// A page (1-based) and the view's top-left corner as fractions of that page item's full
// bounding rectangle.
struct HistoryEntry
{
    int page = 0;
    qreal left = 0.0;
    qreal top = 0.0;
};

// The places a view can jump back and forward to. A tracked jump records the place it leaves;
// jumping backward returns the most recent of those and keeps the place it leaves for a jump
// forward, and jumping forward does the reverse, so entries move between the two sides without
// loss. The history has no limit and never compares its entries: whether an entry still leads
// somewhere is the view's question.
//
// Whether a new tracked jump forgets the places ahead is the view's choice, made at construction.
//
// A plain value owned by its view; GUI thread only. Made for the entries of the views: a page
// number (int) and a HistoryEntry.
template<typename Entry>
class JumpHistory
{
public:
    enum class NewJump { ForgetsFuture, KeepsFuture };

    explicit JumpHistory(NewJump newJump)
        : m_newJump(newJump)
    { }

    bool canJumpBackward() const { return !m_past.isEmpty(); }
    bool canJumpForward() const { return !m_future.isEmpty(); }

    // A tracked jump leaves `from`.
    void record(const Entry& from);
    // The most recent place left, with `current` kept as the next place forward; nothing, and
    // no change, when there is none.
    std::optional<Entry> jumpBackward(const Entry& current);
    // The next place forward, with `current` kept as the most recent place left; nothing, and no
    // change, when there is none.
    std::optional<Entry> jumpForward(const Entry& current);
    void clear();

private:
    // Oldest first.
    QList<Entry> m_past;
    // Nearest first.
    QList<Entry> m_future;
    NewJump m_newJump;
};

extern template class JumpHistory<int>;
extern template class JumpHistory<HistoryEntry>;

} // namespace zelmora
