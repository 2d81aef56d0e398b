#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QKeySequence>
#include <QList>

class QAction;
class QSettings;

namespace zelmora {

// The key bindings of the document view's six navigation commands and a two-column table model
// (action, key sequences) through which they can be shown and changed.
//
// The bindings are read once, from the store of organisation "zelmora", application "shortcuts"
// (one list of portable key-sequence texts per action's object name; an action without a stored
// value keeps its defaults). Edits made through the model wait until submit() gives them to the
// actions and writes them to the store; the matchers always use the actions' bindings.
//
// Process-wide: instance() makes it on first use as a child of the application object, which
// owns it; the actions and the store are its children. GUI thread only.
class ShortcutHandler : public QAbstractTableModel
{
    Q_OBJECT

public:
    static ShortcutHandler* instance();
    ~ShortcutHandler() override;

    // Each takes the key sequence of one key press: its key with the event's modifiers, the
    // keypad modifier included. The document view asks them in this order.
    bool matchesSkipBackward(const QKeySequence& keySequence) const;
    bool matchesSkipForward(const QKeySequence& keySequence) const;
    bool matchesMoveUp(const QKeySequence& keySequence) const;
    bool matchesMoveDown(const QKeySequence& keySequence) const;
    bool matchesMoveLeft(const QKeySequence& keySequence) const;
    bool matchesMoveRight(const QKeySequence& keySequence) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    bool submit() override;
    void revert() override;
    void reset();

private:
    explicit ShortcutHandler(QObject* parent);

    QAction* createAction(const QString& text, const QString& name, Qt::Key key);
    void registerAction(QAction* action);

    static ShortcutHandler* s_instance;

    QSettings* const m_settings;

    QList<QAction*> m_actions;
    QHash<QAction*, QList<QKeySequence>> m_shortcuts;
    QHash<QAction*, QList<QKeySequence>> m_defaultShortcuts;

    // Made after the members above, since making an action registers it in them.
    QAction* const m_skipBackwardAction;
    QAction* const m_skipForwardAction;
    QAction* const m_moveUpAction;
    QAction* const m_moveDownAction;
    QAction* const m_moveLeftAction;
    QAction* const m_moveRightAction;
};

} // namespace zelmora
