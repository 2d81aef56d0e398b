/*
 * Tests the shortcut handler in two roles: as the matcher the document view asks about key
 * presses, and as a two-column table model of actions and their key sequences. Each test clears
 * the settings store in init and gets the handler lazily through handler(), so a test can write
 * stored bindings first. A QAbstractItemModelTester watches the model for its whole life. Edits
 * made through setData or reset stay pending and show only in the table until submit applies them
 * to the actions, and revert drops them. The store is written when the handler is deleted, which
 * cleanup does by resetting the owning pointers.
 */
#include "tests/support/testenvironment.h"
#include "viewer/shortcuthandler.h"

#include <memory>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>

using zelmora::ShortcutHandler;

class TestShortcutHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultBindings_data();
    void defaultBindings();

    void storedBindings_data();
    void storedBindings();

    void tableContents();
    void textsAreTranslatedWithoutAmpersands();

    void setData_data();
    void setData();

    void submitAppliesAndStores();
    void resetShowsDefaultsUntilSubmit();
    void revertDropsPendingEdits();

    void instanceEndsWithItsParent();

private:
    ShortcutHandler* handler();

    // Owns the handler that instance() returns, so resetting this pointer deletes the handler;
    // tests rely on that to end one handler and make the next.
    std::unique_ptr<ShortcutHandler> m_handler;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

namespace {

using KeySequences = QList<QKeySequence>;

// Rows of the model, in the order in which the view asks the matchers.
const QStringList actionNames {"skipBackward", "skipForward", "moveUp",
                               "moveDown",     "moveLeft",    "moveRight"};

// Opens the handler's store afresh on each call; QSettings writes its changes when destroyed, so a
// temporary as in store()->clear() takes effect within the statement.
std::unique_ptr<QSettings> store()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("zelmora"), QStringLiteral("shortcuts"));
}

// The sequence the document view makes of a key press.
QKeySequence pressed(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A keypad press carries KeypadModifier in its combination, so keypad Down gives a sequence
    // distinct from the plain arrow.
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return QKeySequence(event.keyCombination());
}

// The rows whose matcher accepts the sequence.
QList<int> matchingRows(const ShortcutHandler* handler, const QKeySequence& keySequence)
{
    using Matcher = bool (ShortcutHandler::*)(const QKeySequence&) const;
    // Same order as actionNames and the model rows, so a matcher's position in this array is the
    // row number reported.
    const Matcher matchers[] = {
        &ShortcutHandler::matchesSkipBackward, &ShortcutHandler::matchesSkipForward,
        &ShortcutHandler::matchesMoveUp,       &ShortcutHandler::matchesMoveDown,
        &ShortcutHandler::matchesMoveLeft,     &ShortcutHandler::matchesMoveRight,
    };

    QList<int> rows;
    int row = 0;
    // With the defaults, a plain Down press is accepted only by matchesMoveDown, giving {3}; a
    // press no matcher accepts gives an empty list.
    for (const Matcher matcher : matchers) {
        if ((handler->*matcher)(keySequence)) {
            rows.append(row);
        }
        ++row;
    }
    return rows;
}

// Joins with ';' to match the text of the key-sequence column, e.g. defaults(Qt::Key_Up) gives the
// plain and the keypad text separated by one semicolon.
QString nativeText(const KeySequences& keySequences)
{
    QStringList texts;
    for (const QKeySequence& keySequence : keySequences) {
        texts.append(keySequence.toString(QKeySequence::NativeText));
    }
    return texts.join(QLatin1Char(';'));
}

// The two bindings each action has by default: the key alone, then the same key on the keypad.
KeySequences defaults(Qt::Key key)
{
    return {QKeySequence(key), QKeySequence(Qt::KeypadModifier | key)};
}

// Gives the action texts of the handler other words, as a translation would.
class ActionTranslator : public QTranslator
{
public:
    // An empty result tells Qt there is no translation, so every text other than "Move up" stays
    // in English.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "zelmora::ShortcutHandler") == 0
            && qstrcmp(sourceText, "Move up") == 0) {
            // Holds a leading, a doubled and a trailing ampersand; the handler is expected to drop
            // all four characters.
            return QStringLiteral("&Nach oben && weiter&");
        }
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

