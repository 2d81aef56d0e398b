/*
 * Turns the "pageItem/cacheSize" setting into KiB. The text is split on a trailing "M" or "K", or
 * else read as bytes. Each number goes through parseDecimal, which turns an over-long digit string
 * into the qlonglong limit of its sign instead of a failure. The result is then scaled and clamped
 * to int's range, so no step wraps.
 */
#include "viewer/render/cachesize.h"

#include <limits>
#include <optional>

#include <QRegularExpression>
#include <QSettings>

namespace zelmora {

namespace {

constexpr qlonglong kibPerMib = 1024;
constexpr qlonglong bytesPerKib = 1024;
constexpr qlonglong intMax = std::numeric_limits<int>::max();
constexpr qlonglong intMin = std::numeric_limits<int>::min();

// Qt's decimal conversion, except that a number too long for qlonglong saturates instead of
// counting as "not a number".
std::optional<qlonglong> parseDecimal(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (ok) {
        return value;
    }

    // Reached only when toLongLong fails. It tells a too-long integer from text that is not a
    // number, so "99999999999999999999" gives the qlonglong maximum while "12x" gives nullopt.
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?)[0-9]+\\s*$"));
    const QRegularExpressionMatch match = integer.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.capturedView(1) == QLatin1Char('-') ? std::numeric_limits<qlonglong>::min()
                                                     : std::numeric_limits<qlonglong>::max();
}

int saturate(qlonglong value)
{
    return static_cast<int>(qBound(intMin, value, intMax));
}

int mibToKib(qlonglong mib)
{
    // Checked before multiplying so that mib * 1024 cannot overflow. intMax / 1024 is 2097151, so
    // "2097152M" gives intMax.
    if (mib > intMax / kibPerMib) {
        return static_cast<int>(intMax);
    }
    if (mib < intMin / kibPerMib) {
        return static_cast<int>(intMin);
    }
    return static_cast<int>(mib * kibPerMib);
}

} // namespace

int readCacheSize(const QSettings& settings, int defaultCacheSize)
{
    const QString defaultText = QStringLiteral("%1K").arg(defaultCacheSize);
    const QString text
        = settings.value(QStringLiteral("pageItem/cacheSize"), defaultText).toString().trimmed();

    if (text.endsWith(QLatin1Char('M'))) {
        const std::optional<qlonglong> mib = parseDecimal(text.chopped(1));
        // Rounded down to whole MiB: a default of 1500 KiB gives 1 * 1024 = 1024.
        return mib ? mibToKib(*mib) : static_cast<int>(defaultCacheSize / kibPerMib * kibPerMib);
    }

    if (text.endsWith(QLatin1Char('K'))) {
        const std::optional<qlonglong> kib = parseDecimal(text.chopped(1));
        return kib ? saturate(*kib) : defaultCacheSize;
    }

    const std::optional<qlonglong> bytes = parseDecimal(text);
    // Integer division truncates toward zero, so "1536" bytes gives 1 KiB and "1023" gives 0.
    return bytes ? saturate(*bytes / bytesPerKib) : defaultCacheSize;
}

} // namespace zelmora
