/*
 * Tests the render-parameter record: the zero values of a new record, the values and single
 * address of the default record, copy-on-write detaching on any setter call, and equality. The
 * helpers neutral() and changed() build records equal to the default but with data of their own,
 * so the equality rows compare values rather than shared data. Data rows carry setters as Writer
 * functions, which QFETCH takes once the type is registered.
 */
#include "tests/support/testenvironment.h"
#include "viewer/render/renderparameters.h"

#include <functional>
#include <limits>

using zelmora::RenderFlags;
using zelmora::RenderParameters;

namespace {

using Writer = std::function<void(RenderParameters&)>;

RenderParameters neutral()
{
    // Equal in value to the default record, with data of its own.
    RenderParameters parameters = zelmora::defaultRenderParameters();
    // Writing the value the default already has, 72, is enough to detach this copy from the
    // default's data, as writingACopyDetachesIt checks.
    parameters.setResolutionX(72);
    return parameters;
}

// Applies one setter to a fresh neutral record, so a row's record differs from neutral() only in
// what the writer sets.
RenderParameters changed(const Writer& write)
{
    RenderParameters parameters = neutral();
    write(parameters);
    return parameters;
}

} // namespace

// Registers Writer as a meta-type; QTest::addColumn<Writer> and QFETCH need this to store and
// fetch it.
Q_DECLARE_METATYPE(Writer)

class TestRenderParameters : public QObject
{
    Q_OBJECT

private slots:
    void newRecordIsZero();
    void defaultRecordIsNeutral();
    void writingACopyDetachesIt_data();
    void writingACopyDetachesIt();
    void equality_data();
    void equality();
};

void TestRenderParameters::newRecordIsZero()
{
    // A default-constructed record holds zeros throughout, unlike defaultRenderParameters(), whose
    // values the next test checks.
    const RenderParameters parameters;
    QCOMPARE(parameters.resolutionX(), 0);
    QCOMPARE(parameters.resolutionY(), 0);
    QCOMPARE(parameters.devicePixelRatio(), 0.0);
    QCOMPARE(parameters.scaleFactor(), 0.0);
    QCOMPARE(parameters.rotation(), zelmora::Rotation0);
    QCOMPARE(parameters.flags(), RenderFlags());

    // Each new record has data of its own.
    QVERIFY(!parameters.sharesDataWith(RenderParameters()));
}

void TestRenderParameters::defaultRecordIsNeutral()
{
    const RenderParameters& parameters = zelmora::defaultRenderParameters();
    QCOMPARE(parameters.resolutionX(), 72);
    QCOMPARE(parameters.resolutionY(), 72);
    QCOMPARE(parameters.devicePixelRatio(), 1.0);
    QCOMPARE(parameters.scaleFactor(), 1.0);
    QCOMPARE(parameters.rotation(), zelmora::Rotation0);
    QCOMPARE(parameters.flags(), RenderFlags());
    // The default record is a single object: a second call returns the same address.
    QCOMPARE(&zelmora::defaultRenderParameters(), &parameters);
}

void TestRenderParameters::writingACopyDetachesIt_data()
{
    // Each setter writes the value the record already has: a setter detaches all the same.
    QTest::addColumn<Writer>("write");

    QTest::newRow("resolutionX") << Writer([](RenderParameters& p) { p.setResolutionX(72); });
    QTest::newRow("resolutionY") << Writer([](RenderParameters& p) { p.setResolutionY(72); });
    QTest::newRow("devicePixelRatio")
        << Writer([](RenderParameters& p) { p.setDevicePixelRatio(1.0); });
    QTest::newRow("scaleFactor") << Writer([](RenderParameters& p) { p.setScaleFactor(1.0); });
    QTest::newRow("rotation") << Writer(
        [](RenderParameters& p) { p.setRotation(zelmora::Rotation0); });
    QTest::newRow("flags") << Writer([](RenderParameters& p) { p.setFlags({}); });
}