void TestShortcutHandler::init()
{
    // Every test starts from an empty store, so the handler reads only what the test itself
    // writes.
    store()->clear();
}

void TestShortcutHandler::cleanup()
{
    // The tester goes first so it never watches a deleted model; deleting the handler also writes
    // its store.
    m_tester.reset();
    m_handler.reset();
}

// Made after the store of the test is written, since the handler reads it only then.
ShortcutHandler* TestShortcutHandler::handler()
{
    // Made once per test, on first use.
    if (m_handler == nullptr) {
        m_handler.reset(ShortcutHandler::instance());
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_handler.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    return m_handler.get();
}

void TestShortcutHandler::defaultBindings_data()
{
    QTest::addColumn<QKeySequence>("keySequence");
    QTest::addColumn<QList<int>>("rows");

    const struct
    {
        const char* name;
        Qt::Key key;
        int row;
    } keys[] = {
        {"Page Up", Qt::Key_PageUp, 0}, {"Page Down", Qt::Key_PageDown, 1},
        {"Up", Qt::Key_Up, 2},          {"Down", Qt::Key_Down, 3},
        {"Left", Qt::Key_Left, 4},      {"Right", Qt::Key_Right, 5},
    };
    // Twelve rows: each of the six keys alone and on the keypad, each expected to match only its
    // own action.
    for (const auto& key : keys) {
        QTest::addRow("%s", key.name) << pressed(key.key) << QList<int> {key.row};
        QTest::addRow("keypad %s", key.name)
            << pressed(key.key, Qt::KeypadModifier) << QList<int> {key.row};
    }

    // Extra modifiers, an unbound key, a two-key sequence and an empty sequence must match no
    // action.
    QTest::newRow("Shift+Page Up") << pressed(Qt::Key_PageUp, Qt::ShiftModifier) << QList<int> {};
    QTest::newRow("Ctrl+keypad Down")
        << pressed(Qt::Key_Down, Qt::ControlModifier | Qt::KeypadModifier) << QList<int> {};
    QTest::newRow("Space") << pressed(Qt::Key_Space) << QList<int> {};
    QTest::newRow("two keys") << QKeySequence(Qt::Key_PageUp, Qt::Key_PageUp) << QList<int> {};
    QTest::newRow("empty") << QKeySequence() << QList<int> {};
}

void TestShortcutHandler::defaultBindings()
{
    QFETCH(QKeySequence, keySequence);
    QFETCH(QList<int>, rows);

    QCOMPARE(matchingRows(handler(), keySequence), rows);
}

void TestShortcutHandler::storedBindings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<KeySequences>("bindings");

    // Each row stores a value under moveDown and names the sequences it should become: blank
    // entries are dropped, entries trimmed, and a plain string is read like a one-item list.
    QTest::newRow("only J") << QVariant(QStringList {"J"}) << KeySequences {Qt::Key_J};
    QTest::newRow("blank entry skipped")
        << QVariant(QStringList {"  ", "Ctrl+J"}) << KeySequences {Qt::ControlModifier | Qt::Key_J};
    QTest::newRow("padded entries trimmed")
        << QVariant(QStringList {" Shift+Down ", "Num+J "})
        << KeySequences {Qt::ShiftModifier | Qt::Key_Down, Qt::KeypadModifier | Qt::Key_J};
    // An empty list or an empty string leaves moveDown with no binding at all rather than falling
    // back to the defaults, as the checks below show.
    QTest::newRow("empty list") << QVariant(QStringList {}) << KeySequences {};
    QTest::newRow("single string")
        << QVariant(QStringLiteral("Alt+Down")) << KeySequences {Qt::AltModifier | Qt::Key_Down};
    QTest::newRow("empty string") << QVariant(QString()) << KeySequences {};
}