void TestRenderParameters::writingACopyDetachesIt()
{
    QFETCH(Writer, write);

    const RenderParameters& defaults = zelmora::defaultRenderParameters();
    // Copies share data: the copy, and a copy of that copy, point at the default's data until a
    // setter runs.
    RenderParameters copy = defaults;
    const RenderParameters other = copy;
    QVERIFY(copy.sharesDataWith(defaults));
    QVERIFY(other.sharesDataWith(defaults));

    write(copy);
    QVERIFY(!copy.sharesDataWith(defaults));
    QVERIFY(other.sharesDataWith(defaults));
    // Detaching keeps the values, so the copy still equals the default after the same-value write.
    QCOMPARE(copy, defaults);

    // Later writes change only the detached copy: defaults and other still share the original data
    // and keep 72, Rotation0 and no flags.
    copy.setResolutionX(150);
    copy.setRotation(zelmora::Rotation270);
    copy.setFlags(zelmora::InvertColors);
    QCOMPARE(defaults.resolutionX(), 72);
    QCOMPARE(defaults.rotation(), zelmora::Rotation0);
    QCOMPARE(defaults.flags(), RenderFlags());
    QCOMPARE(other.resolutionX(), 72);
}

void TestRenderParameters::equality_data()
{
    constexpr qreal nan = std::numeric_limits<qreal>::quiet_NaN();

    QTest::addColumn<RenderParameters>("lhs");
    QTest::addColumn<RenderParameters>("rhs");
    QTest::addColumn<bool>("equal");

    const RenderParameters base = neutral();
    // Equal values in separate data compare equal, so equality goes by value and not only by
    // shared data.
    QTest::newRow("same values, own data") << base << neutral() << true;
    QTest::newRow("resolutionX") << base << changed([](auto& p) { p.setResolutionX(73); }) << false;
    QTest::newRow("resolutionY") << base << changed([](auto& p) { p.setResolutionY(96); }) << false;
    QTest::newRow("rotation") << base
                              << changed([](auto& p) { p.setRotation(zelmora::Rotation180); })
                              << false;
    QTest::newRow("flags") << base << changed([](auto& p) { p.setFlags(zelmora::TrimMargins); })
                           << false;

    // These rows show a relative tolerance on the ratio: a difference of 1e-13 counts as equal,
    // one of 1e-11 does not.
    QTest::newRow("ratio within tolerance")
        << base << changed([](auto& p) { p.setDevicePixelRatio(1.0 + 1e-13); }) << true;
    QTest::newRow("ratio beyond tolerance")
        << base << changed([](auto& p) { p.setDevicePixelRatio(1.0 + 1e-11); }) << false;
    // Starting from 2.5 rather than 1 shows the tolerance scales with the value.
    QTest::newRow("scale within tolerance")
        << changed([](auto& p) { p.setScaleFactor(2.5); })
        << changed([](auto& p) { p.setScaleFactor(2.5 * (1.0 + 1e-13)); }) << true;
    QTest::newRow("scale beyond tolerance")
        << changed([](auto& p) { p.setScaleFactor(2.5); })
        << changed([](auto& p) { p.setScaleFactor(2.5 * (1.0 + 1e-11)); }) << false;

    // Only shared data makes a record with a scale that equals nothing equal.
    const RenderParameters unordered = changed([](auto& p) { p.setScaleFactor(nan); });
    QTest::newRow("shared data, NaN scale") << unordered << unordered << true;
    // Separate data with the same NaN scale falls through to the value comparison, where NaN
    // equals nothing.
    QTest::newRow("own data, NaN scale")
        << unordered << changed([](auto& p) { p.setScaleFactor(nan); }) << false;
}

void TestRenderParameters::equality()
{
    QFETCH(RenderParameters, lhs);
    QFETCH(RenderParameters, rhs);
    QFETCH(bool, equal);

    // Each row is checked in both orders and through !=, so == must be symmetric and != its
    // negation.
    QCOMPARE(lhs == rhs, equal);
    QCOMPARE(rhs == lhs, equal);
    QCOMPARE(lhs != rhs, !equal);
}

ZELMORA_TEST_MAIN(TestRenderParameters)
#include "tst_renderparameters.moc"