void TestShortcutHandler::storedBindings()
{
    QFETCH(QVariant, stored);
    QFETCH(KeySequences, bindings);

    // Written before handler() is first called, since the handler reads the store only when it is
    // made.
    store()->setValue(QStringLiteral("moveDown"), stored);
    ShortcutHandler* const handler = this->handler();

    for (const QKeySequence& binding : std::as_const(bindings)) {
        QCOMPARE(matchingRows(handler, binding), QList<int> {3});
    }
    // The stored value replaces both defaults rather than adding to them.
    QVERIFY(!handler->matchesMoveDown(pressed(Qt::Key_Down)));
    QVERIFY(!handler->matchesMoveDown(pressed(Qt::Key_Down, Qt::KeypadModifier)));
    // The key-sequence cell shows the stored bindings, and an empty text for the empty cases.
    QCOMPARE(handler->data(handler->index(3, 1)).toString(), nativeText(bindings));

    // The other actions keep their defaults.
    QCOMPARE(matchingRows(handler, pressed(Qt::Key_Up, Qt::KeypadModifier)), QList<int> {2});
}

void TestShortcutHandler::tableContents()
{
    const ShortcutHandler* const handler = this->handler();
    QCOMPARE(handler->rowCount(), 6);
    QCOMPARE(handler->columnCount(), 2);

    const QStringList texts {"Skip backward", "Skip forward", "Move up",
                             "Move down",     "Move left",    "Move right"};
    const Qt::Key keys[]
        = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    // Display and edit roles give the same text in both columns; the action column has no tooltip.
    for (int row = 0; row < 6; ++row) {
        for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
            QCOMPARE(handler->data(handler->index(row, 0), role).toString(), texts.at(row));
            QCOMPARE(handler->data(handler->index(row, 1), role).toString(),
                     nativeText(defaults(keys[row])));
        }
        QVERIFY(!handler->data(handler->index(row, 0), Qt::ToolTipRole).isValid());

        // The actions are the holders of the bindings and named after their keys in the store.
        const auto* const action = handler->findChild<QAction*>(actionNames.at(row));
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), texts.at(row));
        QCOMPARE(action->shortcuts(), defaults(keys[row]));
    }

    // The action column is only enabled, the key-sequence column also editable, and the invalid
    // index has no flags.
    QCOMPARE(handler->flags(handler->index(0, 0)), Qt::ItemIsEnabled);
    QCOMPARE(handler->flags(handler->index(5, 1)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    QCOMPARE(handler->flags(QModelIndex()), Qt::NoItemFlags);

    // Both orientations give the same two titles in DisplayRole only; section 2 and other roles
    // yield an invalid QVariant.
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QCOMPARE(handler->headerData(0, orientation).toString(), QStringLiteral("Action"));
        QCOMPARE(handler->headerData(1, orientation).toString(), QStringLiteral("Key sequence"));
        QVERIFY(!handler->headerData(2, orientation).isValid());
        QVERIFY(!handler->headerData(0, orientation, Qt::EditRole).isValid());
    }
}

void TestShortcutHandler::textsAreTranslatedWithoutAmpersands()
{
    // Installed only while the handler is made and removed right after, so the check below passes
    // only if the texts are translated at construction, not when data() is asked.
    ActionTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const ShortcutHandler* const handler = this->handler();
    QCoreApplication::removeTranslator(&translator);

    // "&Nach oben && weiter&" loses all four ampersands, the doubled pair leaving two spaces
    // between the words.
    QCOMPARE(handler->data(handler->index(2, 0)).toString(), QStringLiteral("Nach oben  weiter"));
    QCOMPARE(handler->data(handler->index(3, 0)).toString(), QStringLiteral("Move down"));
}

void TestShortcutHandler::setData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<KeySequences>("bindings");

    const KeySequences twoSequences {Qt::ControlModifier | Qt::Key_J,
                                     Qt::ShiftModifier | Qt::Key_K};
    // Surrounding blanks and empty parts between semicolons are ignored: "  Ctrl+J ;; Shift+K  ;"
    // yields exactly two sequences.
    QTest::newRow("two sequences, blanks and an empty part")
        << 3 << 1 << int(Qt::EditRole) << QStringLiteral("  Ctrl+J ;; Shift+K  ;") << true
        << twoSequences;
    // A comma inside one entry makes a single multi-key sequence, not two bindings.
    QTest::newRow("two-key sequence")
        << 3 << 1 << int(Qt::EditRole) << QStringLiteral("Ctrl+X, J") << true
        << KeySequences {QKeySequence(Qt::ControlModifier | Qt::Key_X, QKeyCombination(Qt::Key_J))};
    // An empty text is accepted and clears the row, whereas a text of only blanks and semicolons
    // is rejected and the defaults stay.
    QTest::newRow("empty text clears")
        << 3 << 1 << int(Qt::EditRole) << QString() << true << KeySequences {};
    QTest::newRow("blanks and semicolons only")
        << 3 << 1 << int(Qt::EditRole) << QStringLiteral(" ; ;  ") << false
        << defaults(Qt::Key_Down);
    // Only EditRole on column 1 is accepted; the display role and the action column leave the row
    // unchanged.
    QTest::newRow("display role") << 3 << 1 << int(Qt::DisplayRole) << QStringLiteral("J") << false
                                  << defaults(Qt::Key_Down);
    QTest::newRow("action column")
        << 3 << 0 << int(Qt::EditRole) << QStringLiteral("J") << false << defaults(Qt::Key_Down);
    // An invalid index is rejected; its bindings column is never read, since there is no row.
    QTest::newRow("invalid index")
        << -1 << 1 << int(Qt::EditRole) << QStringLiteral("J") << false << KeySequences {};
}

void TestShortcutHandler::setData()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(KeySequences, bindings);

    ShortcutHandler* const handler = this->handler();
    const QSignalSpy dataChanged(handler, &QAbstractItemModel::dataChanged);
    const QModelIndex index = row < 0 ? QModelIndex() : handler->index(row, column);

    QCOMPARE(handler->setData(index, text, role), accepted);

    // An accepted edit announces exactly the edited cell as both ends of the changed range.
    if (accepted) {
        QCOMPARE(dataChanged.count(), 1);
        QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), index);
        QCOMPARE(dataChanged.at(0).at(1).toModelIndex(), index);
    } else {
        QCOMPARE(dataChanged.count(), 0);
    }
    if (row >= 0) {
        QCOMPARE(handler->data(handler->index(row, 1)).toString(), nativeText(bindings));
    }

    // An edit is pending until submit: the action keeps its bindings.
    QVERIFY(handler->matchesMoveDown(pressed(Qt::Key_Down)));
}

void TestShortcutHandler::submitAppliesAndStores()
{
    ShortcutHandler* const handler = this->handler();
    // Two pending edits: moveDown gets J and Ctrl+Down, and skipBackward is cleared; before
    // submit, J still matches nothing.
    QVERIFY(handler->setData(handler->index(3, 1), QStringLiteral("J;Ctrl+Down")));
    QVERIFY(handler->setData(handler->index(0, 1), QString()));
    QVERIFY(!handler->matchesMoveDown(pressed(Qt::Key_J)));

    // Submit applies every pending edit at once.
    QVERIFY(handler->submit());

    QCOMPARE(matchingRows(handler, pressed(Qt::Key_J)), QList<int> {3});
    QCOMPARE(matchingRows(handler, pressed(Qt::Key_Down, Qt::ControlModifier)), QList<int> {3});
    QCOMPARE(matchingRows(handler, pressed(Qt::Key_Down)), QList<int> {});
    // Page Up now matches nothing, since skipBackward has no bindings left.
    QCOMPARE(matchingRows(handler, pressed(Qt::Key_PageUp)), QList<int> {});

    // The store is written when the handler ends, with the application.
    cleanup();
    // A fresh QSettings rereads what the deleted handler wrote.
    const std::unique_ptr<QSettings> settings = store();
    // All six actions are written, whether they were changed or not.
    QCOMPARE(settings->allKeys().size(), 6);
    QCOMPARE(settings->value(QStringLiteral("moveDown")).toStringList(),
             QStringList({"J", "Ctrl+Down"}));
    // The "absent" fallback is not used: skipBackward is present in the store, as an empty list.
    QCOMPARE(
        settings->value(QStringLiteral("skipBackward"), QStringLiteral("absent")).toStringList(),
        QStringList());
    // Untouched actions are stored with their defaults.
    QCOMPARE(settings->value(QStringLiteral("skipForward")).toStringList(),
             QStringList({"PgDown", "Num+PgDown"}));

    // The next handler reads what was written.
    QCOMPARE(matchingRows(this->handler(), pressed(Qt::Key_J)), QList<int> {3});
    // This call and the next reuse the handler made on the line above from the written store.
    QCOMPARE(matchingRows(this->handler(), pressed(Qt::Key_PageUp)), QList<int> {});
    QCOMPARE(matchingRows(this->handler(), pressed(Qt::Key_PageDown, Qt::KeypadModifier)),
             QList<int> {1});
}

void TestShortcutHandler::resetShowsDefaultsUntilSubmit()
{
    // Bindings differing from the defaults, so that reset has something to change.
    store()->setValue(QStringLiteral("skipBackward"), QStringList {"Ctrl+B"});
    store()->setValue(QStringLiteral("moveRight"), QStringList {"L"});
    ShortcutHandler* const handler = this->handler();
    const QSignalSpy dataChanged(handler, &QAbstractItemModel::dataChanged);

    handler->reset();

    // Reset sends one change covering the whole key-sequence column, rows 0 to 5.
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), handler->index(0, 1));
    QCOMPARE(dataChanged.at(0).at(1).toModelIndex(), handler->index(5, 1));
    QCOMPARE(handler->data(handler->index(0, 1)).toString(), nativeText(defaults(Qt::Key_PageUp)));
    QCOMPARE(handler->data(handler->index(5, 1)).toString(), nativeText(defaults(Qt::Key_Right)));
    // Reset is pending like an edit: the actions keep the stored bindings until submit.
    QVERIFY(handler->matchesSkipBackward(pressed(Qt::Key_B, Qt::ControlModifier)));
    QVERIFY(!handler->matchesSkipBackward(pressed(Qt::Key_PageUp)));

    QVERIFY(handler->submit());

    QVERIFY(!handler->matchesSkipBackward(pressed(Qt::Key_B, Qt::ControlModifier)));
    QVERIFY(handler->matchesSkipBackward(pressed(Qt::Key_PageUp)));
    // After submit the keypad default of moveRight is back, replacing the stored L.
    QVERIFY(handler->matchesMoveRight(pressed(Qt::Key_Right, Qt::KeypadModifier)));
}

void TestShortcutHandler::revertDropsPendingEdits()
{
    store()->setValue(QStringLiteral("skipForward"), QStringList {"Space"});
    ShortcutHandler* const handler = this->handler();
    // A pending edit followed by a pending reset; revert must drop both.
    QVERIFY(handler->setData(handler->index(1, 1), QStringLiteral("Ctrl+F")));
    handler->reset();
    // The spy is made after reset, so only revert's own signals count, and revert is expected to
    // send none.
    const QSignalSpy dataChanged(handler, &QAbstractItemModel::dataChanged);

    handler->revert();

    QCOMPARE(dataChanged.count(), 0);
    // The table shows the applied bindings again: the stored Space for skipForward and the default
    // for moveUp.
    QCOMPARE(handler->data(handler->index(1, 1)).toString(),
             nativeText({QKeySequence(Qt::Key_Space)}));
    QCOMPARE(handler->data(handler->index(2, 1)).toString(), nativeText(defaults(Qt::Key_Up)));

    // Submitting afterwards applies nothing from the dropped edits.
    QVERIFY(handler->submit());
    QVERIFY(handler->matchesSkipForward(pressed(Qt::Key_Space)));
    QVERIFY(!handler->matchesSkipForward(pressed(Qt::Key_F, Qt::ControlModifier)));
}

void TestShortcutHandler::instanceEndsWithItsParent()
{
    // QPointer turns null when its object is deleted, which lets the test see cleanup end the
    // handler.
    const QPointer<ShortcutHandler> first = handler();
    QCOMPARE(ShortcutHandler::instance(), first.data());
    // The handler is a child of the application object.
    QCOMPARE(first->parent(), QCoreApplication::instance());

    cleanup();
    QVERIFY(first.isNull());

    // A new one is made on the next use, not the ended one handed out.
    const QPointer<ShortcutHandler> second = handler();
    // After the previous handler is deleted, instance() makes a fresh one rather than handing out
    // the ended one.
    QVERIFY(!second.isNull());
    QCOMPARE(second->rowCount(), 6);
    QCOMPARE(ShortcutHandler::instance(), second.data());
}

ZELMORA_TEST_MAIN(TestShortcutHandler)

#include "tst_shortcuthandler.moc"
